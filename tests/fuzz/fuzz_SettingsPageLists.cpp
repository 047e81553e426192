#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"
#include "Unit_WizardStepDataSourceSettingsMondayFrame.h"
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"
#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// What the settings pages read from outside: the info answers that fill their lists (the cloud's or the local
// service's, routed to them unchanged), the vendor's user-key answer and a chosen credentials file. Whatever they
// hold, each page ends idle and keeps only what the answer really names.

namespace {

void Check(bool aCondition) {
    if (!aCondition)
        std::abort();
}

QString Setting(const TWizardStepDataSourceSettingsFrame& aPage, const QString& aKey) {
    return GetIdentifierValue(aPage.DatasourceSettings(), aKey, QString()).toString();
}

// The info aInfo asked for and answered with aResult.
void Answer(TWizardStepDataSourceSettingsFrame& aPage, const QString& aInfo, const TJsonValue* aResult) {
    aPage.RequestDatasourceInfo(aInfo);
    Check(aPage.DeliverDatasourceRequestInfoResponse(aPage.AsyncRequestIdentifier(), QString(), aResult));
    Check(aPage.State() == eDataSourceSettingsFrameStateIdle && aPage.AsyncRequestIdentifier().isEmpty());
}

struct TPages {
    TWizardStepDataSourceSettingsBrightpearlFrame Brightpearl{nullptr, "Brightpearl", "Brightpearl"};
    TWizardStepDataSourceSettingsKinabaseFrame Kinabase{nullptr, "Kinabase", "Kinabase"};
    TWizardStepDataSourceSettingsMondayFrame Monday{nullptr, "Monday", "Monday"};
    TWizardStepDataSourceSettingsTheOfficeManagerFrame OfficeManager{nullptr, "TheOfficeManager", "The Office Manager"};
    TWizardStepDataSourceSettingsPerfectViewOnlineFrame PerfectView{nullptr, "perfectviewonline simple",
                                                                    "PerfectView Online"};
    QTemporaryDir Folder;
};

TPages* gPages = nullptr;

} // namespace

// The font library keeps what it loads for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(*aArgc, *aArgv);
    gPages = new TPages;
    gPages->OfficeManager.SetDatasourceSettings({{"CustomPhoneFields", "typed"}});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray input(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TJsonValue result;
    const bool parsed = JsonParse(input, result);
    const TJsonValue* answer = parsed ? &result : nullptr;
    const TJsonValue* list = parsed ? result.Find(QStringLiteral("Result")) : nullptr;
    const int listed = list != nullptr && list->IsArray() ? list->Count() : 0;

    Answer(gPages->Brightpearl, QStringLiteral("Domains"), answer);
    const QString domain = Setting(gPages->Brightpearl, QStringLiteral("Domain"));
    Check(listed > 0 || domain.isEmpty());

    Answer(gPages->Kinabase, QStringLiteral("Collections"), answer);
    Check(listed > 0 || Setting(gPages->Kinabase, QStringLiteral("SelectedCollection")).isEmpty());

    // A chosen board is one the answer names, with a name.
    Answer(gPages->Monday, QStringLiteral("Boards"), answer);
    const QString board = Setting(gPages->Monday, QStringLiteral("BoardId"));
    const TJsonValue* boards = parsed ? ReadJsonObject(result, QStringLiteral("Boards")) : nullptr;
    Check(board.isEmpty() || (boards != nullptr && boards->Find(board) != nullptr));

    // The detected fields replace the typed ones only when the answer gives them as text.
    const QString typed = Setting(gPages->OfficeManager, QStringLiteral("CustomPhoneFields"));
    Answer(gPages->OfficeManager, QStringLiteral("PhoneFields"), answer);
    const QString fields = Setting(gPages->OfficeManager, QStringLiteral("CustomPhoneFields"));
    Check(list != nullptr && list->IsString() ? fields == list->Text() : fields == typed);

    TCurlHttpsClient::TResult reply;
    reply.Status = 200;
    reply.Body = input;
    QString userKey;
    if (!ReadUserKeyReply(reply, userKey))
        Check(!userKey.isEmpty() && userKey == userKey.trimmed());

    const QString path = gPages->Folder.filePath(QStringLiteral("credentials.xml"));
    QFile file(path);
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(input) == input.size());
    file.close();
    gPages->PerfectView.SetDatasourceSettings({{"filename", path}});
    Check(!gPages->PerfectView.ReadyToProceed() || (!Setting(gPages->PerfectView, QStringLiteral("apikey")).isEmpty() &&
                                                    !Setting(gPages->PerfectView, QStringLiteral("userid")).isEmpty()));
    return 0;
}
