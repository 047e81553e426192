/*
 * Edits the scripts of a recognition in a wizard and test-runs a script before it is saved. A test
 * first asks for the call-field values the script uses, then either has the service trigger the
 * script or prepares and executes it on this computer. The values entered live in
 * mTestScriptCallFields, which InitTestScriptCallFields must have filled and which later tests
 * start from. A saved script goes back as part of the recognition's whole script list, through the
 * same create and update methods as other changes.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_BrowserScriptAddress.h"
#include "Unit_CallFieldValuesForm.h"
#include "Unit_DialogService.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_InstallationSettings.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"
#include "Unit_RegistrySettings.h"
#include "Unit_ResponsiveWait.h"
#include "Unit_ScreenpopExecuter2014.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>

#include <algorithm>
#include <array>

using namespace QuorvaneConfiguration2014Private;

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

// Shared by the two requests of this file, the trigger and the hash for a page address.
constexpr int cScriptRequestTimeout = 10000;

// The rows of the call-field values dialog, in the order of the first seven call fields.
struct TCallFieldRow {
    // Member pointers let a single loop fill the dialog and another read it back, in place of
    // seven pairs of calls.
    QString (TCallFieldValuesForm::*Get)() const;
    void (TCallFieldValuesForm::*Set)(const QString&);
};
// The row number doubles as the index into CallFieldIdentifiers, so swapping two rows would put
// one field's value under another's name.
constexpr std::array<TCallFieldRow, 7> cCallFieldRows{{
    {&TCallFieldValuesForm::CallerNumber, &TCallFieldValuesForm::SetCallerNumber},
    {&TCallFieldValuesForm::CallerNumberName, &TCallFieldValuesForm::SetCallerNumberName},
    {&TCallFieldValuesForm::DeviceNumber, &TCallFieldValuesForm::SetDeviceNumber},
    {&TCallFieldValuesForm::DeviceNumberName, &TCallFieldValuesForm::SetDeviceNumberName},
    {&TCallFieldValuesForm::DdiNumber, &TCallFieldValuesForm::SetDdiNumber},
    {&TCallFieldValuesForm::DdiNumberName, &TCallFieldValuesForm::SetDdiNumberName},
    {&TCallFieldValuesForm::CallRecordingId, &TCallFieldValuesForm::SetCallRecordingId},
}};

QString StartTimeText() {
    // Follows the default locale, so the text looks different from one computer to another and is
    // meant for showing, not for parsing.
    return QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat);
}

bool IsMacroKind(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType) {
    return aType == eQuorvane2014CommunicationReplicatorScriptTypeServerCSD ||
           aType == eQuorvane2014CommunicationReplicatorScriptTypeCSD;
}

// A failed request with an HTTP answer has the cloud's reason; without one (time-out, no connection) it has none.
bool HasHttpAnswer(const THttpsWithCertCheckResponse& aResponse) {
    return aResponse.ResponseCode != 0;
}

} // namespace

void TQuorvaneConfiguration2014::InitTestScriptCallFields() {
    // The identifiers are addressed by position up to index 9, so the list needs at least ten
    // entries in a fixed order.
    const QStringList& fields = CallFieldIdentifiers();
    mTestScriptCallFields = {{fields[0], QStringLiteral("0123456789")},
                             {fields[1], QStringLiteral("Sample Caller")},
                             {fields[2], QStringLiteral("100")},
                             {fields[3], QStringLiteral("Device 100")},
                             {fields[4], QStringLiteral("200")},
                             {fields[5], QStringLiteral("Support")},
                             {fields[8], StartTimeText()},
                             {fields[9], QString()}};
    // Comes after the samples: the assignment above replaces the whole array and would wipe out
    // values read earlier.
    ReadTestScriptValues(mTestScriptCallFields);
}

bool TQuorvaneConfiguration2014::TextContainsCallField(const QString& aCallField, const QString& aText) {
    // The closing bracket is part of the search, so a field "Abc" is found in "x#(ABC)y" but not
    // in "#(AbcName)".
    return AsciiLowerCase(aText).contains(QStringLiteral("#(") + AsciiLowerCase(aCallField) + u')');
}

// Looks through the program path, arguments, web page and keystrokes for the placeholder. Saying
// yes too often costs a needless row in the dialog, while a missed use would run the test with a
// value the user was not asked for.
bool TQuorvaneConfiguration2014::ScriptUsesCallField(const QString& aCallField, const TScript& aScript) {
    if (TextContainsCallField(aCallField, aScript.ApplicationExePath) ||
        TextContainsCallField(aCallField, aScript.ApplicationArguments) ||
        TextContainsCallField(aCallField, aScript.WebPage))
        return true;
    // A macro's parameters may use any call field.
    if (IsMacroKind(aScript.ScriptType))
        return true;
    return std::any_of(aScript.KeyStrokes.begin(), aScript.KeyStrokes.end(), [&](const auto& aKeystroke) {
        return TextContainsCallField(aCallField, aKeystroke.ExtraValue);
    });
}

bool TQuorvaneConfiguration2014::AskTestScriptCallFields(const TScript& aScript) {
    const QStringList& fields = CallFieldIdentifiers();
    // Renewed for each test, even if no dialog opens, so the start time is not the one from when
    // the values were set up.
    SetIdentifierValue(mTestScriptCallFields, fields[8], StartTimeText());
    std::array<bool, cCallFieldRows.size()> used{};
    for (std::size_t row = 0; row < used.size(); ++row)
        used[row] = ScriptUsesCallField(fields[row], aScript);
    // A script that uses none of the seven fields is tested without a dialog; true here means go
    // on, not that something was entered.
    if (std::none_of(used.begin(), used.end(), [](bool aUsed) { return aUsed; }))
        return true;

    TCallFieldValuesForm form;
    const bool accepted = DialogAccepted(form, [&] {
        form.Initialize();
        // Rows that stay hidden are filled too, because the loop after the dialog reads all seven
        // back. Left blank, a hidden row would overwrite its remembered value with an empty one.
        for (std::size_t row = 0; row < used.size(); ++row)
            (form.*
             cCallFieldRows[row].Set)(GetIdentifierValue(mTestScriptCallFields, fields[row], QString()).toString());
        // The arguments are written out by position and must follow the order of cCallFieldRows.
        form.SetVisibleFields(used[0], used[1], used[2], used[3], used[4], used[5], used[6]);
    });
    if (!accepted)
        return false;
    for (std::size_t row = 0; row < used.size(); ++row)
        SetIdentifierValue(mTestScriptCallFields, fields[row], (form.*cCallFieldRows[row].Get)());
    // Reached only after the dialog was accepted, so a cancelled dialog leaves the stored values
    // alone.
    WriteTestScriptValues(mTestScriptCallFields);
    return true;
}

// Runs one test and returns whether it succeeded. Cancelling the value dialog gives false without
// a message, since nothing was run.
bool TQuorvaneConfiguration2014::WizardFormTestScript(
    QObject*, const TScript& aScript,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields) {
    if (!AskTestScriptCallFields(aScript))
        return false;
    // The web page and the prepared values are written into this copy, so the script being edited
    // in the wizard keeps its placeholders.
    TScript script = CopyScriptRecord(aScript);
    // No page fills a script's recognition values: without them the test shows each field's own test value.
    TQuorvane2014CommunicationIdentifierValueRecordArray recognitionValues =
        CopyIdentifierValueArray(script.RecognitionFields);
    // Two fields labelled "Name" and "City" become two entries holding their default test values;
    // values the script brings along take precedence over them as a whole.
    if (recognitionValues.empty())
        for (const auto& field : aDatasourceFields)
            recognitionValues.push_back({field.FieldLabel, field.DefaultTestValue});
    // A copy, because the sign-in data added next must not get into mTestScriptCallFields, which
    // AskTestScriptCallFields writes to storage.
    TQuorvane2014CommunicationIdentifierValueRecordArray callValues = CopyIdentifierValueArray(mTestScriptCallFields);
    SetIdentifierValue(callValues, QStringLiteral("Email"), mSignInResultRecord.Email);
    SetIdentifierValue(callValues, QStringLiteral("UserApiSettings"), mSignInResultRecord.ApiSettings);
    SetIdentifierValue(callValues, QStringLiteral("UserGuid"), mSignInResultRecord.UserGuid);
    // A page that came back with its hash carries a secret.
    bool privateWebPage = false;
    if (script.ScriptType == eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage &&
        IsBrowserScriptAddress(script.WebPage)) {
        const QString hashed = RequestBrowserScriptUrlHash(script.WebPage);
        // RequestBrowserScriptUrlHash hands back the address unchanged when it fails, so a
        // difference is the sign that a hash was added.
        privateWebPage = hashed != script.WebPage;
        script.WebPage = hashed;
    }

    QString error;
    bool success = false;
    // This kind is run by the service. The others are prepared first, so the executer gets the
    // script with its values already worked in, and an empty error text counts as success.
    if (script.ScriptType == eQuorvane2014CommunicationReplicatorScriptTypeServerCSD) {
        success = TriggerScript(script, callValues, error, aDatasourceFields);
    } else {
        mScreenpopExecuter->PrepareScriptRecord(script, recognitionValues, callValues, aDatasourceFields);
        error = mScreenpopExecuter->ExecutePopup(script, privateWebPage);
        // The tool is ending: the test was cut short and has no result to show.
        if (ApplicationEnding())
            return false;
        success = error.isEmpty();
    }
    if (!error.isEmpty())
        TDialogService::ShowMessage(nullptr, {eDialogError, QString(), error, QMessageBox::Ok});
    return success;
}

// Returns true once the service accepts the request. After a failure aError holds the body of an
// HTTP answer; without such an answer it stays empty, the reason goes to the log alone, and
// WizardFormTestScript shows no message.
bool TQuorvaneConfiguration2014::TriggerScript(
    const TScript& aScript, const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallValues, QString& aError,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields) {
    aError.clear();
    TQuorvane2014CommunicationCommandTriggerScriptRecord command;
    command.CSDFilename = aScript.CSDFileName;
    command.CSDParams = CopyIdentifierValueArray(aScript.CSDParams);
    command.CallFields = CopyIdentifierValueArray(aCallValues);
    // The service gets the fields by Identifier, whereas the local test above names them by
    // FieldLabel. Both take the default test value.
    for (const auto& field : aDatasourceFields)
        command.RecognitionFields.push_back({field.Identifier, field.DefaultTestValue});
    const QString url = GetApiBaseUrl() + QStringLiteral("triggerscript");
    const QString body = TriggerScriptCommandToJson(command);
    const THttpsWithCertCheckResponse response = THttpsWithCertCheck::PostBearerAuth(
        url, body, mSignInResultRecord.SecurityToken, cJsonContentType, cScriptRequestTimeout, mLibrary);
    QString line = QStringLiteral("PostUrl=") + url + QStringLiteral("; Request=") + MaskLogText(body);
    const bool succeeded = response.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess;
    // The body of a successful answer is not used, so the log just notes that it came.
    if (succeeded) {
        line += QStringLiteral("; Response OK");
    } else if (HasHttpAnswer(response)) {
        aError = response.ResponseBody;
        line += QStringLiteral("; Response failed (Status=") +
                HttpsWithCertCheckResponseStatusText(response.ResponseStatus) + QStringLiteral(", Code=") +
                THttpsWithCertCheck::ResponseCodeText(response.ResponseCode) + QStringLiteral(", Body=") +
                MaskLogText(response.ResponseBody) + u')';
    } else {
        line += QStringLiteral("; Error=") + response.ResponseBody;
    }
    QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor, line);
    return succeeded;
}

// BrowserScriptAddress gives an empty text for an address it does not accept for the configured
// host, and that is the whole test.
bool TQuorvaneConfiguration2014::IsBrowserScriptAddress(const QString& aAddress) const {
    return !BrowserScriptAddress(aAddress, InstallationSettings().BrowserScriptHost).isEmpty();
}

// Asks the service for the page address with its hash. If the request fails or the reply is not
// accepted, the problem is logged and the given address comes back, so a test can still open the
// page without the hash.
QString TQuorvaneConfiguration2014::RequestBrowserScriptUrlHash(const QString& aPageAddress) {
    // The page address is itself a parameter here; unencoded, an ampersand in its own query would
    // cut it short.
    const QString url = GetApiBaseUrl() + QStringLiteral("AddHashToBrowserScriptUrl?url=") +
                        QString::fromLatin1(QUrl::toPercentEncoding(aPageAddress));
    const THttpsWithCertCheckResponse response = THttpsWithCertCheck::GetBearerAuth(
        url, mSignInResultRecord.SecurityToken, cJsonContentType, cScriptRequestTimeout, mLibrary);
    QString error;
    if (response.ResponseStatus != eHttpsWithCertCheckResponseStatusSuccess) {
        error = ResponseFailureText(response);
    } else {
        // The reply is opened by the shell: only a page of the same service may come of it.
        const QString hashed = response.ResponseBody.trimmed();
        const QString address = BrowserScriptAddress(hashed, InstallationSettings().BrowserScriptHost);
        if (!address.isEmpty())
            return address;
        error = QStringLiteral("The reply is no page of the browser-script service: ") + hashed;
    }
    QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor,
                   QStringLiteral("GetUrl=") + aPageAddress + QStringLiteral("; Error=") + MaskLogText(error));
    return aPageAddress;
}

// The handlers capture this object and ask mScriptManager at the time of each call, so they must
// not be used after this object is gone.
TQuorvaneConfiguration2014WizardFormEvents TQuorvaneConfiguration2014::ScriptCatalogueEvents() {
    TQuorvaneConfiguration2014WizardFormEvents events;
    events.OnGetScriptCount = [this](QObject*) { return mScriptManager->ScriptCount(); };
    events.OnGetScriptFilename = [this](QObject*, int aIndex) { return mScriptManager->GetScriptFilename(aIndex); };
    events.OnGetScriptAvailabilityRecord = [this](QObject*, const QString& aFilename) {
        return mScriptManager->GetScriptAvailabilityRecord(aFilename);
    };
    return events;
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenWizardFormScript(QObject*, const QString& aReplicatorId,
                                                                       int aScriptIndex) {
    // Read anew at each opening, before the wizard can ask for the number and names of the
    // predefined scripts.
    ReadScriptCatalogue();
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    const bool held = !record.ReplicatorId.isEmpty();
    // Only the tenant's scripts without a data source may be the first of a recognition not held yet.
    if ((!held && aReplicatorId != cDefaultScriptsId) || aScriptIndex >= static_cast<int>(record.Scripts.size()))
        return;

    TQuorvaneConfiguration2014ScriptWizardForm wizard(nullptr, mProgramFolder + QStringLiteral("/scripts"), mUtcNow);
    wizard.SetOnGetCurrentLanguageId([this](QObject* aSender) { return GetCurrentLanguageId(aSender); });
    wizard.SetOnTestScript([this](QObject* aSender, const TScript& aScript, const auto& aFields) {
        return WizardFormTestScript(aSender, aScript, aFields);
    });
    wizard.SetOnTranslate([this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    // Starts from the complete held list, as the update replaces the scripts as a whole; the
    // wizard's result is then put in one place or appended.
    command.Scripts = record.Scripts;

    if (aScriptIndex >= 0) {
        // Called after the handlers are set, in this branch as in the one for a new script, which
        // first adds the catalogue handlers.
        wizard.ApplyStaticLanguage();
        if (wizard.UpdateScript(record.DatasourceFields, record.DatasourceSettings, record.Scripts[aScriptIndex],
                                false) != QDialog::Accepted)
            return;
        command.Scripts[aScriptIndex] = wizard.ScriptRecord();
        UpdateReplicator(command, false);
        return;
    }

    // A new script chooses among the predefined ones.
    const TQuorvaneConfiguration2014WizardFormEvents catalogue = ScriptCatalogueEvents();
    wizard.SetOnGetScriptCount(catalogue.OnGetScriptCount);
    wizard.SetOnGetScriptFilename(catalogue.OnGetScriptFilename);
    wizard.SetOnGetScriptAvailabilityRecord(catalogue.OnGetScriptAvailabilityRecord);
    wizard.ApplyStaticLanguage();
    // The tenant's scripts have no data source, so there are no fields or settings to offer the
    // wizard.
    const int result = aReplicatorId == cDefaultScriptsId
                           ? wizard.CreateScript()
                           : wizard.CreateScript(record.DatasourceFields, record.DatasourceSettings);
    if (result != QDialog::Accepted)
        return;
    // Appended at the end, where UpdateReplicator and CreateReplicator look for a newly added
    // script of the tenant.
    command.Scripts.push_back(wizard.ScriptRecord());
    // An unheld record gets this far only for the tenant's scripts; it has to be created first,
    // with this script as its content.
    if (held)
        UpdateReplicator(command, false);
    else
        CreateReplicator(command);
}
