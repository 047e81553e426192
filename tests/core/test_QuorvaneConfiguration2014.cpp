#include "../SignInTestSupport.h"
#include "../platform/InstanceSocketHelpers.h"
#include "../transport/CompanionLibraryCopies.h"
#include "QuorvaneConfiguration2014TestParts.h"
#include "TestCloud.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014.h"
#include "Unit_QuorvaneConfiguration2014LoginForm.h"
#include "Unit_QuorvaneConfiguration2014SplashForm.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"
#include "Unit_SystemHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

static void PrintTo(const QString& aText, std::ostream* aStream) {
    *aStream << '"' << aText.toStdString() << '"';
}

// The controller's private side, for the tests: the tick without the timer, the countdowns and the forms.
class TQuorvaneConfiguration2014Probe {
public:
    explicit TQuorvaneConfiguration2014Probe(TQuorvaneConfiguration2014& aController) : mController(aController) {}

    // From now on a second passes when the test says so.
    void StopTimer() { mController.mSecondTimer->stop(); }
    bool TimerActive() const { return mController.mSecondTimer->isActive(); }
    void TimerTick() { mController.SecondTimerTimer(); }
    void Tick() { mController.SecondTick(); }
    int& SecondCounter() { return mController.mSecondCounter; }
    int& ListCountdown() { return mController.mSecondsUntilRequestReplicatorList; }
    int& ProgressCountdown() { return mController.mSecondsUntilRequestReplicatorProgress; }
    int& SchedulerCountdown() { return mController.mSecondsUntilCheckScheduler; }
    QString& SchedulerReplicatorId() { return mController.mSecondsUntilCheckSchedulerIntegrationGuid; }
    const TQuorvane2014CommunicationEventGetTokenResultRecord& SignInResult() const {
        return mController.mSignInResultRecord;
    }
    const std::vector<TQuorvane2014CommunicationEventReplicatorInfoRecord>& ReplicatorList() const {
        return mController.mReplicatorList;
    }
    TSelvorStateEnum SelvorState() const { return mController.mSelvorState; }
    bool StoreDatasourceSettingsLocal() const { return mController.mStoreDatasourceSettingsLocal; }
    void ListAnswered(const QString& aResponse) { mController.ReplicatorListAnswered(aResponse); }
    void QueueLog(const QString& aText) { mController.QueueLogRecord(eQuorvane2014CommunicationLogTypeQuib, aText); }
    TQuorvaneConfiguration2014LoginForm& LoginForm() { return *mController.mLoginForm; }
    QWidget& SplashForm() { return *mController.mSplashForm; }

private:
    TQuorvaneConfiguration2014& mController;
};

namespace {

constexpr int cWaitMs = 10000;

QString ThisComputer() {
    return GetLocalComputerName(QString());
}

QByteArray Recognition(const QString& aId, const QString& aName, const QString& aCreatorComputer,
                       const QString& aProgressUrl = QString()) {
    QJsonObject record{{QStringLiteral("ReplicatorId"), aId},
                       {QStringLiteral("ApplicationName"), aName},
                       {QStringLiteral("Enabled"), true},
                       {QStringLiteral("DatasourceType"), QStringLiteral("hubspot simple")},
                       {QStringLiteral("CreatorComputerName"), aCreatorComputer}};
    if (!aProgressUrl.isEmpty())
        record.insert(QStringLiteral("ProgressUrl"), aProgressUrl);
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

class ControllerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }

    void SetUp() override {
        ForgetSignIn();
        WriteLanguageId(cLanguageIdEnglish);
        mCloud.AddAccount(mAccount);
        mCloud.SetRecognitions({Recognition(QStringLiteral("{B}"), QStringLiteral("beta"), ThisComputer()),
                                Recognition(QStringLiteral("{A}"), QStringLiteral("Alpha"), ThisComputer())});
    }

    void TearDown() override {
        mProbe.reset();
        mController.reset();
    }

    void Start() {
        mProbe.reset();
        mController.reset();
        TQuorvaneConfiguration2014Parts parts;
        parts.Library = &TrustedCompanionLibrary();
        parts.SignInApi = mCloud.SignInApi();
        parts.UtcNow = [this] { return mNow; };
        if (!mPlainSignedInWindow)
            parts.CreateConfigurationForm = [this] {
                auto form = std::make_unique<TRecordingConfigurationForm>();
                mForm = form.get();
                return form;
            };
        parts.CreateWizardForm = [this] {
            auto wizard = std::make_unique<TRecordingWizardForm>();
            mWizard = wizard.get();
            return wizard;
        };
        parts.CreateZARNApi = [this] {
            auto api = std::make_unique<TRecordingZARNApi>();
            mZARNApi = api.get();
            return api;
        };
        parts.CreateScriptManager = [this] {
            auto scripts = std::make_unique<TRecordingScriptManager>();
            mScripts = scripts.get();
            return scripts;
        };
        mController = std::make_unique<TQuorvaneConfiguration2014>(std::move(parts));
        mProbe.emplace(*mController);
        mProbe->StopTimer();
        mController->Start();
    }

    // With remembered credentials the controller signs in at start.
    void StartSignedIn() {
        WriteSignInData({true, mAccount.Username, mAccount.Password});
        Start();
        ASSERT_TRUE(SignedIn());
    }

    bool SignedIn() const { return !mProbe->SignInResult().Email.isEmpty(); }

    template <class TWidget> TWidget* Control(const char* aName) {
        auto* control = mProbe->LoginForm().findChild<TWidget*>(QString::fromLatin1(aName));
        EXPECT_NE(control, nullptr) << aName;
        return control;
    }

    void SignInFromTheForm(const QString& aUsername, const QString& aPassword, bool aRememberMe) {
        Control<QLineEdit>("Edit_Email")->clear();
        QTest::keyClicks(Control<QLineEdit>("Edit_Email"), aUsername);
        Control<QLineEdit>("Edit_Password")->clear();
        QTest::keyClicks(Control<QLineEdit>("Edit_Password"), aPassword);
        Control<QCheckBox>("CheckBox_RememberMe")->setChecked(aRememberMe);
        QTest::mouseClick(Control<QPushButton>("Button_SignIn"), Qt::LeftButton);
    }

    QString StateLine() { return Control<QLabel>("Panel_SubHeader")->text(); }

    std::vector<TTestCloudRequest> Requests(const QString& aMethod, const QString& aPath,
                                            const QString& aQueryPart = QString()) const {
        std::vector<TTestCloudRequest> matching;
        for (const TTestCloudRequest& request : mCloud.Requests())
            if (request.Method == aMethod && request.Path == aPath && request.Query.contains(aQueryPart))
                matching.push_back(request);
        return matching;
    }
    std::size_t TokenRequests() const { return Requests("POST", "/signin/api/token").size(); }
    std::size_t ListPolls() const { return Requests("GET", "/config/integration", "&nolog=1").size(); }

    // The injected clock then stands aSeconds and a half before the token's end.
    void SetSecondsLeft(int aSeconds) {
        mNow = mProbe->SignInResult().SecurityTokenExpirationTime - (aSeconds + 0.5) / 86400.0;
    }

    // A token reply of the sign-in API whose token ends aSecondsLeft after the injected clock.
    QByteArray RenewedTokenReply(int aSecondsLeft) const {
        return QJsonDocument(QJsonObject{{QStringLiteral("SecurityToken"), QStringLiteral("renewed-token")},
                                         {QStringLiteral("SecurityTokenExpirationTime"),
                                          FormatCloudDateTime(mNow + aSecondsLeft / 86400.0)},
                                         {QStringLiteral("Email"), mAccount.Username},
                                         {QStringLiteral("UserGuid"), mAccount.UserGuid},
                                         {QStringLiteral("TenantGuid"), mAccount.TenantGuid},
                                         {QStringLiteral("Host"), mCloud.Url(QStringLiteral("/config/"))},
                                         {QStringLiteral("DantroHost"), mCloud.Url(QStringLiteral("/dantro/"))}})
            .toJson(QJsonDocument::Compact);
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    double mNow = TDantroLogQueue::UtcNow();
    // The program's own window in place of the recording one.
    bool mPlainSignedInWindow = false;
    TRecordingConfigurationForm* mForm = nullptr;
    TRecordingWizardForm* mWizard = nullptr;
    TRecordingZARNApi* mZARNApi = nullptr;
    TRecordingScriptManager* mScripts = nullptr;
    std::unique_ptr<TQuorvaneConfiguration2014> mController;
    std::optional<TQuorvaneConfiguration2014Probe> mProbe;
};

TEST_F(ControllerTest, TypedCredentialsSignInWithOneTokenRequestAndAreRemembered) {
    Start();
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    EXPECT_FALSE(mForm->Visible);
    EXPECT_EQ(TokenRequests(), 0u);

    SignInFromTheForm(mAccount.Username, mAccount.Password, true);
    ASSERT_TRUE(SignedIn()) << StateLine().toStdString();
    EXPECT_FALSE(mProbe->LoginForm().isVisible());
    EXPECT_FALSE(mProbe->SplashForm().isVisible());
    EXPECT_TRUE(mForm->Visible);
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("StateSignedIn")));

    const std::vector<TTestCloudRequest> tokens = Requests("POST", "/signin/api/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].Header("Authorization"), BasicAuthorization(mAccount));
    EXPECT_TRUE(tokens[0].Header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(tokens[0].Body.toStdString(), ExpectedTokenRequestBody());

    // The list right after, for the signed-in user with the issued token; the guids' braces go percent-encoded.
    const std::vector<TTestCloudRequest> lists = Requests("GET", "/config/integration");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Header("Authorization"), "Bearer " + mProbe->SignInResult().SecurityToken);
    EXPECT_EQ(lists[0].Query, QStringLiteral("userguid=%7B6F1C2A4E-3B7D-4E8A-9C21-5D0E7F3A1B62%7D&tenantguid="
                                             "%7BA83E5B19-C2D4-4F6E-8B07-1E9D3C5A7F20%7D"));
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    EXPECT_EQ(mProbe->ReplicatorList()[0].ApplicationName, QStringLiteral("Alpha"));
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
    EXPECT_EQ(GetSecurityToken(), mProbe->SignInResult().SecurityToken);
    EXPECT_EQ(mScripts->Reads.size(), 1);

    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.RememberMe);
    EXPECT_EQ(stored.Username, mAccount.Username);
    EXPECT_EQ(stored.Password, mAccount.Password);

    // The token line is uploaded right after the sign-in, with the token and the cookie masked.
    ASSERT_TRUE(WaitFor([this] { return !mCloud.BulkLogBatches().empty(); }));
    const QByteArray batch = mCloud.BulkLogBatches().front();
    EXPECT_TRUE(batch.contains("gettoken response: ")) << batch.toStdString();
    EXPECT_TRUE(batch.contains(R"(\"SecurityToken\":\"********\")")) << batch.toStdString();
    EXPECT_FALSE(batch.contains(mProbe->SignInResult().SecurityToken.toUtf8()));
    EXPECT_FALSE(batch.contains(mProbe->SignInResult().SessionCookie.toUtf8()));

    // The next start signs in by itself with the remembered credentials and the stored session cookie.
    Start();
    ASSERT_TRUE(SignedIn());
    EXPECT_FALSE(mProbe->LoginForm().isVisible());
    ASSERT_EQ(TokenRequests(), 2u);
    EXPECT_TRUE(Requests("POST", "/signin/api/token")[1].Body.contains("\"SessionCookie\":\""));
}

TEST_F(ControllerTest, SignOutForgetsOnlyThePassword) {
    StartSignedIn();
    QCoreApplication::postEvent(mForm->MessageHandler, new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("StateSignedOut")));
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    EXPECT_EQ(Control<QLineEdit>("Edit_Email")->text(), mAccount.Username);
    EXPECT_TRUE(Control<QLineEdit>("Edit_Password")->text().isEmpty());
    EXPECT_EQ(mProbe->ListCountdown(), -1);
    EXPECT_EQ(mProbe->ProgressCountdown(), -1);
    EXPECT_EQ(TokenRequests(), 1u) << "signing out asks the cloud nothing";

    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.RememberMe);
    EXPECT_EQ(stored.Username, mAccount.Username);
    EXPECT_TRUE(stored.Password.isEmpty());

    Start();
    EXPECT_FALSE(SignedIn());
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    EXPECT_EQ(TokenRequests(), 1u);
}

TEST_F(ControllerTest, EveryFailedSignInShowsWhyAndNeverCountsAsSignedIn) {
    const struct {
        const char* mName;
        std::function<void(TTestCloud&)> mCloudSetUp;
        QString mPassword;
        QString mState;
    } cases[] = {
        {"refused with an exception", {}, QStringLiteral("wrong"), QStringLiteral("Invalid user name or password")},
        {"exception with a server error",
         [](TTestCloud& aCloud) {
             aCloud.AddReply({500, R"({"Exception":"Tenant is blocked"})"});
         },
         QString(), QStringLiteral("Tenant is blocked")},
        {"empty refusal", [](TTestCloud& aCloud) { aCloud.SetTokenMode(TTestCloudTokenMode::EmptyRefusal); }, QString(),
         QStringLiteral("Unable to sign in")},
        {"no token", [](TTestCloud& aCloud) { aCloud.SetTokenMode(TTestCloudTokenMode::NoToken); }, QString(),
         QStringLiteral("Unable to sign in")},
        {"server error without exception",
         [](TTestCloud& aCloud) {
             aCloud.AddReply({503, "Service unavailable"});
         },
         QString(), QStringLiteral("Service unavailable")},
        // The companion library's own words for the time-out, shortened to the line.
        {"too slow", [](TTestCloud& aCloud) { aCloud.SetTokenDelay(4000); }, QString(),
         QStringLiteral("Operation timed out")},
    };
    for (const auto& signInCase : cases) {
        SCOPED_TRACE(signInCase.mName);
        mCloud.SetTokenMode(TTestCloudTokenMode::Accounts);
        mCloud.SetTokenDelay(0);
        if (signInCase.mCloudSetUp)
            signInCase.mCloudSetUp(mCloud);
        Start();
        SignInFromTheForm(mAccount.Username, signInCase.mPassword.isEmpty() ? mAccount.Password : signInCase.mPassword,
                          true);
        EXPECT_FALSE(SignedIn());
        EXPECT_TRUE(StateLine() == signInCase.mState ||
                    (StateLine().startsWith(signInCase.mState) && StateLine().endsWith(QStringLiteral("..."))))
            << StateLine().toStdString();
        EXPECT_TRUE(mProbe->LoginForm().isVisible());
        EXPECT_FALSE(mProbe->SplashForm().isVisible());
        EXPECT_FALSE(mForm->Visible);
        EXPECT_TRUE(GetSecurityToken().isEmpty());
    }
    // Without a sign-in there is no log service to upload to; nothing is remembered either.
    EXPECT_TRUE(mCloud.BulkLogBatches().empty());
    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.Username.isEmpty());
}

TEST_F(ControllerTest, TheSignInResultSetsLocalStorageAndTheFingerprintWhitelist) {
    const struct {
        QString mApiSettings;
        bool mStoreDatasourceSettingsLocal;
    } cases[] = {
        {QStringLiteral("StoreDatasourceSettingsLocal=True"), true},
        {QStringLiteral("Other=1\r\nstoredatasourcesettingslocal=True\r\n"), true},
        {QStringLiteral("StoreDatasourceSettingsLocal=true"), false},
        {QStringLiteral("StoreDatasourceSettingsLocal=True "), false},
        {QString(), false},
    };
    for (const auto& settingsCase : cases) {
        SCOPED_TRACE(settingsCase.mApiSettings.toStdString());
        QJsonObject reply = QJsonDocument::fromJson(RenewedTokenReply(3600)).object();
        reply.insert(QStringLiteral("ApiSettings"), settingsCase.mApiSettings);
        reply.insert(QStringLiteral("WhitelistedFingerprints"),
                     QJsonArray{QStringLiteral("AB:CD:EF"), QStringLiteral("0123")});
        mCloud.AddReply({200, QJsonDocument(reply).toJson(QJsonDocument::Compact)});
        StartSignedIn();
        EXPECT_EQ(mProbe->StoreDatasourceSettingsLocal(), settingsCase.mStoreDatasourceSettingsLocal);
        EXPECT_EQ(WhitelistedFingerprints(), QStringList({QStringLiteral("AB:CD:EF"), QStringLiteral("0123")}));
        // The cloud did not issue that token, so the list is refused: signed in all the same, with no list yet.
        EXPECT_TRUE(mProbe->ReplicatorList().empty());
        EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNeverOk);
    }
}

TEST_F(ControllerTest, TheTokenIsRenewedBelowFiveMinutesAndTheUserSignedOutBelowOne) {
    const struct {
        int mSecondsLeft;
        std::optional<int> mRenewedSecondsLeft; // none: the renewal is refused
        bool mRenewal;
        bool mSignedIn;
        bool mRefreshed;
    } cases[] = {
        {400, std::nullopt, false, true, false},
        {300, std::nullopt, false, true, false},
        {299, 3600, true, true, true},
        {250, 200, true, true, false},
        {250, std::nullopt, true, true, false},
        {59, std::nullopt, true, false, false},
        {59, 3600, true, true, true},
    };
    for (const auto& tokenCase : cases) {
        SCOPED_TRACE(testing::Message() << tokenCase.mSecondsLeft << " seconds left");
        StartSignedIn();
        const QString signInToken = GetSecurityToken();
        SetSecondsLeft(tokenCase.mSecondsLeft);
        if (tokenCase.mRenewal)
            mCloud.AddReply(tokenCase.mRenewedSecondsLeft
                                ? TTestCloudReply{200, RenewedTokenReply(*tokenCase.mRenewedSecondsLeft)}
                                : TTestCloudReply{401, {}});
        const std::size_t tokensBefore = TokenRequests();
        const qsizetype readsBefore = mScripts->Reads.size();
        const int languageChangesBefore = mWizard->LanguageChanges;

        // The check runs at every 20th second only.
        mProbe->SecondCounter() = 18;
        mProbe->Tick();
        EXPECT_EQ(TokenRequests(), tokensBefore);
        mProbe->Tick();
        EXPECT_EQ(TokenRequests(), tokensBefore + (tokenCase.mRenewal ? 1 : 0));
        EXPECT_EQ(SignedIn(), tokenCase.mSignedIn);
        EXPECT_EQ(mProbe->LoginForm().isVisible(), !tokenCase.mSignedIn);
        EXPECT_EQ(mScripts->Reads.size() > readsBefore, tokenCase.mRefreshed);
        EXPECT_EQ(mWizard->LanguageChanges > languageChangesBefore, tokenCase.mRefreshed);
        // Every later request carries the renewed token, not the one about to expire.
        const bool renewed = tokenCase.mRenewal && tokenCase.mRenewedSecondsLeft.has_value();
        EXPECT_EQ(GetSecurityToken(), renewed ? QStringLiteral("renewed-token") : signInToken);
    }
}

TEST_F(ControllerTest, AnErrorReplyOfTheTokenRequestIsLoggedMasked) {
    StartSignedIn();
    SetSecondsLeft(100);
    mCloud.AddReply({502, R"({"Message":"bad gateway","SessionCookie":"cookie-in-error"})"});
    // Second 20: the renewal fails, and the upload of that second sends its record.
    mProbe->SecondCounter() = 19;
    mProbe->Tick();
    QByteArray batch;
    ASSERT_TRUE(WaitFor([&] {
        for (const QByteArray& candidate : mCloud.BulkLogBatches())
            if (candidate.contains("gettoken http error: "))
                batch = candidate;
        return !batch.isEmpty();
    }));
    EXPECT_TRUE(batch.contains(R"(ErrorMessage={\"Message\":\"bad gateway\",\"SessionCookie\":\"********\"})"))
        << batch.toStdString();
    EXPECT_FALSE(batch.contains("cookie-in-error"));
    EXPECT_TRUE(SignedIn());
}

TEST_F(ControllerTest, StopSendsTheLastLogRecordsAlsoBehindASlowRequest) {
    StartSignedIn();
    ASSERT_TRUE(WaitFor([this] { return !mCloud.BulkLogBatches().empty(); }));
    const std::size_t batchesBefore = mCloud.BulkLogBatches().size();
    TTestCloudReply slowList{200, R"({"InfoRecords":[]})"};
    slowList.DelayMs = 1500;
    mCloud.AddReply(slowList);
    const std::size_t pollsBefore = ListPolls();
    mProbe->ListCountdown() = 0;
    mProbe->Tick();
    ASSERT_TRUE(WaitFor([&] { return ListPolls() == pollsBefore + 1; }));

    // The upload waits behind the poll; the program must not end before it went out.
    mProbe->QueueLog(QStringLiteral("closing down"));
    mController->Stop();
    mProbe.reset();
    mController.reset();
    ASSERT_EQ(mCloud.BulkLogBatches().size(), batchesBefore + 1);
    EXPECT_TRUE(mCloud.BulkLogBatches().back().contains("closing down"));
}

TEST_F(ControllerTest, BackgroundListPollsFollowTheScheduleTable) {
    const struct {
        const char* mName;
        bool mForeignRecognition;
        int mFirstPoll;
        int mSecondPoll;
    } cases[] = {
        {"own recognitions only", false, 31, 62},
        {"an enabled recognition of another computer", true, 11, 22},
    };
    for (const auto& scheduleCase : cases) {
        SCOPED_TRACE(scheduleCase.mName);
        mCloud.SetRecognitions(
            {Recognition(QStringLiteral("{A}"), QStringLiteral("Alpha"), ThisComputer()),
             Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"),
                         scheduleCase.mForeignRecognition ? QStringLiteral("RECEPTION-PC") : ThisComputer())});
        StartSignedIn();
        const std::size_t pollsBefore = ListPolls();
        int tick = 0;
        for (const int pollTick : {scheduleCase.mFirstPoll, scheduleCase.mSecondPoll}) {
            const std::size_t polls = ListPolls();
            while (tick < pollTick - 1) {
                mProbe->Tick();
                ++tick;
            }
            // Whatever those ticks queued has reached the cloud by now.
            QTest::qWait(300);
            EXPECT_EQ(ListPolls(), polls) << "polled before tick " << pollTick;
            const qsizetype answers = mForm->Calls.count(QStringLiteral("SelvorStateChanged"));
            mProbe->Tick();
            ++tick;
            EXPECT_TRUE(WaitFor([&] { return ListPolls() == polls + 1; })) << "no poll at tick " << pollTick;
            EXPECT_TRUE(WaitFor([&] { return mForm->Calls.count(QStringLiteral("SelvorStateChanged")) > answers; }));
        }
        EXPECT_EQ(ListPolls(), pollsBefore + 2);
    }
}

TEST_F(ControllerTest, TheCounterWrapsToASecondOfEveryRhythm) {
    StartSignedIn();
    mCloud.WaitForRequests(mCloud.Requests().size() + 1, 300); // the sign-in's own log upload
    const std::size_t batchesBefore = mCloud.BulkLogBatches().size();
    mProbe->QueueLog(QStringLiteral("before midnight"));
    SetSecondsLeft(120);
    mCloud.AddReply({200, RenewedTokenReply(3600)});
    mForm->Calls.clear();

    mProbe->SecondCounter() = 86399;
    mProbe->Tick();
    EXPECT_EQ(mProbe->SecondCounter(), 0);
    EXPECT_EQ(TokenRequests(), 2u);
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("RepaintOpenClient")));
    ASSERT_TRUE(WaitFor([&] { return mCloud.BulkLogBatches().size() > batchesBefore; }));
    EXPECT_TRUE(mCloud.BulkLogBatches().back().contains("before midnight"));
}

TEST_F(ControllerTest, SynchronizeNowChecksTheSchedulerAtTheSecondTickAndPollsAtTheThird) {
    QByteArray cloudSynchronised = Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"), ThisComputer());
    cloudSynchronised.replace("\"Enabled\":true", "\"Enabled\":true,\"CloudSync\":true");
    mCloud.SetRecognitions({cloudSynchronised});
    StartSignedIn();
    mProbe->SchedulerCountdown() = 1;
    mProbe->SchedulerReplicatorId() = QStringLiteral("{C}");
    mProbe->ListCountdown() = 2;
    const std::size_t pollsBefore = ListPolls();

    mProbe->Tick();
    EXPECT_TRUE(Requests("GET", "/config/checkscheduler").empty());
    mProbe->Tick();
    const std::vector<TTestCloudRequest> checks = Requests("GET", "/config/checkscheduler");
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].Query.endsWith("&integrationguid=%7BC%7D")) << checks[0].Query.toStdString();
    EXPECT_EQ(ListPolls(), pollsBefore);
    mProbe->Tick();
    EXPECT_TRUE(WaitFor([&] { return ListPolls() == pollsBefore + 1; }));
}

TEST_F(ControllerTest, ProgressPollRhythmFollowsTheAnswer) {
    const QString progressUrl = mCloud.Url(QStringLiteral("/progress/crm"));
    mCloud.SetRecognitions(
        {Recognition(QStringLiteral("{OWN}"), QStringLiteral("Own"), ThisComputer()),
         Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"), QStringLiteral("RECEPTION-PC"), progressUrl),
         Recognition(QStringLiteral("{N}"), QStringLiteral("No url"), QStringLiteral("RECEPTION-PC"))});
    const QString idleCrm = R"({"Message":"{\"IntegrationGuid\":\"{C}\",\"TaskStatus\":\"Idle\"}"})";
    const struct {
        const char* mName;
        QString mSelected;
        bool mRunning;
        bool mPolled;
        QString mHandedOver; // what the local-service codec is given, if anything
        int mCountdown;
    } cases[] = {
        {"running at the cloud", QStringLiteral("{C}"), true, true, idleCrm, 3},
        {"idle or failed at the cloud", QStringLiteral("{C}"), false, true, idleCrm, 15},
        {"made here, synchronised here", QStringLiteral("{OWN}"), false, false, QString(), 2},
        {"elsewhere without an address", QStringLiteral("{N}"), false, false,
         R"({"Message":"{\"IntegrationGuid\":\"{N}\",\"TaskStatus\":\"Idle\"}"})", 2},
    };
    StartSignedIn();
    for (const auto& progressCase : cases) {
        SCOPED_TRACE(progressCase.mName);
        mForm->SelectedId = progressCase.mSelected;
        mZARNApi->Running = progressCase.mRunning;
        mZARNApi->ProgressReplies.clear();
        mProbe->ListCountdown() = -1;
        const std::size_t pollsBefore = Requests("GET", "/progress/crm").size();
        mProbe->ProgressCountdown() = 0;
        mProbe->Tick();
        if (progressCase.mPolled) {
            // The cloud has no answer for it, so the poll falls back to the idle text.
            ASSERT_TRUE(WaitFor([&] { return !mZARNApi->ProgressReplies.isEmpty(); }));
            EXPECT_EQ(Requests("GET", "/progress/crm").size(), pollsBefore + 1);
        }
        EXPECT_EQ(mZARNApi->ProgressReplies,
                  progressCase.mHandedOver.isEmpty() ? QStringList() : QStringList{progressCase.mHandedOver});
        EXPECT_EQ(mProbe->ProgressCountdown(), progressCase.mCountdown);
    }
}

TEST_F(ControllerTest, ThreeFailedBackgroundPollsInARowEmptyTheList) {
    StartSignedIn();
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    const QString list = R"({"InfoRecords":[{"ReplicatorId":"{A}","ApplicationName":"Alpha","Enabled":true}]})";
    for (const QString& answer : {QString(), QString(), list, QString(), QString()}) {
        mProbe->ListAnswered(answer);
        EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
        EXPECT_FALSE(mProbe->ReplicatorList().empty());
    }
    mProbe->ListAnswered(QString());
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNotOk);
    EXPECT_TRUE(mProbe->ReplicatorList().empty());
    mProbe->ListAnswered(list);
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
    EXPECT_EQ(mProbe->ReplicatorList().size(), 1u);
}

TEST_F(ControllerTest, AFailingTickStillLeavesTheTimerRunning) {
    Start();
    mForm->FailSecondTick = true;
    mProbe->TimerTick();
    EXPECT_EQ(mForm->SecondTicks, 1);
    EXPECT_TRUE(mProbe->TimerActive());
}

TEST_F(ControllerTest, LanguageSummaryAndListQuestionsOfTheWindows) {
    StartSignedIn();
    const TQuorvaneConfiguration2014ConfigurationFormEvents& events = mForm->Events;
    const qsizetype readsBefore = mScripts->Reads.size();
    const qsizetype languageChangesBefore = mForm->Calls.count(QStringLiteral("LanguageChanged"));

    // The language already in use: nothing written, nothing re-read.
    WriteLanguageId(cLanguageIdDutch);
    events.OnSetCurrentLanguageId(nullptr, events.OnGetCurrentLanguageId(nullptr));
    TQuorvaneConfiguration2014Translator translator;
    ReadLanguageId(translator);
    EXPECT_EQ(translator.LanguageId(), cLanguageIdDutch);
    EXPECT_EQ(mScripts->Reads.size(), readsBefore);

    events.OnSetCurrentLanguageId(nullptr, cLanguageIdGerman);
    ReadLanguageId(translator);
    EXPECT_EQ(translator.LanguageId(), cLanguageIdGerman);
    EXPECT_EQ(events.OnGetCurrentLanguageId(nullptr), cLanguageIdGerman);
    EXPECT_EQ(mScripts->Reads.size(), readsBefore + 1);
    EXPECT_EQ(mForm->Calls.count(QStringLiteral("LanguageChanged")), languageChangesBefore + 1);
    EXPECT_EQ(events.OnGetDatasourceSummary(nullptr, QStringLiteral("none"), {}),
              QStringLiteral("Es wurde keine Erkennung konfiguriert"));

    EXPECT_EQ(events.OnGetReplicatorCount(nullptr), 2);
    EXPECT_EQ(events.OnGetReplicatorId(nullptr, 0), QStringLiteral("{A}"));
    EXPECT_TRUE(events.OnGetReplicatorId(nullptr, 2).isEmpty());
    EXPECT_EQ(events.OnGetReplicatorInfoRecord(nullptr, QStringLiteral("{B}")).ApplicationName, QStringLiteral("beta"));
    EXPECT_TRUE(events.OnGetReplicatorInfoRecord(nullptr, QStringLiteral("{b}")).ReplicatorId.isEmpty());
    EXPECT_EQ(events.OnGetSigninResultEmail(nullptr), mAccount.Username);
    EXPECT_EQ(events.OnGetSigninResultTenantName(nullptr), mAccount.TenantName);
}

TEST_F(ControllerTest, ThePlainSignedInWindowShowsTheUserAndSignsOut) {
    mPlainSignedInWindow = true;
    StartSignedIn();
    QWidget* window = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QStringLiteral("SignedInWindow"))
            window = widget;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Palvoro Tallyline Configuration Tool"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_SignedInAs"))->text(),
              QStringLiteral("Demo User\njan@example.com\nDemo Company"));

    QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button_SignOut")), Qt::LeftButton);
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
}

TEST_F(ControllerTest, ASecondStartBringsTheVisibleWindowForward) {
    Start();
    mController->ActivateApplication();
    EXPECT_FALSE(mForm->Calls.contains(QStringLiteral("BringToFront")));
    StartSignedIn();
    mController->ActivateApplication();
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("BringToFront")));
}

} // namespace
