#include "Unit_OAUTHPollingThread.h"

#include "Unit_JsonModel.h"
#include "Unit_LazyLibrary.h"
#include "Unit_OAuthSettings.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QCoreApplication>
#include <QUrl>

#include <openssl/rand.h>

#include <array>
#include <chrono>

namespace {

const QString cStatePrefix = QStringLiteral("client2020");
constexpr int cStateSymbols = 30;
constexpr char cStateAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr unsigned cAlphabetSize = sizeof cStateAlphabet - 1;
// The largest multiple of the alphabet's size that a byte holds: bytes from here on are drawn again, so that every
// symbol is equally likely.
constexpr unsigned cUnbiasedLimit = 256 / cAlphabetSize * cAlphabetSize;

constexpr int cConnectTimeoutMs = 5000;
constexpr int cReadTimeoutMs = 35000;
constexpr int cPauseMs = 1000;

TCurlHttpsClient::TOptions PollOptions() {
    TCurlHttpsClient::TOptions options;
    options.ConnectTimeoutMs = cConnectTimeoutMs;
    options.ReadTimeoutMs = cReadTimeoutMs;
    return options;
}

} // namespace

QString CreateOAuthState() {
    QString state = cStatePrefix;
    std::array<unsigned char, 64> bytes{};
    std::size_t next = bytes.size();
    while (state.size() < cStatePrefix.size() + cStateSymbols) {
        if (next == bytes.size()) {
            if (QRV_OPENSSL(RAND_bytes)(bytes.data(), static_cast<int>(bytes.size())) != 1)
                return QString();
            next = 0;
        }
        const unsigned byte = bytes[next++];
        if (byte < cUnbiasedLimit)
            state.append(QLatin1Char(cStateAlphabet[byte % cAlphabetSize]));
    }
    return state;
}

bool ReadOAuthRelayAnswer(const QByteArray& aBody, TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    TJsonValue answer;
    if (!JsonParse(aBody, answer) || !answer.IsObject())
        return false;
    aRecord.Code = ReadJsonString(answer, QStringLiteral("Code"), QString());
    aRecord.UserAgent = ReadJsonString(answer, QStringLiteral("UserAgent"), QString());
    aRecord.ResponseUrl = ReadJsonString(answer, QStringLiteral("ResponseUrl"), QString());
    return true;
}

QString OAuthRedirectUri() {
    return OAuthSettings().Relay + QStringLiteral("/webapi/oauth2");
}

TOAUTHPollingThread::TOAUTHPollingThread(QObject* aSyncWindowHandle, const QString& aState)
    : TDllSafeThread(true), mSyncWindowHandle(aSyncWindowHandle),
      mHttpClient(std::make_unique<TCurlHttpsClient>(PollOptions())),
      mPollUrl(OAuthSettings().Relay + QStringLiteral("/api/oauth/getcodeClient?state=") +
               QString::fromLatin1(QUrl::toPercentEncoding(aState))) {}

TOAUTHPollingThread::~TOAUTHPollingThread() = default;

void TOAUTHPollingThread::TerminatedSet() {
    // Ends a poll in progress at once; the client takes no further request.
    mHttpClient->Abort();
    const std::lock_guard<std::mutex> lock(mPauseLock);
    mPauseWake.notify_all();
}

void TOAUTHPollingThread::Pause(int aMilliseconds) {
    std::unique_lock<std::mutex> lock(mPauseLock);
    mPauseWake.wait_for(lock, std::chrono::milliseconds(aMilliseconds), [this] { return Terminated(); });
}

void TOAUTHPollingThread::Post(QEvent* aMessage) {
    // Qt owns the message from here and frees it, with its record, also when the window is gone.
    QCoreApplication::postEvent(mSyncWindowHandle, aMessage);
}

void TOAUTHPollingThread::Execute() {
    while (!Terminated()) {
        const TCurlHttpsClient::TResult result = mHttpClient->Get(mPollUrl);
        if (Terminated())
            return;
        // No answer, an error status or any other status: no result yet. The relay is asked again a second later,
        // so that a relay that answers at once is not flooded.
        if (!result.Error.isEmpty() || result.Status != 200) {
            Pause(cPauseMs);
            continue;
        }
        auto code = std::make_unique<TOAUTHPollingThreadCodeReceivedMessageRecord>();
        auto failure = std::make_unique<TOAUTHPollingThreadFailedMessageRecord>();
        if (!ReadOAuthRelayAnswer(result.Body, *code))
            failure->Error = QStringLiteral("The $Application OAuth server's answer could not be read");
        else if (code->Code.isEmpty())
            failure->Error = QStringLiteral("$Application OAuth server returned empty token");
        if (failure->Error.isEmpty())
            Post(new TOAUTHCodeReceivedMessage(WM_OAUTH_CODE_RECEIVED, std::move(code)));
        else
            Post(new TOAUTHFailedMessage(WM_OAUTH_FAILED, std::move(failure)));
        return;
    }
}
