#pragma once

#include "../EventLoopTestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

inline sockaddr_un InstanceSocketAddress(const QString& aPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(aPath);
    std::memcpy(address.sun_path, path.constData(), path.size());
    return address;
}

// What an instance that crashed leaves behind: a socket file nobody is bound to.
inline void MakeStaleSocketFile(const QString& aPath) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const sockaddr_un address = InstanceSocketAddress(aPath);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// True once a process is bound to the path; a stale socket file refuses the connection.
inline bool IsSocketBound(const QString& aPath) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const sockaddr_un address = InstanceSocketAddress(aPath);
    const bool bound = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound;
}

// Keeps the event loop turning while waiting, so that notifiers of this process fire.
template <class TPredicate> bool WaitFor(TPredicate aPredicate, int aTimeoutMs = 20000) {
    return ProcessEventsUntil(aPredicate, aTimeoutMs);
}
