#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"
#include "Unit_QuorvaneConfiguration2014Parts.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "unit_PipeLib2019.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class QTimer;
class TDantroLogQueue;
class THttpsWithCertCheckAsync;
class THttpsWithCertCheckAsyncWithErrors;
class TJsonValue;
class TZARNApi;
class TScreenpopExecuter2014;
class TServiceStateWatcher;
class TPipeClientServer;
class TQuorvane2014LogFormOwner;
class TQuorvaneConfiguration2014LoginForm;
class TQuorvaneConfiguration2014SplashForm;
class TQuorvaneConfiguration2014Translator;
class TSmallDialog;
class TWizardStepDataSourceSettingsFrame;
class TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame;
class QWidget;

// The application controller: creates and owns every window and service of the running tool, and is the only
// place where their requests become cloud calls, registry writes and window changes. Windows talk to it through
// their events; it answers through their public operations. Main thread only.
class TQuorvaneConfiguration2014 {
public:
    explicit TQuorvaneConfiguration2014(TQuorvaneConfiguration2014Parts aParts = {});
    ~TQuorvaneConfiguration2014();
    TQuorvaneConfiguration2014(const TQuorvaneConfiguration2014&) = delete;
    TQuorvaneConfiguration2014& operator=(const TQuorvaneConfiguration2014&) = delete;

    // Language, credentials, then the automatic sign-in or the sign-in form.
    void Start();
    // Sends the last log records, then stops taking pipe messages.
    void Stop();
    // A second start of the tool asks the running one to come to the front.
    void ActivateApplication();

private:
    friend class TQuorvaneConfiguration2014Probe;

    // Start-up, language and the message window.
    void RefreshScriptsAndLanguage();
    // The predefined scripts beside the program, in the current language.
    void ReadScriptCatalogue();
    void MessageWindowProc(int aMessage);
    QString Translate(QObject* aSender, const QString& aText);
    QString Translated(const QString& aText) const;
    quint16 GetCurrentLanguageId(QObject* aSender);
    void ConfigurationFormSetCurrentLanguageId(QObject* aSender, quint16 aLanguageId);
    QString GetDatasourceSummary(QObject* aSender, const QString& aType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings);
    void WizardFormLog(QObject* aSender, const QString& aText);
    void LoginFormClearSignInData(QObject* aSender);

    // Sign-in and the security token.
    void RequestToken(QString& aReply, QString& aError);
    bool SignIn();
    void LoginFormSignIn(QObject* aSender);
    void RenewToken();
    void CheckSecurityToken();
    // Whole seconds until the token expires, from the injected clock; far-future expiries are clamped, not wrapped.
    qint64 SecurityTokenSecondsLeft() const;
    void ApplyWhitelistedFingerprints();
    void SignOut();
    // Empties what was held of the signed-in tenant: its recognitions and their locally kept settings.
    void ForgetTenantData();
    void ShowLoginForm(const QString& aState, quint32 aColor);

    // The recognition list.
    QString GetApiBaseUrl() const;
    // "?userguid=...&tenantguid=..." of the signed-in user, each value percent-encoded.
    QString UserQuery() const;
    TQuorvane2014CommunicationEventReplicatorInfoRecord GetReplicatorInfoRecord(const QString& aReplicatorId) const;
    void ApplyReplicatorList(const TQuorvane2014CommunicationEventReplicatorListResultRecord& aResult);
    // Applies a list reply of the configuration API (aCreated: the create reply's form); false, logged and nothing
    // applied when the reply is no list.
    bool ApplyReplicatorListReply(const QString& aReply, bool aCreated);
    void SortReplicatorList();
    // Rebuilds the id lookup of the held list (the first record of an id counts).
    void IndexReplicatorList();
    void RequestReplicatorList();
    void RequestReplicatorListAsync();
    void ReplicatorListAnswered(const QString& aResponse);
    void CheckScheduler(const QString& aReplicatorId);
    // The scheduler check, and the recognition shown as waiting for its synchronisation.
    void CheckSchedulerPending(const QString& aReplicatorId);
    // Sends one request of the configuration API and logs it; false on a failure, with aReply the reason.
    bool SendReplicatorRequest(const QString& aMethod, const QString& aUrl, const QString& aBody, QString& aReply);

    // Changes of the recognitions.
    void CreateReplicator(const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand);
    // The one record of the held list, not held before, that is what aCreate asked for; empty when there is not
    // exactly one.
    QString CreatedReplicatorId(const QStringList& aIdsBefore,
                                const TQuorvane2014CommunicationCommandIntegrationCreateRecord& aCreate) const;
    // Keeps a recognition's data-source settings (JSON object text; empty: forgets them) on this computer, here
    // and with the local service, when the tenant asks for that.
    void StoreLocalDatasourceSettings(const QString& aReplicatorId, const QString& aSettingsText);
    void MergeLocalDatasourceSettings();
    void WizardFormWizardFinished(QObject* aSender,
                                  const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand);
    void UpdateReplicator(const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand,
                          bool aSkipSchedulerCheck);
    void PutReplicatorUpdate(TQuorvane2014CommunicationCommandIntegrationUpdateRecord& aUpdate, QString& aError);
    void DeleteReplicator(const QString& aReplicatorId);
    void EnableReplicator(const QString& aReplicatorId, bool aEnabled);
    void SynchronizeReplicator(const QString& aReplicatorId);
    void SetScriptEnabled(const QString& aReplicatorId, int aScriptIndex, bool aEnabled);
    void ConfigurationFormSetReplicatorInfoRecord(QObject* aSender,
                                                  const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord);
    // Translated through the controller, set up by aSetUp, then shown modally; true when the user pressed OK.
    bool DialogAccepted(TSmallDialog& aForm, const std::function<void()>& aSetUp);
    void ConfigurationFormOpenLocationInfoForm(QObject* aSender, const QString& aReplicatorId);
    void ConfigurationFormOpenReplicatorNameForm(QObject* aSender, const QString& aReplicatorId);
    void ConfigurationFormOpenSynchronizationInfoForm(QObject* aSender, const QString& aReplicatorId);
    bool IsCloudMethodAvailable(const QString& aType) const;
    void
    ConfigurationFormOpenWizardFormRecognition(QObject* aSender, const QString& aReplicatorId,
                                               TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
    void QueueLogRecord(TQuorvane2014CommunicationLogTypeEnum aSource, const QString& aText);

    // The second timer.
    void SecondTimerTimer();
    void SecondTick();
    void UpdateReplicatorListInterval(int aValue);
    void RequestReplicatorProgress();
    void ReplicatorProgressAnswered(const QString& aResponse);
    void HttpsWithCertCheckAsyncResponse(QObject* aSender, int aIdentifier, const QString& aResponse,
                                         const QString& aError);

    // The local service.
    void AssignZARNEvents();
    void AssignPipeEvents();
    // Logs, protects (unless aProtect is false) and sends a message to the service; true when it was written.
    bool SendZARNMessage(const QString& aMessage, bool aProtect);
    void PipeClientServerReceivedData(const QString& aMessage);
    bool PipeClientServerVerifyPipeServerPartner(quintptr aProcessId);
    // A new extra pass, stored where the service finds it.
    void CreatePipeExtraPass();
    // Tells the service to fetch the current extra pass; it may be another process than before.
    void AnnouncePipeExtraPass();
    void ZARNApiAuthMe();
    void ZARNApiSendSigninData();
    void ZARNApiSetLocalDatasourceSettings(const QString& aText);
    void ZARNApiIntegrationStateChanged(const QString& aReplicatorId);
    // The user's sign-out: the service first, then the tool.
    void SignOutFromService();
    quint32 ConfigurationFormGetZARNState();

    // Test reads and info requests of the wizard's settings pages, to the cloud or the local service.
    bool IsDatasourceRequestForCloud(const QString& aKind, bool aCloudSync) const;
    void WizardFormDatasourceRequestData(const QString& aKind, const QString& aRequestId,
                                         const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                         int aCount, bool aCloudSync);
    void WizardFormDatasourceRequestInfo(const QString& aKind, const QString& aRequestId,
                                         const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                         const QString& aInfo, bool aCloudSync);
    void PostCloudDatasourceRequest(const QString& aPath, const QString& aRequestId, const QString& aBody);
    // WM_REQUEST_DATA_FAILED or WM_REQUEST_INFO_FAILED: the last request that could not be sent is answered.
    void DatasourceRequestFailed(int aMessage);
    void HttpsWithCertCheckAsyncCloudZARNResponse(int aIdentifier, const QString& aResponse, const QString& aError);
    // GET (aBody nullptr) or POST to the integration back-end; raises with the reason when it fails.
    QString WizardFormCrmRequest(const QString& aController, const QString* aBody) const;
    QString CrmApiAddress() const { return mCrmApi; }

    // Script tests.
    // The sample values of every call field, then the user's stored ones.
    void InitTestScriptCallFields();
    static bool TextContainsCallField(const QString& aCallField, const QString& aText);
    static bool ScriptUsesCallField(const QString& aCallField,
                                    const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
    bool AskTestScriptCallFields(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
    bool WizardFormTestScript(QObject* aSender, const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                              const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields);
    bool TriggerScript(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                       const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallValues, QString& aError,
                       const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields);
    // Whether aAddress is a page of the browser-script service: its host is that host or one below it.
    bool IsBrowserScriptAddress(const QString& aAddress) const;
    QString RequestBrowserScriptUrlHash(const QString& aPageAddress);
    // The catalogue's three events, as both wizards ask it.
    TQuorvaneConfiguration2014WizardFormEvents ScriptCatalogueEvents();
    void ConfigurationFormOpenWizardFormScript(QObject* aSender, const QString& aReplicatorId, int aScriptIndex);

    // Hand-overs to other programs and the web.
    // False with aError set when the cloud did not say the application's current version.
    bool RequestProductVersion(const QString& aApplication, QString& aVersion, QString& aError, QString& aLink);
    void LoginFormCheckForUpdates();
    void StartUpdater(const QString& aVersion, const QString& aLink);
    bool ConfigurationFormGetClientInstalled() const;
    void ConfigurationFormRunClient();
    void ConfigurationFormInstallClient();
    void CheckOutlookExporter();
    void WizardFormDatasourceConfigurationStarted(const QString& aKind);
    void SetOutlookExporterRunning(bool aRun, bool aSetEntry);
    QString ProgramFile(const QString& aName) const;
    // Hands the user over to the web configurator in the browser; a browser that cannot be opened is told on aPage.
    void OpenWebConfigurator(TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame* aPage = nullptr);
    // The settings page of a kind from the pool, with the web configurator reachable from it.
    TWizardStepDataSourceSettingsFrame* WizardFormGetDatasourceTypeStepFrame(QWidget* aOwner, const QString& aKind);

    std::unique_ptr<QObject> mMessageHandler;
    std::unique_ptr<THttpsWithCertCheckAsync> mHttpsWithCertCheckAsync;
    // Test reads and info requests in the cloud, which may take minutes, wait in a queue of their own.
    std::unique_ptr<THttpsWithCertCheckAsyncWithErrors> mHttpsWithCertCheckAsyncCloudZARN;
    std::unique_ptr<TPipeClientServer> mPipeClientServer;
    std::unique_ptr<IQuorvaneConfiguration2014DatasourcePool> mDatasourcePool;
    std::unique_ptr<TZARNApi> mZARNApi;
    // The local service's state for the state bar, read off the window's thread.
    std::unique_ptr<TServiceStateWatcher> mZARNServiceState;
    std::unique_ptr<TScreenpopExecuter2014> mScreenpopExecuter;
    std::unique_ptr<IScriptManager> mScriptManager;
    std::unique_ptr<TQuorvaneConfiguration2014Translator> mTranslator;
    std::unique_ptr<IQuorvaneConfiguration2014ConfigurationForm> mConfigurationForm;
    std::unique_ptr<TQuorvaneConfiguration2014LoginForm> mLoginForm;
    // The log window and the lines written before it first opens.
    std::unique_ptr<TQuorvane2014LogFormOwner> mLogForm;
    std::unique_ptr<TQuorvaneConfiguration2014SplashForm> mSplashForm;
    std::unique_ptr<IQuorvaneConfiguration2014WizardForm> mWizardForm;
    QString mSignInUsername;
    QString mSignInPassword;
    TQuorvane2014CommunicationEventGetTokenResultRecord mSignInResultRecord;
    std::vector<TQuorvane2014CommunicationEventReplicatorInfoRecord> mReplicatorList;
    QHash<QString, std::size_t> mReplicatorIndex;
    double mSelvorTimeDifference = 0;
    int mSelvorAsyncErrorCounter = 0;
    TSelvorStateEnum mSelvorState = eSelvorStateNeverOk;
    std::unique_ptr<QTimer> mSecondTimer;
    int mSecondCounter = 0;
    int mSecondsUntilCheckScheduler = -1;
    QString mSecondsUntilCheckSchedulerIntegrationGuid;
    int mSecondsUntilRequestReplicatorList = -1;
    int mSecondsUntilRequestReplicatorProgress = -1;
    bool mStoreDatasourceSettingsLocal = false;
    // Set when Stop begins: from then on only the last log upload's answer counts.
    bool mStopping = false;
    // Recognition id -> its data-source settings as JSON object text.
    QMap<QString, QString> mZARNLocalDatasourceSettings;
    // The UTF-16 bytes of this sign-in's extra pass, the key of every protected message with the local service.
    QByteArray mPipeExtraPass;
    // The program files of the processes that wrote to the tool's pipe, by process id and start time.
    TProcessPathCache mProcessServicePaths;
    QStringList mGetDataIdentifiers;
    QStringList mGetInfoIdentifiers;
    QStringList mCloudZARNIdentifiers;
    QString mLastErrorRequestId;
    std::unique_ptr<TDantroLogQueue> mDantroQueue;

    // Where requests go and what time it is.
    const TCompanionLibrary& mLibrary;
    QString mSignInApi;
    QString mCrmApi;
    QString mWebConfigurator;
    QString mWebConfiguratorPartner;
    std::function<double()> mUtcNow;
    // The call-field values scripts are tested with, the user's last ones.
    TQuorvane2014CommunicationIdentifierValueRecordArray mTestScriptCallFields;
    // The tool's installed version; empty when it runs without being installed.
    QString mInstalledProgramVersion;
    QString mProgramFolder;
    std::function<int(const QString& aProgram, const QStringList& aArguments)> mRunElevated;
};
