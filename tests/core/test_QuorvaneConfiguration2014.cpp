/*
 * Runs the controller of the configuration program against a test cloud, with recording doubles
 * for its window, wizard and script reader. Start or StartSignedIn brings the controller up; a
 * test then raises the events a window would raise, or sets a counter through mProbe and calls
 * Tick, where one Tick is one second. Results are read from the requests the cloud received, the
 * calls mForm recorded and the state mProbe exposes. Replies given to AddReply are used up in
 * order by the next requests, so they must be queued right before the action that takes them.
 * Background polls are answered through the event loop and need WaitFor; sign-ins, renewals and
 * changes are checked directly.
 */
#include "../ScopedSettingsFile.h"
#include "ControllerTestFixture.h"

namespace {

TEST_F(ControllerTest, TypedCredentialsSignInWithOneTokenRequestAndAreRemembered) {
    Start();
    // With nothing remembered the program opens on the sign-in form and sends no request until the
    // user acts.
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    EXPECT_FALSE(mForm->Visible);
    EXPECT_EQ(TokenRequests(), 0u);

    // The last argument ticks the box to remember the credentials, which the stored data and the
    // second start below depend on.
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
    // The body is compared as a whole, so an added or reordered field in the token request fails
    // here.
    EXPECT_EQ(tokens[0].Body.toStdString(), ExpectedTokenRequestBody());

    // The list right after, for the signed-in user with the issued token; the guids' braces go percent-encoded.
    const std::vector<TTestCloudRequest> lists = Requests("GET", "/config/integration");
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].Header("Authorization"), "Bearer " + mProbe->SignInResult().SecurityToken);
    // The braces appear as %7B and %7D, while the hyphens and digits of the guids stay as they
    // are.
    EXPECT_EQ(lists[0].Query, QStringLiteral("userguid=%7B6F1C2A4E-3B7D-4E8A-9C21-5D0E7F3A1B62%7D&tenantguid="
                                             "%7BA83E5B19-C2D4-4F6E-8B07-1E9D3C5A7F20%7D"));
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    EXPECT_EQ(mProbe->ReplicatorList()[0].ApplicationName, QStringLiteral("Alpha"));
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
    EXPECT_EQ(GetSecurityToken(), mProbe->SignInResult().SecurityToken);
    // Signing in reads the scripts once. Later tests compare against a count taken after the
    // sign-in to notice a further read.
    EXPECT_EQ(mScripts->Reads.size(), 1);

    // The credentials are written because the sign-in succeeded; the test of the failed sign-ins
    // shows that the same ticked box stores nothing after a refusal.
    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.RememberMe);
    EXPECT_EQ(stored.Username, mAccount.Username);
    EXPECT_EQ(stored.Password, mAccount.Password);

    // The token line is uploaded right after the sign-in, with the token and the cookie masked.
    ASSERT_TRUE(WaitFor([this] { return !mCloud.BulkLogBatches().empty(); }));
    // This is the first batch of the run, as nothing could be uploaded before there was a
    // signed-in user.
    const QByteArray batch = mCloud.BulkLogBatches().front();
    EXPECT_TRUE(batch.contains("gettoken response: ")) << batch.toStdString();
    EXPECT_TRUE(batch.contains(R"(\"SecurityToken\":\"********\")")) << batch.toStdString();
    // Finding the mask does not prove that the value is gone elsewhere in the line, so the token
    // and the cookie are searched for as well.
    EXPECT_FALSE(batch.contains(mProbe->SignInResult().SecurityToken.toUtf8()));
    EXPECT_FALSE(batch.contains(mProbe->SignInResult().SessionCookie.toUtf8()));

    // The next start signs in by itself with the remembered credentials and the stored session cookie.
    Start();
    // No credentials were typed for this start, so being signed in means that the stored ones were
    // used.
    ASSERT_TRUE(SignedIn());
    EXPECT_FALSE(mProbe->LoginForm().isVisible());
    ASSERT_EQ(TokenRequests(), 2u);
    // Index 1 is the request of the second start. Its cookie comes from the first sign-in and was
    // kept between the runs.
    EXPECT_TRUE(Requests("POST", "/signin/api/token")[1].Body.contains("\"SessionCookie\":\""));
}

TEST_F(ControllerTest, SignOutForgetsOnlyThePassword) {
    StartSignedIn();
    // The message is posted, not sent, so the sign-out happens when the event loop gets to it.
    // Checking SignedIn without waiting would still see the old state.
    QCoreApplication::postEvent(mForm->MessageHandler, new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("StateSignedOut")));
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    EXPECT_EQ(Control<QLineEdit>("Edit_Email")->text(), mAccount.Username);
    EXPECT_TRUE(Control<QLineEdit>("Edit_Password")->text().isEmpty());
    // A countdown of -1 is switched off. A value of zero or more would make later ticks poll the
    // cloud for a user who is gone.
    EXPECT_EQ(mProbe->ListCountdown(), -1);
    EXPECT_EQ(mProbe->ProgressCountdown(), -1);
    EXPECT_EQ(TokenRequests(), 1u) << "signing out asks the cloud nothing";

    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.RememberMe);
    EXPECT_EQ(stored.Username, mAccount.Username);
    // The box and the name survive, the password does not. That is why the next start shows a
    // filled-in form and does not sign in by itself.
    EXPECT_TRUE(stored.Password.isEmpty());

    Start();
    EXPECT_FALSE(SignedIn());
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
    // Still the one request of the first sign-in: a name without a password is not even tried.
    EXPECT_EQ(TokenRequests(), 1u);
}

TEST_F(ControllerTest, EveryFailedSignInShowsWhyAndNeverCountsAsSignedIn) {
    const struct {
        const char* mName;
        // Left empty where the cloud needs no preparation, as in the case of the wrong password.
        std::function<void(TTestCloud&)> mCloudSetUp;
        // An empty text stands for the account's own password, so just the first case types a
        // wrong one.
        QString mPassword;
        QString mState;
    } cases[] = {
        {"refused with an exception", {}, QStringLiteral("wrong"), QStringLiteral("Invalid user name or password")},
        {"exception with a server error",
         [](TTestCloud& aCloud) {
             // The text in the Exception field is shown although the status is 500: the body is
             // looked at before the bare status.
             aCloud.AddReply({500, R"({"Exception":"Tenant is blocked"})"});
         },
         QString(), QStringLiteral("Tenant is blocked")},
        {"empty refusal", [](TTestCloud& aCloud) { aCloud.SetTokenMode(TTestCloudTokenMode::EmptyRefusal); }, QString(),
         QStringLiteral("Unable to sign in")},
        {"no token", [](TTestCloud& aCloud) { aCloud.SetTokenMode(TTestCloudTokenMode::NoToken); }, QString(),
         QStringLiteral("Unable to sign in")},
        {"server error without exception",
         [](TTestCloud& aCloud) {
             // Here the body is plain text and holds no exception, so it is itself the reason that
             // is shown.
             aCloud.AddReply({503, "Service unavailable"});
         },
         QString(), QStringLiteral("Service unavailable")},
        // The companion library's own words for the time-out, shortened to the line.
        {"too slow", [](TTestCloud& aCloud) { aCloud.SetTokenDelay(4000); }, QString(),
         QStringLiteral("Operation timed out")},
    };
    for (const auto& signInCase : cases) {
        SCOPED_TRACE(signInCase.mName);
        // Mode and delay stay set on the cloud until changed, so each case first puts them back.
        // Queued replies need no such reset, because the sign-in of their own case uses them up.
        mCloud.SetTokenMode(TTestCloudTokenMode::Accounts);
        mCloud.SetTokenDelay(0);
        // Calling an empty std::function throws std::bad_function_call, hence the test before the
        // call.
        if (signInCase.mCloudSetUp)
            signInCase.mCloudSetUp(mCloud);
        Start();
        SignInFromTheForm(mAccount.Username, signInCase.mPassword.isEmpty() ? mAccount.Password : signInCase.mPassword,
                          true);
        EXPECT_FALSE(SignedIn());
        // A long reason is cut to fit the line and then ends in dots. Either the exact text
        // passes, or a line that begins with it and ends in "...".
        EXPECT_TRUE(StateLine() == signInCase.mState ||
                    (StateLine().startsWith(signInCase.mState) && StateLine().endsWith(QStringLiteral("..."))))
            << StateLine().toStdString();
        EXPECT_TRUE(mProbe->LoginForm().isVisible());
        EXPECT_FALSE(mProbe->SplashForm().isVisible());
        EXPECT_FALSE(mForm->Visible);
        // A token left over from a failed attempt would be sent along with later requests.
        EXPECT_TRUE(GetSecurityToken().isEmpty());
    }
    // Without a sign-in there is no log service to upload to; nothing is remembered either.
    EXPECT_TRUE(mCloud.BulkLogBatches().empty());
    // Remembering was asked for in each of these attempts, yet nothing is stored, since storing
    // waits for a successful sign-in.
    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_TRUE(stored.Username.isEmpty());
}

TEST_F(ControllerTest, TheSignInResultSetsLocalStorageAndTheFingerprintWhitelist) {
    // The name is found on any line and in any case, but its value must be exactly "True": "true"
    // and "True" with a space behind it both leave the setting off, as does an empty text.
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
        // A complete valid reply is taken as the base and two fields are replaced, so the cases
        // differ in nothing but the settings text.
        QJsonObject reply = QJsonDocument::fromJson(RenewedTokenReply(3600)).object();
        reply.insert(QStringLiteral("ApiSettings"), settingsCase.mApiSettings);
        reply.insert(QStringLiteral("WhitelistedFingerprints"),
                     QJsonArray{QStringLiteral("AB:CD:EF"), QStringLiteral("0123")});
        // StartSignedIn makes the next token request, and this reply answers it in place of the
        // cloud's own.
        mCloud.AddReply({200, QJsonDocument(reply).toJson(QJsonDocument::Compact)});
        StartSignedIn();
        EXPECT_EQ(mProbe->StoreDatasourceSettingsLocal(), settingsCase.mStoreDatasourceSettingsLocal);
        // The entries are taken over in the order and spelling of the reply, with their colons.
        EXPECT_EQ(WhitelistedFingerprints(), QStringList({QStringLiteral("AB:CD:EF"), QStringLiteral("0123")}));
        // The cloud did not issue that token, so the list is refused: signed in all the same, with no list yet.
        EXPECT_TRUE(mProbe->ReplicatorList().empty());
        EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNeverOk);
    }
}

TEST_F(ControllerTest, TheTokenIsRenewedBelowFiveMinutesAndTheUserSignedOutBelowOne) {
    // Both limits are exclusive. At 300 seconds nothing is asked, at 299 the token is renewed. A
    // refused renewal at 250 leaves the user signed in, because 250 is above one minute; at 59 it
    // ends the session. With 59 and a granted renewal the user stays, so the one-minute limit is
    // judged after the renewal and on the new time.
    const struct {
        int mSecondsLeft;
        std::optional<int> mRenewedSecondsLeft; // none: the renewal is refused
        bool mRenewal;
        bool mSignedIn;
        // Tells whether the scripts are read again and the wizard gets the language anew. A
        // renewal to 200 seconds is taken, but it is still below five minutes and brings no
        // refresh.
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
        // Kept to compare with at the end, as every case signs in anew.
        const QString signInToken = GetSecurityToken();
        SetSecondsLeft(tokenCase.mSecondsLeft);
        // A reply is queued only where a request is expected. One left unused would answer the
        // first request of the next case, which is its sign-in.
        if (tokenCase.mRenewal)
            mCloud.AddReply(tokenCase.mRenewedSecondsLeft
                                ? TTestCloudReply{200, RenewedTokenReply(*tokenCase.mRenewedSecondsLeft)}
                                : TTestCloudReply{401, {}});
        // The counts go on through all cases, so each case measures the difference from here.
        const std::size_t tokensBefore = TokenRequests();
        const qsizetype readsBefore = mScripts->Reads.size();
        const int languageChangesBefore = mWizard->LanguageChanges;

        // The check runs at every 20th second only.
        mProbe->SecondCounter() = 18;
        // The first tick takes the counter from 18 to 19 and must stay silent; the second reaches
        // 20, a multiple of 20, and runs the check.
        mProbe->Tick();
        EXPECT_EQ(TokenRequests(), tokensBefore);
        mProbe->Tick();
        // The request has been made and answered when Tick returns, so the state can be read
        // without waiting.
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
    // 100 seconds is below five minutes, so the check asks for a new token, and above one minute,
    // so the failing answer does not sign the user out.
    SetSecondsLeft(100);
    mCloud.AddReply({502, R"({"Message":"bad gateway","SessionCookie":"cookie-in-error"})"});
    // Second 20: the renewal fails, and the upload of that second sends its record.
    mProbe->SecondCounter() = 19;
    mProbe->Tick();
    QByteArray batch;
    ASSERT_TRUE(WaitFor([&] {
        // The sign-in uploads a batch of its own, which may come first. All batches are searched
        // for the one with the error.
        for (const QByteArray& candidate : mCloud.BulkLogBatches())
            if (candidate.contains("gettoken http error: "))
                batch = candidate;
        return !batch.isEmpty();
    }));
    // The reply is JSON text inside a JSON message, which is why its quotes appear escaped. The
    // harmless field is kept and just the cookie's value is masked.
    EXPECT_TRUE(batch.contains(R"(ErrorMessage={\"Message\":\"bad gateway\",\"SessionCookie\":\"********\"})"))
        << batch.toStdString();
    EXPECT_FALSE(batch.contains("cookie-in-error"));
    EXPECT_TRUE(SignedIn());
}

TEST_F(ControllerTest, StopSendsTheLastLogRecordsAlsoBehindASlowRequest) {
    StartSignedIn();
    // The upload that follows the sign-in has to be in before the batches are counted; arriving
    // later, it would be taken for the one Stop sends.
    ASSERT_TRUE(WaitFor([this] { return !mCloud.BulkLogBatches().empty(); }));
    const std::size_t batchesBefore = mCloud.BulkLogBatches().size();
    TTestCloudReply slowList{200, R"({"InfoRecords":[]})"};
    // The poll is held open for 1.5 seconds, long enough for Stop to be called while it is still
    // unanswered.
    slowList.DelayMs = 1500;
    mCloud.AddReply(slowList);
    const std::size_t pollsBefore = ListPolls();
    mProbe->ListCountdown() = 0;
    mProbe->Tick();
    // The poll must have reached the cloud before the record is queued, or the upload would have
    // nothing in front of it.
    ASSERT_TRUE(WaitFor([&] { return ListPolls() == pollsBefore + 1; }));

    // The upload waits behind the poll; the program must not end before it went out.
    mProbe->QueueLog(QStringLiteral("closing down"));
    mController->Stop();
    // The poll's answer came in during the wait, but the program that ends acts on nothing but the upload.
    EXPECT_EQ(mProbe->ReplicatorList().size(), 2u);
    mProbe.reset();
    mController.reset();
    // Read after the controller has been destroyed, so the batch must have left during Stop and
    // not through an event handled later.
    ASSERT_EQ(mCloud.BulkLogBatches().size(), batchesBefore + 1);
    EXPECT_TRUE(mCloud.BulkLogBatches().back().contains("closing down"));
}

TEST_F(ControllerTest, BackgroundListPollsFollowTheScheduleTable) {
    // The poll numbers follow from the countdown: a countdown of n is used up by n ticks and the
    // tick after that polls. With 30 the first poll falls on tick 31 and the next on 62; with 10
    // they fall on 11 and 22. One enabled recognition of another computer is enough for the
    // shorter rhythm.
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
            // Stops one tick short of the expected poll, so that a poll that comes too early is
            // noticed before the right tick is made.
            while (tick < pollTick - 1) {
                mProbe->Tick();
                ++tick;
            }
            // Whatever those ticks queued has reached the cloud by now.
            ProcessEventsFor(300);
            EXPECT_EQ(ListPolls(), polls) << "polled before tick " << pollTick;
            // Taken before the tick, so that the answer to this very poll can be told from the
            // earlier ones.
            const qsizetype answers = mForm->Calls.count(QStringLiteral("SelvorStateChanged"));
            mProbe->Tick();
            ++tick;
            EXPECT_TRUE(WaitFor([&] { return ListPolls() == polls + 1; })) << "no poll at tick " << pollTick;
            // The arrival of the request is not enough: the answer has to be handled as well
            // before the next round of ticks is counted.
            EXPECT_TRUE(WaitFor([&] { return mForm->Calls.count(QStringLiteral("SelvorStateChanged")) > answers; }));
        }
        // Two polls per case in total, with none between those that were checked one by one.
        EXPECT_EQ(ListPolls(), pollsBefore + 2);
    }
}

TEST_F(ControllerTest, TheCounterWrapsToASecondOfEveryRhythm) {
    StartSignedIn();
    mProbe->QueueLog(QStringLiteral("before midnight"));
    // 120 seconds is below the limit of five minutes, so a check in this tick has to ask for a new
    // token.
    SetSecondsLeft(120);
    mCloud.AddReply({200, RenewedTokenReply(3600)});
    // The sign-in may have repainted already. With the calls cleared, a repaint found below
    // belongs to this tick.
    mForm->Calls.clear();

    // The day has 86400 seconds and the counter runs from 0 to 86399. After the last second it
    // becomes 0, which every interval divides, so the renewal, the repaint and the upload all fall
    // into this one tick.
    mProbe->SecondCounter() = 86399;
    mProbe->Tick();
    EXPECT_EQ(mProbe->SecondCounter(), 0);
    // One request for the sign-in and one for the renewal.
    EXPECT_EQ(TokenRequests(), 2u);
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("RepaintOpenClient")));
    // Only the ticks upload the queue here; the sign-in's own upload may arrive at any time.
    EXPECT_TRUE(WaitFor([&] {
        const auto batches = mCloud.BulkLogBatches();
        return std::any_of(batches.begin(), batches.end(),
                           [](const auto& aBatch) { return aBatch.contains("before midnight"); });
    }));
}

TEST_F(ControllerTest, SynchronizeNowChecksTheSchedulerAtTheSecondTickAndPollsAtTheThird) {
    QByteArray cloudSynchronised = Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"), ThisComputer());
    // The field is added by replacing text. If the record were written in another form, nothing
    // would be replaced and no error would say so.
    cloudSynchronised.replace("\"Enabled\":true", "\"Enabled\":true,\"CloudSync\":true");
    mCloud.SetRecognitions({cloudSynchronised});
    StartSignedIn();
    // These are the values a synchronise command leaves behind: 1 for the scheduler, 2 for the
    // list. A countdown of 1 reaches zero in the first tick and acts in the second; one of 2 acts
    // in the third.
    mProbe->SchedulerCountdown() = 1;
    mProbe->SchedulerReplicatorId() = QStringLiteral("{C}");
    mProbe->ListCountdown() = 2;
    const std::size_t pollsBefore = ListPolls();

    mProbe->Tick();
    EXPECT_TRUE(Requests("GET", "/config/checkscheduler").empty());
    mProbe->Tick();
    const std::vector<TTestCloudRequest> checks = Requests("GET", "/config/checkscheduler");
    // The scheduler is asked before Tick returns, so no wait is needed here, unlike for the list
    // poll at the end.
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_TRUE(checks[0].Query.endsWith("&integrationguid=%7BC%7D")) << checks[0].Query.toStdString();
    // Checked between the two ticks, because the list is to be fetched after the scheduler has
    // been asked and not together with it.
    EXPECT_EQ(ListPolls(), pollsBefore);
    mProbe->Tick();
    EXPECT_TRUE(WaitFor([&] { return ListPolls() == pollsBefore + 1; }));
}

TEST_F(ControllerTest, ProgressPollRhythmFollowsTheAnswer) {
    mCloud.SetRecognitions(
        {Recognition(QStringLiteral("{OWN}"), QStringLiteral("Own"), ThisComputer()),
         Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"), QStringLiteral("RECEPTION-PC")),
         Recognition(QStringLiteral("{N}"), QStringLiteral("No url"), QStringLiteral("RECEPTION-PC"), QString())});
    const QByteArray running = R"({"IntegrationGuid":"{C}","TaskStatus":"Running"})";
    const QByteArray idle = R"({"IntegrationGuid":"{C}","TaskStatus":"Idle"})";
    // Polling depends on the selected recognition: it has to belong to another computer and have
    // an address. A running task is looked at again after a countdown of 3 and an idle one after
    // 15. Where nothing is asked the countdown becomes 2, so the next look costs no request and
    // comes soon.
    const struct {
        const char* mName;
        QString mSelected;
        QByteArray mCloudProgress; // what the cloud reports for {C}
        bool mPolled;
        QString mState; // of the selected recognition afterwards
        int mCountdown;
    } cases[] = {
        {"running at the cloud", QStringLiteral("{C}"), running, true, QStringLiteral("Running"), 3},
        {"idle at the cloud", QStringLiteral("{C}"), idle, true, QString(), 15},
        {"made here, synchronised here", QStringLiteral("{OWN}"), idle, false, QString(), 2},
        {"elsewhere without an address", QStringLiteral("{N}"), idle, false, QString(), 2},
    };
    StartSignedIn();
    for (const auto& progressCase : cases) {
        SCOPED_TRACE(progressCase.mName);
        mCloud.SetProgress(QStringLiteral("{C}"), progressCase.mCloudProgress);
        mForm->SelectedId = progressCase.mSelected;
        // Switches the list poll off, so that the ticks of this test send nothing but the progress
        // request.
        mProbe->ListCountdown() = -1;
        const std::size_t pollsBefore = Requests("GET", "/progress").size();
        const qsizetype answersBefore = ProgressAnswers();
        mProbe->ProgressCountdown() = 0;
        mProbe->Tick();
        if (progressCase.mPolled) {
            // The countdown and the state are set when the answer is handled, so both are read
            // after it. In the cases without a poll there is no answer to wait for.
            ASSERT_TRUE(WaitFor([&] { return ProgressAnswers() > answersBefore; }));
        }
        EXPECT_EQ(Requests("GET", "/progress").size(), pollsBefore + (progressCase.mPolled ? 1 : 0));
        // An idle task shows as an empty state and not as the word "Idle".
        EXPECT_EQ(ProgressOf(progressCase.mSelected), progressCase.mState);
        EXPECT_EQ(mProbe->ProgressCountdown(), progressCase.mCountdown);
    }
}

TEST_F(ControllerTest, ProgressPollFetchesTheSelectedRecognitionsProgressFromTheCloud) {
    mCloud.SetRecognitions(
        {Recognition(QStringLiteral("{OWN}"), QStringLiteral("Own"), ThisComputer()),
         Recognition(QStringLiteral("{C}"), QStringLiteral("Crm"), QStringLiteral("RECEPTION-PC")),
         Recognition(QStringLiteral("{D}"), QStringLiteral("Desk"), QStringLiteral("RECEPTION-PC"))});
    mCloud.SetProgress(QStringLiteral("{C}"),
                       R"({"IntegrationGuid":"{C}","TaskStatus":"Running",)"
                       R"("ProgressInfo":{"Status":"Reading","Progress":120,"Percentage":40.5}})");
    StartSignedIn();
    const auto& list = mProbe->ReplicatorList();
    const auto crm = std::find_if(list.begin(), list.end(),
                                  [](const auto& aRecord) { return aRecord.ReplicatorId == QStringLiteral("{C}"); });
    ASSERT_NE(crm, list.end());
    // The address comes with the list and already holds the encoded id; the poll uses it as it is.
    EXPECT_EQ(crm->ProgressUrl, mCloud.Url(QStringLiteral("/progress?integrationguid=%7BC%7D")));

    // Two recognitions of the other computer could be polled. Selecting one shows that the second
    // is left alone.
    mForm->SelectedId = QStringLiteral("{C}");
    mProbe->ListCountdown() = -1;
    mProbe->ProgressCountdown() = 0;
    mProbe->Tick();
    ASSERT_TRUE(WaitFor([&] { return !ProgressOf(QStringLiteral("{C}")).isEmpty(); }));

    // Only the selected recognition's address is asked, without the user's token.
    const std::vector<TTestCloudRequest> polls = Requests("GET", "/progress");
    // A second request would mean that the other recognition was asked too.
    ASSERT_EQ(polls.size(), 1u);
    EXPECT_EQ(polls[0].Query, QStringLiteral("integrationguid=%7BC%7D"));
    EXPECT_TRUE(polls[0].Header(QStringLiteral("Authorization")).isEmpty());
    // The cloud puts the progress record as text into the Message field, so it has to be parsed
    // twice. This is the outer form, with the inner quotes escaped, in which the log shows it.
    const QString reply = R"({"Message":"{\"IntegrationGuid\":\"{C}\",\"TaskStatus\":\"Running\",)"
                          R"(\"ProgressInfo\":{\"Status\":\"Reading\",\"Progress\":120,\"Percentage\":40.5}}"})";
    // Asked the way the window asks, so the path from the answer to the displayed values is
    // covered as well.
    const TZARNIntegrationProgressInfoRecord state =
        mForm->Events.OnGetIntegrationState(nullptr, QStringLiteral("{C}"));
    EXPECT_EQ(state.TaskStatus, QStringLiteral("Running"));
    EXPECT_EQ(state.ProgressInfoStatus, QStringLiteral("Reading"));
    EXPECT_EQ(state.ProgressInfoProgress, 120);
    // 40.5 has an exact binary form, so comparing the doubles for equality is sound.
    EXPECT_EQ(state.ProgressInfoPercentage, 40.5);
    EXPECT_TRUE(mProbe->LogLines().contains(QStringLiteral("[PURL RX] ") + reply));
    EXPECT_EQ(mProbe->ProgressCountdown(), 3);
}

TEST_F(ControllerTest, ThreeFailedBackgroundPollsInARowEmptyTheList) {
    StartSignedIn();
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    // One recognition instead of the two from the sign-in, so a list taken from this text can be
    // told from the earlier one.
    const QString list = R"({"InfoRecords":[{"ReplicatorId":"{A}","ApplicationName":"Alpha","Enabled":true}]})";
    // An empty answer stands for a failed poll. Two failures, a success and two more failures make
    // four in all but not three in a row, so the list must hold throughout: the success sets the
    // count back to zero.
    for (const QString& answer : {QString(), QString(), list, QString(), QString()}) {
        mProbe->ListAnswered(answer);
        EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
        EXPECT_FALSE(mProbe->ReplicatorList().empty());
    }
    // This is the third failure since the last success, and with it the list is emptied and the
    // state changes.
    mProbe->ListAnswered(QString());
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNotOk);
    EXPECT_TRUE(mProbe->ReplicatorList().empty());
    // One good answer is enough to leave the failed state; no second success is needed.
    mProbe->ListAnswered(list);
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
    EXPECT_EQ(mProbe->ReplicatorList().size(), 1u);
}

TEST_F(ControllerTest, PollsTheCloudFailsCountTheSameWayAndTheNextSuccessRestores) {
    StartSignedIn();
    // The same count as in the test before, but now with requests that really fail, so the way
    // from the client to the counter is included.
    mCloud.FailNextRequests(3);
    for (int failure = 1; failure <= 3; ++failure) {
        mProbe->ListCountdown() = 0;
        mProbe->Tick();
        // After the first and second failure neither the list nor the state changes, so the
        // counter is the one sign that the answer has been handled.
        ASSERT_TRUE(WaitFor([&] { return mProbe->SelvorAsyncErrorCounter() == failure; }));
        EXPECT_EQ(mProbe->ReplicatorList().empty(), failure == 3);
        EXPECT_EQ(mProbe->SelvorState(), failure == 3 ? eSelvorStateNotOk : eSelvorStateOK);
    }
    mProbe->ListCountdown() = 0;
    mProbe->Tick();
    // The state changes on success, which makes it fit to wait for; the list and the counter are
    // then up to date as well.
    ASSERT_TRUE(WaitFor([&] { return mProbe->SelvorState() == eSelvorStateOK; }));
    EXPECT_EQ(mProbe->ReplicatorList().size(), 2u);
    EXPECT_EQ(mProbe->SelvorAsyncErrorCounter(), 0);
}

TEST_F(ControllerTest, AFailingTickStillLeavesTheTimerRunning) {
    Start();
    mForm->FailSecondTick = true;
    // Goes in where the timer does, around the work of a Tick. The failure inside must not leave
    // it with the timer stopped, or the program would stand still from then on.
    mProbe->TimerTick();
    // Shows that the failing call was really reached; without it the timer check would prove
    // nothing.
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

    // A real change does four things, checked in turn: it stores the id, answers with it, reads
    // the scripts once more and tells the window once.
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
    // Valid positions are 0 and 1. A position past the end gives an empty id, so a window that
    // asks too far gets no error.
    EXPECT_TRUE(events.OnGetReplicatorId(nullptr, 2).isEmpty());
    EXPECT_EQ(events.OnGetReplicatorInfoRecord(nullptr, QStringLiteral("{B}")).ApplicationName, QStringLiteral("beta"));
    // Ids are compared with their case, so "{b}" is unknown, and an unknown id gives an empty
    // record.
    EXPECT_TRUE(events.OnGetReplicatorInfoRecord(nullptr, QStringLiteral("{b}")).ReplicatorId.isEmpty());
    EXPECT_EQ(events.OnGetSigninResultEmail(nullptr), mAccount.Username);
    EXPECT_EQ(events.OnGetSigninResultTenantName(nullptr), mAccount.TenantName);
}

TEST_F(ControllerTest, TheConfigurationWindowShowsTheUserAndTheSortedListAndSignsOut) {
    // Has to be set before the start, because it decides whether the program's own window is made
    // instead of the recording one.
    mProgramsConfigurationWindow = true;
    StartSignedIn();
    QWidget* window = nullptr;
    // The window is made once the first window has been painted; it is shown by then.
    ASSERT_TRUE(WaitFor([&] {
        // The program makes and owns the window, so the test has to find it by its object name
        // among the top-level widgets.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->objectName() == QStringLiteral("QuorvaneConfiguration2014ConfigurationForm"))
                window = widget;
        return window != nullptr && window->isVisible();
    }));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_UserName"))->text(), QStringLiteral("Demo User"));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label_UserId"))->text(), QStringLiteral("jan@example.com"));
    QList<TKeyPressPanel*> entries = window->findChildren<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel"));
    // findChildren returns the order of the object tree. Sorting by the vertical position gives
    // the order the user sees.
    std::sort(entries.begin(), entries.end(), [](auto* aA, auto* aB) { return aA->y() < aB->y(); });
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->Caption().trimmed(), QStringLiteral("Alpha"));
    EXPECT_EQ(entries[1]->Caption().trimmed(), QStringLiteral("beta"));

    auto* signOut = window->findChild<TKeyPressPanel*>(QStringLiteral("ActionSignOut"));
    ASSERT_NE(signOut, nullptr);
    // Uses the key instead of a click, so the panel's keyboard handling is covered on the way to
    // the sign-out.
    QTest::keyClick(signOut, Qt::Key_Return);
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(mProbe->LoginForm().isVisible());
}

TEST_F(ControllerTest, EachChangeSendsOnlyItsUpdateKindAndTheWindowShowsTheAnswer) {
    StartSignedIn();
    const auto& events = mForm->Events;
    const QString computer = ThisComputer();
    {
        // The answer fills in the dialog that opens while it exists. The block ends it, so the
        // next dialog does not get this name.
        const TDialogAnswer answer({{QStringLiteral("Edit_Name"), QStringLiteral("Zulu")}});
        events.OnOpenReplicatorNameForm(nullptr, QStringLiteral("{A}"));
    }
    QJsonObject put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("ApplicationName"));
    EXPECT_EQ(put.value(QStringLiteral("UserGuid")).toString(), mAccount.UserGuid);
    EXPECT_EQ(put.value(QStringLiteral("ComputerName")).toString(), computer);
    EXPECT_EQ(put.value(QStringLiteral("IntegrationSettings")).toObject().value(QStringLiteral("ApplicationName")),
              QStringLiteral("Zulu"));
    // The answer is the new list, held in order: the renamed one moved behind "beta".
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    // "Zulu" stands behind "beta" because the order ignores case; by character code the capital Z
    // would come first.
    EXPECT_EQ(mProbe->ReplicatorList()[1].ApplicationName, QStringLiteral("Zulu"));
    // The id stays selected although its position changed. The -1 says that no script within it is
    // meant.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator {A} -1"));
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("RepaintReplicators")));

    {
        const TDialogAnswer answer({{QStringLiteral("Edit_AreaCode"), QStringLiteral("30")},
                                    {QStringLiteral("Edit_CountryCode"), QStringLiteral("31")}});
        events.OnOpenLocationInfoForm(nullptr, QStringLiteral("{B}"));
    }
    put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("NumberSettings"));
    // The whole object is compared, so a further setting in this part of the message would fail
    // the test.
    EXPECT_EQ(put.value(QStringLiteral("IntegrationSettings")).toObject().value(QStringLiteral("NumberSettings")),
              (QJsonObject{{QStringLiteral("AreaCode"), QStringLiteral("30")},
                           {QStringLiteral("CountryCode"), QStringLiteral("31")}}));
    // The service changed the codes and nothing else of it.
    EXPECT_EQ(CloudRecognition(mCloud, QStringLiteral("{B}")).value(QStringLiteral("ApplicationName")),
              QStringLiteral("beta"));
    // "beta" is now at index 0, since the rename moved the other one behind it. The indexes below
    // follow the same order.
    EXPECT_EQ(GetIdentifierValue(mProbe->ReplicatorList()[0].NumberSettings, QStringLiteral("AreaCode"), {}),
              QVariant(QStringLiteral("30")));
    // A location change is checked by the scheduler at once; a rename is not.
    EXPECT_EQ(ProgressOf(QStringLiteral("{B}")), QStringLiteral("Pending"));
    EXPECT_TRUE(ProgressOf(QStringLiteral("{A}")).isEmpty());

    events.OnReplicatorEnable(nullptr, QStringLiteral("{B}"), false);
    put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("Enabled"));
    EXPECT_FALSE(mProbe->ReplicatorList()[0].Enabled);
    // Read from the cloud's own record, to show that switching one recognition off did not touch
    // the other.
    EXPECT_TRUE(CloudRecognition(mCloud, QStringLiteral("{A}")).value(QStringLiteral("Enabled")).toBool());

    events.OnReplicatorSynchronize(nullptr, QStringLiteral("{A}"));
    put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("Synchronize"));
    EXPECT_EQ(ProgressOf(QStringLiteral("{A}")), QStringLiteral("Pending"));
    // These two countdowns make the next ticks ask the scheduler first and fetch the list one
    // second later.
    EXPECT_EQ(mProbe->SchedulerCountdown(), 1);
    EXPECT_EQ(mProbe->SchedulerReplicatorId(), QStringLiteral("{A}"));
    EXPECT_EQ(mProbe->ListCountdown(), 2);

    events.OnReplicatorDelete(nullptr, QStringLiteral("{B}"));
    const std::vector<TTestCloudRequest> deletes = Requests("DELETE", "/config/integration");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_TRUE(deletes[0].Query.endsWith(QStringLiteral("&integrationguid=%7BB%7D")));
    ASSERT_EQ(mProbe->ReplicatorList().size(), 1u);
    EXPECT_EQ(mProbe->ReplicatorList()[0].ReplicatorId, QStringLiteral("{A}"));
    // The deleted recognition was the subject of the change, so nothing is selected: the id is
    // empty, which leaves two spaces in the recorded call.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator  -1"));
}

TEST_F(ControllerTest, ChangesThatChangeNothingSendNothingAndAFailureOnlyLogs) {
    StartSignedIn();
    const auto& events = mForm->Events;
    {
        // The name differs from the held one, so it is the rejected dialog alone that prevents the
        // update.
        const TDialogAnswer cancelled({{QStringLiteral("Edit_Name"), QStringLiteral("Other")}}, QDialog::Rejected);
        events.OnOpenReplicatorNameForm(nullptr, QStringLiteral("{A}"));
    }
    {
        // The dialog is accepted this time, and the update is left out because the name is the one
        // already held.
        const TDialogAnswer sameName({{QStringLiteral("Edit_Name"), QStringLiteral("Alpha")}});
        events.OnOpenReplicatorNameForm(nullptr, QStringLiteral("{A}"));
        // A recognition that is not held opens no dialog.
        events.OnOpenLocationInfoForm(nullptr, QStringLiteral("{gone}"));
        events.OnOpenLocationInfoForm(nullptr, QString());
    }
    events.OnScriptEnable(nullptr, QStringLiteral("{A}"), 0, false);
    EXPECT_TRUE(Requests("PUT", "/config/integration").empty());

    const auto listBefore = mProbe->ReplicatorList();
    mCloud.FailNextRequests(1);
    events.OnReplicatorEnable(nullptr, QStringLiteral("{A}"), false);
    // The failed request still counts as received, which shows that the change was sent once and
    // not tried again.
    EXPECT_EQ(Requests("PUT", "/config/integration").size(), 1u);
    EXPECT_EQ(mProbe->ReplicatorList().size(), listBefore.size());
    // The held list is replaced by the cloud's answer and not changed in advance, so a failed
    // change has nothing to undo.
    EXPECT_TRUE(mProbe->ReplicatorList()[0].Enabled);

    mCloud.FailNextRequests(1);
    events.OnReplicatorSynchronize(nullptr, QStringLiteral("{A}"));
    // A failed synchronisation is told to the window with the reason the cloud gave, and the
    // recognition is not marked as pending.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("ReplicatorSynchronizationMessage {A} failing as told"));
    EXPECT_TRUE(ProgressOf(QStringLiteral("{A}")).isEmpty());
}

TEST_F(ControllerTest, ChangingOnlyTheCloudChoiceOfTheSynchronisationSendsAnUpdate) {
    StartSignedIn();
    {
        // This form of the answer works on the dialog itself, for controls that are not text
        // fields.
        const TDialogAnswer answer([](QDialog& aDialog) {
            aDialog.findChild<QCheckBox*>(QStringLiteral("CheckBox_CloudSync"))->setChecked(true);
        });
        mForm->Events.OnOpenSynchronizationInfoForm(nullptr, QStringLiteral("{A}"));
    }
    const std::vector<TTestCloudRequest> puts = Requests("PUT", "/config/integration");
    ASSERT_EQ(puts.size(), 1u);
    EXPECT_EQ(LastChange(puts).value(QStringLiteral("UpdateType")).toString(), QStringLiteral("SynchronizationInfo"));
    // A kind without the cloud method is never offered the choice, so nothing changes and nothing is sent.
    mPool->CloudMethods.clear();
    {
        const TDialogAnswer answer([](QDialog&) {});
        mForm->Events.OnOpenSynchronizationInfoForm(nullptr, QStringLiteral("{B}"));
    }
    EXPECT_EQ(Requests("PUT", "/config/integration").size(), 1u);
}

// What the wizard hands over for a new recognition.
TQuorvane2014CommunicationCommandReplicatorInfoRecord NewRecognition(const QString& aName, const QString& aType) {
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command;
    // Gives the fields that are not set below their defaults before the test's own values go in.
    InitReplicatorInfoCommandRecord(command);
    command.ApplicationName = aName;
    command.DatasourceType = aType;
    // Asked for in every command made here, so a test can see whether the controller drops it for
    // a kind that has no cloud method.
    command.CloudSync = true;
    command.DatasourceSettings = {{QStringLiteral("Filename"), QStringLiteral("/srv/book.xlsx")}};
    return command;
}

TEST_F(ControllerTest, ACreatedRecognitionIsFoundByWhatWasSentAndSelected) {
    StartSignedIn();
    // Another computer adds a recognition that sorts first, just before this one is created.
    auto recognitions = mCloud.Recognitions();
    // The cloud gets the record behind the controller's back, so the next answer holds two records
    // the controller does not know. Taking the first new one would select the wrong recognition.
    recognitions.push_back(Recognition(QStringLiteral("{0}"), QStringLiteral("Aardvark"), QStringLiteral("OTHER")));
    mCloud.SetRecognitions(recognitions);

    mWizard->Events.OnWizardFinished(nullptr, NewRecognition(QStringLiteral("Gamma"), QStringLiteral("excel")));
    const std::vector<TTestCloudRequest> posts = Requests("POST", "/config/integration");
    ASSERT_EQ(posts.size(), 1u);
    const QJsonObject sent = LastChange(posts);
    EXPECT_EQ(sent.value(QStringLiteral("ComputerName")).toString(), ThisComputer());
    const QJsonObject settings = sent.value(QStringLiteral("IntegrationSettings")).toObject();
    EXPECT_EQ(settings.value(QStringLiteral("ApplicationName")).toString(), QStringLiteral("Gamma"));
    EXPECT_EQ(settings.value(QStringLiteral("DatasourceSettings")).toObject().value(QStringLiteral("Filename")),
              QStringLiteral("/srv/book.xlsx"));
    // The kind has no cloud method: the wizard's cloud choice is not taken.
    EXPECT_FALSE(settings.value(QStringLiteral("CloudSync")).toBool());

    // The order is Aardvark, Alpha, beta, Gamma, which puts the created one at index 3.
    ASSERT_EQ(mProbe->ReplicatorList().size(), 4u);
    const QString createdId = mProbe->ReplicatorList()[3].ReplicatorId;
    EXPECT_EQ(mProbe->ReplicatorList()[3].ApplicationName, QStringLiteral("Gamma"));
    // The cloud gave out this id, so the controller can have learned it only from the list in the
    // answer.
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("SelectReplicator %1 -1").arg(createdId)));
    EXPECT_EQ(ProgressOf(createdId), QStringLiteral("Pending"));
}

TEST_F(ControllerTest, LocallyKeptSettingsNeverReachTheCloudAndAreMergedIntoEveryList) {
    // Chosen before the sign-in, because the token reply is what tells the controller to keep the
    // settings here.
    UseAccountKeepingSettingsLocal();
    StartSignedIn();
    mWizard->Events.OnWizardFinished(nullptr, NewRecognition(QStringLiteral("Gamma"), QStringLiteral("excel")));
    const QJsonObject settings =
        LastChange(Requests("POST", "/config/integration")).value(QStringLiteral("IntegrationSettings")).toObject();
    // The cloud gets a marker in place of the settings, and the file name is nowhere in what it
    // stores.
    EXPECT_EQ(settings.value(QStringLiteral("DatasourceSettings")),
              (QJsonObject{{QStringLiteral("Source"), QStringLiteral("Local")}}));
    EXPECT_FALSE(mCloud.Recognitions().back().contains("book.xlsx"));

    // Fetches the list again. The cloud's copy has just the marker, so a file name found
    // afterwards must have been merged in from the local store.
    mForm->Events.OnSelvorReset(nullptr);
    ASSERT_EQ(mProbe->ReplicatorList().size(), 3u);
    const auto filename = [this] {
        // Index 2 is the new recognition, behind "Alpha" and "beta".
        return GetIdentifierValue(mProbe->ReplicatorList()[2].DatasourceSettings, QStringLiteral("Filename"), {});
    };
    EXPECT_EQ(filename(), QVariant(QStringLiteral("/srv/book.xlsx")));

    // A whole-record change: refused, the old settings stay; taken, the new ones are kept here only.
    TQuorvane2014CommunicationEventReplicatorInfoRecord changed = mProbe->ReplicatorList()[2];
    changed.DatasourceSettings = {{QStringLiteral("Filename"), QStringLiteral("/srv/other.xlsx")}};
    mCloud.FailNextRequests(1);
    mForm->Events.OnSetReplicatorInfoRecord(nullptr, changed);
    // Reads the list again after the refusal; had the new settings been stored before the answer
    // came, they would be merged in here.
    mForm->Events.OnSelvorReset(nullptr);
    EXPECT_EQ(filename(), QVariant(QStringLiteral("/srv/book.xlsx")));
    mForm->Events.OnSetReplicatorInfoRecord(nullptr, changed);
    const QJsonObject put = LastChange(Requests("PUT", "/config/integration"));
    // A change of the whole record goes as "All", and even then the marker replaces the settings.
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("All"));
    EXPECT_EQ(put.value(QStringLiteral("IntegrationSettings")).toObject().value(QStringLiteral("DatasourceSettings")),
              (QJsonObject{{QStringLiteral("Source"), QStringLiteral("Local")}}));
    EXPECT_EQ(filename(), QVariant(QStringLiteral("/srv/other.xlsx")));
}

TEST_F(ControllerTest, ACreatedRecognitionThatCannotBeToldApartIsNotGuessed) {
    UseAccountKeepingSettingsLocal();
    StartSignedIn();
    // The same name and kind from this computer and user arrives at the same time.
    auto recognitions = mCloud.Recognitions();
    // The twin agrees with the created record in name, kind, computer and user. Those are the
    // values the created one could be recognised by, so two of the new records fit equally well.
    QJsonObject twin =
        QJsonDocument::fromJson(Recognition(QStringLiteral("{T}"), QStringLiteral("Gamma"), ThisComputer())).object();
    twin.insert(QStringLiteral("DatasourceType"), QStringLiteral("excel"));
    twin.insert(QStringLiteral("CreatorWindowsUserName"), GetLocalUserName(QString()));
    recognitions.push_back(QJsonDocument(twin).toJson(QJsonDocument::Compact));
    mCloud.SetRecognitions(recognitions);

    mWizard->Events.OnWizardFinished(nullptr, NewRecognition(QStringLiteral("Gamma"), QStringLiteral("excel")));
    // The two from the sign-in, the twin and the created one: the creation itself succeeded.
    EXPECT_EQ(mProbe->ReplicatorList().size(), 4u);
    // With two matches no id is chosen. A wrong guess would mark, and with local settings also
    // fill, somebody else's recognition.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator  -1"));
    for (const auto& record : mProbe->ReplicatorList())
        EXPECT_TRUE(ProgressOf(record.ReplicatorId).isEmpty()) << record.ReplicatorId.toStdString();
    // With settings kept locally, neither record gets the new settings.
    for (const auto& record : mProbe->ReplicatorList())
        EXPECT_FALSE(GetIdentifierValue(record.DatasourceSettings, QStringLiteral("Filename"), {}).isValid());
}

TEST_F(ControllerTest, ScriptsWithoutADataSourceJoinTheTenantsScripts) {
    StartSignedIn();
    // The kind "none" sends the command to the tenant's common scripts instead of making a
    // recognition with a data source.
    TQuorvane2014CommunicationCommandReplicatorInfoRecord command = NewRecognition(QString(), QStringLiteral("none"));
    TQuorvane2014CommunicationReplicatorScriptRecord script;
    script.Name = QStringLiteral("Search");
    command.Scripts = {script};
    mWizard->Events.OnWizardFinished(nullptr, command);
    // None held yet: they are created under their fixed id.
    ASSERT_EQ(Requests("POST", "/config/integration").size(), 1u);
    EXPECT_EQ(LastChange(Requests("POST", "/config/integration"))
                  .value(QStringLiteral("IntegrationSettings"))
                  .toObject()
                  .value(QStringLiteral("IntegrationGuid")),
              QStringLiteral("DefaultScripts"));
    // The new script is the first one held, hence position 0.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator DefaultScripts 0"));

    command.Scripts[0].Name = QStringLiteral("Map");
    // The command again holds one script. The controller has to put it behind the held ones before
    // sending, since the update carries the complete list.
    mWizard->Events.OnWizardFinished(nullptr, command);
    const QJsonObject put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("Scripts"));
    const TQuorvane2014CommunicationEventReplicatorInfoRecord held =
        mForm->Events.OnGetReplicatorInfoRecord(nullptr, QStringLiteral("DefaultScripts"));
    ASSERT_EQ(held.Scripts.size(), 2u);
    EXPECT_EQ(held.Scripts[0].Name, QStringLiteral("Search"));
    EXPECT_EQ(held.Scripts[1].Name, QStringLiteral("Map"));
    // The number of scripts grew from one to two, so the selection goes to the new one at position
    // 1.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator DefaultScripts 1"));
}

TEST_F(ControllerTest, TheWizardOpensForANewOrAHeldRecognitionAndOnlyOnce) {
    StartSignedIn();
    const auto& open = mForm->Events.OnOpenWizardFormRecognition;
    // An empty id asks for a new recognition, an id that is held for a change of that one; the
    // last argument is passed on to the wizard as the part to change.
    open(nullptr, QString(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    open(nullptr, QStringLiteral("{B}"), eQuorvane2014CommunicationCommandReplicatorInfoUpdateNumberSettings);
    EXPECT_EQ(mWizard->Calls,
              (QStringList{QStringLiteral("CreateReplicator"), QStringLiteral("ShowModal"),
                           QStringLiteral("UpdateReplicator beta %1")
                               .arg(eQuorvane2014CommunicationCommandReplicatorInfoUpdateNumberSettings),
                           QStringLiteral("ShowModal")}));

    mWizard->Calls.clear();
    // A visible wizard counts as open. It is brought forward and not started a second time.
    mWizard->Visible = true;
    QStringList messages;
    TDialogService::SetOnMessage([&](QWidget*, const TDialogMessage& aMessage) {
        messages << aMessage.Text;
        return QMessageBox::Ok;
    });
    open(nullptr, QString(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    // The hook refers to the local list, so it is removed before the test ends.
    TDialogService::SetOnMessage({});
    EXPECT_EQ(messages, QStringList{QStringLiteral("The recognition wizard is already open")});
    EXPECT_EQ(mWizard->Calls, QStringList{QStringLiteral("BringToFront")});
}

TEST_F(ControllerTest, ScriptsAreSwitchedOneAtATimeAndTheSelectionFollows) {
    const QJsonObject script{{QStringLiteral("Name"), QStringLiteral("Search")},
                             {QStringLiteral("ScriptType"), QStringLiteral("OpenWebPage")},
                             {QStringLiteral("Enabled"), true}};
    QJsonObject second = script;
    second.insert(QStringLiteral("Name"), QStringLiteral("Map"));
    const QJsonObject scripts{{QStringLiteral("ReplicatorId"), QStringLiteral("DefaultScripts")},
                              {QStringLiteral("ApplicationName"), QStringLiteral("Scripts")},
                              {QStringLiteral("Enabled"), true},
                              {QStringLiteral("DatasourceType"), QStringLiteral("none")},
                              {QStringLiteral("Scripts"), QJsonArray{script, second}}};
    // Replaces the default recognitions, so the scripts record is at index 0 of the held list.
    mCloud.SetRecognitions({QJsonDocument(scripts).toJson(QJsonDocument::Compact)});
    StartSignedIn();
    // Puts the double into the state a user's choice of the second script would leave.
    mForm->SelectReplicator(QStringLiteral("DefaultScripts"), 1);
    mForm->Events.OnScriptEnable(nullptr, QStringLiteral("DefaultScripts"), 1, false);
    const QJsonObject put = LastChange(Requests("PUT", "/config/integration"));
    EXPECT_EQ(put.value(QStringLiteral("UpdateType")).toString(), QStringLiteral("Scripts"));
    const QJsonArray sent = put.value(QStringLiteral("IntegrationSettings")).toObject().value("Scripts").toArray();
    // Switching one script still sends the full array, as the update replaces the scripts as a
    // whole; a single entry would lose the other.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].toObject().value(QStringLiteral("Name")), QStringLiteral("Search"));
    ASSERT_EQ(mProbe->ReplicatorList()[0].Scripts.size(), 2u);
    EXPECT_TRUE(mProbe->ReplicatorList()[0].Scripts[0].Enabled);
    EXPECT_FALSE(mProbe->ReplicatorList()[0].Scripts[1].Enabled);
    // The same number of scripts: the window keeps its own script selected, and no scheduler check follows.
    EXPECT_EQ(mForm->Calls.last(), QStringLiteral("SelectReplicator DefaultScripts 1"));
    EXPECT_FALSE(mForm->Calls.contains(QStringLiteral("SelectReplicator DefaultScripts -1")));
    EXPECT_TRUE(Requests("GET", "/config/checkscheduler").empty());
}

TEST_F(ControllerTest, ASecondStartBringsTheVisibleWindowForward) {
    Start();
    // Signed out, the main window is not visible, so there is nothing to bring forward.
    mController->ActivateApplication();
    EXPECT_FALSE(mForm->Calls.contains(QStringLiteral("BringToFront")));
    StartSignedIn();
    mController->ActivateApplication();
    EXPECT_TRUE(mForm->Calls.contains(QStringLiteral("BringToFront")));
}

TEST_F(ControllerTest, AFarFutureTokenIsSimplyValid) {
    // 24856 days are 2147558400 seconds, just above 2147483647, the largest value of a signed
    // 32-bit int; one day less would still fit. A count that wrapped would turn negative and make
    // the token look expired.
    for (const QString& expiry : {QStringLiteral("9999-12-31 23:59:59"), FormatCloudDateTime(mNow + 24856.0),
                                  FormatCloudDateTime(mNow + 30000.0)}) {
        SCOPED_TRACE(expiry.toStdString());
        QJsonObject reply = QJsonDocument::fromJson(RenewedTokenReply(3600)).object();
        reply.insert(QStringLiteral("SecurityTokenExpirationTime"), expiry);
        mCloud.AddReply({200, QJsonDocument(reply).toJson(QJsonDocument::Compact)});
        StartSignedIn();
        const std::size_t tokensBefore = TokenRequests();
        // The next tick reaches 20 and runs the expiry check, the place where a wrapped count
        // would show.
        mProbe->SecondCounter() = 19;
        mProbe->Tick();
        EXPECT_EQ(TokenRequests(), tokensBefore) << "no renewal of a token valid for decades";
        EXPECT_TRUE(SignedIn());
        TSignInFormData stored;
        ReadSignInData(stored);
        // Signing out empties the stored password, so finding it intact rules out a sign-out in
        // between.
        EXPECT_EQ(stored.Password, mAccount.Password);
    }
}

TEST_F(ControllerTest, TheNextUserOfAnotherTenantSeesNothingOfTheFirst) {
    mProgramsConfigurationWindow = true;
    UseAccountKeepingSettingsLocal();
    StartSignedIn();
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    QCoreApplication::postEvent(mProbe->MessageHandler(), new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    // Both are emptied by the sign-out itself and not by the next list, which may fail to arrive,
    // as it does below.
    EXPECT_TRUE(mProbe->ReplicatorList().empty());
    EXPECT_TRUE(mProbe->LocalDatasourceSettings().isEmpty());

    // Another tenant's user signs in, and the first list request fails.
    TTestCloudAccount other = TestAccount();
    other.Username = QStringLiteral("piet@other.example.com");
    other.UserGuid = QStringLiteral("{0D4E1F2A-7B3C-4D5E-8F60-7A8B9C0D1E2F}");
    other.TenantGuid = QStringLiteral("{9E8D7C6B-5A49-4382-9170-6F5E4D3C2B1A}");
    mCloud.AddAccount(other);
    // The order matters: the sign-in takes the token reply, and the list request right after it
    // takes the failure.
    mCloud.AddReply({200, TokenReplyOf(other)});
    mCloud.AddReply({500, "down"});
    SignInFromTheForm(other.Username, other.Password, false);
    ASSERT_TRUE(SignedIn()) << StateLine().toStdString();

    EXPECT_TRUE(mProbe->ReplicatorList().empty());
    // A first list that fails gives "never OK", not the failed state that follows a list that once
    // worked.
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNeverOk);
    // The window is made after the first paint, which a quick sign-in can precede.
    QWidget* window = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (window = ProgramsConfigurationWindow()) != nullptr; }));
    // Looks at the window itself, where entries of the first user could remain even though the
    // held list is empty.
    EXPECT_TRUE(window->findChildren<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel")).isEmpty());
    auto* state = window->findChild<QLabel*>(QStringLiteral("Label_SelvorState"));
    ASSERT_NE(state, nullptr);
    EXPECT_TRUE(WaitFor([&] {
        return state->isVisible() &&
               state->text() == QStringLiteral("Configuration Tool could not connect to the server");
    })) << state->text().toStdString();
}

TEST_F(ControllerTest, AListReplyThatIsNoListCountsAsAFailure) {
    StartSignedIn();
    ASSERT_EQ(mProbe->ReplicatorList().size(), 2u);
    // The window's retry asks the cloud at once: an unreadable answer keeps the list and says so.
    for (const QByteArray& garbage : {QByteArray("<html>maintenance</html>"), QByteArray(R"({"Message":"ok"})"),
                                      QByteArray(R"({"InfoRecords":{}})")}) {
        SCOPED_TRACE(garbage.toStdString());
        mCloud.AddReply({200, garbage});
        const qsizetype stateChanges = mForm->Calls.count(QStringLiteral("SelvorStateChanged"));
        // This request is answered before the call returns, so the checks follow without a wait.
        mForm->Events.OnSelvorReset(nullptr);
        EXPECT_EQ(mProbe->ReplicatorList().size(), 2u);
        // The window is told once per attempt, also when the list stays as it was.
        EXPECT_EQ(mForm->Calls.count(QStringLiteral("SelvorStateChanged")), stateChanges + 1);
    }
    // A poll answered with text that is no list is a failed poll, never an empty list with the state OK.
    for (int failure = 1; failure <= 2; ++failure) {
        mProbe->ListAnswered(QStringLiteral("<html>maintenance</html>"));
        // The same counter that counts empty answers: a third unreadable one in a row below brings
        // the failed state.
        EXPECT_EQ(mProbe->SelvorAsyncErrorCounter(), failure);
        EXPECT_EQ(mProbe->ReplicatorList().size(), 2u);
        EXPECT_EQ(mProbe->SelvorState(), eSelvorStateOK);
    }
    mProbe->ListAnswered(QStringLiteral("<html>maintenance</html>"));
    EXPECT_EQ(mProbe->SelvorState(), eSelvorStateNotOk);
}

TEST_F(ControllerTest, ALanguageChangeAlsoReachesTheHiddenSignInForm) {
    StartSignedIn();
    // Changed while the sign-in form is hidden; the form appears again only after the sign-out.
    mForm->Events.OnSetCurrentLanguageId(nullptr, cLanguageIdGerman);
    QCoreApplication::postEvent(mProbe->MessageHandler(), new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    TQuorvaneConfiguration2014Translator german;
    german.SetLanguageId(cLanguageIdGerman);
    // If the translation were equal to the source text, the comparison below would also pass for a
    // form that was not translated.
    ASSERT_NE(german.Translate(QStringLiteral("Remember my credentials")), QStringLiteral("Remember my credentials"));
    EXPECT_EQ(Control<QCheckBox>("CheckBox_RememberMe")->text(),
              german.Translate(QStringLiteral("Remember my credentials")));
    EXPECT_EQ(Control<QPushButton>("Button_SignIn")->text(), german.Translate(QStringLiteral("Sign in")));
    // The language is stored in the settings and would otherwise stay German for the tests that
    // follow.
    WriteLanguageId(cLanguageIdEnglish);
}

TEST_F(ControllerTest, TheHandOverCarriesTheTokenOnlyInAPrivatePage) {
    StartSignedIn();
    // A record from an earlier test would end the wait below at once and give a page that no
    // longer exists.
    QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    mProbe->OpenWebConfigurator();
    // The opener runs on its own: its record is there once it has something in it.
    ASSERT_TRUE(WaitFor([] { return QFileInfo(TStandInTestInstallation::Get().OpenedPath()).size() > 0; }));
    // The opener, whose arguments every local account can read, gets a page of this user's, not the address.
    const QString opened = QString::fromUtf8(ReadTestFile(TStandInTestInstallation::Get().OpenedPath()));
    const QString token = mProbe->SignInResult().SecurityToken;
    // Every text contains the empty text, so with an empty token the next check would fail for the
    // wrong reason.
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(opened.contains(token));
    EXPECT_TRUE(opened.startsWith(TStandInTestInstallation::Get().PipeDirectory() + u'/')) << opened.toStdString();
    // The mask keeps the rights of the group and of others. An empty result means that neither can
    // read or write the page, whatever the owner may do.
    EXPECT_EQ(QFileInfo(opened).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    // The address is taken out of the page, as a browser following it would do.
    const QString address = ForwardingPageTarget(opened);
    ASSERT_FALSE(address.isEmpty()) << ReadTestFile(opened).toStdString();
    // The partner brand has a web configurator of its own.
    const QString configurator = BrandProduct == QStringLiteral("Palvoro Tallyline")
                                     ? QStringLiteral("/partner-configurator/")
                                     : QStringLiteral("/configurator/");
    EXPECT_TRUE(address.startsWith(mCloud.Url(configurator + QStringLiteral("?handover_token="))))
        << address.toStdString();

    // The browser that follows the page brings the token to the web configurator.
    THttpsWithCertCheck::GetNoAuth(address, QStringLiteral("text/html"), 2000, TrustedCompanionLibrary());
    const std::vector<TTestCloudRequest> handOvers = Requests("GET", configurator);
    ASSERT_EQ(handOvers.size(), 1u);
    // The token is percent-encoded, so characters such as a plus sign arrive unchanged. The query
    // holds nothing besides it.
    EXPECT_EQ(handOvers[0].Query,
              QStringLiteral("handover_token=") + QString::fromLatin1(QUrl::toPercentEncoding(token)));
    // The log is uploaded later on, so the token may not slip into it with the address either.
    EXPECT_FALSE(mProbe->LogLines().join(u'\n').contains(token));

    // Signing out removes the page: the token in it must not outlive the session on disk.
    QCoreApplication::postEvent(mForm->MessageHandler, new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
    ASSERT_TRUE(WaitFor([this] { return !SignedIn(); }));
    EXPECT_FALSE(QFileInfo::exists(opened));
}

// "Open webconfigurator" with a browser that cannot be opened says so on the page's state line; a new try clears it,
// and a page gone before the failure arrives is not told.
TEST_F(ControllerTest, AWebConfiguratorPageSaysWhenTheBrowserCannotBeOpened) {
    StartSignedIn();
    // Makes this kind one that is set up on the web, which decides the page the next call builds.
    mPool->WebConfiguratorOnly << QStringLiteral("hubspot simple");
    // The opener is replaced by a script that ends with code 3, which the program takes as a
    // failure to open the address.
    const TScopedOpener failing("exit 3\n");
    std::unique_ptr<TWizardStepDataSourceSettingsFrame> page(
        mProbe->DatasourceTypeStepFrame(QStringLiteral("hubspot simple")));
    ASSERT_NE(page, nullptr);
    // The added "~" shows that the message went through the translator and was not set directly.
    page->SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("~") + aText; });
    page->Initialize();
    page->show();
    auto* button = page->findChild<QPushButton*>(QStringLiteral("Button_OpenWebconfigurator"));
    auto* state = page->findChild<QLabel*>(QStringLiteral("Label_State"));
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    // The failure is known when the started process has ended, so the text appears some time after
    // the click.
    ASSERT_TRUE(WaitFor([state] { return !state->text().isEmpty(); })) << "no failure shown";
    EXPECT_EQ(state->text(), QStringLiteral("~Unable to open the url"));
    EXPECT_EQ(state->pos(), QPoint(12, 80));
    EXPECT_GE(state->y(), button->geometry().bottom());

    {
        const TScopedOpener working("exit 0\n");
        QTest::mouseClick(button, Qt::LeftButton);
        // The old message goes at the click itself, before the outcome of the new try is known.
        EXPECT_TRUE(state->text().isEmpty());
        // Gives the opener time to end, so that a message set late would be seen by the check
        // below.
        ProcessEventsFor(500);
        EXPECT_TRUE(state->text().isEmpty());
    }
    QTest::mouseClick(button, Qt::LeftButton);
    // The page is destroyed between the click and the end of the opener. The events handled
    // afterwards must not reach it; the test has no check of its own here and fails by crashing.
    page.reset();
    ProcessEventsFor(500);
}

// A hand-over page goes at the end of the run, and one an earlier run left behind goes at the next start.
TEST_F(ControllerTest, HandOverPagesGoAtStopAndThoseOfAnEarlierRunAtStart) {
    StartSignedIn();
    QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    mProbe->OpenWebConfigurator();
    ASSERT_TRUE(WaitFor([] { return QFileInfo(TStandInTestInstallation::Get().OpenedPath()).size() > 0; }));
    const QString opened = QString::fromUtf8(ReadTestFile(TStandInTestInstallation::Get().OpenedPath()));
    // Makes sure the page was there, because the check after Stop would also pass for one that was
    // never written.
    ASSERT_TRUE(QFileInfo::exists(opened)) << opened.toStdString();
    // Stops without signing out first, so the removal at the end of the run is tested on its own.
    mController->Stop();
    EXPECT_FALSE(QFileInfo::exists(opened));

    // As an ended run that could not remove it would have left it.
    const QString left = TStandInTestInstallation::Get().PipeDirectory() + QStringLiteral("/handover-Ab3xY9.html");
    WriteTestFile(left, "<a href=\"https://configurator.example/?handover_token=old\">");
    const QString other = TStandInTestInstallation::Get().PipeDirectory() + QStringLiteral("/other.html");
    WriteTestFile(other, "not ours");
    Start();
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(other));
    // The directory belongs to the shared installation, so the test takes its own file away again.
    QFile::remove(other);
}

} // namespace
