#pragma once

#include <QString>

#include <optional>
#include <sys/types.h>

// What the system tells about a running process, from /proc.

// The file of the process's program; empty when it is gone or not ours to look at.
QString ProcessImagePath(qint64 aProcessId);

// When the process started (clock ticks after boot); together with the id it names one process even after the id
// has been used again. Empty when the process is gone.
std::optional<quint64> ProcessStartTime(qint64 aProcessId);

// The effective user of the process (as the peer credentials of its sockets give it); empty when it is gone.
std::optional<uid_t> ProcessUserId(qint64 aProcessId);
