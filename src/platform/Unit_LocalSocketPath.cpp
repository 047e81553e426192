/*
 * Prepares the private directory that holds socket files and turns a socket file's path into a
 * Unix socket address.
 */
#include "Unit_LocalSocketPath.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

TPrivateDirectoryResult EnsurePrivateDirectory(const QByteArray& aPath) {
    if (::mkdir(aPath.constData(), 0700) != 0 && errno != EEXIST)
        return TPrivateDirectoryResult::CreateFailed;
    struct stat status {};
    // lstat does not follow a symbolic link, so a link at aPath ends as NotPrivate even when its
    // target would pass.
    if (::lstat(aPath.constData(), &status) != 0)
        return TPrivateDirectoryResult::ReadFailed;
    // Another user could have made the directory first (under /tmp) or made it readable.
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 077) != 0)
        return TPrivateDirectoryResult::NotPrivate;
    return TPrivateDirectoryResult::Ok;
}

bool FillSocketAddress(const QByteArray& aPath, sockaddr_un& aAddress) {
    aAddress = sockaddr_un{};
    aAddress.sun_family = AF_UNIX;
    // Keeps room for the terminating zero from the clearing above: with Linux's 108-byte sun_path,
    // 107 bytes fit and 108 do not.
    if (static_cast<size_t>(aPath.size()) >= sizeof aAddress.sun_path)
        return false;
    std::memcpy(aAddress.sun_path, aPath.constData(), aPath.size());
    return true;
}
