#include "Unit_StandInSettings.h"

#include "Unit_InstallationSettings.h"
#include "Unit_InstanceWindow.h"

#include <QSettings>

#include <mutex>

TStandInSettings ReadStandInSettings(const QString& aPath) {
    const QSettings file(aPath, QSettings::IniFormat);
    TStandInSettings settings;
    settings.PipeDirectory =
        file.value(QStringLiteral("Pipes/Directory"), TInstanceWindow::DefaultDirectory()).toString();
    settings.RegistryLocalMachineDirectory =
        file.value(QStringLiteral("Registry/LocalMachineDirectory"), QStringLiteral("/etc/quorvane/registry"))
            .toString();
    settings.ServiceTableDirectory =
        file.value(QStringLiteral("Services/TableDirectory"), QStringLiteral("/run/quorvane/services")).toString();
    settings.Opener = file.value(QStringLiteral("Shell/Opener"), QStringLiteral("xdg-open")).toString();
    return settings;
}

TStandInSettings StandInSettings() {
    static std::mutex sLock;
    static QString sPath;
    static TStandInSettings sSettings;
    const QString path = InstallationSettingsPath();
    const std::lock_guard lock(sLock);
    if (path != sPath || sPath.isEmpty()) {
        sSettings = ReadStandInSettings(path);
        sPath = path;
    }
    return sSettings;
}
