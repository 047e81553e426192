#pragma once

#include <QString>

#include <optional>

// What the system tells about this computer and this user.

// The host name; empty when it cannot be read.
QString HostName();
// The login name of the effective user; empty when it cannot be found.
QString UserName();

struct TOsRelease {
    quint32 Major = 0;
    quint32 Minor = 0;
    quint32 Build = 0;
    QString Name;    // the kernel's name, "Linux"
    QString Release; // as the kernel gives it, "6.1.0-18-amd64"
};
// The kernel release; empty when it cannot be read.
std::optional<TOsRelease> OsRelease();

// The two-letter country of the user's locale ("NL"); empty for a locale without one.
QString LocaleTerritory();
