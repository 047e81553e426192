/*
 * Builds the controller, connects its windows and services to each other, and runs its start, stop
 * and language handling. The constructor creates the parts in order of need and gives each window
 * a set of events that ask the controller for data, so the windows hold no reference to it. Start
 * then restores the language, signs in with command line or stored credentials and opens the pipe;
 * Stop quiets the incoming calls and the destructor takes the parts down. The configuration window
 * sits behind an adapter that queues calls until the window exists.
 */
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_BrandingConfig.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_DialogService.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_HttpsWithCertCheckAsync.h"
#include "Unit_HttpsWithCertCheckAsyncWithErrors.h"
#include "Unit_InstallationSettings.h"
#include "Unit_MaskLogText.h"
#include "Unit_PipeClientServer.h"
#include "Unit_ProgramFolder.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Quorvane2014LogForm.h"
#include "Unit_QuorvaneConfiguration2014ConfigurationForm.h"
#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014ReplicatorNameForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014SynchronizationInfoForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RegistrySettings.h"
#include "Unit_ScreenpopExecuter2014.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_ServiceStateWatcher.h"
#include "Unit_Shell.h"
#include "Unit_SystemHelpers.h"
#include "Unit_ZARNApi.h"

#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

using namespace QuorvaneConfiguration2014Private;

namespace {

// The private message window: turns the posted messages into the controller's handler on the main thread.
class TMessageWindow : public QObject {
public:
    // The function must not be empty, as it is called without a check. It refers to the
    // controller, which therefore deletes this object before the parts the handler uses.
    explicit TMessageWindow(std::function<void(int)> aWindowProc) : mWindowProc(std::move(aWindowProc)) {}

protected:
    bool event(QEvent* aEvent) override {
        // The four messages of the controller are taken here. Other events, such as deferred
        // deletion, need the base class. A new message has to be added to this test and to
        // MessageWindowProc.
        const int type = aEvent->type();
        if (type != WM_SIGN_OUT && type != WM_REQUEST_DATA_FAILED && type != WM_REQUEST_INFO_FAILED &&
            type != WM_MACRO_LOG)
            return QObject::event(aEvent);
        // Qt delivers a posted event in the thread this object lives in, so a worker thread can
        // post here without touching the windows itself.
        mWindowProc(aEvent->type());
        return true;
    }

private:
    std::function<void(int)> mWindowProc;
};

// The program's configuration window behind the controller's view of it. The window is made once the first window
// has been shown and painted, or before when the controller asks it something; what it was told until then it is
// told then, in the same order.
class TConfigurationFormAdapter : public IQuorvaneConfiguration2014ConfigurationForm {
public:
    TConfigurationFormAdapter() {
        // With mTimerContext as context the timer is dropped when the adapter is destroyed first,
        // so Make does not run on a deleted object.
        QTimer::singleShot(cMakeDelayMs, &mTimerContext, [this] { Make(); });
    }

    void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) override {
        // The events are captured by value, because the caller's structure may be gone when the
        // call is replayed.
        Tell([this, aEvents] {
            mForm->SetOnSelvorReset(aEvents.OnSelvorReset);
            mForm->SetOnGetCurrentLanguageId(aEvents.OnGetCurrentLanguageId);
            mForm->SetOnGetDatasourceSummary(aEvents.OnGetDatasourceSummary);
            mForm->SetOnGetDatasourceTypeLiveSearchMethod(aEvents.OnGetDatasourceTypeLiveSearchMethod);
            mForm->SetOnGetSelvorState(aEvents.OnGetSelvorState);
            mForm->SetOnGetSelvorTimeDifference(aEvents.OnGetSelvorTimeDifference);
            mForm->SetOnGetReplicatorCount(aEvents.OnGetReplicatorCount);
            mForm->SetOnGetReplicatorId(aEvents.OnGetReplicatorId);
            mForm->SetOnGetReplicatorInfoRecord(aEvents.OnGetReplicatorInfoRecord);
            mForm->SetOnGetSigninResultBetaVersions(aEvents.OnGetSigninResultBetaVersions);
            mForm->SetOnGetSigninResultCurrentVersion(aEvents.OnGetSigninResultCurrentVersion);
            mForm->SetOnGetSigninResultCurrentVersionUpdateLink(aEvents.OnGetSigninResultCurrentVersionUpdateLink);
            mForm->SetOnGetSigninResultEmail(aEvents.OnGetSigninResultEmail);
            mForm->SetOnGetSigninResultTenantName(aEvents.OnGetSigninResultTenantName);
            mForm->SetOnGetSigninResultUserName(aEvents.OnGetSigninResultUserName);
            mForm->SetOnOpenLocationInfoForm(aEvents.OnOpenLocationInfoForm);
            mForm->SetOnOpenReplicatorNameForm(aEvents.OnOpenReplicatorNameForm);
            mForm->SetOnOpenSynchronizationInfoForm(aEvents.OnOpenSynchronizationInfoForm);
            mForm->SetOnOpenWizardFormRecognition(aEvents.OnOpenWizardFormRecognition);
            mForm->SetOnReplicatorDelete(aEvents.OnReplicatorDelete);
            mForm->SetOnReplicatorEnable(aEvents.OnReplicatorEnable);
            mForm->SetOnReplicatorSynchronize(aEvents.OnReplicatorSynchronize);
            mForm->SetOnScriptEnable(aEvents.OnScriptEnable);
            mForm->SetOnSetCurrentLanguageId(aEvents.OnSetCurrentLanguageId);
            mForm->SetOnSetReplicatorInfoRecord(aEvents.OnSetReplicatorInfoRecord);
            mForm->SetOnTranslate(aEvents.OnTranslate);
            mForm->SetOnGetZARNState(aEvents.OnGetZARNState);
            mForm->SetOnGetZARNSignedInAs(aEvents.OnGetZARNSignedInAs);
            mForm->SetOnGetIntegrationState(aEvents.OnGetIntegrationState);
            mForm->SetOnOpenWizardFormScript(aEvents.OnOpenWizardFormScript);
            mForm->SetOnGetClientInstalled(aEvents.OnGetClientInstalled);
            mForm->SetOnRunClient(aEvents.OnRunClient);
            mForm->SetOnInstallClient(aEvents.OnInstallClient);
            mForm->SetOnGetInstalledProgramVersion(aEvents.OnGetInstalledProgramVersion);
            mForm->SetOnUpdateApplication(aEvents.OnUpdateApplication);
        });
    }
    void SetMessageHandler(QObject* aMessageHandler) override {
        // Only the pointer is stored. The controller passes null before it deletes the handler.
        Tell([this, aMessageHandler] { mForm->SetMessageHandler(aMessageHandler); });
    }
    void Initialize() override {
        Tell([this] { mForm->Initialize(); });
    }
    void SetVisible(bool aVisible) override {
        // Replay keeps the order, so a hide followed by a show before the window exists ends with
        // a visible window.
        Tell([this, aVisible] { mForm->setVisible(aVisible); });
    }
    void BringToFront() override {
        Tell([this] {
            // Clears just the minimized bit, so a window that was maximized before it was
            // minimized comes back maximized.
            mForm->setWindowState(mForm->windowState() & ~Qt::WindowMinimized);
            mForm->show();
            mForm->raise();
            mForm->activateWindow();
        });
    }
    void LanguageChanged() override {
        Tell([this] { mForm->LanguageChanged(); });
    }
    void StateSignedIn() override {
        Tell([this] { mForm->StateSignedIn(); });
    }
    void StateSignedOut() override {
        Tell([this] { mForm->StateSignedOut(); });
    }
    void ZARNStartGracePeriod() override {
        Tell([this] { mForm->ZARNStartGracePeriod(); });
    }
    void SecondTick() override {
        Tell([this] { mForm->SecondTick(); });
    }
    void RepaintOpenClient() override {
        Tell([this] { mForm->RepaintOpenClient(); });
    }
    void RepaintReplicators() override {
        Tell([this] { mForm->RepaintReplicators(); });
    }
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) override {
        // The identifier is copied into the stored call, since the reference may not outlive this
        // method.
        Tell([this, aReplicatorId, aScriptIndex] { mForm->SelectReplicator(aReplicatorId, aScriptIndex); });
    }
    void SelvorStateChanged() override {
        Tell([this] { mForm->SelvorStateChanged(); });
    }
    void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) override {
        Tell([this, aReplicatorId, aMessage] { mForm->ReplicatorSynchronizationMessage(aReplicatorId, aMessage); });
    }
    // A question needs an answer now, so it creates the window and replays the waiting calls
    // before it returns.
    QString SelectedReplicatorId() const override { return Make().SelectedReplicatorId(); }
    int SelectedScriptIndex() const override { return Make().SelectedScriptIndex(); }
    void ZARNStateChanged() override {
        Tell([this] { mForm->ZARNStateChanged(); });
    }
    void ZARNMessageReceived() override {
        Tell([this] { mForm->ZARNMessageReceived(); });
    }
    void IntegrationStateChanged(const QString& aIntegrationGuid) override {
        Tell([this, aIntegrationGuid] { mForm->IntegrationStateChanged(aIntegrationGuid); });
    }

private:
    // Long enough for the first window's first paint; the window is made earlier when it is needed earlier.
    static constexpr int cMakeDelayMs = 100;

    // Runs the call at once or stores it until Make. The lambdas use mForm without a test, so they
    // must not be run in any other way before the window exists.
    void Tell(std::function<void()> aCall) {
        if (mForm)
            aCall();
        else
            mToldBeforeMade.push_back(std::move(aCall));
    }
    TQuorvaneConfiguration2014ConfigurationForm& Make() const {
        if (!mForm) {
            // mForm is set before the replay because the stored calls use it. A Tell or Make that
            // one of them causes then goes straight to the window.
            mForm = std::make_unique<TQuorvaneConfiguration2014ConfigurationForm>();
            // The exchange empties the list first, so a call is not replayed twice even when the
            // replay leads back into this adapter.
            for (const std::function<void()>& call : std::exchange(mToldBeforeMade, {}))
                call();
        }
        return *mForm;
    }

    // Has no other task than to bind the delayed creation to the adapter's lifetime.
    QObject mTimerContext;
    // Mutable, because the const questions SelectedReplicatorId and SelectedScriptIndex may have
    // to create the window.
    mutable std::unique_ptr<TQuorvaneConfiguration2014ConfigurationForm> mForm;
    mutable std::vector<std::function<void()>> mToldBeforeMade;
};

} // namespace

// An empty part is replaced by the program's own value or object, so a caller can exchange a
// single address, clock or factory and leave the rest. The order in the body matters, since later
// parts use earlier ones as soon as they are created.
TQuorvaneConfiguration2014::TQuorvaneConfiguration2014(TQuorvaneConfiguration2014Parts aParts)
    : mLibrary(aParts.Library != nullptr ? *aParts.Library : TCompanionLibrary::Process()),
      mSignInApi(aParts.SignInApi.isEmpty() ? InstallationSettings().SignInApi : aParts.SignInApi),
      mCrmApi(aParts.CrmApi.isEmpty() ? InstallationSettings().CrmApi : aParts.CrmApi),
      mWebConfigurator(aParts.WebConfigurator.isEmpty() ? InstallationSettings().WebConfigurator
                                                        : aParts.WebConfigurator),
      mWebConfiguratorPartner(aParts.WebConfiguratorPartner.isEmpty() ? InstallationSettings().WebConfiguratorPartner
                                                                      : aParts.WebConfiguratorPartner),
      mUtcNow(aParts.UtcNow ? std::move(aParts.UtcNow) : std::function<double()>(&TDantroLogQueue::UtcNow)),
      mProgramFolder(aParts.ProgramFolder.isEmpty() ? ProgramFolder() : aParts.ProgramFolder),
      mRunElevated(aParts.RunElevated ? std::move(aParts.RunElevated) : &RunElevated) {
    // Every window translates through the translator from its creation on.
    mTranslator = std::make_unique<TQuorvaneConfiguration2014Translator>();
    // The log queue uploads through the background client, so that comes first.
    mHttpsWithCertCheckAsync = std::make_unique<THttpsWithCertCheckAsync>(mLibrary);
    // The queue gets a function and not a copy of the record, so an upload sees the result of the
    // latest sign-in or renewal.
    mDantroQueue = std::make_unique<TDantroLogQueue>(
        *mHttpsWithCertCheckAsync,
        [this]() -> const TQuorvane2014CommunicationEventGetTokenResultRecord& { return mSignInResultRecord; });
    // Made before the configuration window and the macro log, which both receive a pointer to it.
    mMessageHandler = std::make_unique<TMessageWindow>([this](int aMessage) { MessageWindowProc(aMessage); });
    mHttpsWithCertCheckAsync->SetOnResponse(
        [this](QObject* aSender, int aIdentifier, const QString& aResponse, const QString& aError) {
            HttpsWithCertCheckAsyncResponse(aSender, aIdentifier, aResponse, aError);
        });
    // A second client for requests whose failures must be told apart. It passes the error text on,
    // while the handler of the first one ignores that argument and works with the answer alone.
    mHttpsWithCertCheckAsyncCloudZARN = std::make_unique<THttpsWithCertCheckAsyncWithErrors>(mLibrary);
    mHttpsWithCertCheckAsyncCloudZARN->SetOnResponse(
        [this](QObject*, int aIdentifier, const QString& aResponse, const QString& aError) {
            HttpsWithCertCheckAsyncCloudZARNResponse(aIdentifier, aResponse, aError);
        });
    mLogForm = std::make_unique<TQuorvane2014LogFormOwner>();
    // The windows ask the codec for the service's state from their first paint on.
    mZARNApi = std::make_unique<TZARNApi>();
    AssignZARNEvents();

    // The windows ask the pool about kinds from their first paint on.
    mDatasourcePool = aParts.CreateDatasourcePool ? aParts.CreateDatasourcePool()
                                                  : std::make_unique<TQuorvaneConfiguration2014DatasourcePool>();
    // The pool holds no language of its own here; its texts follow the controller's translator.
    mDatasourcePool->SetOnTranslate(
        [this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    mDatasourcePool->SetOnSendToCrmConnector(
        [this](QObject*, const QString& aMessage) { return SendZARNMessage(aMessage, true); });

    mConfigurationForm = aParts.CreateConfigurationForm ? aParts.CreateConfigurationForm()
                                                        : std::make_unique<TConfigurationFormAdapter>();
    // The message handler and the events are handed over before Initialize, and the adapter keeps
    // that order when the window is made later.
    mConfigurationForm->SetMessageHandler(mMessageHandler.get());
    TQuorvaneConfiguration2014ConfigurationFormEvents events;
    // The windows get functions that read the controller's members at the moment of the question.
    // They need no update when the record or list changes, just a repaint.
    events.OnSelvorReset = [this](QObject*) { RequestReplicatorList(); };
    events.OnGetCurrentLanguageId = [this](QObject* aSender) { return GetCurrentLanguageId(aSender); };
    events.OnGetDatasourceSummary = [this](QObject* aSender, const QString& aType, const auto& aSettings) {
        return GetDatasourceSummary(aSender, aType, aSettings);
    };
    events.OnGetDatasourceTypeLiveSearchMethod = [this](QObject*, const QString& aKind) {
        return mDatasourcePool->GetDatasourceTypeLiveSearchMethod(aKind);
    };
    events.OnGetSelvorState = [this](QObject*) { return mSelvorState; };
    events.OnGetSelvorTimeDifference = [this](QObject*) { return mSelvorTimeDifference; };
    events.OnGetReplicatorCount = [this](QObject*) { return static_cast<int>(mReplicatorList.size()); };
    // A window may still ask for a row after the list has shrunk. With two entries, index 2 or -1
    // gives an empty identifier and not an access outside the list.
    events.OnGetReplicatorId = [this](QObject*, int aIndex) {
        return aIndex >= 0 && aIndex < static_cast<int>(mReplicatorList.size()) ? mReplicatorList[aIndex].ReplicatorId
                                                                                : QString();
    };
    events.OnGetReplicatorInfoRecord = [this](QObject*, const QString& aId) { return GetReplicatorInfoRecord(aId); };
    // The sign-in answers come from the current record, so after SignOut they show the reset
    // values.
    events.OnGetSigninResultBetaVersions = [this](QObject*) { return mSignInResultRecord.BetaVersions; };
    events.OnGetSigninResultCurrentVersion = [this](QObject*) { return mSignInResultRecord.CurrentVersion; };
    events.OnGetSigninResultCurrentVersionUpdateLink = [this](QObject*) {
        return mSignInResultRecord.CurrentVersionUpdateLink;
    };
    events.OnGetSigninResultEmail = [this](QObject*) { return mSignInResultRecord.Email; };
    events.OnGetSigninResultTenantName = [this](QObject*) { return mSignInResultRecord.TenantName; };
    events.OnGetSigninResultUserName = [this](QObject*) { return mSignInResultRecord.UserName; };
    events.OnOpenLocationInfoForm = [this](QObject* aSender, const QString& aId) {
        ConfigurationFormOpenLocationInfoForm(aSender, aId);
    };
    events.OnOpenReplicatorNameForm = [this](QObject* aSender, const QString& aId) {
        ConfigurationFormOpenReplicatorNameForm(aSender, aId);
    };
    events.OnOpenSynchronizationInfoForm = [this](QObject* aSender, const QString& aId) {
        ConfigurationFormOpenSynchronizationInfoForm(aSender, aId);
    };
    events.OnOpenWizardFormRecognition = [this](QObject* aSender, const QString& aId, auto aUpdateType) {
        ConfigurationFormOpenWizardFormRecognition(aSender, aId, aUpdateType);
    };
    events.OnReplicatorDelete = [this](QObject*, const QString& aId) { DeleteReplicator(aId); };
    events.OnReplicatorEnable = [this](QObject*, const QString& aId, bool aEnabled) {
        EnableReplicator(aId, aEnabled);
    };
    events.OnReplicatorSynchronize = [this](QObject*, const QString& aId) { SynchronizeReplicator(aId); };
    events.OnScriptEnable = [this](QObject*, const QString& aId, int aIndex, bool aEnabled) {
        SetScriptEnabled(aId, aIndex, aEnabled);
    };
    events.OnSetCurrentLanguageId = [this](QObject* aSender, quint16 aLanguageId) {
        ConfigurationFormSetCurrentLanguageId(aSender, aLanguageId);
    };
    events.OnSetReplicatorInfoRecord = [this](QObject* aSender, const auto& aRecord) {
        ConfigurationFormSetReplicatorInfoRecord(aSender, aRecord);
    };
    events.OnTranslate = [this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); };
    events.OnGetZARNState = [this](QObject*) { return ConfigurationFormGetZARNState(); };
    events.OnGetZARNSignedInAs = [this](QObject*) { return mZARNApi->ZARNSignedInAs(); };
    events.OnGetIntegrationState = [this](QObject*, const QString& aId) {
        return mZARNApi->GetZARNIntegrationProgressInfo(aId);
    };
    events.OnOpenWizardFormScript = [this](QObject* aSender, const QString& aId, int aScriptIndex) {
        ConfigurationFormOpenWizardFormScript(aSender, aId, aScriptIndex);
    };
    events.OnGetClientInstalled = [this](QObject*) { return ConfigurationFormGetClientInstalled(); };
    events.OnRunClient = [this](QObject*) { ConfigurationFormRunClient(); };
    events.OnInstallClient = [this](QObject*) { ConfigurationFormInstallClient(); };
    events.OnGetInstalledProgramVersion = [this](QObject*) { return mInstalledProgramVersion; };
    // The version and link are read when the user starts the update, so a token renewed in the
    // meantime brings its newer values.
    events.OnUpdateApplication = [this](QObject*) {
        StartUpdater(mSignInResultRecord.CurrentVersion, mSignInResultRecord.CurrentVersionUpdateLink);
    };
    mConfigurationForm->SetEvents(events);
    // The window stays hidden until SignIn has loaded the data it shows.
    mConfigurationForm->SetVisible(false);
    mConfigurationForm->Initialize();

    mLoginForm = std::make_unique<TQuorvaneConfiguration2014LoginForm>();
    // The sign-in window raises events and does no request itself, so SignIn stays the single way
    // in for both the button and Start.
    mLoginForm->SetOnCheckForUpdates([this](QObject*) { LoginFormCheckForUpdates(); });
    mLoginForm->SetOnClearSignInData([this](QObject* aSender) { LoginFormClearSignInData(aSender); });
    mLoginForm->SetOnSignIn([this](QObject* aSender) { LoginFormSignIn(aSender); });
    mLoginForm->SetOnTranslate([this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    mLoginForm->setWindowTitle(QGuiApplication::applicationDisplayName());

    mScreenpopExecuter = std::make_unique<TScreenpopExecuter2014>();
    mScreenpopExecuter->SetOnGetLanguageId([this](QObject* aSender) { return GetCurrentLanguageId(aSender); });
    // Texts of the macros and of the wizard go to the same log type, through QueueLogRecord and
    // the next upload.
    mScreenpopExecuter->SetOnLog(
        [this](QObject*, const QString& aText) { QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, aText); });
    // The macros have their own folder below the user's local application data, separate from the
    // program's scripts that ReadScriptCatalogue reads. The path ends in a slash.
    mScreenpopExecuter->SetMacroFolder(QDir(GetShellFolderPath(CSIDL_LOCAL_APPDATA)).filePath(BrandProduct) +
                                       QStringLiteral("/scripts/"));
    // A WM_MACRO_LOG message at this handler ends in DllCallbackProc of the executer, which is why
    // the executer is made first.
    SetMacroLogWindow(mMessageHandler.get());
    mScriptManager = aParts.CreateScriptManager ? aParts.CreateScriptManager() : std::make_unique<TScriptManager>();
    mSplashForm = std::make_unique<TQuorvaneConfiguration2014SplashForm>();
    mSplashForm->hide();
    // The program's own wizard is just an adapter at this point, so creating it here opens no
    // window.
    mWizardForm = aParts.CreateWizardForm ? aParts.CreateWizardForm() : CreateProgramWizardForm();
    TQuorvaneConfiguration2014WizardFormEvents wizardEvents;
    // Shares the handlers of the configuration window, so both give the same language, summaries
    // and translations. SetEvents took a constant reference, so the events are still filled.
    wizardEvents.OnGetCurrentLanguageId = events.OnGetCurrentLanguageId;
    wizardEvents.OnGetDatasourceSummary = events.OnGetDatasourceSummary;
    wizardEvents.OnLog = [this](QObject* aSender, const QString& aText) { WizardFormLog(aSender, aText); };
    wizardEvents.OnTranslate = events.OnTranslate;
    wizardEvents.OnWizardFinished = [this](QObject* aSender, const auto& aCommand) {
        WizardFormWizardFinished(aSender, aCommand);
    };
    wizardEvents.OnDatasourceRequestData = [this](QObject*, const QString& aKind, const QString& aRequestId,
                                                  const auto& aSettings, int aCount, bool aCloudSync) {
        WizardFormDatasourceRequestData(aKind, aRequestId, aSettings, aCount, aCloudSync);
    };
    wizardEvents.OnDatasourceRequestInfo = [this](QObject*, const QString& aKind, const QString& aRequestId,
                                                  const auto& aSettings, const QString& aInfo, bool aCloudSync) {
        WizardFormDatasourceRequestInfo(aKind, aRequestId, aSettings, aInfo, aCloudSync);
    };
    // Unlike the questions about kinds around it, this one is answered by the controller and not
    // by the pool alone.
    wizardEvents.OnGetDatasourceTypeCloudMethod = [this](QObject*, const QString& aKind) {
        return IsCloudMethodAvailable(aKind);
    };
    wizardEvents.OnGetDatasourceTypeCount = [this](QObject*) { return mDatasourcePool->DatasourceTypeCount(); };
    wizardEvents.OnGetDatasourceTypeIdentifier = [this](QObject*, int aIndex) {
        return mDatasourcePool->GetDatasourceTypeIdentifier(aIndex);
    };
    wizardEvents.OnGetDatasourceTypeHeader = [this](QObject*, const QString& aKind) {
        return mDatasourcePool->GetDatasourceTypeHeader(aKind);
    };
    wizardEvents.OnGetDatasourceTypeSubheader = [this](QObject*, const QString& aKind) {
        return mDatasourcePool->GetDatasourceTypeSubheader(aKind);
    };
    wizardEvents.OnGetDatasourceTypeBaseMethod = [this](QObject*, const QString& aKind) {
        return mDatasourcePool->GetDatasourceTypeBaseMethod(aKind);
    };
    wizardEvents.OnGetDatasourceTypeHiddenMethod = [this](QObject*, const QString& aKind) {
        return mDatasourcePool->GetDatasourceTypeHiddenMethod(aKind);
    };
    wizardEvents.OnGetDatasourceTypeLiveSearchMethod = events.OnGetDatasourceTypeLiveSearchMethod;
    wizardEvents.OnGetDatasourceTypeStepFrame = [this](QObject*, QWidget* aOwner, const QString& aKind) {
        return WizardFormGetDatasourceTypeStepFrame(aOwner, aKind);
    };
    wizardEvents.OnGetCrmData = [this](QObject*, const QString& aController) {
        // A null body marks the request that reads data; the post below passes the address of its
        // text.
        return WizardFormCrmRequest(aController, nullptr);
    };
    wizardEvents.OnPostCrmData = [this](QObject*, const QString& aController, const auto& aSettings) {
        // The text needs a name of its own because its address is passed on. It lives until the
        // request has returned.
        const QString body = IdentifierValueArrayToJson(aSettings);
        return WizardFormCrmRequest(aController, &body);
    };
    wizardEvents.OnTestScript = [this](QObject* aSender, const auto& aScript, const auto& aFields) {
        return WizardFormTestScript(aSender, aScript, aFields);
    };
    wizardEvents.OnDatasourceConfigurationStarted = [this](QObject*, const QString& aKind) {
        WizardFormDatasourceConfigurationStarted(aKind);
    };
    // Only the script handlers are taken from this set, as the others have been assigned above.
    const TQuorvaneConfiguration2014WizardFormEvents catalogue = ScriptCatalogueEvents();
    wizardEvents.OnGetScriptCount = catalogue.OnGetScriptCount;
    wizardEvents.OnGetScriptFilename = catalogue.OnGetScriptFilename;
    wizardEvents.OnGetScriptAvailabilityRecord = catalogue.OnGetScriptAvailabilityRecord;
    mWizardForm->SetEvents(wizardEvents);

    // Brings the record into its signed-out form before the timer starts. An empty Email is what
    // RefreshScriptsAndLanguage and UpdateReplicatorListInterval go by.
    InitGetTokenResultRecord(mSignInResultRecord);

    // Read once, so the windows show the version that was registered when this process started.
    mInstalledProgramVersion = GetUninstallDisplayVersion(UninstallEntry(InstallationSettings().ToolInstallerId));
    InitTestScriptCallFields();

    // Started after the windows and the queue exist, because the first tick already uses them. The
    // ticks need the running event loop.
    mSecondTimer = std::make_unique<QTimer>();
    mSecondTimer->setInterval(1000);
    // The connection has no context object besides the timer, so it ends with the timer and the
    // destructor must delete that before the controller's parts.
    QObject::connect(mSecondTimer.get(), &QTimer::timeout, [this] { SecondTimerTimer(); });
    mSecondTimer->start();

    QGuiApplication::setApplicationDisplayName(BrandApplication);
    // Until the local-service link assigns its events in Start, the server refuses every message.
    mPipeClientServer =
        std::make_unique<TPipeClientServer>(QStringLiteral("\\\\.\\pipe\\Quib20151029"), QStringConverter::Utf16LE);
}

// Takes the parts down in the order of who calls whom: first the sources of new calls, then the
// windows and clients. Moving a line can leave a callback with a part that is already gone.
TQuorvaneConfiguration2014::~TQuorvaneConfiguration2014() {
    mStoreDatasourceSettingsLocal = false;
    // The pipe goes first, so no message from the service reaches a half dismantled controller.
    mPipeClientServer.reset();
    mSecondTimer->stop();
    mSecondTimer.reset();
    // The configuration window outlives the handler by several lines, so it must forget the
    // pointer before the handler is deleted.
    mConfigurationForm->SetMessageHandler(nullptr);
    mMessageHandler.reset();
    mReplicatorList.clear();
    mReplicatorIndex.clear();
    // The translator goes before the windows, so no window may ask for a translation while it is
    // being destroyed.
    mTranslator.reset();
    mWizardForm.reset();
    mSplashForm.reset();
    mScriptManager.reset();
    mScreenpopExecuter.reset();
    mZARNApi.reset();
    mLoginForm.reset();
    // Discards what is still queued and waits for the request in progress; no answer arrives any more.
    mHttpsWithCertCheckAsyncCloudZARN.reset();
    mHttpsWithCertCheckAsync.reset();
    // The wizard, whose events ask the pool about kinds, is already gone here.
    mDatasourcePool.reset();
    mConfigurationForm.reset();
    InitGetTokenResultRecord(mSignInResultRecord);
    mLogForm.reset();
    mDantroQueue.reset();
    // The password was kept for renewals through the whole session, so it is overwritten and not
    // just released.
    WipeText(mSignInPassword);
    // These texts belong to the process and not to this object, so no member destructor would
    // clear them.
    ClearCommunicationProcessTexts();
}

// Called once the controller is complete. Leaves either a signed-in session or a visible sign-in
// window, and connects the pipe as the last step.
void TQuorvaneConfiguration2014::Start() {
    // Hand-over pages of a run that ended without removing them hold a token that may still be valid.
    RemoveLeftForwardingPages();
    // The language is restored before any text is shown. Nobody is signed in yet, so the refresh
    // below translates the windows and leaves the scripts to SignIn.
    ReadLanguageId(*mTranslator);
    RefreshScriptsAndLanguage();

    const QString username = GetCommandLineValue(QStringLiteral("username"), QString(), false, true);
    QString password = GetCommandLineValue(QStringLiteral("password"), QString(), false, true);
    // Both values are needed; a user name without a password is ignored and the stored data is
    // used.
    if (!username.isEmpty() && !password.isEmpty()) {
        // The test below requires this flag, so setting it is what makes the command line sign in
        // without a click. SignIn itself does not store the credentials; LoginFormSignIn does
        // that.
        mLoginForm->SetRememberMe(true);
        mLoginForm->SetUsername(username);
        mLoginForm->SetPassword(password);
        // The form has its own text by now, so the local copy of the password is overwritten.
        WipeText(password);
    } else {
        // Filled with the form's present values, so the reading starts from them.
        TSignInFormData data{mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()};
        ReadSignInData(data);
        mLoginForm->SetRememberMe(data.RememberMe);
        mLoginForm->SetUsername(data.Username);
        mLoginForm->SetPassword(data.Password);
    }

    // A refused SignIn shows the sign-in window itself, so its result needs no handling here.
    if (mLoginForm->RememberMe() && !mLoginForm->Username().isEmpty() && !mLoginForm->Password().isEmpty())
        SignIn();
    else
        mLoginForm->ShowEx();
    // Until now the pipe server dropped what the service wrote.
    AssignPipeEvents();
}

void TQuorvaneConfiguration2014::Stop() {
    // While the last upload is awaited, answers of other requests are no longer acted on.
    mStopping = true;
    // These pages hold a token, so a normal end removes them and does not leave it to the next
    // Start.
    RemoveForwardingPages();
    // The true makes this the waiting upload, unlike the flushes of the timer and of SignOut.
    mDantroQueue->FlushDantroQueue(true);
    // The server object lives on until the destructor, but from here on it has no function left
    // that leads into the controller.
    mPipeClientServer->SetOnException(nullptr);
    mPipeClientServer->SetOnLog(nullptr);
    mPipeClientServer->SetOnReceivedData(nullptr);
    mPipeClientServer->SetOnVerifyPipeClientPartner(nullptr);
    mPipeClientServer->SetOnVerifyPipeServerPartner(nullptr);
}

void TQuorvaneConfiguration2014::ActivateApplication() {
    qInfo("Activated by a second start of the tool");
    // A visible sign-in window takes precedence, as it is the one the user has to act on.
    // Otherwise the configuration window is restored, and created if it does not exist yet.
    if (mLoginForm->isVisible()) {
        mLoginForm->raise();
        mLoginForm->activateWindow();
    } else {
        mConfigurationForm->BringToFront();
    }
}

void TQuorvaneConfiguration2014::RefreshScriptsAndLanguage() {
    // The scripts are read before the windows are told, so they fetch the new language's entries.
    // Without a sign-in this is skipped, and SignIn reads the catalogue later.
    if (!mSignInResultRecord.Email.isEmpty())
        ReadScriptCatalogue();
    mConfigurationForm->LanguageChanged();
    // Hidden or not, the sign-in form is shown again after a sign-out: it must already speak the new language.
    mLoginForm->LanguageChanged();
    if (mWizardForm)
        mWizardForm->LanguageChanged();
}

void TQuorvaneConfiguration2014::ReadScriptCatalogue() {
    // The result depends on the language, so the catalogue has to be read again after each change
    // of it.
    mScriptManager->ReadScripts(mProgramFolder + QStringLiteral("/scripts/"), mTranslator->LanguageId());
}

void TQuorvaneConfiguration2014::MessageWindowProc(int aMessage) {
    // The last branch takes both failed data source requests and passes the message on to tell
    // them apart. A message added to TMessageWindow needs its own branch here, or it would be
    // treated as such a failure.
    if (aMessage == WM_SIGN_OUT)
        SignOutFromService();
    else if (aMessage == WM_MACRO_LOG)
        mScreenpopExecuter->DllCallbackProc();
    else
        DatasourceRequestFailed(aMessage);
}

// The form the events need: the sender is not used, and windows and controller get the same text
// for the same key.
QString TQuorvaneConfiguration2014::Translate(QObject*, const QString& aText) {
    return Translated(aText);
}

QString TQuorvaneConfiguration2014::Translated(const QString& aText) const {
    return mTranslator->Translate(aText);
}

quint16 TQuorvaneConfiguration2014::GetCurrentLanguageId(QObject*) {
    return mTranslator->LanguageId();
}

void TQuorvaneConfiguration2014::ConfigurationFormSetCurrentLanguageId(QObject*, quint16 aLanguageId) {
    // Choosing the current language again writes nothing and spares reading the scripts a second
    // time.
    if (aLanguageId == mTranslator->LanguageId())
        return;
    // The translator changes first, because the refresh reads the scripts and texts by its
    // language.
    mTranslator->SetLanguageId(aLanguageId);
    WriteLanguageId(aLanguageId);
    RefreshScriptsAndLanguage();
}

QString TQuorvaneConfiguration2014::GetDatasourceSummary(
    QObject*, const QString& aType, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
    // "none" stands for a recognition without a data source, so the text comes from here and the
    // pool is not asked. The comparison is exact, so "None" would go to the pool.
    if (aType == QStringLiteral("none"))
        return Translated(QStringLiteral("No recognition has been configured"));
    return mDatasourcePool->GetDatasourceSummary(aType, aSettings);
}

void TQuorvaneConfiguration2014::WizardFormLog(QObject*, const QString& aText) {
    QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, aText);
}

void TQuorvaneConfiguration2014::LoginFormClearSignInData(QObject*) {
    // The structure goes in with the form's values, and the user name and password it holds
    // afterwards go back into the form. The check mark for remembering stays as the user left it.
    TSignInFormData data{mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()};
    ClearSignInData(data);
    mLoginForm->SetUsername(data.Username);
    mLoginForm->SetPassword(data.Password);
}

void TQuorvaneConfiguration2014::QueueLogRecord(TQuorvane2014CommunicationLogTypeEnum aSource, const QString& aText) {
    // This adds to the queue and sends nothing by itself; SecondTick flushes it every tenth
    // second, as do SignIn and SignOut. Texts with a token or password must be masked by the
    // caller, since none of that happens here.
    mDantroQueue->QueueLogRecord(mDantroQueue->FillLogRecord(aSource, aText));
}
