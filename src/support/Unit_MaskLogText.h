#pragma once

#include <QString>

// What stands in a logged copy in place of a secret.
inline const QString LogMaskText = QStringLiteral("********");

// The copy of a request body, reply or pipe message that may be logged: in every JSON value found in the text
// the values of "SecurityToken", "SessionCookie", "Password", "AccessToken", "RefreshToken" and "ClientSecret",
// every value inside a "DatasourceSettings" or "CSDParams" member (also when that member is a text), and every
// member of a "Request" object except "Resource" are replaced by the mask; so are the values of "PWD=" and
// "Password=" in connection strings anywhere in the text. Everything else stays exactly as it was.
QString MaskLogText(const QString& aText);
