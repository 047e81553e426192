#include "Unit_StandInSettings.h"

#include "Unit_InstallationSettings.h"
#include "Unit_InstanceWindow.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <mutex>

namespace {

constexpr int cDefaultPipeTimeout = 5000;
constexpr qint64 cDefaultPipeMaxMessageSize = qint64(64) << 20;

// A whole number from 1 to aMost; anything else keeps the default.
qint64 PositiveNumber(const TSettingsFile& aFile, const QString& aKey, qint64 aDefault, qint64 aMost) {
    // Text such as "64M" fails to convert as a whole, so it gives the default just as 0 or a
    // negative number does.
    bool ok = false;
    const qint64 value = aFile.Text(aKey).trimmed().toLongLong(&ok);
    return ok && value > 0 && value <= aMost ? value : aDefault;
}

} // namespace

TStandInSettings ReadStandInSettings(const QString& aPath) {
    const TSettingsFile file = TSettingsFile::Read(aPath);
    TStandInSettings settings;
    // A relative folder is the settings file's: the tool and the local service, started in other folders, find the
    // same sockets, and a forwarding page's path is never taken for a program's name.
    settings.PipeDirectory = file.Text(QStringLiteral("Pipes/Directory"), TInstanceWindow::DefaultDirectory());
    // With /opt/app/quorvane.ini, "../pipes" becomes /opt/pipes; an empty entry stays empty.
    if (!settings.PipeDirectory.isEmpty() && QDir::isRelativePath(settings.PipeDirectory))
        settings.PipeDirectory = QDir::cleanPath(QFileInfo(aPath).absoluteDir().filePath(settings.PipeDirectory));
    // The upper bound is int's own maximum, so the cast cannot change the value: 3000000000 gives
    // 5000.
    settings.PipeTimeout = static_cast<int>(
        PositiveNumber(file, QStringLiteral("Pipes/Timeout"), cDefaultPipeTimeout, std::numeric_limits<int>::max()));
    settings.PipeMaxMessageSize = PositiveNumber(file, QStringLiteral("Pipes/MaxMessageSize"),
                                                 cDefaultPipeMaxMessageSize, std::numeric_limits<qint64>::max());
    settings.RegistryLocalMachineDirectory =
        file.Text(QStringLiteral("Registry/LocalMachineDirectory"), QStringLiteral("/etc/quorvane/registry"));
    settings.ServiceTableDirectory =
        file.Text(QStringLiteral("Services/TableDirectory"), QStringLiteral("/run/quorvane/services"));
    settings.Systemctl = file.Text(QStringLiteral("Services/Systemctl"), QStringLiteral("/usr/bin/systemctl"));
    settings.SystemdMarker = file.Text(QStringLiteral("Services/SystemdMarker"), QStringLiteral("/run/systemd/system"));
    settings.Opener = file.Text(QStringLiteral("Shell/Opener"), QStringLiteral("xdg-open"));
    settings.ServiceConsole = file.Text(QStringLiteral("Shell/ServiceConsole"));
    return settings;
}

TStandInSettings StandInSettings() {
    static std::mutex sLock;
    static QString sPath;
    static TStandInSettings sSettings;
    const QString path = InstallationSettingsPath();
    const std::lock_guard lock(sLock);
    // While the path is empty, each call reads again. The path is stored after the settings, so a
    // read that throws leaves the old pair in place.
    if (path != sPath || sPath.isEmpty()) {
        sSettings = ReadStandInSettings(path);
        sPath = path;
    }
    return sSettings;
}
