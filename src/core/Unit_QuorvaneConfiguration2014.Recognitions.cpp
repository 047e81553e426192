/*
 * Keeps the held list of recognitions in step with the cloud service and sends the user's changes
 * to it. Create, update and delete requests go through SendReplicatorRequest, and the service
 * answers them with a list that ApplyReplicatorListReply hands to ApplyReplicatorList. That method
 * replaces mReplicatorList, sorts it and rebuilds mReplicatorIndex, so positions and copies taken
 * earlier describe the old list. Data source settings may stay on this computer: the cloud then
 * keeps a marker, and the real values are merged back into the list after an answer. The dialog
 * handlers work on a copied record and send a change when something differs.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_DialogService.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_HttpsWithCertCheckAsync.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014ReplicatorNameForm.h"
#include "Unit_QuorvaneConfiguration2014SynchronizationInfoForm.h"
#include "Unit_SystemHelpers.h"
#include "Unit_ZARNApi.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <optional>

using namespace QuorvaneConfiguration2014Private;

namespace {

// The local time zone's current offset from UTC, as a fraction of a day.
double LocalUtcOffset() {
    // The offset is in seconds and a day has 86400 of them: two hours ahead of UTC gives 7200 /
    // 86400, about 0.0833, and zones behind UTC give a negative fraction.
    return QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
}

// The order of the held list: the application name with its ASCII letters in lower case, by character code.
QString ReplicatorSortKey(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    // Folding the case here lets SortReplicatorList compare plain strings, so "beta" and "Beta"
    // get the same key and keep the order of the answer.
    return AsciiLowerCase(aRecord.ApplicationName);
}

// What makes a held record the same as one of a new list: id, name and enabled state.
QString SameRecordKey(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    // The zero characters keep the parts apart: without them id "a1" with name "b" and id "a" with
    // name "1b" would give the same key.
    return aRecord.ReplicatorId + QChar(0) + aRecord.ApplicationName + QChar(0) + (aRecord.Enabled ? u'1' : u'0');
}

// Order counts as well as content: the same scripts in another sequence are reported as different.
bool SameScriptNamesAndStates(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aA,
                              const TQuorvane2014CommunicationReplicatorScriptRecordArray& aB) {
    // The form of std::equal with both end iterators gives false for lists of different length, so
    // no size check is needed before it.
    return std::equal(aA.begin(), aA.end(), aB.begin(), aB.end(), [](const auto& aScriptA, const auto& aScriptB) {
        return aScriptA.Name == aScriptB.Name && aScriptA.Enabled == aScriptB.Enabled;
    });
}

// What the cloud keeps of a recognition whose settings stay on this computer.
TQuorvane2014CommunicationIdentifierValueRecordArray LocalSourceSettings() {
    // MergeLocalDatasourceSettings looks for exactly this pair to decide whether a record takes
    // the locally kept settings; changing one side alone would leave the marker in place of the
    // real values.
    return {{QStringLiteral("Source"), QStringLiteral("Local")}};
}

} // namespace

// Callers append a path such as "integration" directly, so the result has to end in a slash, which
// is added when the host of the sign-in result lacks it.
QString TQuorvaneConfiguration2014::GetApiBaseUrl() const {
    QString address = mSignInResultRecord.Host;
    if (!address.contains(QStringLiteral("https://")))
        address.prepend(QStringLiteral("https://"));
    if (!address.endsWith(u'/'))
        address.append(u'/');
    return address;
}

// Starts the query with a question mark, so callers add further parameters with an ampersand.
// Percent-encoding keeps a special character inside an id from being read as the start of another
// parameter.
QString TQuorvaneConfiguration2014::UserQuery() const {
    return QStringLiteral("?userguid=") + QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.UserGuid)) +
           QStringLiteral("&tenantguid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.TenantGuid));
}

// Returns a copy, found through mReplicatorIndex, whose positions must match mReplicatorList. An
// id that is not held gives a freshly initialised record instead of an error; callers test its
// ReplicatorId for being empty to tell the two apart.
TQuorvane2014CommunicationEventReplicatorInfoRecord
TQuorvaneConfiguration2014::GetReplicatorInfoRecord(const QString& aReplicatorId) const {
    const auto found = mReplicatorIndex.constFind(aReplicatorId);
    if (found != mReplicatorIndex.cend())
        return mReplicatorList[found.value()];
    TQuorvane2014CommunicationEventReplicatorInfoRecord record;
    InitReplicatorInfoRecord(record);
    return record;
}

void TQuorvaneConfiguration2014::ApplyReplicatorList(
    const TQuorvane2014CommunicationEventReplicatorListResultRecord& aResult) {
    // Taken anew with each applied list, so a switch to or from daylight saving time is picked up
    // by the next one.
    mSelvorTimeDifference = LocalUtcOffset();
    const auto& records = aResult.InfoRecords;
    // Whether anything changed has to be settled before mReplicatorList is overwritten further
    // down, because the held records are one side of the comparison.
    bool changed = records.size() != mReplicatorList.size();
    if (!changed) {
        // Each held record is looked for by id, name and enabled state; the first such record of the answer counts.
        QHash<QString, std::size_t> answered;
        answered.reserve(static_cast<qsizetype>(records.size()));
        // Backwards, so that the first of equal records is the one kept.
        for (std::size_t index = records.size(); index-- > 0;)
            answered.insert(SameRecordKey(records[index]), index);
        // The position in the answer does not matter: held A, B against an answer B, A counts as
        // unchanged, as both keys are found. The loop ends at the first held record without a
        // match.
        for (auto held = mReplicatorList.begin(); !changed && held != mReplicatorList.end(); ++held) {
            const auto same = answered.constFind(SameRecordKey(*held));
            // Scripts are compared for the tenant's scripts alone. In another recognition a script
            // that was renamed or switched does not by itself count as a change here.
            changed =
                same == answered.cend() || (held->ReplicatorId == cDefaultScriptsId &&
                                            !SameScriptNamesAndStates(held->Scripts, records[same.value()].Scripts));
        }
    }
    // The new records are taken over even when nothing counted as changed, since the comparison
    // leaves out fields such as the data source settings.
    mReplicatorList = records;
    // Sorting also rebuilds the index. The merge after it alters nothing but DatasourceSettings,
    // so neither the order nor the index goes stale.
    SortReplicatorList();
    if (mStoreDatasourceSettingsLocal)
        MergeLocalDatasourceSettings();

    // With an unchanged list the present selection is merely set again, including the script
    // index, in place of a repaint.
    if (changed)
        mConfigurationForm->RepaintReplicators();
    else
        mConfigurationForm->SelectReplicator(mConfigurationForm->SelectedReplicatorId(),
                                             mConfigurationForm->SelectedScriptIndex());
    // Set for whatever list is passed in; ReplicatorListAnswered depends on being able to
    // overwrite it afterwards when the list came from a failed poll.
    mSelvorState = eSelvorStateOK;
    mConfigurationForm->SelvorStateChanged();
    UpdateReplicatorListInterval(0);
}

void TQuorvaneConfiguration2014::SortReplicatorList() {
    // By the key computed once per record; records with the same key keep the order of the answer.
    std::vector<std::pair<QString, std::size_t>> order;
    // Pairs of key and old position are sorted in place of the records, so the records themselves
    // are moved just once, in the loop below.
    order.reserve(mReplicatorList.size());
    for (std::size_t index = 0; index < mReplicatorList.size(); ++index)
        order.emplace_back(ReplicatorSortKey(mReplicatorList[index]), index);
    // Only the keys are compared. Comparing whole pairs would bring in the position, and an
    // unstable sort could swap records of equal name from one poll to the next.
    std::stable_sort(order.begin(), order.end(), [](const auto& aA, const auto& aB) { return aA.first < aB.first; });
    std::vector<TQuorvane2014CommunicationEventReplicatorInfoRecord> sorted;
    sorted.reserve(mReplicatorList.size());
    // Each position occurs once in the order, so no record is moved from twice. The emptied
    // records stay in mReplicatorList until the sorted vector replaces it.
    for (const auto& [key, index] : order)
        sorted.push_back(std::move(mReplicatorList[index]));
    mReplicatorList = std::move(sorted);
    // The positions have changed, so a lookup before this call could return the wrong record.
    IndexReplicatorList();
}

// Must run after each change to the order or number of held records, because
// GetReplicatorInfoRecord uses the stored positions without checking them.
void TQuorvaneConfiguration2014::IndexReplicatorList() {
    mReplicatorIndex.clear();
    mReplicatorIndex.reserve(static_cast<qsizetype>(mReplicatorList.size()));
    // Runs from the back so that, with an id held twice, the first record wins: insert replaces an
    // earlier entry. Three records are visited as 2, 1, 0; an empty list skips the body, as the
    // test comes before the unsigned index is used.
    for (std::size_t index = mReplicatorList.size(); index-- > 0;)
        mReplicatorIndex.insert(mReplicatorList[index].ReplicatorId, index);
}

// Fetches the list and waits for the reply, where RequestReplicatorListAsync starts a request and
// returns.
void TQuorvaneConfiguration2014::RequestReplicatorList() {
    QString reply;
    // The reply is parsed only after a successful request; after a failed one it holds error text,
    // which the short-circuit keeps away from the list parser.
    if (!SendReplicatorRequest(QStringLiteral("Get"), GetApiBaseUrl() + QStringLiteral("integration") + UserQuery(),
                               QString(), reply) ||
        !ApplyReplicatorListReply(reply, false)) {
        // The window shows that the service could not be reached; the held list and the state stay.
        mConfigurationForm->SelvorStateChanged();
        return;
    }
    mZARNApi->ClearCompletedMessages();
    CheckOutlookExporter();
}

// Sends one request, waits for it and logs it. A return of true means aReply holds the body of the
// answer; false means it holds text describing the failure, which PutReplicatorUpdate passes on to
// its callers.
bool TQuorvaneConfiguration2014::SendReplicatorRequest(const QString& aMethod, const QString& aUrl,
                                                       const QString& aBody, QString& aReply) {
    const QString& token = mSignInResultRecord.SecurityToken;
    THttpsWithCertCheckResponse response;
    // A method name other than Post, Put and Delete goes out as a Get. The body is used by Post
    // and Put alone.
    if (aMethod == QStringLiteral("Post"))
        response =
            THttpsWithCertCheck::PostBearerAuth(aUrl, aBody, token, cJsonContentType, cReplicatorTimeout, mLibrary);
    else if (aMethod == QStringLiteral("Put"))
        response =
            THttpsWithCertCheck::PutBearerAuth(aUrl, aBody, token, cJsonContentType, cReplicatorTimeout, mLibrary);
    else if (aMethod == QStringLiteral("Delete"))
        response = THttpsWithCertCheck::DeleteBearerAuth(aUrl, token, cJsonContentType, cReplicatorTimeout, mLibrary);
    else
        response = THttpsWithCertCheck::GetBearerAuth(aUrl, token, cJsonContentType, cReplicatorTimeout, mLibrary);
    const bool succeeded = response.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess;
    // An error reply of the service says more than the failure's summary.
    aReply = succeeded || (response.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError &&
                           !response.ResponseBody.isEmpty())
                 ? response.ResponseBody
                 : ResponseFailureText(response);
    // The log line is put together after the call, so a request and its outcome stand in one
    // record.
    QString line = aMethod + QStringLiteral("Url=") + aUrl;
    if (aMethod == QStringLiteral("Post") || aMethod == QStringLiteral("Put"))
        line += QStringLiteral("; Request=") + MaskLogText(aBody);
    // In case of failure the log gets the summary of the failure, even where the caller is given
    // the body of the service's error reply.
    line += (succeeded ? QStringLiteral("; Response=") + MaskLogText(aReply)
                       : QStringLiteral("; Error=") + MaskLogText(ResponseFailureText(response)));
    QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor, line);
    return succeeded;
}

// Nothing is read back here: the request carries cReplicatorListIdentifier to mark it and has a
// time limit separate from that of the waiting requests.
void TQuorvaneConfiguration2014::RequestReplicatorListAsync() {
    mHttpsWithCertCheckAsync->GetBearerAuth(
        cReplicatorListIdentifier,
        GetApiBaseUrl() + QStringLiteral("integration") + UserQuery() + QStringLiteral("&nolog=1"),
        mSignInResultRecord.SecurityToken, cJsonContentType, QString(), cReplicatorListAsyncTimeout);
}

// Counts unreadable answers in a row. The first and second leave list and state untouched; the
// third raises the counter to 3, passes the test below and is applied with the state not OK. A
// readable answer sets the counter back to 0, so failures with a good poll between them do not add
// up.
void TQuorvaneConfiguration2014::ReplicatorListAnswered(const QString& aResponse) {
    bool readable = false;
    const TQuorvane2014CommunicationEventReplicatorListResultRecord list =
        ReplicatorListResultFromJson(aResponse.toUtf8(), &readable);
    // An answer that is no list counts as a failed poll: it must not empty the list with the state OK.
    if (!readable && !aResponse.isEmpty())
        QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor,
                       QStringLiteral("Unreadable recognition list: ") + MaskLogText(aResponse.left(200)));
    mSelvorAsyncErrorCounter = readable ? 0 : mSelvorAsyncErrorCounter + 1;
    // One or two failures in a row may be passing; from the third on the list is taken to be gone.
    if (!readable && mSelvorAsyncErrorCounter <= 2)
        return;
    mZARNApi->ClearCompletedMessages();
    ApplyReplicatorList(list);
    UpdateReplicatorListInterval(0);
    // Has to follow ApplyReplicatorList, which sets the state to OK itself; in the reverse order a
    // lost list would be shown as a working connection.
    mSelvorState = readable ? eSelvorStateOK : eSelvorStateNotOk;
    mConfigurationForm->SelvorStateChanged();
}

// A create is answered in a form of its own, so aCreated chooses the parser. An unreadable reply
// returns false and leaves the held list, the index and the selection as they were.
bool TQuorvaneConfiguration2014::ApplyReplicatorListReply(const QString& aReply, bool aCreated) {
    bool readable = false;
    const TQuorvane2014CommunicationEventReplicatorListResultRecord list =
        aCreated ? CreatedReplicatorListFromJson(aReply.toUtf8(), &readable)
                 : ReplicatorListResultFromJson(aReply.toUtf8(), &readable);
    if (!readable) {
        // The log takes at most the first 200 characters, so a long error page does not fill it.
        QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor,
                       QStringLiteral("Unreadable recognition list: ") + MaskLogText(aReply.left(200)));
        return false;
    }
    ApplyReplicatorList(list);
    return true;
}

// Picks who is asked to check by the CloudSync of the held record: the local service through a
// message, or the cloud through a request whose response is not evaluated. A failed check
// therefore goes unnoticed by the caller.
void TQuorvaneConfiguration2014::CheckScheduler(const QString& aReplicatorId) {
    // Recognitions synchronised by the local service are its own to check.
    if (!GetReplicatorInfoRecord(aReplicatorId).CloudSync) {
        SendZARNMessage(TZARNApi::CheckSchedulerMessage(), true);
        return;
    }
    THttpsWithCertCheck::GetBearerAuth(
        GetApiBaseUrl() + QStringLiteral("checkscheduler") + UserQuery() + QStringLiteral("&integrationguid=") +
            QString::fromLatin1(QUrl::toPercentEncoding(aReplicatorId)),
        mSignInResultRecord.SecurityToken, cJsonContentType, cCheckSchedulerTimeout, mLibrary);
}

// The progress event follows the check without waiting for a result from it. With an empty id the
// check is still requested, but there is no recognition to show as pending.
void TQuorvaneConfiguration2014::CheckSchedulerPending(const QString& aReplicatorId) {
    CheckScheduler(aReplicatorId);
    if (!aReplicatorId.isEmpty())
        mZARNApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1, -1.0);
}

// ---- Changes of the recognitions -----------------------------------------------------------------------------------

void TQuorvaneConfiguration2014::CreateReplicator(
    const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    // Builds the request from the command, sends it, then finds the new recognition in the
    // returned list. The service's answer is a whole list, so the new id has to be worked out
    // before local settings can be stored or the entry selected.
    TQuorvane2014CommunicationCommandIntegrationCreateRecord create;
    create.UserGuid = mSignInResultRecord.UserGuid;
    create.TenantGuid = mSignInResultRecord.TenantGuid;
    InitIntegrationBaseRecord(create.IntegrationSettings);
    auto& settings = create.IntegrationSettings;
    settings.IntegrationGuid = aCommand.ReplicatorId;
    settings.ApplicationName = aCommand.ApplicationName;
    settings.NumberSettings = aCommand.NumberSettings;
    settings.NotificationTemplate = aCommand.NotificationTemplate;
    settings.DatasourceType = aCommand.DatasourceType;
    settings.DatasourceFields = aCommand.DatasourceFields;
    // The real settings cannot be kept yet, since a new recognition has no id before the service
    // answers; they are stored further down once newId is known.
    settings.DatasourceSettings = mStoreDatasourceSettingsLocal ? LocalSourceSettings() : aCommand.DatasourceSettings;
    settings.Scripts = aCommand.Scripts;
    settings.WizardSettings = aCommand.WizardSettings;
    settings.AutoUpdateFlags = aCommand.AutoUpdateFlags;
    // A new recognition starts enabled, whatever the command says.
    settings.Enabled = true;
    settings.TimeZone.clear();
    const bool cloudOnly = mDatasourcePool->GetDatasourceTypeCloudOnly(aCommand.DatasourceType);
    // A cloud-only type gives true even if the command asks for local synchronisation. A type
    // without a cloud method gives false even if the command asks for the cloud. Between these two
    // the command decides.
    settings.CloudSync = cloudOnly || (IsCloudMethodAvailable(aCommand.DatasourceType) && aCommand.CloudSync);
    // Names of computer and user are filled in just for types that can be synchronised locally.
    // CreatedReplicatorId compares against these same fields, so they must stay as sent until it
    // has run.
    if (!cloudOnly) {
        create.ComputerName = GetLocalComputerName(QString());
        create.WindowsUserName = GetLocalUserName(QString());
    }
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Post"), GetApiBaseUrl() + QStringLiteral("integration"),
                               IntegrationCreateCommandToJson(create), reply))
        return;
    // Collected before the reply is applied, because that replaces mReplicatorList and the new
    // entry could no longer be told from the old ones.
    QStringList idsBefore;
    for (const auto& record : mReplicatorList)
        idsBefore << record.ReplicatorId;
    // The service may have created the recognition, but without a readable list its id is unknown,
    // so nothing is stored or selected.
    if (!ApplyReplicatorListReply(reply, true))
        return;
    CheckOutlookExporter();

    // The tenant's scripts have a fixed id and need no search. The last script is selected: with
    // three scripts that is index 3 - 1 = 2.
    if (aCommand.ReplicatorId == cDefaultScriptsId) {
        mConfigurationForm->SelectReplicator(
            cDefaultScriptsId, static_cast<int>(GetReplicatorInfoRecord(cDefaultScriptsId).Scripts.size()) - 1);
        return;
    }
    const QString newId = CreatedReplicatorId(idsBefore, create);
    if (newId.isEmpty()) {
        // Another user or computer changed the list at the same time: nothing may be stored under a guessed id.
        QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor,
                       QStringLiteral("Created recognition not identified in the list: ") + settings.ApplicationName);
        mConfigurationForm->SelectReplicator(QString(), -1);
        return;
    }
    // The merge inside ApplyReplicatorList ran before anything was kept under newId, so it is
    // repeated here; otherwise the new record would show the marker until the next list arrives.
    if (mStoreDatasourceSettingsLocal) {
        StoreLocalDatasourceSettings(newId, IdentifierValueArrayToJson(aCommand.DatasourceSettings));
        MergeLocalDatasourceSettings();
    }
    mConfigurationForm->SelectReplicator(newId, -1);
    // Blocks the calling thread for a quarter of a second between the change and the scheduler
    // check, as UpdateReplicator does.
    QThread::msleep(250);
    CheckSchedulerPending(newId);
}

// A record matches if its id was not held before and its name, data source type and creator agree
// with the request. If the list went from A, B to A, B, C, D and both C and D match, the result is
// empty, just as with no match at all.
QString TQuorvaneConfiguration2014::CreatedReplicatorId(
    const QStringList& aIdsBefore, const TQuorvane2014CommunicationCommandIntegrationCreateRecord& aCreate) const {
    QStringList matching;
    for (const auto& record : mReplicatorList)
        if (!aIdsBefore.contains(record.ReplicatorId) &&
            record.ApplicationName == aCreate.IntegrationSettings.ApplicationName &&
            record.DatasourceType == aCreate.IntegrationSettings.DatasourceType &&
            record.CreatorComputerName == aCreate.ComputerName &&
            record.CreatorWindowsUserName == aCreate.WindowsUserName)
            matching << record.ReplicatorId;
    return matching.size() == 1 ? matching.front() : QString();
}

// An empty text means removal. The message goes out in either case, so the map here and the
// receiver of the message are told of the same change.
void TQuorvaneConfiguration2014::StoreLocalDatasourceSettings(const QString& aReplicatorId,
                                                              const QString& aSettingsText) {
    if (aSettingsText.isEmpty())
        mZARNLocalDatasourceSettings.remove(aReplicatorId);
    else
        mZARNLocalDatasourceSettings.insert(aReplicatorId, aSettingsText);
    SendZARNMessage(TZARNApi::SetDatasourceSettingsLocalMessage(aReplicatorId, aSettingsText), true);
}

// Replaces the settings of a record when a text is kept for its id and its Source reads "Local". A
// record with another Source keeps what the service sent, even if a text is still kept for it.
void TQuorvaneConfiguration2014::MergeLocalDatasourceSettings() {
    for (auto& record : mReplicatorList) {
        const auto held = mZARNLocalDatasourceSettings.constFind(record.ReplicatorId);
        if (held != mZARNLocalDatasourceSettings.cend() &&
            GetIdentifierValue(record.DatasourceSettings, QStringLiteral("Source"), QVariant()).toString() ==
                QStringLiteral("Local"))
            record.DatasourceSettings = IdentifierValueArrayFromJson(held.value().toUtf8());
    }
}

// Sends the wizard's result one of three ways: an id means an existing recognition, a data source
// means a new one, and scripts with neither are added to the tenant's scripts.
void TQuorvaneConfiguration2014::WizardFormWizardFinished(
    QObject*, const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand) {
    if (!aCommand.ReplicatorId.isEmpty()) {
        UpdateReplicator(aCommand, false);
        return;
    }
    if (aCommand.DatasourceType != QStringLiteral("none")) {
        CreateReplicator(aCommand);
        return;
    }
    // Scripts without a data source join the scripts of the tenant.
    const TQuorvane2014CommunicationEventReplicatorInfoRecord held = GetReplicatorInfoRecord(cDefaultScriptsId);
    // A create takes no update kind.
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(cDefaultScriptsId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    // The command carries the complete script list, so the held scripts go in first; sending the
    // new ones alone would drop them. Two held scripts and one new make three, and the new one
    // stands last, where the selection after the change expects it.
    command.Scripts = held.Scripts;
    command.Scripts.insert(command.Scripts.end(), aCommand.Scripts.begin(), aCommand.Scripts.end());
    // With no record of the tenant's scripts held yet there is nothing to update, so the first
    // script creates it.
    if (held.ReplicatorId.isEmpty()) {
        CreateReplicator(command);
        return;
    }
    UpdateReplicator(command, false);
}

// Turns a command into an update request, sends it through PutReplicatorUpdate and then sets the
// selection. aSkipSchedulerCheck is for changes after which the scheduler need not be asked at
// once.
void TQuorvaneConfiguration2014::UpdateReplicator(const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand,
                                                  bool aSkipSchedulerCheck) {
    // Read before sending, as a successful update replaces the held list and the old count would
    // be gone.
    const std::size_t oldScriptCount = GetReplicatorInfoRecord(aCommand.ReplicatorId).Scripts.size();
    TQuorvane2014CommunicationCommandIntegrationUpdateRecord update;
    InitIntegrationBaseRecord(update.IntegrationSettings);
    auto& settings = update.IntegrationSettings;
    settings.IntegrationGuid = aCommand.ReplicatorId;
    settings.ApplicationName = aCommand.ApplicationName;
    settings.NumberSettings = aCommand.NumberSettings;
    settings.NotificationTemplate = aCommand.NotificationTemplate;
    settings.DatasourceType = aCommand.DatasourceType;
    settings.DatasourceFields = aCommand.DatasourceFields;
    settings.DatasourceSettings = aCommand.DatasourceSettings;
    // Only an update of the whole record diverts the settings to this computer; the other kinds
    // send the settings just as the command has them.
    const bool settingsStayLocal = mStoreDatasourceSettingsLocal &&
                                   aCommand.UpdateType == eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll;
    // Remembers whether a text was kept as well as its value. If none was, the rollback below
    // passes an empty text, which removes the entry again.
    const std::optional<QString> keptBefore =
        mZARNLocalDatasourceSettings.contains(aCommand.ReplicatorId)
            ? std::optional<QString>(mZARNLocalDatasourceSettings.value(aCommand.ReplicatorId))
            : std::nullopt;
    // Stored before sending on purpose: the answer is applied within PutReplicatorUpdate and
    // merges the kept settings into the list. Stored afterwards, the list would be filled with the
    // old values.
    if (settingsStayLocal) {
        settings.DatasourceSettings = LocalSourceSettings();
        StoreLocalDatasourceSettings(aCommand.ReplicatorId, IdentifierValueArrayToJson(aCommand.DatasourceSettings));
    }
    settings.Scripts = aCommand.Scripts;
    settings.WizardSettings = aCommand.WizardSettings;
    settings.AutoUpdateFlags = aCommand.AutoUpdateFlags;
    settings.Enabled = aCommand.Enabled;
    settings.CloudSync = aCommand.CloudSync;
    // The service knows the name change only as a change of the application name.
    update.UpdateType = aCommand.UpdateType == eQuorvane2014CommunicationCommandReplicatorInfoUpdateReplicatorName
                            ? eQuorvane2014CommunicationCommandReplicatorInfoUpdateApplicationName
                            : aCommand.UpdateType;
    QString error;
    PutReplicatorUpdate(update, error);
    if (!error.isEmpty()) {
        // A refused change leaves the settings kept before in force.
        if (settingsStayLocal)
            StoreLocalDatasourceSettings(aCommand.ReplicatorId, keptBefore.value_or(QString()));
        return;
    }

    // A recognition with a data source keeps the current selection and may need a scheduler check;
    // the tenant's scripts are selected by script index further down.
    if (aCommand.ReplicatorId != cDefaultScriptsId) {
        mConfigurationForm->SelectReplicator(mConfigurationForm->SelectedReplicatorId(),
                                             mConfigurationForm->SelectedScriptIndex());
        if (!aSkipSchedulerCheck) {
            QThread::msleep(250);
            CheckSchedulerPending(mConfigurationForm->SelectedReplicatorId());
        }
        return;
    }
    const std::size_t newScriptCount = GetReplicatorInfoRecord(cDefaultScriptsId).Scripts.size();
    // With two scripts before, three now mean one was added, so index 2 is selected. One left
    // means a removal, which clears the selection. An equal count means an edit, and the selected
    // script stays.
    if (newScriptCount > oldScriptCount)
        mConfigurationForm->SelectReplicator(cDefaultScriptsId, static_cast<int>(newScriptCount) - 1);
    else if (newScriptCount < oldScriptCount)
        mConfigurationForm->SelectReplicator(QString(), -1);
    else
        mConfigurationForm->SelectReplicator(cDefaultScriptsId, mConfigurationForm->SelectedScriptIndex());
}

// Adds the user, tenant, computer and Windows user to the update, so callers fill in just the
// settings and the kind of change. An empty aError on return means the service accepted the
// change.
void TQuorvaneConfiguration2014::PutReplicatorUpdate(TQuorvane2014CommunicationCommandIntegrationUpdateRecord& aUpdate,
                                                     QString& aError) {
    // Callers judge success by this text being empty, so a value left from earlier must not
    // survive.
    aError.clear();
    aUpdate.UserGuid = mSignInResultRecord.UserGuid;
    aUpdate.TenantGuid = mSignInResultRecord.TenantGuid;
    aUpdate.ComputerName = GetLocalComputerName(QString());
    aUpdate.WindowsUserName = GetLocalUserName(QString());
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Put"), GetApiBaseUrl() + QStringLiteral("integration"),
                               IntegrationUpdateCommandToJson(aUpdate), reply)) {
        aError = reply;
        return;
    }
    // The change was made; an unreadable list is left to the next poll.
    // A script of the tenant's scripts stays selected; -1 there would select nothing at all.
    const QString& id = aUpdate.IntegrationSettings.IntegrationGuid;
    if (ApplyReplicatorListReply(reply, false))
        mConfigurationForm->SelectReplicator(id,
                                             id == cDefaultScriptsId ? mConfigurationForm->SelectedScriptIndex() : -1);
}

// A refused deletion leaves the list and the local settings alone. Once the service has accepted
// it, the clean-up below runs even if the returned list cannot be read.
void TQuorvaneConfiguration2014::DeleteReplicator(const QString& aReplicatorId) {
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Delete"),
                               GetApiBaseUrl() + QStringLiteral("integration") + UserQuery() +
                                   QStringLiteral("&integrationguid=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(aReplicatorId)),
                               QString(), reply))
        return;
    if (ApplyReplicatorListReply(reply, false))
        mConfigurationForm->SelectReplicator(QString(), -1);
    // Without this the settings would stay stored under an id that has been deleted.
    if (mStoreDatasourceSettingsLocal)
        StoreLocalDatasourceSettings(aReplicatorId, QString());
    CheckScheduler(aReplicatorId);
    CheckOutlookExporter();
}

// Sends nothing but the id, the new state and the kind of change; the other fields keep their
// initial values, so UpdateType must name the enabled state as what changed. A scheduler check
// follows enabling, not disabling.
void TQuorvaneConfiguration2014::EnableReplicator(const QString& aReplicatorId, bool aEnabled) {
    TQuorvane2014CommunicationCommandIntegrationUpdateRecord update;
    InitIntegrationBaseRecord(update.IntegrationSettings);
    update.IntegrationSettings.IntegrationGuid = aReplicatorId;
    update.IntegrationSettings.Enabled = aEnabled;
    update.UpdateType = eQuorvane2014CommunicationCommandReplicatorInfoUpdateEnabled;
    QString error;
    PutReplicatorUpdate(update, error);
    if (error.isEmpty() && aEnabled)
        CheckScheduler(aReplicatorId);
}

// Asks the service for a synchronisation through the update request, using a kind of its own and
// no changed settings.
void TQuorvaneConfiguration2014::SynchronizeReplicator(const QString& aReplicatorId) {
    TQuorvane2014CommunicationCommandIntegrationUpdateRecord update;
    InitIntegrationBaseRecord(update.IntegrationSettings);
    update.IntegrationSettings.IntegrationGuid = aReplicatorId;
    update.UpdateType = eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronize;
    QString error;
    PutReplicatorUpdate(update, error);
    if (!error.isEmpty()) {
        // PutReplicatorUpdate selects the recognition only after success, so the failure path does
        // it here before showing the reason.
        mConfigurationForm->SelectReplicator(aReplicatorId, -1);
        mConfigurationForm->ReplicatorSynchronizationMessage(aReplicatorId, error);
        return;
    }
    mZARNApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1, -1.0);
    // The check is not made here. The count and the id are set together, as a count left with an
    // older id would concern the wrong recognition.
    mSecondsUntilCheckScheduler = 1;
    mSecondsUntilCheckSchedulerIntegrationGuid = aReplicatorId;
    UpdateReplicatorListInterval(2);
}

// Ignores an unknown recognition, an index outside the list and a state already in force, so no
// needless request is sent. With two scripts the indexes 0 and 1 are accepted.
void TQuorvaneConfiguration2014::SetScriptEnabled(const QString& aReplicatorId, int aScriptIndex, bool aEnabled) {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    if (record.ReplicatorId.isEmpty() || aScriptIndex < 0 || aScriptIndex >= static_cast<int>(record.Scripts.size()) ||
        record.Scripts[aScriptIndex].Enabled == aEnabled)
        return;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    // The whole script list is sent with a single flag altered, since an update of the scripts
    // carries them as one list.
    command.Scripts = record.Scripts;
    command.Scripts[aScriptIndex].Enabled = aEnabled;
    UpdateReplicator(command, true);
}

void TQuorvaneConfiguration2014::ConfigurationFormSetReplicatorInfoRecord(
    QObject*, const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    // Uses the kind for the whole record, the one for which UpdateReplicator may keep the data
    // source settings on this computer.
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aRecord.ReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    command.ApplicationName = aRecord.ApplicationName;
    command.Enabled = aRecord.Enabled;
    command.AutoUpdateFlags = aRecord.AutoUpdateFlags;
    command.NumberSettings = aRecord.NumberSettings;
    command.NotificationTemplate = aRecord.NotificationTemplate;
    command.DatasourceType = aRecord.DatasourceType;
    command.DatasourceFields = aRecord.DatasourceFields;
    command.DatasourceSettings = aRecord.DatasourceSettings;
    command.Scripts = aRecord.Scripts;
    command.WizardSettings = aRecord.WizardSettings;
    UpdateReplicator(command, false);
}

// The dialogs of a recognition open only for a held one.
bool TQuorvaneConfiguration2014::DialogAccepted(TSmallDialog& aForm, const std::function<void()>& aSetUp) {
    // The translation handler is set before aSetUp runs, so it is there when the callers' set-up
    // code initialises the form. The form belongs to the caller, who reads its values after this
    // returns.
    aForm.SetOnTranslate([this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    aSetUp();
    return TDialogService::ShowModal(aForm) == QDialog::Accepted;
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenLocationInfoForm(QObject*, const QString& aReplicatorId) {
    // Works on a copy, because a modal dialog keeps handling events and a poll answered meanwhile
    // may replace the held list.
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    if (record.ReplicatorId.isEmpty())
        return;
    const QString areaCode =
        GetIdentifierValue(record.NumberSettings, QStringLiteral("AreaCode"), QString()).toString();
    const QString countryCode =
        GetIdentifierValue(record.NumberSettings, QStringLiteral("CountryCode"), QString()).toString();
    TQuorvaneConfiguration2014LocationInfoForm form;
    const bool accepted = DialogAccepted(form, [&] {
        form.Initialize();
        form.SetAreaCode(areaCode);
        form.SetCountryCode(countryCode);
    });
    // Cancelling, or accepting with both codes as before, sends nothing; one changed code is
    // enough for an update that carries both.
    if (!accepted || (form.AreaCode() == areaCode && form.CountryCode() == countryCode))
        return;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateNumberSettings);
    SetIdentifierValue(command.NumberSettings, QStringLiteral("AreaCode"), form.AreaCode());
    SetIdentifierValue(command.NumberSettings, QStringLiteral("CountryCode"), form.CountryCode());
    UpdateReplicator(command, false);
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenReplicatorNameForm(QObject*, const QString& aReplicatorId) {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    if (record.ReplicatorId.isEmpty())
        return;
    TQuorvaneConfiguration2014ReplicatorNameForm form;
    const bool accepted = DialogAccepted(form, [&] {
        form.Initialize();
        form.SetReplicatorName(record.ApplicationName);
    });
    // An accepted but unchanged name is treated like a cancel, which spares a request.
    if (!accepted || form.ReplicatorName() == record.ApplicationName)
        return;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateReplicatorName);
    command.ApplicationName = form.ReplicatorName();
    UpdateReplicator(command, true);
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenSynchronizationInfoForm(QObject*, const QString& aReplicatorId) {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    if (record.ReplicatorId.isEmpty())
        return;
    TQuorvane2014SynchronizationInfoForm form;
    const bool accepted = DialogAccepted(form, [&] {
        // The form is told whether the data source type has a cloud method before the present
        // values are set.
        form.Initialize(IsCloudMethodAvailable(record.DatasourceType));
        form.SetSynchronization(record.AutoUpdateFlags);
        form.SetCloudSync(record.CloudSync);
    });
    // Either value may differ on its own; the update then carries both, so the one left alone is
    // sent again unchanged.
    if (!accepted || (form.Synchronization() == record.AutoUpdateFlags && form.CloudSync() == record.CloudSync))
        return;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo);
    command.AutoUpdateFlags = form.Synchronization();
    command.CloudSync = form.CloudSync();
    UpdateReplicator(command, true);
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenWizardFormRecognition(
    QObject*, const QString& aReplicatorId, TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    if (!mWizardForm)
        return;
    // There is one wizard form for all recognitions, so a second call must not load another
    // recognition into it while it is on screen. The user gets a message, and the open wizard is
    // brought to the front.
    if (mWizardForm->IsVisible()) {
        TDialogMessage message;
        message.Kind = eDialogError;
        message.Caption = QGuiApplication::applicationDisplayName();
        message.Text = Translated(QStringLiteral("The recognition wizard is already open"));
        TDialogService::ShowMessage(nullptr, message);
        mWizardForm->BringToFront();
        return;
    }
    // An empty id starts the wizard for a new recognition; otherwise it is loaded with the held
    // record and aUpdateType.
    if (aReplicatorId.isEmpty())
        mWizardForm->CreateReplicator();
    else
        mWizardForm->UpdateReplicator(GetReplicatorInfoRecord(aReplicatorId), aUpdateType);
    mWizardForm->ShowModal();
}

// Limits the CloudSync flag in CreateReplicator and is handed to the synchronisation dialog, so
// both judge a type in the same way.
bool TQuorvaneConfiguration2014::IsCloudMethodAvailable(const QString& aType) const {
    return mDatasourcePool->GetDatasourceTypeCloudMethod(aType);
}
