#pragma once

#include "TestCloud.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

enum class TTestOAuthVendor { Adsolut, Clio, HelpScout, NeoCRM, ServiceNow, Smokeball };

// A client registered with a vendor; Smokeball's is public and has no secret.
struct TTestOAuthClient {
    QString Id;
    QString Secret;
};

// Tokens that a token endpoint issued.
struct TTestOAuthTokens {
    QString AccessToken;
    QString RefreshToken;
};

// The OAuth relay and the authorize and token endpoints of the six OAuth vendors in one TLS server on 127.0.0.1,
// told apart by host names under ".localhost" (libcurl resolves those to the loopback itself), with a certificate that
// names them:
//   relay.localhost                 GET "/webapi/oauth2?code=C&state=S" keeps C for S (the vendors' redirect target);
//                                   GET "/api/oauth/getcodeClient?state=S" answers {"Code","UserAgent","ResponseUrl"}
//                                   once, and 404 while it keeps nothing for S
//   adsolut.localhost               "/auth/core/connect/authorize", "/auth/core/connect/token"
//   {us,eu,ca,au}.clio.localhost    "/oauth/authorize", "/oauth/token"
//   secure.helpscout.localhost      "/authentication/authorizeClientApplication"; api.helpscout.localhost
//                                   "/v2/oauth2/token"
//   login[-TENANT].neocrm.localhost "/auc/oauth2/auth", "/auc/oauth2/token"
//   NAME.servicenow.localhost       "/oauth_auth.do", "/oauth_token.do"
//   auth[-au|-uk].smokeball.localhost "/oauth2/authorize", "/oauth2/token"
// An authorize request with the vendor's client, "response_type=code" and the relay's redirect URI (HelpScout: the
// client and state alone, its redirect being registered) is sent on to the relay with a new code. A token request
// must be a POST form of exactly the vendor's fields in the vendor's order, every value percent-encoded once, with
// Accept "application/json", a code issued to that client and not used yet, the client's secret, the redirect URI
// where the vendor takes it and, for Adsolut alone, Basic credentials of the client; it gets a new access and refresh
// token, anything else 400 {"error": ...}. The test cloud under the server (127.0.0.1) is the partner brand's identity
// provider. Scripted replies for a path come first; every request is recorded.
class TTestOAuth {
public:
    explicit TTestOAuth(const TTestCertificateAuthority& aCa);
    ~TTestOAuth();
    TTestOAuth(const TTestOAuth&) = delete;
    TTestOAuth& operator=(const TTestOAuth&) = delete;

    // One per test process on the test installation's CA, whose settings point at it: the entries are added before
    // anything reads the OAuth settings, so call it first.
    static TTestOAuth& Shared();

    int Port() const;
    // "https://" + aHost + ":PORT" + aPathAndQuery.
    QString Url(const QString& aHost, const QString& aPathAndQuery = QString()) const;
    QString RelayUrl() const { return Url(QStringLiteral("relay.localhost")); }
    // The tool's settings that point at this server: "Section/Key" and value.
    QList<QPair<QString, QString>> Settings() const;
    // The same as INI text.
    QByteArray SettingsText() const;

    void SetClient(TTestOAuthVendor aVendor, const TTestOAuthClient& aClient);
    TTestOAuthClient Client(TTestOAuthVendor aVendor) const;
    // The code of the next authorization; a new random one when none is set.
    void SetNextCode(const QString& aCode);
    // The relay keeps aCode for aState as if a vendor's redirect had brought it.
    void KeepCode(const QString& aState, const QString& aCode);
    // Answers to requests for aPath, taken in order before the server's own.
    void AddReply(const QString& aPath, const TTestCloudReply& aReply);

    std::vector<TTestOAuthTokens> IssuedTokens() const;
    // Every request so far, or those for aPath.
    std::vector<TTestCloudRequest> Requests(const QString& aPath = QString()) const;
    bool WaitForRequests(const QString& aPath, std::size_t aCount, int aTimeoutMs) const;
    // Forgets requests, scripted replies, kept codes, issued codes and tokens, and the next code, and ends the delays
    // of replies still held (EndDelays); the clients stay.
    void Reset();
    // The replies now held by their delay are sent at once, so that none holds a worker of this shared server beyond
    // the test that scripted it.
    void EndDelays();
    // The identity provider of the partner sign-in, at 127.0.0.1.
    TTestCloud& Cloud();

private:
    struct TState;
    std::unique_ptr<TState> mState;
};

// Does what a user does in the browser with an authorization address: opens it and consents, so that the vendor's
// redirect reaches the relay. The reply of the last address, or the error. A request that got nothing back is sent
// again; one that was answered never is.
QString ConsentAsUser(const QString& aAddress);
