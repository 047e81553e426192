#pragma once

#include <QString>

// The address a forwarding page of the tool's at aPath sends the browser on to, its HTML escapes undone; empty when
// aPath is no such page.
QString ForwardingPageTarget(const QString& aPath);

// aArgument as an opener gets it (a path or a file: URL) when it names a forwarding page the tool wrote, one in the
// private directory of this user's sockets: the address that page sends the browser on to. Empty otherwise.
QString ForwardedAddress(const QString& aArgument);
