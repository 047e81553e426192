/*
 * Tests the thread that polls a relay for a sign-in code, and with it the creation of the state,
 * the reading of the relay's answer and the sign-in settings. A polling test queues replies at a
 * local test relay, starts the thread and processes events, so that the messages it posts reach a
 * receiver object that keeps them. The relay is one object shared by the tests, so it is reset
 * before each run. Pauses are checked by a least duration and the ending of the thread by a
 * greatest one.
 */
#include "../EventLoopTestSupport.h"
#include "../TestApplication.h"
#include "TestInstallation.h"
#include "TestOAuth.h"
#include "Unit_InstallationSettings.h"
#include "Unit_OAUTHPollingThread.h"
#include "Unit_OAuthSettings.h"

#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using TClock = std::chrono::steady_clock;
// Replies are queued and polls counted under this path, so the user's consent, which goes to
// another path of the relay, does not change the counts.
const QString cPollPath = QStringLiteral("/api/oauth/getcodeClient");

// Rounds down to whole milliseconds. The steady clock does not jump when the system time is set,
// so the measured pauses stay valid.
long long MillisecondsSince(TClock::time_point aStart) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - aStart).count();
}

// The window of the thread: keeps what it was posted.
class TReceiver : public QObject {
public:
    // Qt delivers posted events on the thread this object lives in, so both lists are filled and
    // read on the test's thread and need no lock.
    std::vector<TOAUTHPollingThreadCodeReceivedMessageRecord> Codes;
    std::vector<QString> Failures;
    // Counts both kinds, so a wait also ends on the unexpected one and the test fails at once
    // instead of running out of time.
    std::size_t Count() const { return Codes.size() + Failures.size(); }

protected:
    // Each cast relies on the type compared just before it. Events of other types go on to
    // QObject, which has its own to handle.
    bool event(QEvent* aEvent) override {
        if (aEvent->type() == WM_OAUTH_CODE_RECEIVED) {
            Codes.push_back(static_cast<TOAUTHCodeReceivedMessage*>(aEvent)->Record());
            return true;
        }
        if (aEvent->type() == WM_OAUTH_FAILED) {
            Failures.push_back(static_cast<TOAUTHFailedMessage*>(aEvent)->Record().Error);
            return true;
        }
        return QObject::event(aEvent);
    }
};

TTestCloudReply Reply(int aStatus, const QByteArray& aBody, int aDelayMs = 0) {
    TTestCloudReply reply;
    reply.Status = aStatus;
    reply.Body = aBody;
    reply.DelayMs = aDelayMs;
    return reply;
}

// Leads a poll to another address, which the thread must then judge by the same rules as the relay
// itself.
TTestCloudReply RedirectTo(const QString& aAddress) {
    TTestCloudReply reply = Reply(302, {});
    reply.Headers = {{QStringLiteral("Location"), aAddress}};
    return reply;
}

using TThreadPtr = TDllSafeThread::TPtr<TOAUTHPollingThread>;

class OAUTHPollingThreadTest : public ::testing::Test {
protected:
    // The reset removes replies and recorded requests that an earlier test left at the shared
    // relay.
    OAUTHPollingThreadTest() : mOAuth(TTestOAuth::Shared()) {
        EnsureTestApplication<QCoreApplication>();
        mOAuth.Reset();
    }

    // The caller owns the thread, and releasing the pointer ends it. Held as a local of the test
    // body, it is gone before mReceiver, to which it posts.
    TThreadPtr StartPolling() {
        TThreadPtr thread = TDllSafeThread::Create<TOAUTHPollingThread>(&mReceiver, mState);
        thread->Start();
        return thread;
    }

    TTestOAuth& mOAuth;
    TReceiver mReceiver;
    // New for each test, so a code kept at the relay under an earlier state cannot answer this
    // test's polls.
    const QString mState = CreateOAuthState();
};

// A state is the 10 characters of the prefix and 30 drawn ones. A thousand states give 30000 draws
// over 36 symbols, about 833 for each, so a symbol that is missing at the end points to a wrong
// range and not to chance.
TEST(OAuthStateTest, FortyCharactersOfTheAlphabetAfterThePrefixAndEveryOneOfThem) {
    std::set<QChar> seen;
    std::set<QString> states;
    for (int draw = 0; draw < 1000; ++draw) {
        const QString state = CreateOAuthState();
        ASSERT_EQ(state.size(), 40);
        ASSERT_TRUE(state.startsWith(QStringLiteral("client2020"))) << qPrintable(state);
        for (const QChar symbol : state.mid(10)) {
            ASSERT_TRUE((symbol >= u'0' && symbol <= u'9') || (symbol >= u'A' && symbol <= u'Z')) << qPrintable(state);
            seen.insert(symbol);
        }
        states.insert(state);
    }
    // Ten digits and 26 capital letters.
    EXPECT_EQ(seen.size(), 36u);
    EXPECT_EQ(states.size(), 1000u);
}

// The result tells only whether the body is a JSON object, not whether it holds a code. A field
// that is missing or not a string reads as empty: a UserAgent of 5 gives true and "". Text after
// the object spoils the whole body, so Code stays empty there although it could be seen.
TEST(OAuthRelayAnswerTest, ReadsTheThreeStringsOfAnObjectOnly) {
    struct TCase {
        QByteArray Body;
        bool IsObject;
        QString Code, UserAgent, ResponseUrl;
    };
    const TCase cases[] = {
        {R"({"Code":"c/1","UserAgent":"ua","ResponseUrl":"https://r/x"})", true, "c/1", "ua", "https://r/x"},
        {R"({"Code":"c","UserAgent":5,"ResponseUrl":null,"Extra":[1]})", true, "c", "", ""},
        {R"({})", true, "", "", ""},
        {R"({"Code":""})", true, "", "", ""},
        {R"(["Code"])", false, "", "", ""},
        {R"("Code")", false, "", "", ""},
        {R"({"Code":"c"} trailing)", false, "", "", ""},
        {"", false, "", "", ""},
        {"\xff\xfe", false, "", "", ""},
    };
    for (const TCase& testCase : cases) {
        // A new record for each case, so that a value from the case before cannot pass for one
        // that was read.
        TOAUTHPollingThreadCodeReceivedMessageRecord record;
        EXPECT_EQ(ReadOAuthRelayAnswer(testCase.Body, record), testCase.IsObject) << testCase.Body.constData();
        EXPECT_EQ(record.Code, testCase.Code) << testCase.Body.constData();
        EXPECT_EQ(record.UserAgent, testCase.UserAgent);
        EXPECT_EQ(record.ResponseUrl, testCase.ResponseUrl);
    }
}

// The relay answers "not yet" three times; each is followed by a pause of a second, then the code arrives.
TEST_F(OAUTHPollingThreadTest, PausesAfterEachAnswerWithoutCodeThenPostsOneCode) {
    // Both statuses mean "no code yet". The 204 gets an empty body, since HTTP allows none with
    // it.
    for (const int status : {404, 204}) {
        mOAuth.Reset();
        mReceiver.Codes.clear();
        for (int times = 0; times < 3; ++times)
            mOAuth.AddReply(cPollPath, Reply(status, status == 204 ? QByteArray() : "{\"Message\":\"none\"}"));
        // The code is percent-encoded: %2F%2B%3D%25 stands for "/+=%". The receiver must get it
        // decoded exactly once, while ResponseUrl must keep the address as it was sent.
        const QString redirect = mOAuth.RelayUrl() + QStringLiteral("/webapi/oauth2?code=%2F%2B%3D%25&state=") + mState;
        // The user consents before the polling starts, so the code is already waiting. The three
        // queued replies are used up first, and the fourth poll is the one that gets it.
        ASSERT_EQ(ConsentAsUser(redirect), QStringLiteral("Signed in. You may close this window."));
        const TClock::time_point start = TClock::now();
        TThreadPtr thread = StartPolling();
        ASSERT_TRUE(ProcessEventsUntil([&] { return mReceiver.Count() > 0; }, 20000));
        // Three pauses of a second make 3000 ms; the bound leaves a tenth for inexact timers.
        EXPECT_GE(MillisecondsSince(start), 2700) << status;
        // The thread is ended and the remaining events are delivered before counting, so a second
        // code posted late would be seen.
        thread.reset();
        QCoreApplication::processEvents();
        ASSERT_EQ(mReceiver.Codes.size(), 1u);
        EXPECT_TRUE(mReceiver.Failures.empty());
        EXPECT_EQ(mReceiver.Codes[0].Code, QStringLiteral("/+=%"));
        EXPECT_EQ(mReceiver.Codes[0].UserAgent, QStringLiteral("qrv_test_browser"));
        EXPECT_EQ(mReceiver.Codes[0].ResponseUrl, redirect);
        const std::vector<TTestCloudRequest> polls = mOAuth.Requests(cPollPath);
        ASSERT_EQ(polls.size(), 4u);
        EXPECT_EQ(polls[3].Query, QStringLiteral("state=") + mState);
        EXPECT_EQ(polls[3].Header(QStringLiteral("Host")), QStringLiteral("relay.localhost:%1").arg(mOAuth.Port()));
    }
}

// An answer with status 200 ends the polling even if it is useless, unlike the 404 and 204 above.
// An object without a usable code and a body that is no object get different texts, in which
// $Application stands literally.
TEST_F(OAUTHPollingThreadTest, AnAnswerWithoutCodePostsOneFailure) {
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"Code":""})", QStringLiteral("$Application OAuth server returned empty token")},
        {R"({"Code":5})", QStringLiteral("$Application OAuth server returned empty token")},
        {R"(["no object"])", QStringLiteral("The $Application OAuth server's answer could not be read")},
        {"<html>", QStringLiteral("The $Application OAuth server's answer could not be read")},
    };
    for (const auto& [body, error] : cases) {
        // Cleared so that the wait below cannot end on the failure of the case before. Codes needs
        // no clearing, since none may ever come here.
        mReceiver.Failures.clear();
        mOAuth.Reset();
        mOAuth.AddReply(cPollPath, Reply(200, body));
        TThreadPtr thread = StartPolling();
        ASSERT_TRUE(ProcessEventsUntil([&] { return mReceiver.Count() > 0; }, 10000));
        // The thread ends after its one message.
        ASSERT_TRUE(ProcessEventsUntil([&] { return thread->Finished(); }, 10000));
        thread.reset();
        QCoreApplication::processEvents();
        EXPECT_EQ(mReceiver.Failures, std::vector<QString>{error}) << body.constData();
        EXPECT_TRUE(mReceiver.Codes.empty());
        EXPECT_EQ(mOAuth.Requests(cPollPath).size(), 1u);
    }
}

// A relay that fails, cannot be reached, is not trusted or sends the poll to plain http: polled again each second,
// nothing posted, nothing sent over http.
TEST_F(OAUTHPollingThreadTest, FailingRelayIsPolledEachSecondAndNothingIsPosted) {
    const TTestCertificateAuthority otherCa(QStringLiteral("Untrusted Relay CA"));
    TTestCloud untrusted(otherCa.IssueServer(QStringLiteral("127.0.0.1")));
    TTestCloud plain(TTestInstallation::Get().Server());
    // Port 1 of the loopback address, where no server is expected to listen, so that the
    // connection is refused.
    const QString refused = QStringLiteral("https://127.0.0.1:1/api/oauth/getcodeClient");
    // Each redirect is followed from a fresh poll of the relay. The fifth request therefore
    // arrives only if the thread got over all four failures before it.
    mOAuth.AddReply(cPollPath, Reply(500, "failing"));
    mOAuth.AddReply(cPollPath, RedirectTo(refused));
    mOAuth.AddReply(cPollPath, RedirectTo(untrusted.Url(cPollPath)));
    mOAuth.AddReply(cPollPath,
                    RedirectTo(plain.Url(cPollPath).replace(QStringLiteral("https:"), QStringLiteral("http:"))));
    mOAuth.AddReply(cPollPath, Reply(500, "failing"));
    const TClock::time_point start = TClock::now();
    TThreadPtr thread = StartPolling();
    // Needs no event processing, since the thread polls by itself. Anything it posted meanwhile
    // stays in the queue until processEvents below, so the count of 0 covers the whole run.
    ASSERT_TRUE(mOAuth.WaitForRequests(cPollPath, 5, 20000));
    // Four pauses lie between five polls, so 4000 ms less a tenth.
    EXPECT_GE(MillisecondsSince(start), 3600);
    thread.reset();
    QCoreApplication::processEvents();
    EXPECT_EQ(mReceiver.Count(), 0u);
    EXPECT_TRUE(untrusted.Requests().empty());
    EXPECT_TRUE(plain.Requests().empty());
}

// Destroying the thread while the relay holds a poll, or while it pauses, ends it at once and posts nothing; no poll
// follows.
TEST_F(OAUTHPollingThreadTest, DestroyEndsAHeldPollOrAPauseWithinASecond) {
    for (const bool holding : {true, false}) {
        mOAuth.Reset();
        // The held reply lasts far longer than the second allowed below, so the thread has to
        // break off the poll and not wait for its answer.
        mOAuth.AddReply(cPollPath, holding ? Reply(404, "held", TestMs(20000)) : Reply(404, "none"));
        TThreadPtr thread = StartPolling();
        ASSERT_TRUE(mOAuth.WaitForRequests(cPollPath, 1, 10000));
        // Time for the answer "none" to reach the thread, which then pauses; should it take longer, the destroy
        // meets the poll instead, which must end at once as well.
        QThread::msleep(100);
        const TClock::time_point start = TClock::now();
        // Returns once the thread has ended, so the time taken here is what the ending costs the
        // caller.
        thread.reset();
        EXPECT_LT(MillisecondsSince(start), TestMs(1000)) << holding;
        // Puts a code within reach only after the thread is gone. A poll that still came would
        // fetch it, and both the receiver and the request count would show it.
        mOAuth.KeepCode(mState, QStringLiteral("too late"));
        ProcessEventsFor(1200); // the next poll, a second after the last, and its code would come now
        EXPECT_EQ(mReceiver.Count(), 0u);
        EXPECT_EQ(mOAuth.Requests(cPollPath).size(), 1u);
    }
}

// Creating the thread must not start it; only Start does. Releasing one that never ran must return
// as well.
TEST_F(OAUTHPollingThreadTest, NeverStartedThreadNeverPolls) {
    TThreadPtr thread = TDllSafeThread::Create<TOAUTHPollingThread>(&mReceiver, mState);
    ProcessEventsFor(200); // a thread that ran anyway would poll at once
    thread.reset();
    EXPECT_TRUE(mOAuth.Requests(cPollPath).empty());
}

// The client and its main host are taken from the file only together, because a client is known
// only to its own host. Regional hosts are taken only when both are present, and each one left out
// is derived from the main host.
TEST(OAuthSettingsTest, DefaultsAndSmokeballClientAndHostChangeTogether) {
    const TOAuthSettings defaults = ReadOAuthSettings(TSettingsFile::Parse(""));
    EXPECT_EQ(defaults.SmokeballClientId, QStringLiteral("7hw2kq9rzt4mx8vb1ncl5sd3pe"));
    EXPECT_EQ(defaults.SmokeballAuthorizationHost, QStringLiteral("https://auth.staging.smokeball.example"));
    EXPECT_EQ(defaults.SmokeballAuthorizationHostAU, QStringLiteral("https://auth.staging.smokeball.example.au"));
    EXPECT_EQ(defaults.SmokeballAuthorizationHostUK, QStringLiteral("https://auth.staging.smokeball.example.uk"));
    // Without the client and its host, no host of the file is taken.
    for (const char* file : {"[Smokeball]\nAuthorizationHost=https://auth.other.test\n",
                             "[Smokeball]\nAuthorizationHostAU=https://au.other.test\n",
                             "[Smokeball]\nAuthorizationHostUK=https://uk.other.test\nClientId=abc\n",
                             "[Smokeball]\nAuthorizationHostAU=https://au.other.test\n"
                             "AuthorizationHostUK=https://uk.other.test\n"}) {
        // Each of these files lacks the client, the main host or both, so the defaults stay
        // complete and no mixture of the two sources arises.
        const TOAuthSettings partial = ReadOAuthSettings(TSettingsFile::Parse(file));
        EXPECT_EQ(partial.SmokeballClientId, defaults.SmokeballClientId) << file;
        EXPECT_EQ(partial.SmokeballAuthorizationHost, defaults.SmokeballAuthorizationHost) << file;
        EXPECT_EQ(partial.SmokeballAuthorizationHostAU, defaults.SmokeballAuthorizationHostAU) << file;
        EXPECT_EQ(partial.SmokeballAuthorizationHostUK, defaults.SmokeballAuthorizationHostUK) << file;
    }
    const TOAuthSettings both =
        ReadOAuthSettings(TSettingsFile::Parse("[Smokeball]\nClientId=abc\nAuthorizationHost=https://"
                                               "auth.other.test:8443/\n[OAuth]\nRelay=https://r.test/\n"));
    EXPECT_EQ(both.SmokeballClientId, QStringLiteral("abc"));
    EXPECT_EQ(both.SmokeballAuthorizationHost, QStringLiteral("https://auth.other.test:8443"));
    EXPECT_EQ(both.SmokeballAuthorizationHostAU, QStringLiteral("https://auth.other.test.au:8443"));
    EXPECT_EQ(both.SmokeballAuthorizationHostUK, QStringLiteral("https://auth.other.test.uk:8443"));
    EXPECT_EQ(both.Relay, QStringLiteral("https://r.test"));
    // Regional hosts given in the file replace the derived ones, and they lose a closing slash in
    // the same way.
    const TOAuthSettings all = ReadOAuthSettings(TSettingsFile::Parse(
        "[Smokeball]\nClientId=abc\nAuthorizationHost=https://auth.other.test\n"
        "AuthorizationHostAU=https://au.other.test/\nAuthorizationHostUK=https://uk.other.test\n"));
    EXPECT_EQ(all.SmokeballAuthorizationHostAU, QStringLiteral("https://au.other.test"));
    EXPECT_EQ(all.SmokeballAuthorizationHostUK, QStringLiteral("https://uk.other.test"));
}

} // namespace
