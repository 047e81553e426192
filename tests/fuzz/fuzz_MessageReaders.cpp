/*
 * Feeds the same bytes to each JSON reader in turn, whatever message they hold, and passes what
 * comes out to the matching writers. Script records and identifier-value arrays must also equal
 * their copies and give the same text after a second round trip; a mismatch aborts, which the
 * fuzzer reports with the input. Results of the other writers are dropped, so those calls show
 * only crashes and sanitizer findings.
 */
#include "Unit_Quorvane2014CommunicationJson.h"

#include <cstdint>
#include <cstdlib>

namespace {

// What a reader gives, written again, must read back to the same text: nothing read is lost on the way.
void CheckScriptStable(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    if (!SameScriptRecord(aScript, CopyScriptRecord(aScript)))
        std::abort();
    // The text of the record is the reference, not the fuzzer's input, so spacing or member order
    // in the input cannot cause a mismatch.
    const QString text = ScriptRecordToJson(aScript);
    if (ScriptRecordToJson(ScriptRecordFromJson(text.toUtf8())) != text)
        std::abort();
}

void CheckValuesStable(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValues) {
    if (!SameIdentifierValueArray(aValues, CopyIdentifierValueArray(aValues)))
        std::abort();
    const QString text = IdentifierValueArrayToJson(aValues);
    if (IdentifierValueArrayToJson(IdentifierValueArrayFromJson(text.toUtf8())) != text)
        std::abort();
    // Has no reader to compare with here, so it is only run.
    IdentifierValueArrayToCommaText(aValues);
}

// Turns each listed replicator into an update and a create command, as if its settings were sent
// back. With no records, only the server time is formatted.
void WriteList(const TQuorvane2014CommunicationEventReplicatorListResultRecord& aList) {
    FormatCloudDateTime(aList.ServerTime);
    for (const auto& info : aList.InfoRecords) {
        TQuorvane2014CommunicationCommandIntegrationUpdateRecord update;
        update.IntegrationSettings.IntegrationGuid = info.ReplicatorId;
        update.IntegrationSettings.ApplicationName = info.ApplicationName;
        update.IntegrationSettings.NumberSettings = info.NumberSettings;
        update.IntegrationSettings.NotificationTemplate = info.NotificationTemplate;
        update.IntegrationSettings.DatasourceType = info.DatasourceType;
        update.IntegrationSettings.DatasourceFields = info.DatasourceFields;
        update.IntegrationSettings.DatasourceSettings = info.DatasourceSettings;
        update.IntegrationSettings.Scripts = info.Scripts;
        update.IntegrationSettings.WizardSettings = info.WizardSettings;
        IntegrationUpdateCommandToJson(update);
        TQuorvane2014CommunicationCommandIntegrationCreateRecord create;
        // Both writers get the same settings, so a field added above reaches both.
        create.IntegrationSettings = update.IntegrationSettings;
        IntegrationCreateCommandToJson(create);
        for (double time :
             {info.LastUpdateStarted, info.LastUpdateFinished, info.NextUpdate, info.SynchronizedTimeStamp})
            FormatCloudDateTime(time);
        for (const auto& script : info.Scripts)
            CheckScriptStable(script);
        // Covers arrays nested in a list; the entry point checks one read straight from the input.
        CheckValuesStable(info.DatasourceSettings);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    // Raw data without a terminating zero, so any read past the end shows.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));

    // Strings from the answer go on into the commands below, so the writers must escape whatever
    // the reader accepted.
    const auto token = GetTokenResultFromJson(input);
    TQuorvane2014CommunicationCommandGetTokenRecord command;
    command.SigninMethod = token.SigninMethod;
    command.SessionCookie = token.SessionCookie;
    command.ProductName = token.BrandName;
    GetTokenCommandToJson(command);
    LogCommandListToJson(
        {MakeLogCommandRecord(token.UserGuid, token.TenantGuid, token.Email, token.SecurityTokenExpirationTime,
                              eQuorvane2014CommunicationLogTypeQuib, token.Exception)});

    ProductResultFromJson(input);
    WriteList(ReplicatorListResultFromJson(input));
    WriteList(CreatedReplicatorListFromJson(input));

    const auto script = ScriptRecordFromJson(input);
    CheckScriptStable(script);
    // The braces fill the command by position, so the order must follow its members.
    TriggerScriptCommandToJson({script.CSDFileName, script.CSDParams, script.CallFields, script.RecognitionFields});

    CheckValuesStable(IdentifierValueArrayFromJson(input));
    return 0;
}
