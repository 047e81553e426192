/*
 * Builds the JSON command texts for a local service and turns the JSON texts that come back into
 * stored state and handler calls. An incoming message is parsed, its name picks a reader, and the
 * reader changes the signed-in user or the list of progress states, or passes the answer straight
 * on. The progress states are shared by three writers: the service's messages, the replies of a
 * progress address and simulated events. All three store and remove through the same two methods,
 * which change the list first and then call the handler. Handlers run inside the reading call, so
 * they may call back into the object.
 */
#include "Unit_ZARNApi.h"

#include "Unit_Quorvane2014CommunicationJson.h"

#include <QDateTime>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <initializer_list>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

const QString cProcessFailed = u"TZARNAPI.ProcessZARNMessage() failed. "_s;

// An object whose first member names the command; two commands of the service spell the member in lower case.
TJsonValue CommandObject(const QString& aMember, const QString& aCommand) {
    TJsonValue message = TJsonValue::MakeObject();
    message.Add(aMember, TJsonValue::MakeString(aCommand));
    return message;
}

// The comparison is exact and case counts: "completed" does not match "Completed".
bool IsOneOf(const QString& aText, std::initializer_list<QStringView> aTexts) {
    return std::any_of(aTexts.begin(), aTexts.end(), [&](QStringView aItem) { return aText == aItem; });
}

// A status that holds no progress to show.
bool IsIdle(const QString& aTaskStatus) {
    // Readers use an empty default for a missing "TaskStatus", so a message without that member
    // counts as idle too.
    return IsOneOf(aTaskStatus, {u"Idle", u""});
}

// Gives false for nullptr and for a value that is no array, so callers need not check the result
// of a lookup first.
bool ArrayHoldsString(const TJsonValue* aArray, const QString& aText) {
    return aArray != nullptr && aArray->IsArray() &&
           std::any_of(aArray->Items().begin(), aArray->Items().end(),
                       [&](const TJsonValue& aItem) { return aItem.IsString() && aItem.Text() == aText; });
}

} // namespace

void InitIntegrationProgressInfoRecord(TZARNIntegrationProgressInfoRecord& aRecord) {
    aRecord = {};
}

// aLocalNow must hold a callable: it is called for each record that is made, and an empty
// std::function throws there.
TZARNApi::TZARNApi(TClock aLocalNow) : mLocalNow(std::move(aLocalNow)) {}

double TZARNApi::LocalNow() {
    return DateTimeToDays(QDateTime::currentDateTime());
}

// ---- Commands ------------------------------------------------------------------------------------------------

QString TZARNApi::CheckSchedulerMessage() {
    return JsonObjectToText(CommandObject(u"Command"_s, u"CheckScheduler"_s));
}

QString TZARNApi::GetDataMessage(const QString& aRequestId, const QString& aDatasourceType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount) {
    TJsonValue params = TJsonValue::MakeObject();
    // Plain Add writes the member whatever its value, so a count of 0 still goes out as
    // "ReturnSize":0.
    params.Add(u"ReturnSize"_s, TJsonValue::MakeInteger(aCount));
    params.Add(u"DatasourceType"_s, TJsonValue::MakeString(aDatasourceType));
    params.Add(u"DatasourceSettings"_s, WriteIdentifierValueArray(aSettings));
    TJsonValue message = CommandObject(u"Command"_s, u"WizardGetData"_s);
    // params is moved into the message here, so its members must all be added before this line.
    message.Add(u"Params"_s, std::move(params));
    WriteJsonString(message, u"Id"_s, aRequestId, {});
    return JsonObjectToText(message);
}

QString TZARNApi::GetInfoMessage(const QString& aRequestId, const QString& aDatasourceType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                 const QString& aInfo) {
    // The settings and the resource name share this one object, while GetDataMessage puts the
    // settings under a member of their own.
    TJsonValue request = WriteIdentifierValueArray(aSettings);
    WriteJsonString(request, u"Resource"_s, aInfo, {});
    TJsonValue params = TJsonValue::MakeObject();
    WriteJsonString(params, u"DatasourceType"_s, aDatasourceType, {});
    params.Add(u"Request"_s, std::move(request));
    TJsonValue message = CommandObject(u"Command"_s, u"WizardGetInfo"_s);
    message.Add(u"Params"_s, std::move(params));
    WriteJsonString(message, u"Id"_s, aRequestId, {});
    return JsonObjectToText(message);
}

QString TZARNApi::GetPipeExtraPassMessage(const QString& aUserSid, const QString& aProduct) {
    TJsonValue message = CommandObject(u"command"_s, u"extrapass"_s);
    // The values of this command stand directly in the message, not in a "Params" object as with
    // the other commands that carry values.
    WriteJsonString(message, u"userkey"_s, aUserSid, {});
    WriteJsonString(message, u"product"_s, aProduct, {});
    return JsonObjectToText(message);
}

QString TZARNApi::SetDatasourceSettingsLocalMessage(const QString& aIntegrationGuid, const QString& aSettingsText) {
    TJsonValue params = TJsonValue::MakeObject();
    WriteJsonString(params, u"IntegrationGuid"_s, aIntegrationGuid, {});
    // The settings travel as a string inside the JSON, not as a nested object: {"a":1} goes out as
    // "{\"a\":1}".
    WriteJsonString(params, u"DatasourceSettings"_s, aSettingsText, {});
    TJsonValue message = CommandObject(u"command"_s, u"SetDatasourceSettingsLocal"_s);
    message.Add(u"Params"_s, std::move(params));
    return JsonObjectToText(message);
}

QString TZARNApi::SignInMessage(const QString& aUserName, const QString& aProtectedPassword, const QString& aProduct,
                                const QString& aSigninMethod, const QString& aPasswordEncryption) {
    TJsonValue params = TJsonValue::MakeObject();
    WriteJsonString(params, u"Username"_s, aUserName, {});
    WriteJsonString(params, u"Password"_s, aProtectedPassword, {});
    WriteJsonString(params, u"Product"_s, aProduct, {});
    WriteJsonString(params, u"SigninMethod"_s, aSigninMethod, {});
    WriteJsonString(params, u"PasswordEncryption"_s, aPasswordEncryption, {});
    TJsonValue message = CommandObject(u"Command"_s, u"SignIn"_s);
    message.Add(u"Params"_s, std::move(params));
    return JsonObjectToText(message);
}

QString TZARNApi::SignOutMessage() {
    return u"{\"Command\":\"SignOut\"}"_s;
}

// ---- Readers -------------------------------------------------------------------------------------------------

QString TZARNApi::ProcessZARNMessage(const QString& aMessage) {
    // A failure of a handler of the events below is reported as well: no message may end the program.
    try {
        TJsonValue message;
        // Valid JSON that is no object, such as [1], is refused here as well, as the lookups below
        // need members.
        if (!JsonParse(aMessage, message) || !message.IsObject())
            return cProcessFailed + u"Message could not be deserialized. Message="_s + aMessage;
        // "Event" wins; "Response" is read only when "Event" is missing or empty. With neither,
        // the name stays empty and Dispatch refuses it.
        QString name = ReadJsonString(message, u"Event"_s, {});
        if (name.isEmpty())
            name = ReadJsonString(message, u"Response"_s, {});
        if (!Dispatch(name, message))
            return cProcessFailed + u"Invalid Event/Response. Message="_s + aMessage;
    } catch (const std::exception& aError) {
        // What a reader changed before the exception stays changed: if a state handler throws, the
        // new state is already stored although an error text is returned.
        return cProcessFailed + u"Error="_s + QString::fromLocal8Bit(aError.what()) + u". Message="_s + aMessage;
    }
    return {};
}

bool TZARNApi::Dispatch(const QString& aName, const TJsonValue& aMessage) {
    // Names are matched exactly, with case. The result tells only whether the name is known, not
    // whether a handler was set or the content was usable.
    if (aName == u"authme")
        FireNotify(mAuthMeEvent);
    else if (aName == u"sendsignindata")
        FireNotify(mSendSigninDataEvent);
    else if (aName == u"SignedInEvent" || aName == u"SignInResponse")
        SignedIn(aMessage);
    else if (aName == u"SignedOutEvent")
        SetSignedInAs({});
    else if (aName == u"KeepAliveEvent")
        KeepAlive(aMessage);
    else if (aName == u"ReplicationProgressEvent")
        ReplicationProgress(aMessage);
    else if (aName == u"WizardGetDataResponse")
        GetDataResponse(aMessage);
    else if (aName == u"WizardGetInfoResponse")
        GetInfoResponse(aMessage);
    else if (aName == u"LocalDatasourceSettings")
        LocalDatasourceSettings(aMessage);
    else if (aName == u"ShowLogs")
        FireNotify(mShowLogsEvent);
    else if (aName != u"CommandError")
        return false;
    // "CommandError" also ends here: it is a known name that triggers nothing, so
    // ProcessZARNMessage reports success for it.
    return true;
}

void TZARNApi::SetSignedInAs(const QString& aUserName) {
    // Each keep-alive message repeats the user name, so without this test the state event would
    // fire every time.
    if (aUserName == mZARNSignedInAs)
        return;
    // Set before the event, so that a handler asking ZARNSignedInAs() gets the new name.
    mZARNSignedInAs = aUserName;
    FireNotify(mStateChangedEvent);
}

void TZARNApi::SignedIn(const TJsonValue& aMessage) {
    const TJsonValue* result = ReadJsonObject(aMessage, u"Result"_s);
    // No "Result" or no "Username" gives an empty name, which means signed out. A sign-in answer
    // without a result therefore clears an earlier user.
    SetSignedInAs(result != nullptr ? ReadJsonString(*result, u"Username"_s, {}) : QString());
}

void TZARNApi::KeepAlive(const TJsonValue& aMessage) {
    // The user is updated first, so a handler of that change still sees the progress states from
    // before this message.
    SignedIn(aMessage);
    const TJsonValue* result = ReadJsonObject(aMessage, u"Result"_s);
    const TJsonValue* tasks = result != nullptr ? result->Find(u"Tasks"_s) : nullptr;
    // A running state the service no longer lists has ended unseen. Removed after the walk, as the handlers of
    // the removals may change the states themselves.
    QStringList ended;
    // Finished states are kept even when unlisted. With "g1" Failed, "g2" and "g3" Running and a
    // list of only "g2", just "g3" is collected. Without a list, every unfinished state is. The
    // walk goes backwards, so the last stored state is removed first.
    for (auto state = mZARNIntegrationStates.rbegin(); state != mZARNIntegrationStates.rend(); ++state)
        if (!IsOneOf(state->second.TaskStatus, {u"Completed", u"Cancelled", u"Failed"}) &&
            !ArrayHoldsString(tasks, state->first))
            ended.append(state->first);
    // ended holds copies of the identifiers, not positions, so it stays valid while entries are
    // erased. RemoveState looks each one up again and does nothing if a handler has already
    // removed it.
    for (const QString& integrationGuid : ended)
        RemoveState(integrationGuid);
}

void TZARNApi::ReplicationProgress(const TJsonValue& aMessage) {
    const TJsonValue* result = ReadJsonObject(aMessage, u"Result"_s);
    const QString integrationGuid = result != nullptr ? ReadJsonString(*result, u"IntegrationGuid"_s, {}) : QString();
    if (integrationGuid.isEmpty())
        return;
    const QString taskStatus = ReadJsonString(*result, u"TaskStatus"_s, {});
    // "Failed" is not among these, so it is stored and its FailReason can still be asked for.
    // After "Completed" the identifier reads as if nothing had been reported.
    if (IsIdle(taskStatus) || IsOneOf(taskStatus, {u"Cancelled", u"Completed"}))
        RemoveState(integrationGuid);
    else
        StoreState(integrationGuid, ReadProgressRecord(taskStatus, ReadJsonObject(*result, u"ProgressInfo"_s)));
}

void TZARNApi::GetDataResponse(const TJsonValue& aMessage) {
    // Error and result are handed over side by side as received; unlike GetInfoResponse, a missing
    // result is not turned into an error text.
    if (mGetDataResponseEvent)
        mGetDataResponseEvent(this, ReadJsonString(aMessage, u"Id"_s, {}), ReadJsonString(aMessage, u"Error"_s, {}),
                              ReadJsonObject(aMessage, u"Result"_s));
}

void TZARNApi::GetInfoResponse(const TJsonValue& aMessage) {
    QString error = ReadJsonString(aMessage, u"Error"_s, {});
    // Declared outside the branches because result may point to it until the handler has returned.
    TJsonValue wrapped; // a list or a text answer, given to the page as the member "Result" of an object
    const TJsonValue* result = nullptr;
    // An error from the service wins: a "Result" sent along with it is ignored and the handler
    // gets nullptr.
    if (error.isEmpty()) {
        const TJsonValue* member = aMessage.Find(u"Result"_s);
        if (member == nullptr) {
            error = u"Empty response"_s;
        } else if (member->IsString() || member->IsArray()) {
            wrapped = TJsonValue::MakeObject();
            // The list or text is copied in, as the message itself is const: "Result":["a","b"]
            // reaches the handler as the object {"Result":["a","b"]}.
            wrapped.Add(u"Result"_s, *member);
            result = &wrapped;
        } else if (member->IsObject()) {
            result = member;
        }
    }
    // Some other kind of "Result", such as a number, arrives with an empty error and a nullptr
    // result, so handlers must check the pointer even without an error.
    if (mGetInfoResponseEvent)
        mGetInfoResponseEvent(this, ReadJsonString(aMessage, u"Id"_s, {}), error, result);
}

void TZARNApi::LocalDatasourceSettings(const TJsonValue& aMessage) {
    std::vector<std::pair<QString, QString>> settings;
    const TJsonValue* result = aMessage.Find(u"Result"_s);
    if (result != nullptr && result->IsArray())
        for (const TJsonValue& element : result->Items()) {
            // Elements that are no objects or have no identifier are skipped one by one; the rest
            // of the list still counts.
            const QString integrationGuid =
                element.IsObject() ? ReadJsonString(element, u"IntegrationGuid"_s, {}) : QString();
            if (!integrationGuid.isEmpty())
                settings.emplace_back(integrationGuid, ReadJsonString(element, u"DatasourceSettings"_s, {}));
        }
    // Also reached without a usable list: the handler is then called with the text of an empty
    // list.
    const QString text = NameValueListToCommaText(settings);
    if (mSetLocalDatasourceSettingsEvent)
        mSetLocalDatasourceSettingsEvent(this, text);
}

bool TZARNApi::ProcessProgressUrl(const QString& aReply) {
    TJsonValue reply;
    if (!JsonParse(aReply, reply) || !reply.IsObject())
        return false;
    // The progress is wrapped twice: "Message" is a string that itself holds JSON, as in
    // {"Message":"{\"IntegrationGuid\":\"g1\",\"TaskStatus\":\"Failed\"}"}. Hence the second parse
    // below.
    const QString text = ReadJsonString(reply, u"Message"_s, {});
    TJsonValue progress;
    if (text.isEmpty() || !JsonParse(text, progress) || !progress.IsObject())
        return false;
    const QString integrationGuid = ReadJsonString(progress, u"IntegrationGuid"_s, {});
    if (integrationGuid.isEmpty())
        return false;
    // Unlike the service's own event, a finished state stays until the next applied list clears it.
    const QString taskStatus = ReadJsonString(progress, u"TaskStatus"_s, {});
    if (IsIdle(taskStatus)) {
        // False means that no state was stored, yet this removal may have fired the state event.
        RemoveState(integrationGuid);
        return false;
    }
    // Exceptions are not caught in this method, so one thrown by a state handler reaches the
    // caller.
    StoreState(integrationGuid, ReadProgressRecord(taskStatus, ReadJsonObject(progress, u"ProgressInfo"_s)));
    return true;
}

// ---- Progress states -----------------------------------------------------------------------------------------

TZARNIntegrationProgressInfoRecord TZARNApi::ReadProgressRecord(const QString& aTaskStatus,
                                                                const TJsonValue* aProgressInfo) const {
    TZARNIntegrationProgressInfoRecord record;
    InitIntegrationProgressInfoRecord(record);
    record.TaskStatus = aTaskStatus;
    // The time of reading, not a time taken from the message.
    record.ReceivedTime = mLocalNow();
    // Without progress details the numbers keep their initial -1 and the texts stay empty.
    if (aProgressInfo != nullptr) {
        record.FailReason = ReadJsonString(*aProgressInfo, u"FailReason"_s, {});
        record.ProgressInfoStatus = ReadJsonString(*aProgressInfo, u"Status"_s, {});
        const qint64 progress = ReadJsonInteger(*aProgressInfo, u"Progress"_s, -1);
        // Read as 64 bits and narrowed only if it fits: 3000000000 exceeds a 32-bit int and
        // becomes -1, "nothing reported", instead of a wrapped number.
        record.ProgressInfoProgress = std::in_range<int>(progress) ? static_cast<int>(progress) : -1;
        record.ProgressInfoPercentage = ReadJsonDouble(*aProgressInfo, u"Percentage"_s, -1);
    }
    return record;
}

void TZARNApi::SimulatedProgressEvent(const QString& aIntegrationGuid, const QString& aTaskStatus,
                                      const QString& aProgressStatus, const QString& aFailReason, int aRecords,
                                      double aPercentage) {
    if (IsIdle(aTaskStatus)) {
        RemoveState(aIntegrationGuid);
        return;
    }
    // The values follow the field order of the record, not the parameter order. Several neighbours
    // are texts, so a swap or a reordered struct could compile unnoticed. "Completed" and
    // "Cancelled" are stored here, unlike in ReplicationProgress.
    StoreState(aIntegrationGuid, {mLocalNow(), aTaskStatus, aProgressStatus, aRecords, aPercentage, aFailReason});
}

void TZARNApi::ClearCompletedMessages() {
    // "Failed" and "Cancelled" states stay. As no event fires, a caller that shows the states must
    // refresh them itself.
    std::erase_if(mZARNIntegrationStates,
                  [](const TState& aState) { return aState.second.TaskStatus == u"Completed"; });
}

TZARNIntegrationProgressInfoRecord TZARNApi::GetZARNIntegrationProgressInfo(const QString& aIntegrationGuid) const {
    const std::ptrdiff_t index = IndexOfState(aIntegrationGuid);
    if (index >= 0)
        return mZARNIntegrationStates[static_cast<std::size_t>(index)].second;
    // An empty TaskStatus tells the caller that nothing is stored, because idle and empty statuses
    // are removed rather than stored.
    TZARNIntegrationProgressInfoRecord record;
    InitIntegrationProgressInfoRecord(record);
    return record;
}

std::ptrdiff_t TZARNApi::IndexOfState(const QString& aIntegrationGuid) const {
    const auto found =
        std::find_if(mZARNIntegrationStates.begin(), mZARNIntegrationStates.end(), [&](const TState& aState) {
            // Ignoring case keeps one entry per identifier: "ABC" and "abc" find the same state,
            // and StoreState overwrites it instead of adding a second.
            return aState.first.compare(aIntegrationGuid, Qt::CaseInsensitive) == 0;
        });
    return found != mZARNIntegrationStates.end() ? found - mZARNIntegrationStates.begin() : -1;
}

void TZARNApi::StoreState(const QString& aIntegrationGuid, const TZARNIntegrationProgressInfoRecord& aRecord) {
    const std::ptrdiff_t index = IndexOfState(aIntegrationGuid);
    // An update replaces only the record; the entry keeps the spelling of the identifier it was
    // first stored with.
    if (index >= 0)
        mZARNIntegrationStates[static_cast<std::size_t>(index)].second = aRecord;
    else
        mZARNIntegrationStates.emplace_back(aIntegrationGuid, aRecord);
    // Fires on every store, even when nothing differs. It must come last, as a handler may change
    // the list and make index stale.
    FireIntegrationStateChanged(aIntegrationGuid);
}

void TZARNApi::RemoveState(const QString& aIntegrationGuid) {
    const std::ptrdiff_t index = IndexOfState(aIntegrationGuid);
    // Removing an unknown identifier is allowed and fires nothing, so repeated idle messages cause
    // no further events.
    if (index < 0)
        return;
    // aIntegrationGuid is used again after this erase, so it must not refer to the key inside the
    // erased entry; callers pass strings held elsewhere.
    mZARNIntegrationStates.erase(mZARNIntegrationStates.begin() + index);
    FireIntegrationStateChanged(aIntegrationGuid);
}

void TZARNApi::FireNotify(const TZARNApiNotifyEvent& aEvent) {
    // Handlers are optional, and calling an empty std::function would throw.
    if (aEvent)
        aEvent(this);
}

void TZARNApi::FireIntegrationStateChanged(const QString& aIntegrationGuid) {
    if (mIntegrationStateChangedEvent)
        mIntegrationStateChangedEvent(this, aIntegrationGuid);
}
