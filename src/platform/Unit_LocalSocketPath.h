#pragma once

#include <QByteArray>

#include <sys/un.h>

// Sockets that stand in for windows and pipes live in a directory that only this user may enter.
enum class TPrivateDirectoryResult { Ok, CreateFailed, ReadFailed, NotPrivate };

// Creates aPath (0700) when missing and checks it is a directory of this user closed to everyone else; errno tells
// why on CreateFailed and ReadFailed.
TPrivateDirectoryResult EnsurePrivateDirectory(const QByteArray& aPath);

// The address of the socket file aPath; false when the path does not fit.
bool FillSocketAddress(const QByteArray& aPath, sockaddr_un& aAddress);
