/*
 * Runs one blocking HTTPS GET or POST at a time over a libcurl easy and multi handle leased from a
 * shared pool. Get and Post both end in Perform, which checks the headers, sets the options and
 * then alternates MultiPerform with MultiPoll until the transfer ends, a time limit passes or
 * Abort has set its flag. The callbacks run inside MultiPerform on the requesting thread, so the
 * TTransfer they fill needs no lock. Abort may come from another thread and shares just mAborted
 * and, under mRunningLock, mRunningMulti with the request. Failures come back as text in
 * TResult.Error.
 */
#include "Unit_CurlHttpsClient.h"

#include "CurlLibrary.h"
#include "KvnetHandles.h"
#include "Unit_InstallationSettings.h"

#include <QFile>

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <string>

namespace {

using TClock = std::chrono::steady_clock;

constexpr long cMaxRedirects = 5;
// How often a transfer that waits for its connection looks whether it was aborted, in case the wake-up was missed.
constexpr int cLongestPollMs = 1000;

// What one transfer received, and when the peer was last heard from.
struct TTransfer {
    qint64 Limit = 0;
    QByteArray Body;
    QByteArray StatusLine;
    bool LimitExceeded = false;
    bool RequestSent = false; // the connection stands and the request is going out
    // Meaningful once RequestSent is true, which is when Perform begins to read it.
    TClock::time_point LastHeard;
};

// Checks the size before appending, so Body stays within Limit: with a limit of 100 and 90 bytes
// held, a chunk of 20 is refused whole, while one of 10 still fits. LimitExceeded lets Perform
// report the size instead of libcurl's general write error.
std::size_t ReceiveBody(char* aData, std::size_t aSize, std::size_t aCount, void* aTransfer) {
    auto* transfer = static_cast<TTransfer*>(aTransfer);
    const std::size_t size = aSize * aCount;
    transfer->LastHeard = TClock::now();
    if (transfer->Body.size() + static_cast<qint64>(size) > transfer->Limit) {
        transfer->LimitExceeded = true;
        return 0; // ends the transfer with a write error
    }
    transfer->Body.append(aData, static_cast<qsizetype>(size));
    return size;
}

// libcurl passes one header line at a time, without a terminating zero, hence the explicit
// lengths. Returning anything but the full size would end the transfer.
std::size_t ReceiveHeader(char* aData, std::size_t aSize, std::size_t aCount, void* aTransfer) {
    auto* transfer = static_cast<TTransfer*>(aTransfer);
    const std::size_t size = aSize * aCount;
    transfer->LastHeard = TClock::now();
    // Each reply of a redirect chain starts anew; only the last one's body is the answer.
    if (size >= 5 && std::string(aData, 5) == "HTTP/") {
        transfer->Body.clear();
        transfer->StatusLine = QByteArray(aData, static_cast<qsizetype>(size)).trimmed();
    }
    return size;
}

// libcurl calls this once a connection is ready and before it sends the request, again for each
// redirect. It starts the silence clock, so time spent on the first connect does not count against
// ReadTimeoutMs.
int RequestGoesOut(void* aTransfer, char*, char*, int, int) {
    auto* transfer = static_cast<TTransfer*>(aTransfer);
    transfer->RequestSent = true;
    transfer->LastHeard = TClock::now();
    return CURL_PREREQFUNC_OK;
}

// A line break inside a name or value would end that header early and start another one.
bool HasLineBreak(const QByteArray& aText) {
    return aText.contains('\r') || aText.contains('\n');
}

// The installation's TLS bundle, handed to the shared pool once per process.
void UseInstallationTrust() {
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        TKvnetHandles::SetTrustedCaBundle(QFile::encodeName(InstallationSettings().TrustedCaBundle).toStdString());
    });
}

// Status stays 0, so Succeeded is false for these results.
TCurlHttpsClient::TResult Failure(const QString& aError) {
    TCurlHttpsClient::TResult result;
    result.Error = aError;
    return result;
}

} // namespace

TCurlHttpsClient::TCurlHttpsClient() : TCurlHttpsClient(TOptions()) {}

TCurlHttpsClient::TCurlHttpsClient(const TOptions& aOptions) : mOptions(aOptions) {}

// Takes no lock: call it from the requesting thread, between requests.
void TCurlHttpsClient::SetBasicAuth(const QString& aUserName, const QString& aPassword) {
    mUserName = aUserName;
    mPassword = aPassword;
}

TCurlHttpsClient::TResult TCurlHttpsClient::Get(const QString& aUrl, const THeaders& aHeaders) {
    return Perform(aUrl, nullptr, aHeaders);
}

// The body's address, not its length, makes this a POST; an empty body is still posted, with
// length 0.
TCurlHttpsClient::TResult TCurlHttpsClient::Post(const QString& aUrl, const QByteArray& aBody,
                                                 const THeaders& aHeaders) {
    return Perform(aUrl, &aBody, aHeaders);
}

// The flag is set before the lock is taken: a request that has not yet published its multi handle
// finds the flag in its loop, and one already polling is woken. Holding the lock keeps Perform
// from withdrawing the handle during the wake-up.
void TCurlHttpsClient::Abort() {
    mAborted = true;
    const std::lock_guard<std::mutex> lock(mRunningLock);
    if (mRunningMulti != nullptr)
        Curl()->MultiWakeup(static_cast<CURLM*>(mRunningMulti));
}

TCurlHttpsClient::TResult TCurlHttpsClient::Perform(const QString& aUrl, const QByteArray* aBody,
                                                    const THeaders& aHeaders) {
    const QString aborted = QStringLiteral("The request was cancelled");
    if (mAborted)
        return Failure(aborted);
    // Must come before the lease, so that the handles are taken with the trust bundle already set.
    UseInstallationTrust();
    // Comes with peer and host verification against the trusted certificates.
    const TKvnetHandles::TLease lease = TKvnetHandles::Take();
    CURL* curl = lease.Handle();
    CURLM* multi = lease.Multi();
    const QString notCreated = QStringLiteral("The HTTPS client could not be created");
    if (curl == nullptr || multi == nullptr)
        return Failure(notCreated);
    // No "Expect: 100-continue" pause before a body.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(Curl()->SlistAppend(nullptr, "Expect:"),
                                                               Curl()->SlistFreeAll);
    for (const auto& [name, value] : aHeaders) {
        // A colon in the name would move the point where the peer splits name from value.
        if (HasLineBreak(name) || HasLineBreak(value) || name.isEmpty() || name.contains(':'))
            return Failure(QStringLiteral("A request header is not valid: %1").arg(QString::fromUtf8(name)));
        // "Name;" sends a header with an empty value; "Name:" would drop it.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        // libcurl copies the text, so line may go out of scope after each pass.
        headers.reset(Curl()->SlistAppend(headers.release(), line.constData()));
    }
    if (!headers)
        return Failure(notCreated);

    const QByteArray url = aUrl.toUtf8();
    const QByteArray userName = mUserName.toUtf8();
    const QByteArray password = mPassword.toUtf8();
    // Starts empty so that the end of Perform can tell whether libcurl wrote a detailed message;
    // if not, the general text for the code is used.
    char error[CURL_ERROR_SIZE] = "";
    TTransfer transfer;
    transfer.Limit = mOptions.MaxReplySize > 0 ? mOptions.MaxReplySize : InstallationSettings().MaxDownloadSize;
    Curl()->EasySetopt(curl, CURLOPT_ERRORBUFFER, error);
    Curl()->EasySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl()->EasySetopt(curl, CURLOPT_URL, url.constData());
    Curl()->EasySetopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    Curl()->EasySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // With redirects off, a reply such as 302 is itself the answer and reaches the caller with its
    // status.
    Curl()->EasySetopt(curl, CURLOPT_FOLLOWLOCATION, mOptions.FollowRedirects ? 1L : 0L);
    Curl()->EasySetopt(curl, CURLOPT_MAXREDIRS, cMaxRedirects);
    Curl()->EasySetopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    Curl()->EasySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(mOptions.ConnectTimeoutMs));
    // A peer that trickles keeps no request alive for ever: it ends by its deadline, or by too low a rate.
    const bool rateBound = mOptions.MinBytesPerSecond > 0;
    // With neither a minimum rate nor a DeadlineMs, the deadline is the sum of both time-outs:
    // 5000 + 35000 = 40000 ms by default. A rate alone switches it off.
    const bool deadlineBound = mOptions.DeadlineMs > 0 || !rateBound;
    const qint64 deadlineMs =
        mOptions.DeadlineMs > 0 ? mOptions.DeadlineMs : qint64(mOptions.ConnectTimeoutMs) + mOptions.ReadTimeoutMs;
    if (rateBound) {
        Curl()->EasySetopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(mOptions.MinBytesPerSecond));
        // libcurl counts whole seconds here and takes 0 as no check, so a ReadTimeoutMs of 500
        // becomes 1 second rather than 0.
        Curl()->EasySetopt(curl, CURLOPT_LOW_SPEED_TIME,
                           std::max(1L, static_cast<long>(mOptions.ReadTimeoutMs / 1000)));
    }
    // Refuses a reply whose announced length is too large before its body is read; ReceiveBody
    // catches those that announce none.
    Curl()->EasySetopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.Limit));
    Curl()->EasySetopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
    Curl()->EasySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    Curl()->EasySetopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    Curl()->EasySetopt(curl, CURLOPT_HEADERDATA, &transfer);
    Curl()->EasySetopt(curl, CURLOPT_PREREQFUNCTION, RequestGoesOut);
    Curl()->EasySetopt(curl, CURLOPT_PREREQDATA, &transfer);
    Curl()->EasySetopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (aBody != nullptr) {
        Curl()->EasySetopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(aBody->size()));
        // libcurl keeps this pointer without copying, so the caller's body must stay unchanged
        // until Perform returns. The explicit size lets it contain zero bytes.
        Curl()->EasySetopt(curl, CURLOPT_POSTFIELDS, aBody->constData());
    }
    if (!userName.isEmpty() || !password.isEmpty()) {
        // Basic alone: libcurl then sends it with the first request.
        Curl()->EasySetopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        Curl()->EasySetopt(curl, CURLOPT_USERNAME, userName.constData());
        Curl()->EasySetopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    if (Curl()->MultiAddHandle(multi, curl) != CURLM_OK)
        return Failure(notCreated);
    {
        // From here until mRunningMulti is cleared, leave the loop by break and not by return, or
        // Abort could wake a handle that has gone back with its lease.
        const std::lock_guard<std::mutex> lock(mRunningLock);
        mRunningMulti = multi;
    }
    QString failure;
    int running = 1;
    const TClock::time_point start = TClock::now();
    while (failure.isEmpty()) {
        if (mAborted) {
            failure = aborted;
            break;
        }
        if (Curl()->MultiPerform(multi, &running) != CURLM_OK) {
            failure = QStringLiteral("The HTTPS client failed");
            break;
        }
        if (running == 0)
            break;
        // The wait is cut to whichever limit comes first: 39700 ms into a 40000 ms deadline, it is
        // at most 300 ms.
        int waitMs = cLongestPollMs;
        if (deadlineBound) {
            const auto taken = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - start).count();
            if (taken >= deadlineMs) {
                failure = QStringLiteral("The request did not end within %1 ms").arg(deadlineMs);
                break;
            }
            waitMs = static_cast<int>(std::min<qint64>(waitMs, deadlineMs - taken));
        }
        // Before this point the connect time-out applies. Sending does not move LastHeard, so a
        // long upload without any reply counts as silence too.
        if (transfer.RequestSent) {
            const auto silent =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - transfer.LastHeard).count();
            if (silent >= mOptions.ReadTimeoutMs) {
                failure = QStringLiteral("The server did not answer within %1 ms").arg(mOptions.ReadTimeoutMs);
                break;
            }
            waitMs = std::min<int>(waitMs, static_cast<int>(mOptions.ReadTimeoutMs - silent));
        }
        // Returns early on socket activity or a wake-up; its result is not needed, as the loop
        // checks every condition again.
        Curl()->MultiPoll(multi, nullptr, 0, waitMs, nullptr);
    }
    // Stays CURLE_OK when the transfer was cut short, which is why failure is looked at first
    // below. The messages must be read before the handle is removed, since removal discards them.
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (const CURLMsg* message = Curl()->MultiInfoRead(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    // Removing an unfinished transfer closes its connection; a finished one stays for the next request.
    Curl()->MultiRemoveHandle(multi, curl);
    {
        const std::lock_guard<std::mutex> lock(mRunningLock);
        mRunningMulti = nullptr;
    }

    TResult result;
    long status = 0;
    Curl()->EasyGetinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (!failure.isEmpty())
        result.Error = failure;
    else if (transfer.LimitExceeded || code == CURLE_FILESIZE_EXCEEDED)
        result.Error = QStringLiteral("The reply is larger than %1 bytes").arg(transfer.Limit);
    else if (code != CURLE_OK)
        result.Error = QString::fromUtf8(error[0] != 0 ? error : Curl()->EasyStrerror(code));
    // After an error the status, body and status line stay unset, even if part of a reply had
    // arrived.
    if (result.Error.isEmpty()) {
        result.Status = static_cast<int>(status);
        result.Body = std::move(transfer.Body);
        result.StatusLine = std::move(transfer.StatusLine);
    }
    return result;
}
