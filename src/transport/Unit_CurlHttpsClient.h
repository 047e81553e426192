#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <atomic>
#include <mutex>

// The small HTTPS client for the peers that are not the cloud (OAuth relay and token endpoints, vendors' APIs, macro
// storage). One request at a time per client; a client may be used by one thread while another aborts it.
//
// What it always does:
// - https only, also for every redirect it follows (at most 5);
// - the peer's certificate and host name are verified against the installation's TLS trust bundle
//   ([Tls] TrustedCaBundle) alone; TLS 1.2 at least;
// - connections are kept alive for the next request to the same host, and TLS sessions and one parsed trust store
//   are shared by every client of the process;
// - a reply larger than the size limit fails;
// - a request ends at the latest by its deadline, whatever the peer sends: the connect and read time-outs together,
//   or DeadlineMs when set; a request with a minimum transfer rate and no DeadlineMs has no deadline;
// - Basic credentials, when set, go with the first request (not after a challenge), and never to another host that a
//   redirect leads to.
class TCurlHttpsClient {
public:
    struct TOptions {
        int ConnectTimeoutMs = 5000; // to the end of the TLS handshake
        int ReadTimeoutMs = 35000;   // the longest silence of the peer once connected
        bool FollowRedirects = true;
        qint64 MaxReplySize = 0; // bytes; 0 or less: the installation's [Cloud] MaxDownloadSize
        // Above 0: a slow but live transfer may take as long as it needs, and only fewer bytes a second than this,
        // over ReadTimeoutMs, end it; in place of the overall deadline unless DeadlineMs is set.
        int MinBytesPerSecond = 0;
        // Above 0: the longest a request may take in all, also with a minimum rate.
        int DeadlineMs = 0;
    };

    using THeaders = QList<QPair<QByteArray, QByteArray>>;

    struct TResult {
        int Status = 0;        // the HTTP status of the last reply; 0 when none arrived
        QByteArray Body;       // the reply's body, also of an error status; empty when Error is set
        QByteArray StatusLine; // the last reply's status line as received, without its line end
        QString Error;         // empty when a reply arrived, whatever its status; else what went wrong
        bool Succeeded() const { return Error.isEmpty() && Status >= 200 && Status <= 299; }
    };

    TCurlHttpsClient();
    explicit TCurlHttpsClient(const TOptions& aOptions);
    TCurlHttpsClient(const TCurlHttpsClient&) = delete;
    TCurlHttpsClient& operator=(const TCurlHttpsClient&) = delete;

    // Pre-emptive Basic authentication for every following request; empty user name and password: none.
    void SetBasicAuth(const QString& aUserName, const QString& aPassword);

    // aHeaders: extra request headers, name and value; a header with a line break fails the request unsent.
    TResult Get(const QString& aUrl, const THeaders& aHeaders = {});
    TResult Post(const QString& aUrl, const QByteArray& aBody, const THeaders& aHeaders = {});

    // From any thread: ends the running request at once and fails every later one; the client is done.
    void Abort();
    bool Aborted() const { return mAborted; }

private:
    TResult Perform(const QString& aUrl, const QByteArray* aBody, const THeaders& aHeaders);

    const TOptions mOptions;
    QString mUserName;
    QString mPassword;
    std::atomic<bool> mAborted{false};
    std::mutex mRunningLock;
    void* mRunningMulti = nullptr; // the multi handle of the running request, under mRunningLock
};
