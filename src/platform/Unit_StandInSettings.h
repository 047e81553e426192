#pragma once

#include <QString>

// The installation settings of the system stand-ins (pipes, registry, service table, shell), read from the same
// quorvane.ini as the other installation settings.
struct TStandInSettings {
    // [Pipes] Directory: where the sockets that stand in for named pipes live; $XDG_RUNTIME_DIR by default.
    QString PipeDirectory;
    // [Pipes] Timeout: milliseconds that one side of a pipe waits for the other to write a message or its answer;
    // 5000 by default.
    int PipeTimeout = 0;
    // [Pipes] MaxMessageSize: the most bytes of one message a pipe server takes; 64 MiB by default.
    qint64 PipeMaxMessageSize = 0;
    // [Registry] LocalMachineDirectory: the JSON files that make up the read-only machine registry.
    QString RegistryLocalMachineDirectory;
    // [Services] TableDirectory: one JSON entry per registered service.
    QString ServiceTableDirectory;
    // [Services] Systemctl: the program that reports and changes the state of systemd units; /usr/bin/systemctl by
    // default.
    QString Systemctl;
    // [Services] SystemdMarker: the folder whose presence says that systemd runs the system; /run/systemd/system by
    // default.
    QString SystemdMarker;
    // [Shell] Opener: the program that opens documents and addresses.
    QString Opener;
    // [Shell] ServiceConsole: the program that shows the system's services to the user; empty by default.
    QString ServiceConsole;
};

// Reads aPath; a missing file or entry gives the default.
TStandInSettings ReadStandInSettings(const QString& aPath);

// The settings of InstallationSettingsPath(), read again whenever that path changes.
TStandInSettings StandInSettings();
