#pragma once

#include <QString>

// aText as the address of a page of the browser-script service on aServiceHost (lower case) or one of its
// subdomains, re-serialised as it will be opened; empty when it is no such address. Only "http" and "https" count,
// and the host is read as a browser reads it: an address with user info, a port, a backslash or a control character
// anywhere is refused, since parsers disagree about where such an address leads.
QString BrowserScriptAddress(const QString& aText, const QString& aServiceHost);
