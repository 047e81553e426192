#pragma once

#include <QString>

// What stands in a logged copy in place of a secret.
inline const QString LogMaskText = QStringLiteral("********");

// The copy of a request body, reply or pipe message that may be logged. In every JSON value found in the text, and
// in JSON carried escaped in its text values, the values of "SecurityToken", "SessionCookie", "Password",
// "AccessToken", "RefreshToken", "ClientSecret", "access_token", "refresh_token", "client_secret" and "id_token",
// every value inside a "DatasourceSettings" or "CSDParams" member (also when that member is a text), and every member
// of a "Request" object except "Resource" are replaced by the mask; member names are compared without regard to case.
// So are the values of "PWD=" and "Password=" in connection strings, the credentials of a Basic or Bearer
// "Authorization" header, and the content of XML elements with those secret names, anywhere in the text.
// Everything else stays exactly as it was.
QString MaskLogText(const QString& aText);

// A connection string as it may be shown: the values of "PWD=" and "Password=" masked, each running to its ";" or
// to its closing brace, so that a quote or a line break in it is masked too.
QString MaskConnectionString(const QString& aText);
