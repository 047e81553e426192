#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_ZARNApi.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool aCondition) {
    if (!aCondition)
        std::abort();
}

// Every event's arguments are whole: result objects can be written, the settings text reads back as it was.
void WatchEvents(TZARNApi& aApi) {
    const auto touchResult = [](QObject*, const QString&, const QString&, const TJsonValue* aResult) {
        if (aResult != nullptr)
            Check(aResult->IsObject() && !JsonObjectToText(*aResult).isEmpty());
    };
    aApi.SetOnGetDataResponse(touchResult);
    aApi.SetOnGetInfoResponse(touchResult);
    aApi.SetOnSetLocalDatasourceSettings([](QObject*, const QString& aText) {
        const QStringList items = CommaTextToStrings(aText);
        Check(StringsToCommaText(items) == aText);
        for (const QString& item : items)
            Check(item.contains(u'='));
    });
    aApi.SetOnIntegrationStateChanged([&aApi](QObject*, const QString& aIntegrationGuid) {
        const TZARNIntegrationProgressInfoRecord record = aApi.GetZARNIntegrationProgressInfo(aIntegrationGuid);
        Check(record.TaskStatus.isEmpty() == (record.ReceivedTime == 0));
    });
}

// A stored state is there to be read afterwards.
void CheckProgressUrl(TZARNApi& aApi, const QString& aReply) {
    if (!aApi.ProcessProgressUrl(aReply))
        return;
    TJsonValue reply;
    Check(JsonParse(aReply, reply));
    TJsonValue progress;
    Check(JsonParse(ReadJsonString(reply, QStringLiteral("Message"), {}), progress));
    const QString integrationGuid = ReadJsonString(progress, QStringLiteral("IntegrationGuid"), {});
    Check(!aApi.GetZARNIntegrationProgressInfo(integrationGuid).TaskStatus.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TZARNApi api([] { return 1.0; });
    WatchEvents(api);

    // A state to change or keep, so that removals and keep-alive pruning have something to work on.
    api.SimulatedProgressEvent(QStringLiteral("g1"), QStringLiteral("Running"), {}, {}, -1, -1);

    const QString error = api.ProcessZARNMessage(text);
    Check(error.isEmpty() ||
          (error.startsWith(QStringLiteral("TZARNAPI.ProcessZARNMessage() failed. ")) && error.endsWith(text)));

    CheckProgressUrl(api, text);
    // The input also as the text that the progress reply carries.
    TJsonValue reply = TJsonValue::MakeObject();
    reply.Add(QStringLiteral("Message"), TJsonValue::MakeString(text));
    CheckProgressUrl(api, JsonObjectToText(reply));

    api.ClearCompletedMessages();
    return 0;
}
