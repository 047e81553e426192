/*
 * Runs the two asynchronous HTTPS clients against a local test cloud and checks which events they
 * fire, in which order and on which thread. A test queues the cloud's replies, attaches handlers
 * that append to one shared list, sends requests, and then processes events until the expected
 * number of responses has come. The assertions read that list together with the requests the cloud
 * recorded, so both ends of a call are compared. The last test leaves the clients out and gives a
 * request straight to the worker thread, with a receiver object of its own.
 */
#include "../EventLoopTestSupport.h"
#include "../TestApplication.h"
#include "CompanionLibraryCopies.h"
#include "TestCloud.h"
#include "Unit_HttpsWithCertCheckAsync.h"
#include "Unit_HttpsWithCertCheckAsyncWithErrors.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Upper limit of a wait, not a fixed pause. The wait helpers get this plain number, whereas the
// clients' time-out has to be passed through TestMs here to reach the same length.
constexpr int cWaitMs = 10000;
// The requests' own time-out, as long as a wait for them.
const int cTimeout = TestMs(cWaitMs);
const QString cJson = QStringLiteral("application/json");

// One event of either kind. A log handler receives only a sender and a message, so a log entry
// keeps its text in Response and leaves Identifier at 0 and Error empty.
struct TFired {
    QString Kind; // "log" or "response"
    QObject* Sender = nullptr;
    int Identifier = 0;
    QString Response;
    QString Error;
    // Worked out while the handler runs, so it shows where the event was really delivered and not
    // where the request was made.
    bool OnCreatingThread = false;
};

// GoogleTest builds a new fixture object for each test, so the cloud and the list start empty. The
// clients are locals of the test bodies and go before mFired, which their handlers reach through
// this.
class HttpsWithCertCheckAsyncTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QCoreApplication>(); }
    // With an untrusted library every request would fail unsent, as a later test shows. A fatal
    // failure in SetUp keeps the test body from running, so the cause is reported once and not as
    // many odd mismatches.
    void SetUp() override { ASSERT_TRUE(TrustedCompanionLibrary().IsTrusted()); }

    // Records every event of aClient in the order it fires.
    template <typename TClient>
    void Record(TClient& aClient, void (TClient::*aSetLog)(THttpsWithCertCheckAsyncClient::TLogEvent)) {
        // Taken as the creating thread, so Record has to be called on the thread that made the
        // client. The log setter comes in as a member pointer because the two clients name it
        // differently, while SetOnResponse is common to both.
        QThread* creatingThread = QThread::currentThread();
        aClient.SetOnResponse(
            [this, creatingThread](QObject* aSender, int aIdentifier, const QString& aResponse, const QString& aError) {
                mFired.push_back({QStringLiteral("response"), aSender, aIdentifier, aResponse, aError,
                                  QThread::currentThread() == creatingThread});
            });
        (aClient.*aSetLog)([this, creatingThread](QObject* aSender, const QString& aMessage) {
            mFired.push_back(
                {QStringLiteral("log"), aSender, 0, aMessage, QString(), QThread::currentThread() == creatingThread});
        });
    }

    // Leaves log events out, so that a wait for a response is not ended by the log event that
    // precedes a failure.
    std::size_t Responses() const {
        return std::count_if(mFired.begin(), mFired.end(), [](const TFired& f) { return f.Kind == "response"; });
    }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    std::vector<TFired> mFired;
};

TEST_F(HttpsWithCertCheckAsyncTest, ResultsArriveInOrderOnTheCreatingThread) {
    THttpsWithCertCheckAsync client(TrustedCompanionLibrary());
    Record(client, &THttpsWithCertCheckAsync::SetOnDebugLog);
    // Only the first reply is held back, by 300 ms. If the requests ran side by side, 2 and 3
    // would finish before 1, so the order 1, 2, 3 below shows that they run one after another.
    for (int i = 1; i <= 3; ++i)
        mCloud.AddReply({200, "body " + QByteArray::number(i), i == 1 ? 300 : 0});
    client.GetNoAuth(1, mCloud.Url(QStringLiteral("/first")), cJson, QStringLiteral("default"), cTimeout);
    client.PostBearerAuth(2, mCloud.Url(QStringLiteral("/second")), QStringLiteral("{}"), QStringLiteral("token"),
                          cJson, QStringLiteral("default"), cTimeout);
    client.DeleteBasicAuth(3, mCloud.Url(QStringLiteral("/third")), QStringLiteral("user"), QStringLiteral("password"),
                           cJson, QStringLiteral("default"), cTimeout);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Responses() == 3; }, cWaitMs));
    ASSERT_EQ(mFired.size(), 3u) << "no log events for successful requests";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(mFired[i].Identifier, i + 1);
        EXPECT_EQ(mFired[i].Response, QStringLiteral("body %1").arg(i + 1));
        EXPECT_EQ(mFired[i].Error, QString());
        EXPECT_EQ(mFired[i].Sender, &client);
        EXPECT_TRUE(mFired[i].OnCreatingThread);
    }
    // The cloud's own record proves that the order also held on the wire, and that each call used
    // its method and its kind of authorization.
    const std::vector<TTestCloudRequest> requests = mCloud.Requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].Path, QStringLiteral("/first"));
    EXPECT_EQ(requests[1].Method, QStringLiteral("POST"));
    EXPECT_EQ(requests[1].Header(QStringLiteral("Authorization")), QStringLiteral("Bearer token"));
    EXPECT_EQ(requests[2].Method, QStringLiteral("DELETE"));
    // Only the scheme is compared; the encoded user and password are not checked here.
    EXPECT_TRUE(requests[2].Header(QStringLiteral("Authorization")).startsWith(QStringLiteral("Basic ")));
}

// With an empty password the user argument itself is taken as the token, so "user-token" goes out
// unencoded behind "Bearer".
TEST_F(HttpsWithCertCheckAsyncTest, BasicAuthWithoutPasswordIsSentAsBearer) {
    THttpsWithCertCheckAsyncWithErrors client(TrustedCompanionLibrary());
    Record(client, &THttpsWithCertCheckAsyncWithErrors::SetOnLog);
    mCloud.AddReply({200, "ok"});
    client.PutBasicAuth(7, mCloud.Url(), QStringLiteral("{}"), QStringLiteral("user-token"), QString(), cJson,
                        QStringLiteral("default"), cTimeout);
    ASSERT_TRUE(ProcessEventsUntil([&] { return Responses() == 1; }, cWaitMs));
    ASSERT_EQ(mCloud.Requests().size(), 1u);
    EXPECT_EQ(mCloud.Requests()[0].Method, QStringLiteral("PUT"));
    EXPECT_EQ(mCloud.Requests()[0].Header(QStringLiteral("Authorization")), QStringLiteral("Bearer user-token"));
}

// A failed request answers its default result with an error, after one log event with the long text.
TEST_F(HttpsWithCertCheckAsyncTest, FailuresGiveTheDefaultResultAndTheTwinsErrorTexts) {
    // The certificate is issued for the loopback address but by an authority other than the one of
    // mCloud's server, so the case is about the issuer.
    const TTestCertificateAuthority otherCa(QStringLiteral("Other CA"));
    TTestCloud rogue(otherCa.IssueServer(QStringLiteral("127.0.0.1")));
    const QString url = mCloud.Url(QStringLiteral("/items"));
    const QString longText = QStringLiteral("Error querying ") + url + QStringLiteral(". ResponseStatus=");
    // The short error is the reason phrase, or "HTTP" and the number where there is none, followed
    // by " - " and the body if one came. So 404 with "x" gives "Not Found - x", 429 without a body
    // gives "HTTP 429", and 422 with "bad field" gives "HTTP 422 - bad field". The long text puts
    // the bare number in ResponseCode instead, as in "ResponseCode=429".
    const struct {
        const char* Case;
        TTestCloudReply Reply;
        QString Url;
        int Timeout;
        QString Log;        // the log text and the plain client's error
        QString ShortError; // the error of the twin with short errors; empty: only its start is known
        QString ShortErrorStart;
    } cases[] = {
        {"not found",
         {404, "x"},
         url,
         cTimeout,
         longText + QStringLiteral("ProtocolError, ResponseCode=Not Found, ResponseBody=x"),
         QStringLiteral("Not Found - x"),
         {}},
        {"server error without body",
         {500, ""},
         url,
         cTimeout,
         longText + QStringLiteral("ProtocolError, ResponseCode=Internal Server Error, ResponseBody="),
         QStringLiteral("Internal Server Error"),
         {}},
        // Statuses without a reason phrase: the error must not be empty, or the receiver takes it for success.
        {"too many requests without body",
         {429, ""},
         url,
         cTimeout,
         longText + QStringLiteral("ProtocolError, ResponseCode=429, ResponseBody="),
         QStringLiteral("HTTP 429"),
         {}},
        {"insufficient storage without body",
         {507, ""},
         url,
         cTimeout,
         longText + QStringLiteral("ProtocolError, ResponseCode=507, ResponseBody="),
         QStringLiteral("HTTP 507"),
         {}},
        {"unprocessable with body",
         {422, "bad field"},
         url,
         cTimeout,
         longText + QStringLiteral("ProtocolError, ResponseCode=422, ResponseBody=bad field"),
         QStringLiteral("HTTP 422 - bad field"),
         {}},
        {"time-out", {200, "late", 5000}, url, 300, {}, QStringLiteral("Connect timeout"), {}},
        {"untrusted server", {}, rogue.Url(), cTimeout, {}, {}, QStringLiteral("TrustFailure - ")},
    };
    // The time-out case allows 300 ms for a reply held for 5000, so the client has to give up by
    // itself long before the general wait ends.
    for (const auto& testCase : cases) {
        for (const bool shortErrors : {false, true}) {
            // Each run starts with an empty list and a new client, which is why the log is at
            // index 0 and the response at index 1 below.
            mFired.clear();
            // Handlers are attached through the concrete type, since Record needs that client's
            // own log setter. Moving the pointer here afterwards changes only the owner; the
            // object and its handlers stay the same.
            std::unique_ptr<THttpsWithCertCheckAsyncClient> client;
            if (shortErrors) {
                auto twin = std::make_unique<THttpsWithCertCheckAsyncWithErrors>(TrustedCompanionLibrary());
                Record(*twin, &THttpsWithCertCheckAsyncWithErrors::SetOnLog);
                client = std::move(twin);
            } else {
                auto plain = std::make_unique<THttpsWithCertCheckAsync>(TrustedCompanionLibrary());
                Record(*plain, &THttpsWithCertCheckAsync::SetOnDebugLog);
                client = std::move(plain);
            }
            // Also queued for the untrusted server, whose request never reaches mCloud. That case
            // is last, so its unused replies cannot be handed to another case.
            mCloud.AddReply(testCase.Reply);
            client->GetNoAuth(42, testCase.Url, cJson, QStringLiteral("the default"), testCase.Timeout);
            ASSERT_TRUE(ProcessEventsUntil([&] { return Responses() == 1; }, cWaitMs)) << testCase.Case;
            // One log event and one response, no more: a failure is neither logged twice nor
            // answered twice.
            ASSERT_EQ(mFired.size(), 2u) << testCase.Case;
            const TFired& log = mFired[0];
            const TFired& response = mFired[1];
            EXPECT_EQ(log.Kind, QStringLiteral("log")) << testCase.Case;
            EXPECT_TRUE(log.Response.startsWith(QStringLiteral("Error querying ") + testCase.Url)) << testCase.Case;
            // The time-out and the untrusted server leave Log empty; for them only the start of
            // the text, checked above, is fixed.
            if (!testCase.Log.isEmpty()) {
                EXPECT_EQ(log.Response, testCase.Log) << testCase.Case;
            }
            EXPECT_EQ(response.Identifier, 42) << testCase.Case;
            EXPECT_EQ(response.Response, QStringLiteral("the default")) << testCase.Case;
            // The plain client passes its log text on as the error. Comparing the two with each
            // other covers the cases without a full expected text as well.
            if (!shortErrors) {
                EXPECT_EQ(response.Error, log.Response) << testCase.Case;
            } else if (!testCase.ShortError.isEmpty()) {
                EXPECT_EQ(response.Error, testCase.ShortError) << testCase.Case;
            } else {
                EXPECT_TRUE(response.Error.startsWith(testCase.ShortErrorStart))
                    << testCase.Case << ": " << response.Error.toStdString();
            }
        }
    }
    // The trust failure comes during the TLS handshake, before any HTTP request is written, so the
    // server has nothing to record.
    EXPECT_TRUE(rogue.Requests().empty());
}

TEST_F(HttpsWithCertCheckAsyncTest, UntrustedLibraryFailsEveryRequestWithoutSendingIt) {
    const TCompanionLibrary unsignedLibrary(CompanionLibraryCopy(QStringLiteral("async-unsigned")));
    THttpsWithCertCheckAsyncWithErrors client(unsignedLibrary);
    Record(client, &THttpsWithCertCheckAsyncWithErrors::SetOnLog);
    client.PostNoAuth(5, mCloud.Url(), QStringLiteral("{}"), cJson, QStringLiteral("default"), cTimeout);
    // The refusal is not raised from PostNoAuth but arrives as an ordinary response through the
    // event loop, so a caller handles it like any other failed request.
    ASSERT_TRUE(ProcessEventsUntil([&] { return Responses() == 1; }, cWaitMs));
    EXPECT_EQ(mFired.back().Error, QStringLiteral("UnknownError - Invalid dll"));
    EXPECT_EQ(mFired.back().Response, QStringLiteral("default"));
    EXPECT_TRUE(mCloud.Requests().empty());
}

TEST_F(HttpsWithCertCheckAsyncTest, DestroyingAClientSendsNoQueuedRequestAndFiresNothing) {
    for (const bool shortErrors : {false, true}) {
        mFired.clear();
        // A cloud for each run, so that the request counts below start from zero for both clients.
        TTestCloud cloud(TTestInstallation::Get().Server());
        cloud.AddReply({200, "slow", 500});
        {
            std::unique_ptr<THttpsWithCertCheckAsyncClient> client;
            if (shortErrors)
                client = std::make_unique<THttpsWithCertCheckAsyncWithErrors>(TrustedCompanionLibrary());
            else
                client = std::make_unique<THttpsWithCertCheckAsync>(TrustedCompanionLibrary());
            // Set through the base class, which serves both clients alike; only responses are
            // recorded in this test.
            client->SetOnResponse([this](QObject*, int aIdentifier, const QString&, const QString&) {
                mFired.push_back({QStringLiteral("response"), nullptr, aIdentifier, {}, {}, true});
            });
            for (int id = 1; id <= 3; ++id)
                client->GetNoAuth(id, cloud.Url(), cJson, QString(), cTimeout);
            // Makes sure that the client is destroyed with one request under way and two still
            // queued. Without this wait it could be gone before the first was sent, and the final
            // count of 1 would not hold.
            ASSERT_TRUE(cloud.WaitForRequests(1, cWaitMs));
            // The first request is in progress; its result is posted but must not fire.
        }
        QCoreApplication::processEvents();
        // This wait is meant to run out: a queued request that outlived the client would show up
        // at the cloud within it. Events are processed before and after, so a late response would
        // be caught too.
        EXPECT_FALSE(cloud.WaitForRequests(2, 300));
        QCoreApplication::processEvents();
        EXPECT_TRUE(mFired.empty());
        EXPECT_EQ(cloud.Requests().size(), 1u);
    }
}

// The worker hands a request of an unknown method back as a failure without any call.
TEST_F(HttpsWithCertCheckAsyncTest, UnknownCommandTypeIsNotSent) {
    // Takes the place of a client as the target of the worker's events. The type is compared
    // before each cast, and the data is kept at once because Qt deletes a posted event after
    // delivering it.
    struct TReceiver : QObject {
        bool event(QEvent* aEvent) override {
            if (aEvent->type() == WM_HTTPS_ASYNC_RESPONSE)
                Responses.push_back(
                    static_cast<THttpsAsyncMessage<THttpsWithCertCheckAsyncThreadResponseRecord>*>(aEvent)->Record());
            else if (aEvent->type() == WM_HTTPS_ASYNC_LOG)
                Logs.push_back(static_cast<THttpsAsyncMessage<THttpsWithCertCheckAsyncThreadLogRecord>*>(aEvent)
                                   ->Record()
                                   .LogMessage);
            return QObject::event(aEvent);
        }
        std::vector<THttpsWithCertCheckAsyncThreadResponseRecord> Responses;
        QStringList Logs;
    } receiver;
    // Declared after the receiver and so destroyed before it, which keeps the worker from posting
    // to an object that is gone. The function returns the log text unchanged, so the error
    // expected below equals the log.
    THttpsWithCertCheckAsyncThread worker(
        &receiver, [](const THttpsWithCertCheckResponse&, const QString& aLog) { return aLog; },
        TrustedCompanionLibrary());
    auto request = std::make_unique<THttpsWithCertCheckAsyncThreadRequestRecord>();
    request->Identifier = 9;
    request->CommandType = 6;
    request->Url = mCloud.Url();
    request->DefaultResult = QStringLiteral("default");
    worker.AddRequest(std::move(request));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !receiver.Responses.empty(); }, cWaitMs));
    // No call was made, so ResponseCode stays empty and the reason stands where the body would be.
    const QString log =
        QStringLiteral("Error querying ") + mCloud.Url() +
        QStringLiteral(". ResponseStatus=UnknownError, ResponseCode=, ResponseBody=Invalid commandtype");
    // The wait above looks only for the response, so finding the log here shows that it was
    // delivered no later.
    EXPECT_EQ(receiver.Logs, QStringList{log});
    EXPECT_EQ(receiver.Responses[0].Identifier, 9);
    EXPECT_EQ(receiver.Responses[0].Response, QStringLiteral("default"));
    EXPECT_EQ(receiver.Responses[0].Error, log);
    EXPECT_TRUE(mCloud.Requests().empty());
}

} // namespace
