#pragma once

#include <QString>

// aText, unchanged, when it is the address of a page of the browser-script service on aServiceHost (lower case) or
// one of its subdomains; empty when it is no such address. Only "http" and "https" count,
// and the host is read as a browser reads it: an address with user info, a port, a backslash or a control character
// anywhere is refused, since parsers disagree about where such an address leads.
QString BrowserScriptAddress(const QString& aText, const QString& aServiceHost);
