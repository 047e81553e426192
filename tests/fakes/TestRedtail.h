#pragma once

#include "TestCloud.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// A Redtail user and the key the vendor issues for it.
struct TTestRedtailUser {
    QString Username;
    QString Password;
    QString UserKey;
};

// The vendor's authentication endpoint, GET "/api/public/v1/authentication" at "redtail.localhost" (libcurl resolves
// it to the loopback itself), on a TLS server of its own on 127.0.0.1 with a certificate that names it. Basic
// credentials "APIKEY:USERNAME:PASSWORD" of the API key and a known user (the user name may hold colons, the password
// none) with Accept "application/json" get {"authenticated_user": {"user_key": KEY}}; anything else 401
// {"message": ...}. Scripted replies come first; every request is recorded.
class TTestRedtail {
public:
    explicit TTestRedtail(const TTestCertificateAuthority& aCa);
    ~TTestRedtail();
    TTestRedtail(const TTestRedtail&) = delete;
    TTestRedtail& operator=(const TTestRedtail&) = delete;

    // One per test process on the test installation's CA, whose settings point at it with an API key of its own: the
    // entries are added before anything reads the Redtail settings, so call it first.
    static TTestRedtail& Shared();

    // "https://redtail.localhost:PORT/api/public/v1/authentication".
    QString AuthenticationUrl() const;
    QString ApiKey() const;
    // The tool's [Redtail] settings that point at this server, as INI text.
    QByteArray SettingsText() const;

    void AddUser(const TTestRedtailUser& aUser);
    // Answers to the next requests, in order, before the server's own.
    void AddReply(const TTestCloudReply& aReply);
    std::vector<TTestCloudRequest> Requests() const;
    // Forgets requests and scripted replies; users and key stay.
    void Reset();

private:
    struct TState;
    std::unique_ptr<TState> mState;
};
