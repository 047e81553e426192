/*
 * Carries the conversation with the local service over a named pipe. SendZARNMessage logs,
 * protects and posts what goes out; PipeClientServerReceivedData unprotects what comes in and
 * gives it to the ZARN API, whose events lead to the handlers assigned here. Both directions
 * depend on the extra pass in mPipeExtraPass, so it has to be created, and then announced to the
 * service, before protected messages can be understood. An authme message from the service makes
 * the controller announce it again.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "SPGetSid.h"
#include "Unit_BrandingConfig.h"
#include "Unit_CodesignChecker.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_DataProtection.h"
#include "Unit_DialogService.h"
#include "Unit_MaskLogText.h"
#include "Unit_PipeClientServer.h"
#include "Unit_ProcessInformation.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_ServiceStateWatcher.h"
#include "Unit_ServiceTable.h"
#include "Unit_ZARNApi.h"

#include <QGuiApplication>
#include <QUuid>

using namespace QuorvaneConfiguration2014Private;

namespace {

const QString cServicePipe = QStringLiteral("\\\\.\\pipe\\ZARN20151029");
const QString cServiceName = QStringLiteral("ZarnService");
// The one message the service sends unprotected: it knows no extra pass yet.
const QString cAuthMeMessage = QStringLiteral("{\"Event\":\"authme\"}");

} // namespace

void TQuorvaneConfiguration2014::AssignZARNEvents() {
    mZARNApi->SetOnAuthMe([this](QObject*) { ZARNApiAuthMe(); });
    mZARNApi->SetOnSendSigninData([this](QObject*) { ZARNApiSendSigninData(); });
    mZARNApi->SetOnSetLocalDatasourceSettings(
        [this](QObject*, const QString& aText) { ZARNApiSetLocalDatasourceSettings(aText); });
    mZARNApi->SetOnIntegrationStateChanged(
        [this](QObject*, const QString& aId) { ZARNApiIntegrationStateChanged(aId); });
    mZARNApi->SetOnStateChanged([this](QObject*) { mConfigurationForm->ZARNStateChanged(); });
    mZARNApi->SetOnShowLogs([this](QObject*) { mLogForm->ShowLogForm(); });
    mZARNApi->SetOnGetDataResponse(
        [this](QObject*, const QString& aId, const QString& aFailReason, const TJsonValue* aResult) {
            // An answer may arrive after the wizard has been closed; it is then dropped.
            if (mWizardForm)
                mWizardForm->DatasourceRequestDataResponse(aId, aFailReason, aResult);
        });
    mZARNApi->SetOnGetInfoResponse(
        [this](QObject*, const QString& aId, const QString& aFailReason, const TJsonValue* aResult) {
            if (mWizardForm)
                mWizardForm->DatasourceRequestInfoResponse(aId, aFailReason, aResult);
        });
}

void TQuorvaneConfiguration2014::AssignPipeEvents() {
    // What the pipe reports through these two events is dropped; a failed send still reaches the
    // log form through SendZARNMessage.
    mPipeClientServer->SetOnException([](QObject*, const QString&) {});
    mPipeClientServer->SetOnLog([](QObject*, const QString&) {});
    mPipeClientServer->SetOnReceivedData(
        [this](QObject*, const QString& aMessage) { PipeClientServerReceivedData(aMessage); });
    mPipeClientServer->SetOnVerifyPipeClientPartner([](QObject*, quintptr) { return true; });
    mPipeClientServer->SetOnVerifyPipeServerPartner(
        [this](QObject*, quintptr aProcessId) { return PipeClientServerVerifyPipeServerPartner(aProcessId); });
}

// True means that the message was posted, not that the service has acted on it; answers come in
// separately as pipe messages.
bool TQuorvaneConfiguration2014::SendZARNMessage(const QString& aMessage, bool aProtect) {
    // Logged before protection, because the protected text would tell a reader nothing.
    mLogForm->AddLogLine(QStringLiteral("[PIPE TX] ") + MaskLogText(aMessage));
    // The extra pass is mixed into the protection, so the other end needs the very same bytes to
    // read the message.
    const QString message =
        aProtect ? ProtectStringWithEntropy(aMessage, CRYPTPROTECT_LOCAL_MACHINE, mPipeExtraPass) : aMessage;
    const QString error = mPipeClientServer->PostMessageCheckCertCompany(cServicePipe, message);
    if (!error.isEmpty())
        mLogForm->AddLogLine(QStringLiteral("[PIPE TX FAILED E=") + error);
    return error.isEmpty();
}

void TQuorvaneConfiguration2014::PipeClientServerReceivedData(const QString& aMessage) {
    QString message = aMessage;
    if (message != cAuthMeMessage) {
        message = UnprotectStringWithEntropy(message, CRYPTPROTECT_LOCAL_MACHINE, mPipeExtraPass);
        // What follows the object's end is padding of the protected text, not part of the message.
        while (!message.isEmpty() && !message.endsWith(u'}'))
            message.chop(1);
    }
    mLogForm->AddLogLine(QStringLiteral("[PIPE RX] ") + MaskLogText(message));
    // Told for each message that arrives, even one that turns out empty below.
    mConfigurationForm->ZARNMessageReceived();
    // Empty means that unprotecting gave nothing, or a text without a closing brace, which the
    // loop has chopped away completely: "abc" ends as "", while "{}xx" ends as "{}".
    if (message.isEmpty()) {
        QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib,
                       QStringLiteral("Empty decoded pipe message. OriginalMessage=") + MaskLogText(aMessage));
        return;
    }
    // The events assigned in AssignZARNEvents are the way a message takes effect; the returned
    // text is only the error, empty when there is none.
    const QString error = mZARNApi->ProcessZARNMessage(message);
    if (!error.isEmpty())
        QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, MaskLogText(error));
}

bool TQuorvaneConfiguration2014::PipeClientServerVerifyPipeServerPartner(quintptr aProcessId) {
    if (aProcessId == 0)
        return false;
    const qint64 processId = static_cast<qint64>(aProcessId);
    // A process that took over the id of an ended one starts with nothing remembered.
    const quint64 startTime = ProcessStartTime(processId).value_or(0);
    // Only the path is remembered, under process id and start time together. The signature and the
    // signer's name are checked on each call.
    QString path = mProcessServicePaths.Find(processId, startTime);
    if (path.isEmpty()) {
        path = ProcessProgramPath(processId);
        // A failed lookup is not stored, so the next call tries again.
        if (!path.isEmpty())
            mProcessServicePaths.Store(processId, startTime, path);
    }
    return !path.isEmpty() && IsFileSignatureTrusted(path) && IsAcceptedSignerName(FileSignerDisplayName(path));
}

void TQuorvaneConfiguration2014::CreatePipeExtraPass() {
    const QUuid guid = QUuid::createUuid();
    // Without a new GUID the pass stays as it was and nothing is written.
    if (guid.isNull()) {
        TDialogMessage message;
        message.Kind = eDialogError;
        message.Caption = QGuiApplication::applicationDisplayName();
        message.Text = QStringLiteral("Unable to create extrapass");
        TDialogService::ShowMessage(nullptr, message);
        return;
    }
    // The pass is the GUID's text with braces, in upper case, as UTF-16 bytes without a
    // terminator: 38 characters make 76 bytes. The bytes kept here and those written must stay
    // identical.
    const QString text = guid.toString(QUuid::WithBraces).toUpper();
    mPipeExtraPass = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    WritePipeExtraPass(mPipeExtraPass);
}

void TQuorvaneConfiguration2014::AnnouncePipeExtraPass() {
    // Both stores of process paths are emptied first, so the service's program is looked up afresh
    // for the new exchange.
    mProcessServicePaths.Clear();
    mPipeClientServer->ClearProcessServicePaths();
    // Sent unprotected, as the service cannot use the pass yet. The message is built from the
    // user's SID and the product; the pass itself is not handed to it.
    SendZARNMessage(TZARNApi::GetPipeExtraPassMessage(CurrentUserSidText(), BrandProduct), false);
}

void TQuorvaneConfiguration2014::ZARNApiAuthMe() {
    AnnouncePipeExtraPass();
}

void TQuorvaneConfiguration2014::ZARNApiSendSigninData() {
    // The password is protected on its own before the whole message is, so it is not in plain text
    // in the message that gets logged.
    SendZARNMessage(TZARNApi::SignInMessage(mLoginForm->Username(),
                                            ProtectStringForLocalMachine(mLoginForm->Password()), BrandProduct,
                                            BrandSigninMethod, BrandPasswordEncryption),
                    true);
}

void TQuorvaneConfiguration2014::ZARNApiSetLocalDatasourceSettings(const QString& aText) {
    // The new text replaces the earlier settings as a whole; an empty text leaves none.
    mZARNLocalDatasourceSettings.clear();
    for (const QString& line : CommaTextToStrings(aText)) {
        // The split is at the first equals sign: "Path=a=b" gives the name "Path" and the value
        // "a=b". Entries without a sign or without a name, such as "=b", are skipped.
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0)
            mZARNLocalDatasourceSettings.insert(line.left(equals), line.mid(equals + 1));
    }
    if (mStoreDatasourceSettingsLocal)
        MergeLocalDatasourceSettings();
    mConfigurationForm->RepaintReplicators();
}

void TQuorvaneConfiguration2014::ZARNApiIntegrationStateChanged(const QString& aReplicatorId) {
    mConfigurationForm->IntegrationStateChanged(aReplicatorId);
    const TZARNIntegrationProgressInfoRecord state = mZARNApi->GetZARNIntegrationProgressInfo(aReplicatorId);
    // A finished task, or a state without a received time, brings the next replicator list
    // forward: 2 is passed here, against a regular interval of 30 ticks.
    if (state.ReceivedTime == 0 || state.TaskStatus == QStringLiteral("Completed"))
        UpdateReplicatorListInterval(2);
}

void TQuorvaneConfiguration2014::SignOutFromService() {
    // The service is told first, while the session still stands. The result is ignored, so the
    // user is signed out here even when the service cannot be reached.
    SendZARNMessage(TZARNApi::SignOutMessage(), true);
    SignOut();
}

quint32 TQuorvaneConfiguration2014::ConfigurationFormGetZARNState() {
    // The watcher is made when the state is first asked for and then kept for later calls.
    if (!mZARNServiceState)
        mZARNServiceState = std::make_unique<TServiceStateWatcher>(cServiceName);
    return mZARNServiceState->State();
}
