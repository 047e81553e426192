#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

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

// The tokens of a token endpoint's answer: "access_token" and "refresh_token" as strings, each empty when missing or
// not a string; false, and both empty, when aBody is not a JSON object.
bool ReadOAuthTokenAnswer(const QByteArray& aBody, TOAuthTokens& aTokens);

// POSTs the form with Accept "application/json" (connect and read time-outs of 5 s each); the tokens of a successful
// answer, both empty after any failure.
TOAuthTokens RequestOAuthTokens(const TOAuthTokenRequest& aRequest);
