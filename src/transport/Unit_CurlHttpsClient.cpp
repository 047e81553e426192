#include "Unit_CurlHttpsClient.h"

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
    TClock::time_point LastHeard;
};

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

int RequestGoesOut(void* aTransfer, char*, char*, int, int) {
    auto* transfer = static_cast<TTransfer*>(aTransfer);
    transfer->RequestSent = true;
    transfer->LastHeard = TClock::now();
    return CURL_PREREQFUNC_OK;
}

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

TCurlHttpsClient::TResult Failure(const QString& aError) {
    TCurlHttpsClient::TResult result;
    result.Error = aError;
    return result;
}

} // namespace

TCurlHttpsClient::TCurlHttpsClient() : TCurlHttpsClient(TOptions()) {}

TCurlHttpsClient::TCurlHttpsClient(const TOptions& aOptions) : mOptions(aOptions) {}

void TCurlHttpsClient::SetBasicAuth(const QString& aUserName, const QString& aPassword) {
    mUserName = aUserName;
    mPassword = aPassword;
}

TCurlHttpsClient::TResult TCurlHttpsClient::Get(const QString& aUrl, const THeaders& aHeaders) {
    return Perform(aUrl, nullptr, aHeaders);
}

TCurlHttpsClient::TResult TCurlHttpsClient::Post(const QString& aUrl, const QByteArray& aBody,
                                                 const THeaders& aHeaders) {
    return Perform(aUrl, &aBody, aHeaders);
}

void TCurlHttpsClient::Abort() {
    mAborted = true;
    const std::lock_guard<std::mutex> lock(mRunningLock);
    if (mRunningMulti != nullptr)
        curl_multi_wakeup(static_cast<CURLM*>(mRunningMulti));
}

TCurlHttpsClient::TResult TCurlHttpsClient::Perform(const QString& aUrl, const QByteArray* aBody,
                                                    const THeaders& aHeaders) {
    const QString aborted = QStringLiteral("The request was cancelled");
    if (mAborted)
        return Failure(aborted);
    // No "Expect: 100-continue" pause before a body.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Expect:"),
                                                                        curl_slist_free_all);
    for (const auto& [name, value] : aHeaders) {
        if (HasLineBreak(name) || HasLineBreak(value) || name.isEmpty() || name.contains(':'))
            return Failure(QStringLiteral("A request header is not valid: %1").arg(QString::fromUtf8(name)));
        // "Name;" sends a header with an empty value; "Name:" would drop it.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        headers.reset(curl_slist_append(headers.release(), line.constData()));
    }

    UseInstallationTrust();
    // Comes with peer and host verification against the trusted certificates.
    const TKvnetHandles::TLease lease = TKvnetHandles::Take();
    CURL* curl = lease.Handle();
    CURLM* multi = lease.Multi();
    if (curl == nullptr || multi == nullptr || !headers)
        return Failure(QStringLiteral("The HTTPS client could not be created"));

    const QByteArray url = aUrl.toUtf8();
    const QByteArray userName = mUserName.toUtf8();
    const QByteArray password = mPassword.toUtf8();
    char error[CURL_ERROR_SIZE] = "";
    TTransfer transfer;
    transfer.Limit = mOptions.MaxReplySize > 0 ? mOptions.MaxReplySize : InstallationSettings().MaxDownloadSize;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, mOptions.FollowRedirects ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, cMaxRedirects);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(mOptions.ConnectTimeoutMs));
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(transfer.Limit));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, ReceiveBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReceiveHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, RequestGoesOut);
    curl_easy_setopt(curl, CURLOPT_PREREQDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    if (aBody != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(aBody->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, aBody->constData());
    }
    if (!userName.isEmpty() || !password.isEmpty()) {
        // Basic alone: libcurl then sends it with the first request.
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, userName.constData());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    }

    if (curl_multi_add_handle(multi, curl) != CURLM_OK)
        return Failure(QStringLiteral("The HTTPS client could not be created"));
    {
        const std::lock_guard<std::mutex> lock(mRunningLock);
        mRunningMulti = multi;
    }
    QString failure;
    int running = 1;
    while (failure.isEmpty()) {
        if (mAborted) {
            failure = aborted;
            break;
        }
        if (curl_multi_perform(multi, &running) != CURLM_OK) {
            failure = QStringLiteral("The HTTPS client failed");
            break;
        }
        if (running == 0)
            break;
        int waitMs = cLongestPollMs;
        if (transfer.RequestSent) {
            const auto silent =
                std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - transfer.LastHeard).count();
            if (silent >= mOptions.ReadTimeoutMs) {
                failure = QStringLiteral("The server did not answer within %1 ms").arg(mOptions.ReadTimeoutMs);
                break;
            }
            waitMs = std::min<int>(waitMs, static_cast<int>(mOptions.ReadTimeoutMs - silent));
        }
        curl_multi_poll(multi, nullptr, 0, waitMs, nullptr);
    }
    CURLcode code = CURLE_OK;
    int queued = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE && message->easy_handle == curl)
            code = message->data.result;
    // Removing an unfinished transfer closes its connection; a finished one stays for the next request.
    curl_multi_remove_handle(multi, curl);
    {
        const std::lock_guard<std::mutex> lock(mRunningLock);
        mRunningMulti = nullptr;
    }

    TResult result;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (!failure.isEmpty())
        result.Error = failure;
    else if (transfer.LimitExceeded || code == CURLE_FILESIZE_EXCEEDED)
        result.Error = QStringLiteral("The reply is larger than %1 bytes").arg(transfer.Limit);
    else if (code != CURLE_OK)
        result.Error = QString::fromUtf8(error[0] != 0 ? error : curl_easy_strerror(code));
    if (result.Error.isEmpty()) {
        result.Status = static_cast<int>(status);
        result.Body = std::move(transfer.Body);
        result.StatusLine = std::move(transfer.StatusLine);
    }
    return result;
}
