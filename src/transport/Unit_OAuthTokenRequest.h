#pragma once

#include "Unit_HttpsWithCertCheckAsyncBase.h"
#include "unit_DllSafeThread.h"

#include <QByteArray>
#include <QEvent>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

class QObject;
class TCurlHttpsClient;

// The authorization-code exchange that every OAuth settings page makes at its vendor's token endpoint, and the
// encoding of the values it and the authorize addresses carry.

using TOAuthFields = QList<QPair<QString, QString>>;

// "name=value" pairs joined by "&", each value percent-encoded once: UTF-8, everything but the unreserved
// characters of RFC 3986 (letters, digits, "-", ".", "_", "~") as "%" and two upper-case hexadecimal digits, so a
// blank is "%20". The names are the vendors' fixed ones and go in as they are.
QString OAuthEncodedFields(const TOAuthFields& aFields);

struct TOAuthTokenRequest {
    QString Url;         // empty: the request cannot be made, and nothing is sent
    TOAuthFields Fields; // the form, in order
    // Sent as Basic authentication with the first request when either is not empty.
    QString BasicUserName;
    QString BasicPassword;
};

struct TOAuthTokens {
    QString AccessToken;
    QString RefreshToken;
};

// The largest access or refresh token taken, in bytes of UTF-8.
constexpr qsizetype cMaxOAuthTokenSize = 64 * 1024;

// The tokens of a token endpoint's answer: "access_token" and "refresh_token" as strings, each empty when missing or
// not a string; false, and both empty, when aBody is not a JSON object or a token is larger than cMaxOAuthTokenSize.
bool ReadOAuthTokenAnswer(const QByteArray& aBody, TOAuthTokens& aTokens);

// Posted by the exchange thread to its window: the tokens, both empty after any failure, and the state of the
// authorization they were asked for.
constexpr QEvent::Type WM_OAUTH_TOKENS_RECEIVED = static_cast<QEvent::Type>(33770);

struct TOAuthTokenExchangeRecord {
    QString State;
    TOAuthTokens Tokens;
};

using TOAuthTokensReceivedMessage = THttpsAsyncMessage<TOAuthTokenExchangeRecord>;

// One token request away from the window's thread, so that the window keeps turning while the vendor answers: one
// POST of the form with Accept "application/json", no redirect followed (a 3xx answer is a failure), ended after
// 10 s at the latest, with at most 1 MiB of reply read. Its one message goes to the window, then it ends. Destroy
// (through TPtr) cancels the request and returns within moments.
class TOAuthTokenExchangeThread : public TDllSafeThread {
public:
    // Created suspended; nothing is sent before Start.
    TOAuthTokenExchangeThread(QObject* aWindow, const QString& aState, const TOAuthTokenRequest& aRequest);

protected:
    ~TOAuthTokenExchangeThread() override;
    void Execute() override;
    void TerminatedSet() override;

private:
    QObject* const mWindow;
    const QString mState;
    const TOAuthTokenRequest mRequest;
    const std::unique_ptr<TCurlHttpsClient> mHttpClient;
};
