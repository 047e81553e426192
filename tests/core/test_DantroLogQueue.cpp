/*
 * Exercises a log queue against a local test cloud and checks what reaches its bulk log endpoint,
 * when, and in which bytes. Tests put records in through the fixture's Queue, then flush them with
 * an argument that decides whether the call waits for the answer. The queue asks the fixture for
 * the signed-in user, the log host and the time through callbacks, so a test steers it by
 * assigning mSignIn or mNow before the next call. The security token travels separately, through a
 * global setter that has to be emptied again after the test.
 */
#include "../TestApplication.h"
#include "../transport/CompanionLibraryCopies.h"
#include "TestCloud.h"
#include "TestInstallation.h"
#include "Unit_DantroLogQueue.h"
#include "Unit_HttpsWithCertCheckAsync.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {

constexpr int cWaitMs = 20000;

class DantroLogQueueTest : public testing::Test {
protected:
    // The installation and its server are shared by the suite, while gtest builds a new fixture,
    // and with it a new mCloud, for each test; request counts therefore start at zero every time.
    static void SetUpTestSuite() {
        TTestInstallation::Get();
        EnsureTestApplication<QApplication>();
    }

    // The starting point is a signed-in user with a log host and a token. Tests for the signed-out
    // or hostless state clear the single field they need afterwards.
    void SetUp() override {
        mSignIn.UserGuid = QStringLiteral("{USER-1}");
        mSignIn.TenantGuid = QStringLiteral("{TENANT-1}");
        mSignIn.Email = QStringLiteral("jan@example.com");
        mSignIn.DantroHost = mCloud.Url(QStringLiteral("/dantro"));
        SetSecurityToken(QStringLiteral("token-42"));
    }
    // The token lives outside the fixture, so without this it would still be set when the next
    // test starts.
    void TearDown() override { SetSecurityToken(QString()); }

    void Queue(TQuorvane2014CommunicationLogTypeEnum aSource, const QString& aText) {
        mQueue.QueueLogRecord(mQueue.FillLogRecord(aSource, aText));
    }

    // Members are built in this order and destroyed in reverse, so the client, the sign-in record
    // and the clock value outlive the queue whose callbacks read them. Keep mQueue last.
    TTestCloud mCloud{TTestInstallation::Get().Server()};
    THttpsWithCertCheckAsync mClient{TrustedCompanionLibrary()};
    TQuorvane2014CommunicationEventGetTokenResultRecord mSignIn;
    // The fraction times 86400 gives 25690.5 seconds, which is 7 h, 8 min and 10.5 s. The half
    // second shows how the time is formatted: the expected batch says 10 and, one second later,
    // 11, so fractions are cut off and not rounded.
    double mNow = 45418.29734375; // 2024-05-06 07:08:10.5
    // The first callback returns a reference, so a later assignment to a field of mSignIn is seen
    // by the next call without telling the queue.
    TDantroLogQueue mQueue{mClient, [this]() -> const auto& {return mSignIn;
}, [this] { return mNow; }
}; // namespace
}
;

TEST_F(DantroLogQueueTest, UploadsOneBatchStampedAtUploadTime) {
    mSignIn.UserGuid.clear();
    mSignIn.Email.clear();
    Queue(eQuorvane2014CommunicationLogTypeOlvan,
          QStringLiteral("gettoken response: {\"SecurityToken\":\"********\"}"));
    mNow += 1.0 / 86400;
    Queue(eQuorvane2014CommunicationLogTypeQuib, QStringLiteral("Empty decoded pipe message. OriginalMessage=x/y"));
    EXPECT_TRUE(mQueue.Records().front().UserGuid.isEmpty());

    // Signed in afterwards: the records carry the user of the upload moment, not of their making.
    mSignIn.UserGuid = QStringLiteral("{USER-2}");
    mSignIn.Email = QStringLiteral("piet@example.com");
    mQueue.FlushDantroQueue(false);
    EXPECT_TRUE(mQueue.Records().empty());
    ASSERT_TRUE(mCloud.WaitForRequests(1, cWaitMs));

    const TTestCloudRequest request = mCloud.Requests().front();
    EXPECT_EQ(request.Method, QStringLiteral("POST"));
    EXPECT_EQ(request.Path, QStringLiteral("/dantro/bulklog"));
    EXPECT_EQ(request.Header(QStringLiteral("Authorization")), QStringLiteral("Bearer token-42"));
    EXPECT_TRUE(request.Header(QStringLiteral("Content-Type")).startsWith(QStringLiteral("application/json")));
    ASSERT_EQ(mCloud.BulkLogBatches().size(), 1u);
    // The whole body is compared as bytes, which fixes the key order, the escaped slash and the
    // short type codes too. ClientTime is the moment a record was made: the two differ by a second
    // although they leave in one upload.
    EXPECT_EQ(mCloud.BulkLogBatches().front(),
              QByteArray(R"([{"ClientTime":"2024-05-06 07:08:10","Message":"gettoken response: {\"SecurityToken\":)"
                         R"(\"********\"}","MessageType":"[OL]"},{"ClientTime":"2024-05-06 07:08:11",)"
                         R"("Message":"Empty decoded pipe message. OriginalMessage=x\/y","MessageType":"[QUIB]"}])"));

    // Sent once: a second moment finds nothing to send.
    mQueue.FlushDantroQueue(false);
    // The flush before this one had nothing to send, so the second request the cloud sees has to
    // carry this record.
    Queue(eQuorvane2014CommunicationLogTypeSelvor, QStringLiteral("GetUrl=x; Response={}"));
    mQueue.FlushDantroQueue(false);
    ASSERT_TRUE(mCloud.WaitForRequests(2, cWaitMs));
    EXPECT_EQ(mCloud.BulkLogBatches().size(), 2u);
}

TEST_F(DantroLogQueueTest, SignedOutKeepsAndNoLogHostDrops) {
    // An empty user guid is what counts as signed out; the flush then sends nothing and leaves the
    // record for a later one.
    mSignIn.UserGuid.clear();
    Queue(eQuorvane2014CommunicationLogTypeOlvan, QStringLiteral("gettoken error: refused"));
    mQueue.FlushDantroQueue(false);
    EXPECT_EQ(mQueue.Records().size(), 1u);

    mSignIn.UserGuid = QStringLiteral("{USER-1}");
    // Signed in but without a log host there is no address to send to, so the flush discards the
    // records, even when asked to wait.
    mSignIn.DantroHost.clear();
    mQueue.FlushDantroQueue(true);
    EXPECT_TRUE(mQueue.Records().empty());

    // A later batch to a known host is the first thing the log service ever sees.
    mSignIn.DantroHost = mCloud.Url(QStringLiteral("/dantro/"));
    Queue(eQuorvane2014CommunicationLogTypeQuib, QStringLiteral("after"));
    mQueue.FlushDantroQueue(false);
    ASSERT_TRUE(mCloud.WaitForRequests(1, cWaitMs));
    // A total of one shows that neither of the two earlier flushes reached the cloud.
    ASSERT_EQ(mCloud.Requests().size(), 1u);
    EXPECT_TRUE(mCloud.BulkLogBatches().front().contains("\"Message\":\"after\""));
}

TEST_F(DantroLogQueueTest, WaitingFlushReturnsOnceTheUploadIsAnswered) {
    bool answered = false;
    // The fixture does not connect the client's answers to the queue. This handler passes the
    // identifier on, so that the queue learns which upload has been answered.
    mClient.SetOnResponse([&](QObject*, int aIdentifier, const QString&, const QString&) {
        mQueue.BulkLogAnswered(aIdentifier);
        answered = true;
    });
    // Slower than the fixed half second the program end used to allow.
    mCloud.SetBulkLogDelay(1500);
    Queue(eQuorvane2014CommunicationLogTypeOlvan, QStringLiteral("last words"));
    mQueue.FlushDantroQueue(true);
    // Nothing waits between the flush and this check, so it can hold only if the flush itself
    // lasted until the delayed reply was handled.
    EXPECT_TRUE(answered);
    ASSERT_EQ(mCloud.BulkLogBatches().size(), 1u);
    EXPECT_TRUE(mCloud.BulkLogBatches().front().contains("last words"));
}

TEST_F(DantroLogQueueTest, ClearingDropsWithoutUpload) {
    Queue(eQuorvane2014CommunicationLogTypeOlvan, QStringLiteral("before sign-in"));
    mQueue.ClearDantroQueue();
    mQueue.FlushDantroQueue(false);
    // That nothing is sent can only be watched for a while; 300 ms is the price of this test when
    // it passes.
    EXPECT_FALSE(mCloud.WaitForRequests(1, 300));
}

TEST_F(DantroLogQueueTest, LogServiceAddressFromTheLogHost) {
    // An empty host stays empty, a bare name gets the scheme and a closing slash, and an address
    // that has a scheme gets just the slash, unless it already ends in one.
    const struct {
        QString mHost;
        QString mAddress;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("logs.example.com"), QStringLiteral("https://logs.example.com/")},
        {QStringLiteral("https://logs.example.com/api"), QStringLiteral("https://logs.example.com/api/")},
        {QStringLiteral("https://logs.example.com/"), QStringLiteral("https://logs.example.com/")},
    };
    for (const auto& hostCase : cases) {
        mSignIn.DantroHost = hostCase.mHost;
        EXPECT_EQ(mQueue.GetDantroBaseUrl(), hostCase.mAddress) << hostCase.mHost.toStdString();
    }
}

} // namespace
