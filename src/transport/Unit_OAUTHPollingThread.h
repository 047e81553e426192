#pragma once

#include "Unit_CurlHttpsClient.h"
#include "Unit_HttpsWithCertCheckAsyncBase.h"
#include "unit_DllSafeThread.h"

#include <QByteArray>
#include <QEvent>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>

class QObject;

// Posted by the polling thread to its window: the relay's code, or why there is none.
constexpr QEvent::Type WM_OAUTH_CODE_RECEIVED = static_cast<QEvent::Type>(33768);
constexpr QEvent::Type WM_OAUTH_FAILED = static_cast<QEvent::Type>(33769);

struct TOAUTHPollingThreadCodeReceivedMessageRecord {
    QString Code;
    QString UserAgent;
    QString ResponseUrl;
};

struct TOAUTHPollingThreadFailedMessageRecord {
    QString Error;
};

// The messages own their records; Qt frees both, also when the window is gone.
using TOAUTHCodeReceivedMessage = THttpsAsyncMessage<TOAUTHPollingThreadCodeReceivedMessageRecord>;
using TOAUTHFailedMessage = THttpsAsyncMessage<TOAUTHPollingThreadFailedMessageRecord>;

// A new state for one authorization: "client2020" and 30 characters drawn uniformly from "0"-"9" and "A"-"Z" by the
// system's cryptographic random source. Empty when that source fails.
QString CreateOAuthState();

// The relay's answer to a poll: false when aBody is not a JSON object; else aRecord holds its strings "Code",
// "UserAgent" and "ResponseUrl", each empty when missing or not a string.
bool ReadOAuthRelayAnswer(const QByteArray& aBody, TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord);

// The relay's base URL followed by the redirect path that every vendor is given.
QString OAuthRedirectUri();

// Polls the relay for the code of one state, once a second, and posts the one result to its window; then it ends.
// Destroy (through TPtr) aborts a poll in progress and wakes the pause, so it returns within moments.
class TOAUTHPollingThread : public TDllSafeThread {
public:
    // Created suspended; nothing is polled before Start.
    TOAUTHPollingThread(QObject* aSyncWindowHandle, const QString& aState);

protected:
    ~TOAUTHPollingThread() override;
    void Execute() override;
    void TerminatedSet() override;

private:
    // Waits aMilliseconds, or less when the thread is terminated meanwhile.
    void Pause(int aMilliseconds);
    void Post(QEvent* aMessage);

    QObject* const mSyncWindowHandle;
    const std::unique_ptr<TCurlHttpsClient> mHttpClient;
    const QString mPollUrl;
    std::mutex mPauseLock;
    std::condition_variable mPauseWake;
};
