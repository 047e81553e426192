#include "Unit_QuorvaneConfiguration2014.h"

#include "Unit_BrandingConfig.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_DialogService.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_HttpsWithCertCheckAsync.h"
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
#include "Unit_SecurityHelpers.h"
#include "Unit_SystemHelpers.h"

#include <QDateTime>
#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>

namespace {

// Request identifiers of the background client's answers.
constexpr int cReplicatorListIdentifier = 1000;
constexpr int cReplicatorProgressIdentifier = 2000;

constexpr int cTokenTimeout = 2000;
constexpr int cReplicatorTimeout = 10000;
constexpr int cReplicatorListAsyncTimeout = 5000;
constexpr int cCheckSchedulerTimeout = 2000;
constexpr int cReplicatorProgressTimeout = 1000;

// Countdowns of the second timer, in ticks.
constexpr int cReplicatorListInterval = 30;
constexpr int cReplicatorListIntervalForeign = 10;
constexpr int cReplicatorProgressInterval = 15;
constexpr int cReplicatorProgressIntervalRunning = 3;
constexpr int cReplicatorProgressIntervalLocal = 2;

// The token is renewed below this many seconds left, and the user signed out below the second.
constexpr int cTokenRenewSeconds = 300;
constexpr int cTokenSignOutSeconds = 60;

const QString cJsonContentType = QStringLiteral("application/json");
const QString cDefaultScriptsId = QStringLiteral("DefaultScripts");

// The private message window: turns the posted messages into the controller's handler on the main thread.
class TMessageWindow : public QObject {
public:
    explicit TMessageWindow(std::function<void(int)> aWindowProc) : mWindowProc(std::move(aWindowProc)) {}

protected:
    bool event(QEvent* aEvent) override {
        if (aEvent->type() != WM_SIGN_OUT)
            return QObject::event(aEvent);
        mWindowProc(aEvent->type());
        return true;
    }

private:
    std::function<void(int)> mWindowProc;
};

// The program's configuration window behind the controller's view of it.
class TConfigurationFormAdapter : public IQuorvaneConfiguration2014ConfigurationForm {
public:
    TConfigurationFormAdapter() : mForm(std::make_unique<TQuorvaneConfiguration2014ConfigurationForm>()) {}

    void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) override {
        mForm->SetOnSelvorReset(aEvents.OnSelvorReset);
        mForm->SetOnGetCurrentLanguageId(aEvents.OnGetCurrentLanguageId);
        mForm->SetOnGetDatasourceSummary(aEvents.OnGetDatasourceSummary);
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
    }
    void SetMessageHandler(QObject* aMessageHandler) override { mForm->SetMessageHandler(aMessageHandler); }
    void Initialize() override { mForm->Initialize(); }
    void SetVisible(bool aVisible) override { mForm->setVisible(aVisible); }
    void BringToFront() override {
        mForm->setWindowState(mForm->windowState() & ~Qt::WindowMinimized);
        mForm->show();
        mForm->raise();
        mForm->activateWindow();
    }
    void LanguageChanged() override { mForm->LanguageChanged(); }
    void StateSignedIn() override { mForm->StateSignedIn(); }
    void StateSignedOut() override { mForm->StateSignedOut(); }
    void ZARNStartGracePeriod() override { mForm->ZARNStartGracePeriod(); }
    void SecondTick() override { mForm->SecondTick(); }
    void RepaintOpenClient() override { mForm->RepaintOpenClient(); }
    void RepaintReplicators() override { mForm->RepaintReplicators(); }
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) override {
        mForm->SelectReplicator(aReplicatorId, aScriptIndex);
    }
    void SelvorStateChanged() override { mForm->SelvorStateChanged(); }
    void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) override {
        mForm->ReplicatorSynchronizationMessage(aReplicatorId, aMessage);
    }
    QString SelectedReplicatorId() const override { return mForm->SelectedReplicatorId(); }
    int SelectedScriptIndex() const override { return mForm->SelectedScriptIndex(); }

private:
    std::unique_ptr<TQuorvaneConfiguration2014ConfigurationForm> mForm;
};

// The countdown rule: a countdown of 0 or more is lowered; it fires when it goes from 0 to -1.
bool CountDown(int& aCountdown) {
    if (aCountdown < 0)
        return false;
    --aCountdown;
    return aCountdown < 0;
}

// The local time zone's current offset from UTC, as a fraction of a day.
double LocalUtcOffset() {
    return QDateTime::currentDateTime().offsetFromUtc() / 86400.0;
}

// The value of the first line named aName (ignoring letter case) of name=value lines.
QString LineValue(const QString& aLines, const QString& aName) {
    for (const QString& line : aLines.split(u'\n')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0 && line.left(equals).compare(aName, Qt::CaseInsensitive) == 0)
            return line.mid(equals + 1).remove(u'\r');
    }
    return QString();
}

// The order of the held list: the application name with its ASCII letters in lower case, by character code.
QString ReplicatorSortKey(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    QString key = aRecord.ApplicationName;
    for (QChar& character : key)
        if (character >= u'A' && character <= u'Z')
            character = QChar(character.unicode() + (u'a' - u'A'));
    return key;
}

bool SameScriptNamesAndStates(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aA,
                              const TQuorvane2014CommunicationReplicatorScriptRecordArray& aB) {
    return std::equal(aA.begin(), aA.end(), aB.begin(), aB.end(), [](const auto& aScriptA, const auto& aScriptB) {
        return aScriptA.Name == aScriptB.Name && aScriptA.Enabled == aScriptB.Enabled;
    });
}

// The reply that stands for "no synchronisation running" of a recognition: the default of a failed progress poll.
QString IdleProgressText(const QString& aReplicatorId) {
    TJsonValue progress = TJsonValue::MakeObject();
    progress.Add(QStringLiteral("IntegrationGuid"), TJsonValue::MakeString(aReplicatorId));
    progress.Add(QStringLiteral("TaskStatus"), TJsonValue::MakeString(QStringLiteral("Idle")));
    TJsonValue message = TJsonValue::MakeObject();
    message.Add(QStringLiteral("Message"), TJsonValue::MakeString(JsonObjectToText(progress)));
    return JsonObjectToText(message);
}

// A command of one update kind for a recognition; the caller sets what that kind changes.
TQuorvane2014CommunicationCommandReplicatorInfoRecord
ReplicatorCommand(const QString& aReplicatorId, TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command;
    InitReplicatorInfoCommandRecord(command);
    command.ReplicatorId = aReplicatorId;
    command.UpdateType = aUpdateType;
    return command;
}

// What the cloud keeps of a recognition whose settings stay on this computer.
TQuorvane2014CommunicationIdentifierValueRecordArray LocalSourceSettings() {
    return {{QStringLiteral("Source"), QStringLiteral("Local")}};
}

// Why a synchronous request failed, for the log.
QString ResponseFailureText(const THttpsWithCertCheckResponse& aResponse) {
    return aResponse.ResponseBody + QStringLiteral(" (Status=") +
           HttpsWithCertCheckResponseStatusText(aResponse.ResponseStatus) + QStringLiteral(", Code=") +
           THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode) + u')';
}

} // namespace

TQuorvaneConfiguration2014::TQuorvaneConfiguration2014(TQuorvaneConfiguration2014Parts aParts)
    : mLibrary(aParts.Library != nullptr ? *aParts.Library : TCompanionLibrary::Process()),
      mSignInApi(aParts.SignInApi.isEmpty() ? InstallationSettings().SignInApi : aParts.SignInApi),
      mUtcNow(aParts.UtcNow ? std::move(aParts.UtcNow) : std::function<double()>(&TDantroLogQueue::UtcNow)) {
    // Every window translates through the translator from its creation on.
    mTranslator = std::make_unique<TQuorvaneConfiguration2014Translator>();
    // The log queue uploads through the background client, so that comes first.
    mHttpsWithCertCheckAsync = std::make_unique<THttpsWithCertCheckAsync>(mLibrary);
    mDantroQueue = std::make_unique<TDantroLogQueue>(
        *mHttpsWithCertCheckAsync,
        [this]() -> const TQuorvane2014CommunicationEventGetTokenResultRecord& { return mSignInResultRecord; });
    mMessageHandler = std::make_unique<TMessageWindow>([this](int aMessage) { MessageWindowProc(aMessage); });
    mHttpsWithCertCheckAsync->SetOnResponse(
        [this](QObject* aSender, int aIdentifier, const QString& aResponse, const QString& aError) {
            HttpsWithCertCheckAsyncResponse(aSender, aIdentifier, aResponse, aError);
        });
    mLogForm = std::make_unique<TQuorvane2014LogFormOwner>();

    mConfigurationForm = aParts.CreateConfigurationForm ? aParts.CreateConfigurationForm()
                                                        : std::make_unique<TConfigurationFormAdapter>();
    mConfigurationForm->SetMessageHandler(mMessageHandler.get());
    TQuorvaneConfiguration2014ConfigurationFormEvents events;
    events.OnSelvorReset = [this](QObject*) { RequestReplicatorList(); };
    events.OnGetCurrentLanguageId = [this](QObject* aSender) { return GetCurrentLanguageId(aSender); };
    events.OnGetDatasourceSummary = [this](QObject* aSender, const QString& aType, const auto& aSettings) {
        return GetDatasourceSummary(aSender, aType, aSettings);
    };
    events.OnGetSelvorState = [this](QObject*) { return mSelvorState; };
    events.OnGetSelvorTimeDifference = [this](QObject*) { return mSelvorTimeDifference; };
    events.OnGetReplicatorCount = [this](QObject*) { return static_cast<int>(mReplicatorList.size()); };
    events.OnGetReplicatorId = [this](QObject*, int aIndex) {
        return aIndex >= 0 && aIndex < static_cast<int>(mReplicatorList.size()) ? mReplicatorList[aIndex].ReplicatorId
                                                                                : QString();
    };
    events.OnGetReplicatorInfoRecord = [this](QObject*, const QString& aId) { return GetReplicatorInfoRecord(aId); };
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
    mConfigurationForm->SetEvents(events);
    mConfigurationForm->SetVisible(false);
    mConfigurationForm->Initialize();

    if (aParts.CreateDatasourcePool) {
        mDatasourcePool = aParts.CreateDatasourcePool();
        mDatasourcePool->SetOnTranslate(
            [this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    }

    mLoginForm = std::make_unique<TQuorvaneConfiguration2014LoginForm>();
    mLoginForm->SetOnClearSignInData([this](QObject* aSender) { LoginFormClearSignInData(aSender); });
    mLoginForm->SetOnSignIn([this](QObject* aSender) { LoginFormSignIn(aSender); });
    mLoginForm->SetOnTranslate([this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    mLoginForm->setWindowTitle(QGuiApplication::applicationDisplayName());

    if (aParts.CreateZARNApi)
        mZARNApi = aParts.CreateZARNApi();
    if (aParts.CreateScriptManager)
        mScriptManager = aParts.CreateScriptManager();
    mSplashForm = std::make_unique<TQuorvaneConfiguration2014SplashForm>();
    mSplashForm->hide();
    if (aParts.CreateWizardForm) {
        mWizardForm = aParts.CreateWizardForm();
        TQuorvaneConfiguration2014WizardFormEvents wizardEvents;
        wizardEvents.OnGetCurrentLanguageId = events.OnGetCurrentLanguageId;
        wizardEvents.OnGetDatasourceSummary = events.OnGetDatasourceSummary;
        wizardEvents.OnLog = [this](QObject* aSender, const QString& aText) { WizardFormLog(aSender, aText); };
        wizardEvents.OnTranslate = events.OnTranslate;
        wizardEvents.OnWizardFinished = [this](QObject* aSender, const auto& aCommand) {
            WizardFormWizardFinished(aSender, aCommand);
        };
        mWizardForm->SetEvents(wizardEvents);
    }

    InitGetTokenResultRecord(mSignInResultRecord);

    mSecondTimer = std::make_unique<QTimer>();
    mSecondTimer->setInterval(1000);
    QObject::connect(mSecondTimer.get(), &QTimer::timeout, [this] { SecondTimerTimer(); });
    mSecondTimer->start();

    QGuiApplication::setApplicationDisplayName(BrandApplication);
    // Until the local-service link assigns its events in Start, the server refuses every message.
    mPipeClientServer =
        std::make_unique<TPipeClientServer>(QStringLiteral("\\\\.\\pipe\\Quib20151029"), QStringConverter::Utf16LE);
}

TQuorvaneConfiguration2014::~TQuorvaneConfiguration2014() {
    mStoreDatasourceSettingsLocal = false;
    mPipeClientServer.reset();
    mSecondTimer->stop();
    mSecondTimer.reset();
    mConfigurationForm->SetMessageHandler(nullptr);
    mMessageHandler.reset();
    mReplicatorList.clear();
    mTranslator.reset();
    mWizardForm.reset();
    mSplashForm.reset();
    mScriptManager.reset();
    mZARNApi.reset();
    mLoginForm.reset();
    // Discards what is still queued and waits for the request in progress; no answer arrives any more.
    mHttpsWithCertCheckAsync.reset();
    mDatasourcePool.reset();
    mConfigurationForm.reset();
    InitGetTokenResultRecord(mSignInResultRecord);
    mLogForm.reset();
    mDantroQueue.reset();
    ClearCommunicationProcessTexts();
}

// ---- Start-up, language and the message window ---------------------------------------------------------------

void TQuorvaneConfiguration2014::Start() {
    ReadLanguageId(*mTranslator);
    mLoginForm->LanguageChanged();
    RefreshScriptsAndLanguage();

    const QString username = GetCommandLineValue(QStringLiteral("username"), QString(), false, true);
    const QString password = GetCommandLineValue(QStringLiteral("password"), QString(), false, true);
    if (!username.isEmpty() && !password.isEmpty()) {
        mLoginForm->SetRememberMe(true);
        mLoginForm->SetUsername(username);
        mLoginForm->SetPassword(password);
    } else {
        TSignInFormData data{mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()};
        ReadSignInData(data);
        mLoginForm->SetRememberMe(data.RememberMe);
        mLoginForm->SetUsername(data.Username);
        mLoginForm->SetPassword(data.Password);
    }

    if (mLoginForm->RememberMe() && !mLoginForm->Username().isEmpty() && !mLoginForm->Password().isEmpty())
        SignIn();
    else
        mLoginForm->ShowEx();
}

void TQuorvaneConfiguration2014::Stop() {
    mDantroQueue->FlushDantroQueue(true);
    mPipeClientServer->SetOnException(nullptr);
    mPipeClientServer->SetOnLog(nullptr);
    mPipeClientServer->SetOnReceivedData(nullptr);
    mPipeClientServer->SetOnVerifyPipeClientPartner(nullptr);
    mPipeClientServer->SetOnVerifyPipeServerPartner(nullptr);
}

void TQuorvaneConfiguration2014::ActivateApplication() {
    qInfo("Activated by a second start of the tool");
    if (mLoginForm->isVisible()) {
        mLoginForm->raise();
        mLoginForm->activateWindow();
    } else {
        mConfigurationForm->BringToFront();
    }
}

void TQuorvaneConfiguration2014::RefreshScriptsAndLanguage() {
    if (!mSignInResultRecord.Email.isEmpty() && mScriptManager)
        mScriptManager->ReadScripts(ProgramFolder() + QStringLiteral("/scripts/"), mTranslator->LanguageId());
    mConfigurationForm->LanguageChanged();
    if (mWizardForm)
        mWizardForm->LanguageChanged();
}

void TQuorvaneConfiguration2014::MessageWindowProc(int aMessage) {
    if (aMessage == WM_SIGN_OUT)
        SignOut();
}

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
    if (aLanguageId == mTranslator->LanguageId())
        return;
    mTranslator->SetLanguageId(aLanguageId);
    WriteLanguageId(aLanguageId);
    RefreshScriptsAndLanguage();
}

QString TQuorvaneConfiguration2014::GetDatasourceSummary(
    QObject*, const QString& aType, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
    if (aType == QStringLiteral("none"))
        return Translated(QStringLiteral("No recognition has been configured"));
    return mDatasourcePool ? mDatasourcePool->GetDatasourceSummary(aType, aSettings) : QString();
}

void TQuorvaneConfiguration2014::WizardFormLog(QObject*, const QString& aText) {
    QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, aText);
}

void TQuorvaneConfiguration2014::LoginFormClearSignInData(QObject*) {
    TSignInFormData data{mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()};
    ClearSignInData(data);
    mLoginForm->SetUsername(data.Username);
    mLoginForm->SetPassword(data.Password);
}

// ---- Sign-in and the security token ----------------------------------------------------------------------------

void TQuorvaneConfiguration2014::RequestToken(QString& aReply, QString& aError) {
    aReply.clear();
    aError.clear();
    TOsVersionInfoEx versionInfo{};
    ReadOsVersionInfo(versionInfo);
    TQuorvane2014CommunicationCommandGetTokenRecord command;
    InitGetTokenCommandRecord(command);
    command.ApplicationType = eQuorvane2014CommunicationApplicationQuorvaneConfigurationTool;
    command.SigninMethod = BrandSigninMethod;
    command.ProductName = BrandProduct;
    command.ComputerDescription = GetLocalComputerName(QString()) + QStringLiteral(" (Windows ") +
                                  QString::number(versionInfo.dwMajorVersion) + u')';
    command.SessionCookie = ReadSessionCookie();

    const THttpsWithCertCheckResponse response =
        THttpsWithCertCheck::PostBasicAuth(mSignInApi + QStringLiteral("token"), GetTokenCommandToJson(command),
                                           mSignInUsername, mSignInPassword, cJsonContentType, cTokenTimeout, mLibrary);
    const QString& body = response.ResponseBody;
    // A refusal that explains itself is an answer too, whatever its HTTP status.
    const bool answered = response.ResponseStatus == eHttpsWithCertCheckResponseStatusSuccess ||
                          (response.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError &&
                           !GetTokenResultFromJson(body.toUtf8()).Exception.isEmpty());
    if (answered) {
        aReply = body;
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken response: ") + MaskLogText(aReply));
        const TQuorvane2014CommunicationEventGetTokenResultRecord result = GetTokenResultFromJson(aReply.toUtf8());
        if (!result.Exception.isEmpty())
            aError = Translated(result.Exception);
        else if (result.SecurityToken.isEmpty())
            aError = Translated(QStringLiteral("Unable to sign in"));
        return;
    }
    if (response.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError) {
        // Any other HTTP error: its body is both the failure's message and its error reply.
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken http error: Error=") + MaskLogText(body) +
                           QStringLiteral(", ErrorMessage=") + MaskLogText(body));
        aError = body;
    } else {
        aError = body.isEmpty() ? HttpsWithCertCheckResponseStatusText(response.ResponseStatus) : body;
        QueueLogRecord(eQuorvane2014CommunicationLogTypeOlvan,
                       QStringLiteral("gettoken error: ") + MaskLogText(aError));
    }
    if (aError.isEmpty())
        aError = Translated(QStringLiteral("Unable to sign in"));
}

bool TQuorvaneConfiguration2014::SignIn() {
    mDantroQueue->ClearDantroQueue();
    mLoginForm->ShowState(Translated(QStringLiteral("Contacting the verification server")), BrandColorStatus);
    mLoginForm->hide();
    mSplashForm->show();
    mSplashForm->raise();
    mSplashForm->ShowState(Translated(QStringLiteral("Signing in")),
                           Translated(QStringLiteral("Verifying credentials")));
    const auto hideSplash = qScopeGuard([this] { mSplashForm->hide(); });

    mSignInUsername = mLoginForm->Username();
    mSignInPassword = mLoginForm->Password();
    QString reply;
    QString error;
    RequestToken(reply, error);
    if (!error.isEmpty()) {
        mConfigurationForm->SetVisible(false);
        ShowLoginForm(Translated(error), BrandColorStatus);
        return false;
    }
    mSignInResultRecord = GetTokenResultFromJson(reply.toUtf8());

    SetConfigurationHost(mSignInResultRecord.Host);
    SetSecurityToken(mSignInResultRecord.SecurityToken);
    SetTenantGuid(mSignInResultRecord.TenantGuid);
    WriteSessionCookie(mSignInResultRecord.SessionCookie);
    ApplyWhitelistedFingerprints();
    mStoreDatasourceSettingsLocal = LineValue(mSignInResultRecord.ApiSettings,
                                              QStringLiteral("StoreDatasourceSettingsLocal")) == QStringLiteral("True");
    mDantroQueue->FlushDantroQueue(false);
    mSecondsUntilRequestReplicatorList = cReplicatorListInterval;
    mSecondsUntilRequestReplicatorProgress = cReplicatorProgressInterval;
    mLoginForm->ShowState(Translated(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);

    mSplashForm->ShowState(Translated(QStringLiteral("Signing in")),
                           Translated(QStringLiteral("Retrieving recognition data")));
    RequestReplicatorList();
    mSplashForm->ShowState(Translated(QStringLiteral("Initializing")), Translated(QStringLiteral("Reading scripts")));
    if (mScriptManager)
        mScriptManager->ReadScripts(ProgramFolder() + QStringLiteral("/scripts/"), mTranslator->LanguageId());

    mConfigurationForm->ZARNStartGracePeriod();
    mConfigurationForm->StateSignedIn();
    mConfigurationForm->SetVisible(true);
    return true;
}

void TQuorvaneConfiguration2014::LoginFormSignIn(QObject*) {
    if (SignIn())
        WriteSignInData({mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()});
}

void TQuorvaneConfiguration2014::RenewToken() {
    QString reply;
    QString error;
    RequestToken(reply, error);
    if (!error.isEmpty())
        return;
    mSignInResultRecord = GetTokenResultFromJson(reply.toUtf8());
    ApplyWhitelistedFingerprints();
    // Uploads and every other request authorise with the process-wide token: the one about to expire must go.
    SetSecurityToken(mSignInResultRecord.SecurityToken);
}

int TQuorvaneConfiguration2014::SecurityTokenSecondsLeft() const {
    return static_cast<int>(std::trunc((mSignInResultRecord.SecurityTokenExpirationTime - mUtcNow()) * 86400.0));
}

void TQuorvaneConfiguration2014::CheckSecurityToken() {
    if (mSignInResultRecord.SecurityTokenExpirationTime <= 0 || SecurityTokenSecondsLeft() >= cTokenRenewSeconds)
        return;
    RenewToken();
    if (mSignInResultRecord.SecurityTokenExpirationTime <= 0 || SecurityTokenSecondsLeft() < cTokenSignOutSeconds)
        SignOut();
    else if (SecurityTokenSecondsLeft() > cTokenRenewSeconds)
        RefreshScriptsAndLanguage();
}

void TQuorvaneConfiguration2014::ApplyWhitelistedFingerprints() {
    ClearWhitelistedFingerprints();
    for (const QString& fingerprint : CommaTextToStrings(mSignInResultRecord.WhitelistedFingerprints))
        AddWhitelistedFingerprint(fingerprint);
}

void TQuorvaneConfiguration2014::SignOut() {
    mDantroQueue->FlushDantroQueue(false);
    mLoginForm->SetPassword(QString());
    mSignInUsername.clear();
    mSignInPassword.clear();
    InitGetTokenResultRecord(mSignInResultRecord);
    WriteSignInData({mLoginForm->RememberMe(), mLoginForm->Username(), mLoginForm->Password()});
    mConfigurationForm->StateSignedOut();
    ShowLoginForm(Translated(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);
    mSecondsUntilRequestReplicatorList = -1;
    mSecondsUntilRequestReplicatorProgress = -1;
}

void TQuorvaneConfiguration2014::ShowLoginForm(const QString& aState, quint32 aColor) {
    mLoginForm->ShowState(aState, aColor);
    mLoginForm->ShowEx();
    mLoginForm->raise();
    mLoginForm->activateWindow();
}

// ---- The recognition list ----------------------------------------------------------------------------------------

QString TQuorvaneConfiguration2014::GetApiBaseUrl() const {
    QString address = mSignInResultRecord.Host;
    if (!address.contains(QStringLiteral("https://")))
        address.prepend(QStringLiteral("https://"));
    if (!address.endsWith(u'/'))
        address.append(u'/');
    return address;
}

QString TQuorvaneConfiguration2014::UserQuery() const {
    return QStringLiteral("?userguid=") + QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.UserGuid)) +
           QStringLiteral("&tenantguid=") +
           QString::fromLatin1(QUrl::toPercentEncoding(mSignInResultRecord.TenantGuid));
}

TQuorvane2014CommunicationEventReplicatorInfoRecord
TQuorvaneConfiguration2014::GetReplicatorInfoRecord(const QString& aReplicatorId) const {
    const auto found = std::find_if(mReplicatorList.begin(), mReplicatorList.end(),
                                    [&](const auto& aRecord) { return aRecord.ReplicatorId == aReplicatorId; });
    if (found != mReplicatorList.end())
        return *found;
    TQuorvane2014CommunicationEventReplicatorInfoRecord record;
    InitReplicatorInfoRecord(record);
    return record;
}

void TQuorvaneConfiguration2014::ApplyReplicatorList(
    const TQuorvane2014CommunicationEventReplicatorListResultRecord& aResult) {
    mSelvorTimeDifference = LocalUtcOffset();
    const auto& records = aResult.InfoRecords;
    bool changed = records.size() != mReplicatorList.size();
    for (auto held = mReplicatorList.begin(); !changed && held != mReplicatorList.end(); ++held) {
        const auto same = std::find_if(records.begin(), records.end(), [&](const auto& aRecord) {
            return aRecord.ReplicatorId == held->ReplicatorId && aRecord.ApplicationName == held->ApplicationName &&
                   aRecord.Enabled == held->Enabled;
        });
        changed = same == records.end() ||
                  (held->ReplicatorId == cDefaultScriptsId && !SameScriptNamesAndStates(held->Scripts, same->Scripts));
    }
    mReplicatorList = records;
    SortReplicatorList();
    if (mStoreDatasourceSettingsLocal)
        MergeLocalDatasourceSettings();

    if (changed)
        mConfigurationForm->RepaintReplicators();
    else
        mConfigurationForm->SelectReplicator(mConfigurationForm->SelectedReplicatorId(),
                                             mConfigurationForm->SelectedScriptIndex());
    mSelvorState = eSelvorStateOK;
    mConfigurationForm->SelvorStateChanged();
    UpdateReplicatorListInterval(0);
}

void TQuorvaneConfiguration2014::SortReplicatorList() {
    for (std::size_t i = 0; i + 1 < mReplicatorList.size(); ++i)
        for (std::size_t j = i + 1; j < mReplicatorList.size(); ++j)
            if (ReplicatorSortKey(mReplicatorList[i]) > ReplicatorSortKey(mReplicatorList[j]))
                std::swap(mReplicatorList[i], mReplicatorList[j]);
}

void TQuorvaneConfiguration2014::RequestReplicatorList() {
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Get"), GetApiBaseUrl() + QStringLiteral("integration") + UserQuery(),
                               QString(), reply))
        return;
    ApplyReplicatorList(ReplicatorListResultFromJson(reply.toUtf8()));
    if (mZARNApi)
        mZARNApi->ClearCompletedMessages();
}

bool TQuorvaneConfiguration2014::SendReplicatorRequest(const QString& aMethod, const QString& aUrl,
                                                       const QString& aBody, QString& aReply) {
    const QString& token = mSignInResultRecord.SecurityToken;
    THttpsWithCertCheckResponse response;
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
    QString line = aMethod + QStringLiteral("Url=") + aUrl;
    if (aMethod == QStringLiteral("Post") || aMethod == QStringLiteral("Put"))
        line += QStringLiteral("; Request=") + MaskLogText(aBody);
    line += (succeeded ? QStringLiteral("; Response=") + MaskLogText(aReply)
                       : QStringLiteral("; Error=") + MaskLogText(ResponseFailureText(response)));
    QueueLogRecord(eQuorvane2014CommunicationLogTypeSelvor, line);
    return succeeded;
}

void TQuorvaneConfiguration2014::RequestReplicatorListAsync() {
    mHttpsWithCertCheckAsync->GetBearerAuth(
        cReplicatorListIdentifier,
        GetApiBaseUrl() + QStringLiteral("integration") + UserQuery() + QStringLiteral("&nolog=1"),
        mSignInResultRecord.SecurityToken, cJsonContentType, QString(), cReplicatorListAsyncTimeout);
}

void TQuorvaneConfiguration2014::ReplicatorListAnswered(const QString& aResponse) {
    mSelvorAsyncErrorCounter = aResponse.isEmpty() ? mSelvorAsyncErrorCounter + 1 : 0;
    // One or two failures in a row may be passing; from the third on the list is taken to be gone.
    if (aResponse.isEmpty() && mSelvorAsyncErrorCounter <= 2)
        return;
    if (mZARNApi)
        mZARNApi->ClearCompletedMessages();
    ApplyReplicatorList(ReplicatorListResultFromJson(aResponse.toUtf8()));
    UpdateReplicatorListInterval(0);
    mSelvorState = aResponse.isEmpty() ? eSelvorStateNotOk : eSelvorStateOK;
    mConfigurationForm->SelvorStateChanged();
}

void TQuorvaneConfiguration2014::CheckScheduler(const QString& aReplicatorId) {
    // Recognitions synchronised by the local service are the local-service link's to check.
    if (!GetReplicatorInfoRecord(aReplicatorId).CloudSync)
        return;
    THttpsWithCertCheck::GetBearerAuth(
        GetApiBaseUrl() + QStringLiteral("checkscheduler") + UserQuery() + QStringLiteral("&integrationguid=") +
            QString::fromLatin1(QUrl::toPercentEncoding(aReplicatorId)),
        mSignInResultRecord.SecurityToken, cJsonContentType, cCheckSchedulerTimeout, mLibrary);
}

void TQuorvaneConfiguration2014::CheckSchedulerPending(const QString& aReplicatorId) {
    CheckScheduler(aReplicatorId);
    if (!aReplicatorId.isEmpty() && mZARNApi)
        mZARNApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1, -1.0);
}

// ---- Changes of the recognitions -----------------------------------------------------------------------------------

void TQuorvaneConfiguration2014::CreateReplicator(
    const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand) {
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
    settings.DatasourceSettings = mStoreDatasourceSettingsLocal ? LocalSourceSettings() : aCommand.DatasourceSettings;
    settings.Scripts = aCommand.Scripts;
    settings.WizardSettings = aCommand.WizardSettings;
    settings.AutoUpdateFlags = aCommand.AutoUpdateFlags;
    settings.Enabled = true;
    settings.TimeZone.clear();
    const bool cloudOnly = mDatasourcePool && mDatasourcePool->GetDatasourceTypeCloudOnly(aCommand.DatasourceType);
    settings.CloudSync = cloudOnly || (IsCloudMethodAvailable(aCommand.DatasourceType) && aCommand.CloudSync);
    if (!cloudOnly) {
        create.ComputerName = GetLocalComputerName(QString());
        create.WindowsUserName = GetLocalUserName(QString());
    }
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Post"), GetApiBaseUrl() + QStringLiteral("integration"),
                               IntegrationCreateCommandToJson(create), reply))
        return;
    QStringList idsBefore;
    for (const auto& record : mReplicatorList)
        idsBefore << record.ReplicatorId;
    ApplyReplicatorList(CreatedReplicatorListFromJson(reply.toUtf8()));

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
    if (mStoreDatasourceSettingsLocal) {
        StoreLocalDatasourceSettings(newId, aCommand.DatasourceSettings);
        MergeLocalDatasourceSettings();
    }
    mConfigurationForm->SelectReplicator(newId, -1);
    QThread::msleep(250);
    CheckSchedulerPending(newId);
}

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

void TQuorvaneConfiguration2014::StoreLocalDatasourceSettings(
    const QString& aReplicatorId, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
    mZARNLocalDatasourceSettings.insert(aReplicatorId, IdentifierValueArrayToJson(aSettings));
}

void TQuorvaneConfiguration2014::MergeLocalDatasourceSettings() {
    for (auto held = mZARNLocalDatasourceSettings.cbegin(); held != mZARNLocalDatasourceSettings.cend(); ++held)
        for (auto& record : mReplicatorList)
            if (record.ReplicatorId == held.key() &&
                GetIdentifierValue(record.DatasourceSettings, QStringLiteral("Source"), QVariant()).toString() ==
                    QStringLiteral("Local"))
                record.DatasourceSettings = IdentifierValueArrayFromJson(held.value().toUtf8());
}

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
    command.Scripts = held.Scripts;
    command.Scripts.insert(command.Scripts.end(), aCommand.Scripts.begin(), aCommand.Scripts.end());
    if (held.ReplicatorId.isEmpty()) {
        CreateReplicator(command);
        return;
    }
    UpdateReplicator(command, false);
}

void TQuorvaneConfiguration2014::UpdateReplicator(const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aCommand,
                                                  bool aSkipSchedulerCheck) {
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
    const bool settingsStayLocal = mStoreDatasourceSettingsLocal &&
                                   aCommand.UpdateType == eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll;
    const std::optional<QString> keptBefore =
        mZARNLocalDatasourceSettings.contains(aCommand.ReplicatorId)
            ? std::optional<QString>(mZARNLocalDatasourceSettings.value(aCommand.ReplicatorId))
            : std::nullopt;
    if (settingsStayLocal) {
        settings.DatasourceSettings = LocalSourceSettings();
        StoreLocalDatasourceSettings(aCommand.ReplicatorId, aCommand.DatasourceSettings);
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
        if (settingsStayLocal && keptBefore)
            mZARNLocalDatasourceSettings.insert(aCommand.ReplicatorId, *keptBefore);
        else if (settingsStayLocal)
            mZARNLocalDatasourceSettings.remove(aCommand.ReplicatorId);
        return;
    }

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
    if (newScriptCount > oldScriptCount)
        mConfigurationForm->SelectReplicator(cDefaultScriptsId, static_cast<int>(newScriptCount) - 1);
    else if (newScriptCount < oldScriptCount)
        mConfigurationForm->SelectReplicator(QString(), -1);
    else
        mConfigurationForm->SelectReplicator(cDefaultScriptsId, mConfigurationForm->SelectedScriptIndex());
}

void TQuorvaneConfiguration2014::PutReplicatorUpdate(TQuorvane2014CommunicationCommandIntegrationUpdateRecord& aUpdate,
                                                     QString& aError) {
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
    ApplyReplicatorList(ReplicatorListResultFromJson(reply.toUtf8()));
    mConfigurationForm->SelectReplicator(aUpdate.IntegrationSettings.IntegrationGuid, -1);
}

void TQuorvaneConfiguration2014::DeleteReplicator(const QString& aReplicatorId) {
    QString reply;
    if (!SendReplicatorRequest(QStringLiteral("Delete"),
                               GetApiBaseUrl() + QStringLiteral("integration") + UserQuery() +
                                   QStringLiteral("&integrationguid=") +
                                   QString::fromLatin1(QUrl::toPercentEncoding(aReplicatorId)),
                               QString(), reply))
        return;
    ApplyReplicatorList(ReplicatorListResultFromJson(reply.toUtf8()));
    mConfigurationForm->SelectReplicator(QString(), -1);
    if (mStoreDatasourceSettingsLocal)
        mZARNLocalDatasourceSettings.remove(aReplicatorId);
    CheckScheduler(aReplicatorId);
}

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

void TQuorvaneConfiguration2014::SynchronizeReplicator(const QString& aReplicatorId) {
    TQuorvane2014CommunicationCommandIntegrationUpdateRecord update;
    InitIntegrationBaseRecord(update.IntegrationSettings);
    update.IntegrationSettings.IntegrationGuid = aReplicatorId;
    update.UpdateType = eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronize;
    QString error;
    PutReplicatorUpdate(update, error);
    if (!error.isEmpty()) {
        mConfigurationForm->SelectReplicator(aReplicatorId, -1);
        mConfigurationForm->ReplicatorSynchronizationMessage(aReplicatorId, error);
        return;
    }
    if (mZARNApi)
        mZARNApi->SimulatedProgressEvent(aReplicatorId, QStringLiteral("Pending"), QString(), QString(), -1, -1.0);
    mSecondsUntilCheckScheduler = 1;
    mSecondsUntilCheckSchedulerIntegrationGuid = aReplicatorId;
    UpdateReplicatorListInterval(2);
}

void TQuorvaneConfiguration2014::SetScriptEnabled(const QString& aReplicatorId, int aScriptIndex, bool aEnabled) {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record = GetReplicatorInfoRecord(aReplicatorId);
    if (record.ReplicatorId.isEmpty() || aScriptIndex < 0 || aScriptIndex >= static_cast<int>(record.Scripts.size()) ||
        record.Scripts[aScriptIndex].Enabled == aEnabled)
        return;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command =
        ReplicatorCommand(aReplicatorId, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    command.Scripts = record.Scripts;
    command.Scripts[aScriptIndex].Enabled = aEnabled;
    UpdateReplicator(command, true);
}

void TQuorvaneConfiguration2014::ConfigurationFormSetReplicatorInfoRecord(
    QObject*, const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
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
    aForm.SetOnTranslate([this](QObject* aSender, const QString& aText) { return Translate(aSender, aText); });
    aSetUp();
    return TDialogService::ShowModal(aForm) == QDialog::Accepted;
}

void TQuorvaneConfiguration2014::ConfigurationFormOpenLocationInfoForm(QObject*, const QString& aReplicatorId) {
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
        form.Initialize(IsCloudMethodAvailable(record.DatasourceType));
        form.SetSynchronization(record.AutoUpdateFlags);
        form.SetCloudSync(record.CloudSync);
    });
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
    if (mWizardForm->IsVisible()) {
        TDialogMessage message;
        message.Kind = eDialogError;
        message.Caption = QGuiApplication::applicationDisplayName();
        message.Text = Translated(QStringLiteral("The recognition wizard is already open"));
        TDialogService::ShowMessage(nullptr, message);
        mWizardForm->BringToFront();
        return;
    }
    if (aReplicatorId.isEmpty())
        mWizardForm->CreateReplicator();
    else
        mWizardForm->UpdateReplicator(GetReplicatorInfoRecord(aReplicatorId), aUpdateType);
    mWizardForm->ShowModal();
}

bool TQuorvaneConfiguration2014::IsCloudMethodAvailable(const QString& aType) const {
    return mDatasourcePool && mDatasourcePool->GetDatasourceTypeCloudMethod(aType);
}

void TQuorvaneConfiguration2014::QueueLogRecord(TQuorvane2014CommunicationLogTypeEnum aSource, const QString& aText) {
    mDantroQueue->QueueLogRecord(mDantroQueue->FillLogRecord(aSource, aText));
}

// ---- The second timer ----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014::SecondTimerTimer() {
    mSecondTimer->stop();
    // Whatever happens in a tick, the next one comes: one failure must not end token checks, polls and uploads.
    const auto restart = qScopeGuard([this] { mSecondTimer->start(); });
    try {
        SecondTick();
    } catch (const std::exception& aException) {
        qWarning("Second tick failed: %s", aException.what());
    }
}

void TQuorvaneConfiguration2014::SecondTick() {
    mSecondCounter = (mSecondCounter + 1) % 86400;
    mConfigurationForm->SecondTick();
    if (mWizardForm)
        mWizardForm->SecondTick();
    if (mSecondCounter % 20 == 0)
        CheckSecurityToken();
    if (CountDown(mSecondsUntilCheckScheduler))
        CheckScheduler(mSecondsUntilCheckSchedulerIntegrationGuid);
    if (CountDown(mSecondsUntilRequestReplicatorList)) {
        RequestReplicatorListAsync();
        mSecondsUntilRequestReplicatorList = cReplicatorListInterval;
    }
    if (mSecondCounter % 10 == 0)
        mDantroQueue->FlushDantroQueue(false);
    if (CountDown(mSecondsUntilRequestReplicatorProgress)) {
        mSecondsUntilRequestReplicatorProgress = cReplicatorProgressInterval;
        RequestReplicatorProgress();
    }
    if (mSecondCounter % 30 == 0)
        mConfigurationForm->RepaintOpenClient();
}

void TQuorvaneConfiguration2014::UpdateReplicatorListInterval(int aValue) {
    if (mSignInResultRecord.Email.isEmpty()) {
        mSecondsUntilRequestReplicatorList = -1;
        return;
    }
    if (aValue != 0) {
        mSecondsUntilRequestReplicatorList = aValue;
        return;
    }
    if (mSecondsUntilRequestReplicatorList <= cReplicatorListIntervalForeign)
        return;
    mSecondsUntilRequestReplicatorList = std::min(mSecondsUntilRequestReplicatorList, cReplicatorListInterval);
    // What other computers change reaches this one only through the list.
    const QString computerName = GetLocalComputerName(QString());
    if (std::any_of(mReplicatorList.begin(), mReplicatorList.end(), [&](const auto& aRecord) {
            return aRecord.Enabled && aRecord.CreatorComputerName != computerName;
        }))
        mSecondsUntilRequestReplicatorList = cReplicatorListIntervalForeign;
}

void TQuorvaneConfiguration2014::RequestReplicatorProgress() {
    const TQuorvane2014CommunicationEventReplicatorInfoRecord record =
        GetReplicatorInfoRecord(mConfigurationForm->SelectedReplicatorId());
    const bool reportedByCloud = record.CreatorComputerName != GetLocalComputerName(QString()) || record.CloudSync;
    if (reportedByCloud && !record.ProgressUrl.isEmpty()) {
        mHttpsWithCertCheckAsync->GetNoAuth(cReplicatorProgressIdentifier, record.ProgressUrl, cJsonContentType,
                                            IdleProgressText(record.ReplicatorId), cReplicatorProgressTimeout);
        return;
    }
    if (reportedByCloud && mZARNApi)
        mZARNApi->ProcessProgressUrl(IdleProgressText(record.ReplicatorId));
    mSecondsUntilRequestReplicatorProgress = cReplicatorProgressIntervalLocal;
}

void TQuorvaneConfiguration2014::ReplicatorProgressAnswered(const QString& aResponse) {
    mLogForm->AddLogLine(QStringLiteral("[PURL RX] ") + MaskLogText(aResponse));
    if (mZARNApi && mZARNApi->ProcessProgressUrl(aResponse))
        mSecondsUntilRequestReplicatorProgress = cReplicatorProgressIntervalRunning;
}

void TQuorvaneConfiguration2014::HttpsWithCertCheckAsyncResponse(QObject*, int aIdentifier, const QString& aResponse,
                                                                 const QString&) {
    mDantroQueue->BulkLogAnswered(aIdentifier);
    if (aIdentifier == cReplicatorListIdentifier)
        ReplicatorListAnswered(aResponse);
    else if (aIdentifier == cReplicatorProgressIdentifier)
        ReplicatorProgressAnswered(aResponse);
}
