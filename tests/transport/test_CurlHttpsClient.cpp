/*
 * Exercises TCurlHttpsClient over real sockets on the loopback address: request contents,
 * redirects, refused peers, size and time limits, cancelling and connection reuse. A test queues
 * replies on the fixture's mCloud, sends requests through a client, and then checks the returned
 * TResult as well as the requests the peer recorded. The order matters: a reply has to be queued
 * before the request that consumes it. Checks on what the peer saw prove things the result alone
 * can't, such as that a refused request was never sent. Time limits are checked with a steady
 * clock, with upper bounds passed through TestMs.
 */
#include "../TestTime.h"
#include "TestCloud.h"
#include "TestInstallation.h"
#include "Unit_CurlHttpsClient.h"

#include "../TestTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

// Whole milliseconds, truncated: 1499.9 ms counts as 1499, so a lower bound such as EXPECT_GE(…,
// 1500) needs the full time to have passed.
long long MillisecondsSince(TClock::time_point aStart) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - aStart).count();
}

// A plain TCP listener on 127.0.0.1 that tells whether anyone connected: a refused http address must never be
// reached.
class TPlainListener {
public:
    // Binding with the port left at 0 lets the system choose a free one, so parallel runs don't
    // collide. The chosen port is known only after the bind, which is why getsockname reads it
    // back into address.
    TPlainListener() {
        mSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // getsockname reads this as the buffer's size and overwrites it with the length used, so
        // it can't be a constant.
        socklen_t size = sizeof address;
        if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mSocket, 4) != 0 || ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            throw std::runtime_error("plain listener: no socket");
        mPort = ntohs(address.sin_port);
    }
    ~TPlainListener() { ::close(mSocket); }
    QString Url(const QString& aPath) const { return QStringLiteral("http://127.0.0.1:%1").arg(mPort) + aPath; }
    // A listening socket becomes readable once a connection waits in its queue. Nothing here
    // accepts connections, so one made earlier still shows up. The wait of up to 100 ms gives a
    // late connection time to appear; a time-out gives 0 and so false.
    bool Connected() const {
        pollfd entry{mSocket, POLLIN, 0};
        return ::poll(&entry, 1, 100) > 0;
    }

private:
    int mSocket = -1;
    int mPort = 0;
};

// gtest builds a new fixture for each test, so queued replies and recorded requests don't carry
// over from one test to the next.
class CurlHttpsClientTest : public ::testing::Test {
protected:
    CurlHttpsClientTest() : mCloud(TTestInstallation::Get().Server()) {}

    static TTestCloudReply Reply(int aStatus, const QByteArray& aBody) {
        TTestCloudReply reply;
        reply.Status = aStatus;
        reply.Body = aBody;
        return reply;
    }

    // A GET of aBytes that the peer sends at 10 bytes a second, with a deadline of 1.5 s or, when aMinBytesPerSecond
    // is above 0, that minimum rate instead (over aReadTimeoutMs); aDeadlineMs above 0 sets the deadline, also with a
    // minimum rate.
    TCurlHttpsClient::TResult GetTrickled(int aBytes, int aMinBytesPerSecond, int aDeadlineMs = 0,
                                          int aReadTimeoutMs = 1000) {
        TCurlHttpsClient::TOptions options;
        // Together with the default read time-out of 1000 ms this makes the 1500 ms deadline that
        // applies when neither a minimum rate nor a deadline is given.
        options.ConnectTimeoutMs = 500;
        options.ReadTimeoutMs = aReadTimeoutMs;
        options.MinBytesPerSecond = aMinBytesPerSecond;
        options.DeadlineMs = aDeadlineMs;
        TTestCloudReply trickle = Reply(200, QByteArray(aBytes, 'x'));
        // One byte each 100 ms: a body of 25 bytes takes about 2.5 s, one of 200 bytes about 20 s.
        // The gaps stay well below the read time-out of 1000 ms, so silence isn't what ends these
        // transfers.
        trickle.TrickleMs = 100;
        mCloud.AddReply(trickle);
        return TCurlHttpsClient(options).Get(mCloud.Url(QStringLiteral("/trickle")));
    }

    TTestCloud mCloud;
};

TEST_F(CurlHttpsClientTest, GetAndPostCarryHeadersBodyAndPreemptiveBasic) {
    mCloud.AddReply(Reply(200, "first"));
    mCloud.AddReply(Reply(404, "not here"));
    TCurlHttpsClient client;
    // The colon in the user name and the umlaut in the password check that both parts are joined
    // unchanged and encoded as UTF-8 before Base64.
    client.SetBasicAuth(QStringLiteral("user:x"), QStringLiteral("pässword"));
    const TCurlHttpsClient::TResult get =
        client.Get(mCloud.Url(QStringLiteral("/a?b=c")), {{"Accept", "application/json"}});
    const TCurlHttpsClient::TResult post =
        client.Post(mCloud.Url(QStringLiteral("/post")), "x=1&y=%20",
                    {{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Empty", ""}});

    EXPECT_TRUE(get.Succeeded()) << qPrintable(get.Error);
    EXPECT_EQ(get.Status, 200);
    EXPECT_EQ(get.Body, "first");
    // An HTTP error status is an answer, not a failed transfer: Error stays empty and the body is
    // kept, while Succeeded() is false.
    EXPECT_TRUE(post.Error.isEmpty()) << qPrintable(post.Error);
    EXPECT_FALSE(post.Succeeded());
    EXPECT_EQ(post.Status, 404);
    EXPECT_EQ(post.Body, "not here");

    const std::vector<TTestCloudRequest> requests = mCloud.Requests();
    // Two calls must give exactly two requests; waiting for a 401 before sending the credentials
    // would change the count. The assertion also guards the indexing below.
    ASSERT_EQ(requests.size(), 2u) << "Basic was sent only after a challenge";
    const QString basic =
        QStringLiteral("Basic ") + QString::fromLatin1(QStringLiteral("user:x:pässword").toUtf8().toBase64());
    EXPECT_EQ(requests[0].Method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].Query, QStringLiteral("b=c"));
    EXPECT_EQ(requests[0].Header(QStringLiteral("Accept")), QStringLiteral("application/json"));
    EXPECT_EQ(requests[0].Header(QStringLiteral("Authorization")), basic);
    EXPECT_EQ(requests[1].Method, QStringLiteral("POST"));
    EXPECT_EQ(requests[1].Body, "x=1&y=%20");
    EXPECT_EQ(requests[1].Header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
    EXPECT_EQ(requests[1].Header(QStringLiteral("Authorization")), basic);
    // The same client port on both requests means that they came over one TCP connection.
    EXPECT_EQ(requests[0].RemotePort, requests[1].RemotePort) << "the connection was not kept alive";
}

TEST_F(CurlHttpsClientTest, FollowsHttpsRedirectsAndAnswersWithTheLastReply) {
    TTestCloudReply redirect = Reply(302, "moved");
    redirect.Headers = {{QStringLiteral("Location"), mCloud.Url(QStringLiteral("/there"))}};
    mCloud.AddReply(redirect);
    mCloud.AddReply(Reply(200, "arrived"));
    const TCurlHttpsClient::TResult result = TCurlHttpsClient().Get(mCloud.Url(QStringLiteral("/here")));
    EXPECT_TRUE(result.Succeeded()) << qPrintable(result.Error);
    EXPECT_EQ(result.Body, "arrived");
    ASSERT_EQ(mCloud.Requests().size(), 2u);
    EXPECT_EQ(mCloud.Requests()[1].Path, QStringLiteral("/there"));
}

TEST_F(CurlHttpsClientTest, HeaderWithLineBreakFailsUnsent) {
    TCurlHttpsClient client;
    // A line break in the value, a line break in the name, and a colon in the name: each could
    // turn one header into something else on the wire.
    for (const TCurlHttpsClient::THeaders& headers :
         {TCurlHttpsClient::THeaders{{"X-A", "1\r\nX-Injected: 2"}}, TCurlHttpsClient::THeaders{{"X-A\n", "1"}},
          TCurlHttpsClient::THeaders{{"X-A: 1", "2"}}}) {
        const TCurlHttpsClient::TResult result = client.Get(mCloud.Url(QStringLiteral("/")), headers);
        EXPECT_FALSE(result.Error.isEmpty());
    }
    EXPECT_TRUE(mCloud.Requests().empty());
}

// Every refusal fails with an error text and no status, and nothing reaches a peer it must not.
TEST_F(CurlHttpsClientTest, RefusesUntrustedPeersAndPlainHttp) {
    const TTestCertificateAuthority otherCa(QStringLiteral("Untrusted Test CA"));
    TTestCloud untrusted(otherCa.IssueServer(QStringLiteral("127.0.0.1")));
    TTestCloud wrongHost(TTestInstallation::Get().Ca().IssueServer(QStringLiteral("127.0.0.2")));
    TPlainListener plain;
    TTestCloudReply toHttp = Reply(302, "");
    toHttp.Headers = {{QStringLiteral("Location"), plain.Url(QStringLiteral("/secret"))}};
    mCloud.AddReply(toHttp);

    TCurlHttpsClient client;
    client.SetBasicAuth(QStringLiteral("user"), QStringLiteral("secret"));
    // The last address begins at the accepted peer and is redirected to plain http, so the refusal
    // must also hold for redirect targets. That first hop is the single request mCloud records.
    for (const QString& url : {untrusted.Url(QStringLiteral("/")), wrongHost.Url(QStringLiteral("/")),
                               plain.Url(QStringLiteral("/")), mCloud.Url(QStringLiteral("/to-http"))}) {
        const TCurlHttpsClient::TResult result = client.Get(url);
        EXPECT_FALSE(result.Error.isEmpty()) << qPrintable(url);
        EXPECT_EQ(result.Status, 0) << qPrintable(url);
        EXPECT_TRUE(result.Body.isEmpty()) << qPrintable(url);
    }
    EXPECT_TRUE(untrusted.Requests().empty());
    EXPECT_TRUE(wrongHost.Requests().empty());
    EXPECT_FALSE(plain.Connected());
    EXPECT_EQ(mCloud.Requests().size(), 1u);
}

TEST_F(CurlHttpsClientTest, RepliesAboveTheLimitFail) {
    TCurlHttpsClient::TOptions options;
    options.MaxReplySize = 1000;
    TCurlHttpsClient client(options);
    // A chunked reply doesn't announce its length up front, so the limit has to hold for the bytes
    // as they arrive too, not just for a Content-Length.
    for (const bool chunked : {false, true}) {
        TTestCloudReply big = Reply(200, QByteArray(5000, 'x'));
        big.Chunked = chunked;
        mCloud.AddReply(big);
        const TCurlHttpsClient::TResult result = client.Get(mCloud.Url(QStringLiteral("/big")));
        EXPECT_EQ(result.Error, QStringLiteral("The reply is larger than 1000 bytes")) << chunked;
        EXPECT_TRUE(result.Body.isEmpty());
    }
    // Exactly 1000 bytes still fit: the limit is inclusive. The same client is used again, so the
    // refused replies must not have left it unusable.
    mCloud.AddReply(Reply(200, QByteArray(1000, 'y')));
    EXPECT_EQ(client.Get(mCloud.Url(QStringLiteral("/fits"))).Body.size(), 1000);
}

TEST_F(CurlHttpsClientTest, SilentPeerTimesOut) {
    TCurlHttpsClient::TOptions options;
    options.ReadTimeoutMs = 300;
    TTestCloudReply slow = Reply(200, "late");
    slow.DelayMs = TestMs(5000);
    mCloud.AddReply(slow);
    const TClock::time_point start = TClock::now();
    const TCurlHttpsClient::TResult result = TCurlHttpsClient(options).Get(mCloud.Url(QStringLiteral("/slow")));
    EXPECT_EQ(result.Error, QStringLiteral("The server did not answer within 300 ms"));
    // The bound lies below the peer's delay of TestMs(5000), so the time-out and not the late
    // reply must have ended the request.
    EXPECT_LT(MillisecondsSince(start), TestMs(3000));
}

// A peer that keeps sending a byte now and then, never silent for a read time-out, is ended by the request's
// deadline: the connect and read time-outs together.
TEST_F(CurlHttpsClientTest, ATricklingPeerIsEndedByTheDeadline) {
    const TClock::time_point start = TClock::now();
    // The whole body would need about 20 s, far more than the deadline of 500 + 1000 = 1500 ms.
    const TCurlHttpsClient::TResult result = GetTrickled(200, 0);
    EXPECT_EQ(result.Error, QStringLiteral("The request did not end within 1500 ms"));
    EXPECT_GE(MillisecondsSince(start), 1500);
    EXPECT_LT(MillisecondsSince(start), TestMs(8000));
}

// A download with a minimum rate instead takes as long as it stays above that rate, past the deadline, and ends
// when it falls below.
TEST_F(CurlHttpsClientTest, AMinimumRateLetsASlowTransferFinishAndEndsAStalledOne) {
    // The rate of 10 bytes a second is above the required 2, and 2.5 s is past the 1.5 s at which
    // the deadline would have ended it.
    const TCurlHttpsClient::TResult finished = GetTrickled(25, 2); // 2.5 s in all
    EXPECT_TRUE(finished.Succeeded()) << qPrintable(finished.Error);
    EXPECT_EQ(finished.Body, QByteArray(25, 'x'));

    const TClock::time_point start = TClock::now();
    // Here 10 bytes a second stay below the required 100, while the full body would take about 10
    // s, longer than the unscaled bound of 8 s.
    EXPECT_FALSE(GetTrickled(100, 100).Error.isEmpty());
    EXPECT_LT(MillisecondsSince(start), TestMs(8000));
}

// A deadline set with the minimum rate ends a transfer that keeps up the rate but would take longer.
TEST_F(CurlHttpsClientTest, ASetDeadlineHoldsAlsoWithAMinimumRate) {
    const TClock::time_point start = TClock::now();
    // The rate is judged over the machine's time: a slow handshake under load is no low rate.
    EXPECT_EQ(GetTrickled(100, 2, 1200, TestMs(1000)).Error, QStringLiteral("The request did not end within 1200 ms"));
    EXPECT_GE(MillisecondsSince(start), 1200);
    EXPECT_LT(MillisecondsSince(start), TestMs(8000));
}

TEST_F(CurlHttpsClientTest, AbortFromAnotherThreadEndsTheRequestAndTheClient) {
    TTestCloudReply slow = Reply(200, "late");
    slow.DelayMs = TestMs(10000);
    mCloud.AddReply(slow);
    TCurlHttpsClient client;
    std::thread aborter([&] {
        // Waiting until the peer has the request makes sure that Abort() hits a transfer in
        // progress, not a client that hasn't started yet.
        mCloud.WaitForRequests(1, 10000);
        client.Abort();
    });
    const TClock::time_point start = TClock::now();
    const TCurlHttpsClient::TResult result = client.Get(mCloud.Url(QStringLiteral("/slow")));
    aborter.join();
    EXPECT_EQ(result.Error, QStringLiteral("The request was cancelled"));
    EXPECT_LT(MillisecondsSince(start), TestMs(3000));
    EXPECT_TRUE(client.Aborted());
    // An abort is lasting: later calls on this client fail with the same error and send nothing,
    // so the peer's count stays at 1.
    EXPECT_EQ(client.Get(mCloud.Url(QStringLiteral("/after"))).Error, QStringLiteral("The request was cancelled"));
    EXPECT_EQ(mCloud.Requests().size(), 1u);
}

TEST_F(CurlHttpsClientTest, ClientsShareKeptAliveConnections) {
    mCloud.AddReply(Reply(200, "1"));
    mCloud.AddReply(Reply(200, "2"));
    // Each client is a temporary destroyed at the end of its statement, so the connection has to
    // outlive the client that opened it for the ports below to match.
    EXPECT_EQ(TCurlHttpsClient().Get(mCloud.Url(QStringLiteral("/1"))).Body, "1");
    EXPECT_EQ(TCurlHttpsClient().Get(mCloud.Url(QStringLiteral("/2"))).Body, "2");
    const std::vector<TTestCloudRequest> requests = mCloud.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].RemotePort, requests[1].RemotePort);
}

} // namespace
