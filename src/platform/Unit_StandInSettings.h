#pragma once

#include <QString>

// The installation settings of the system stand-ins (pipes, registry, service table, shell), read from the same
// quorvane.ini as the other installation settings.
struct TStandInSettings {
    // [Pipes] Directory: where the sockets that stand in for named pipes live; $XDG_RUNTIME_DIR by default.
    QString PipeDirectory;
    // [Registry] LocalMachineDirectory: the JSON files that make up the read-only machine registry.
    QString RegistryLocalMachineDirectory;
    // [Services] TableDirectory: one JSON entry per registered service.
    QString ServiceTableDirectory;
    // [Shell] Opener: the program that opens documents and addresses.
    QString Opener;
};

// Reads aPath; a missing file or entry gives the default.
TStandInSettings ReadStandInSettings(const QString& aPath);

// The settings of InstallationSettingsPath(), read again whenever that path changes.
TStandInSettings StandInSettings();
