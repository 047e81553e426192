#pragma once

#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationApi.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

// The last progress reported for a synchronising recognition; -1 means nothing reported yet.
struct TZARNIntegrationProgressInfoRecord {
    double ReceivedTime = 0; // local time, days since 1899-12-30
    QString TaskStatus;
    QString ProgressInfoStatus;
    int ProgressInfoProgress = -1;
    double ProgressInfoPercentage = -1.0;
    QString FailReason;
};

void InitIntegrationProgressInfoRecord(TZARNIntegrationProgressInfoRecord& aRecord);

// The messages of the local synchronisation service: the class functions build the commands the tool sends,
// ProcessZARNMessage reads what the service sends and fires the matching event. Also keeps, per recognition,
// the last progress of its synchronisation, from the service, the cloud's progress address or the owner.
// Main thread only.
class TZARNApi : public QObject {
public:
    using TZARNApiNotifyEvent = std::function<void(QObject* aSender)>;
    // aResult is nullptr when there is none; it lives only during the call.
    using TZARNApiGetDataResponseEvent = std::function<void(QObject* aSender, const QString& aRequestId,
                                                            const QString& aFailReason, const TJsonValue* aResult)>;
    using TZARNApiGetInfoResponseEvent = TZARNApiGetDataResponseEvent;
    using TZARNApiIntegrationStateChangedEvent = std::function<void(QObject* aSender, const QString& aIntegrationGuid)>;
    using TZARNApiSetLocalDatasourceSettingsEvent = std::function<void(QObject* aSender, const QString& aText)>;
    // Local now, in days since 1899-12-30.
    using TClock = std::function<double()>;

    explicit TZARNApi(TClock aLocalNow = LocalNow);

    // ---- Commands (texts are left out when empty unless noted) ----------------------------------------------
    static QString CheckSchedulerMessage();
    // "ReturnSize" and "DatasourceType" are always written.
    static QString GetDataMessage(const QString& aRequestId, const QString& aDatasourceType,
                                  const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount);
    static QString GetInfoMessage(const QString& aRequestId, const QString& aDatasourceType,
                                  const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                  const QString& aInfo);
    static QString GetPipeExtraPassMessage(const QString& aUserSid, const QString& aProduct);
    // aSettingsText: a JSON object as text; empty removes the recognition's local settings.
    static QString SetDatasourceSettingsLocalMessage(const QString& aIntegrationGuid, const QString& aSettingsText);
    // aProtectedPassword: the password already protected for the local machine; the rest are the brand's values.
    static QString SignInMessage(const QString& aUserName, const QString& aProtectedPassword, const QString& aProduct,
                                 const QString& aSigninMethod, const QString& aPasswordEncryption);
    static QString SignOutMessage();

    // ---- Readers --------------------------------------------------------------------------------------------
    // The error text, empty on success; an error text ends with the whole message, unmasked: mask it before
    // logging.
    QString ProcessZARNMessage(const QString& aMessage);
    // A reply of a recognition's progress address; true when it stored a state.
    bool ProcessProgressUrl(const QString& aReply);

    // ---- Progress states ------------------------------------------------------------------------------------
    void SimulatedProgressEvent(const QString& aIntegrationGuid, const QString& aTaskStatus,
                                const QString& aProgressStatus, const QString& aFailReason, int aRecords,
                                double aPercentage);
    // Forgets the "Completed" states, without events.
    void ClearCompletedMessages();
    // A copy of the stored state, or the initial record when none is stored.
    TZARNIntegrationProgressInfoRecord GetZARNIntegrationProgressInfo(const QString& aIntegrationGuid) const;

    // The user the service is signed in as; empty: not signed in.
    const QString& ZARNSignedInAs() const { return mZARNSignedInAs; }

    void SetOnAuthMe(TZARNApiNotifyEvent aEvent) { mAuthMeEvent = std::move(aEvent); }
    void SetOnGetDataResponse(TZARNApiGetDataResponseEvent aEvent) { mGetDataResponseEvent = std::move(aEvent); }
    void SetOnGetInfoResponse(TZARNApiGetInfoResponseEvent aEvent) { mGetInfoResponseEvent = std::move(aEvent); }
    void SetOnIntegrationStateChanged(TZARNApiIntegrationStateChangedEvent aEvent) {
        mIntegrationStateChangedEvent = std::move(aEvent);
    }
    void SetOnSendSigninData(TZARNApiNotifyEvent aEvent) { mSendSigninDataEvent = std::move(aEvent); }
    void SetOnSetLocalDatasourceSettings(TZARNApiSetLocalDatasourceSettingsEvent aEvent) {
        mSetLocalDatasourceSettingsEvent = std::move(aEvent);
    }
    void SetOnShowLogs(TZARNApiNotifyEvent aEvent) { mShowLogsEvent = std::move(aEvent); }
    void SetOnStateChanged(TZARNApiNotifyEvent aEvent) { mStateChangedEvent = std::move(aEvent); }

    static double LocalNow();

private:
    using TState = std::pair<QString, TZARNIntegrationProgressInfoRecord>;

    // False for a name the service does not send.
    bool Dispatch(const QString& aName, const TJsonValue& aMessage);
    void SetSignedInAs(const QString& aUserName);
    void SignedIn(const TJsonValue& aMessage);
    void KeepAlive(const TJsonValue& aMessage);
    void ReplicationProgress(const TJsonValue& aMessage);
    void GetDataResponse(const TJsonValue& aMessage);
    void GetInfoResponse(const TJsonValue& aMessage);
    void LocalDatasourceSettings(const TJsonValue& aMessage);

    // A record from the initial state with aTaskStatus, now and what aProgressInfo holds.
    TZARNIntegrationProgressInfoRecord ReadProgressRecord(const QString& aTaskStatus,
                                                          const TJsonValue* aProgressInfo) const;
    // The position of the state of aIntegrationGuid (case does not count); -1 when there is none.
    std::ptrdiff_t IndexOfState(const QString& aIntegrationGuid) const;
    void StoreState(const QString& aIntegrationGuid, const TZARNIntegrationProgressInfoRecord& aRecord);
    void RemoveState(const QString& aIntegrationGuid);
    void FireNotify(const TZARNApiNotifyEvent& aEvent);
    void FireIntegrationStateChanged(const QString& aIntegrationGuid);

    QString mZARNSignedInAs;
    std::vector<TState> mZARNIntegrationStates;
    TClock mLocalNow;
    TZARNApiNotifyEvent mAuthMeEvent;
    TZARNApiGetDataResponseEvent mGetDataResponseEvent;
    TZARNApiGetInfoResponseEvent mGetInfoResponseEvent;
    TZARNApiIntegrationStateChangedEvent mIntegrationStateChangedEvent;
    TZARNApiNotifyEvent mSendSigninDataEvent;
    TZARNApiSetLocalDatasourceSettingsEvent mSetLocalDatasourceSettingsEvent;
    TZARNApiNotifyEvent mShowLogsEvent;
    TZARNApiNotifyEvent mStateChangedEvent;
};
