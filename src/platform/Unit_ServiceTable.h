#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// Stand-in for the service control manager's list of services: one JSON file per running service in the directory
// that the installation settings name. A service enters itself when it starts. Only entries that root or the account
// of their process wrote, that nobody else may change, and whose process still runs (same id and start time) count.

struct TServiceTableEntry {
    QString Name;
    // As configured: the program, in double quotes when it holds blanks, then its arguments.
    QString PathName;
    qint64 ProcessId = 0;
    quint64 ProcessStartTime = 0;
};

// Enters the calling process as the service aName (letters, digits, "-", "_" and "."); false when that fails.
bool RegisterService(const QString& aName, const QString& aPathName);
// Removes the entry of aName when it names the calling process.
void UnregisterService(const QString& aName);

// The service that runs in the process; empty when it is none.
std::optional<TServiceTableEntry> ServiceOfProcess(qint64 aProcessId);
// Whether a registered service runs as that user.
bool IsServiceAccount(uid_t aUserId);

// The program file of a process: its image whenever the system shows it, which it always does for this user's
// processes. Only for another account's process, whose image is hidden, the program that its service entry names.
// Empty when neither is known.
QString ProcessProgramPath(qint64 aProcessId);

// Whether a live entry of the service aName is in the table.
bool IsServiceInTable(const QString& aName);

// Whether systemd runs the system: the marker folder of the installation settings exists.
bool SystemdRuns();

// The state of the systemd unit aName.service in the numbers of the platform's service manager (active or reloading
// 4, activating 2, deactivating 3, inactive or failed 1), as the systemctl program of the installation settings
// reports it within 2 s; 0 for an unknown unit or a program that fails. Waits for the program: never call it on a
// window's thread.
quint32 SystemdUnitState(const QString& aName);

// The program of a configured path without its arguments: the quoted part, or what comes before the first blank.
// An unquoted path with blanks is never tried piece by piece.
QString ServiceProgram(const QString& aPathName);
