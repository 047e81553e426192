/*
 * Asks the system for the host, user, kernel release and locale country, afresh on each call. The
 * functions are independent of each other, and a failed query gives an empty result.
 */
#include "Unit_SystemInformation.h"

#include <QLocale>
#include <QRegularExpression>

#include <climits>
#include <pwd.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

QString HostName() {
    // The last byte is withheld from gethostname and stays zero, so even a truncated name is
    // terminated.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return {};
    return QString::fromLocal8Bit(name);
}

QString UserName() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit.
    std::vector<char> buffer(size > 0 ? size : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with a null result, so both are tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};
    return QString::fromLocal8Bit(found->pw_name);
}

std::optional<TOsRelease> OsRelease() {
    utsname names{};
    if (::uname(&names) != 0)
        return std::nullopt;
    TOsRelease release;
    release.Name = QString::fromLocal8Bit(names.sysname);
    release.Release = QString::fromLocal8Bit(names.release);
    // "6.1.0-18-amd64" gives 6, 1 and 0; an absent part is captured empty and becomes 0.
    static const QRegularExpression cNumbers(QStringLiteral("^(\\d+)(?:\\.(\\d+))?(?:\\.(\\d+))?"));
    const QRegularExpressionMatch numbers = cNumbers.match(release.Release);
    release.Major = numbers.captured(1).toUInt();
    release.Minor = numbers.captured(2).toUInt();
    release.Build = numbers.captured(3).toUInt();
    return release;
}

QString LocaleTerritory() {
    const QLocale::Territory territory = QLocale::system().territory();
    return territory == QLocale::AnyTerritory ? QString() : QLocale::territoryToCode(territory);
}
