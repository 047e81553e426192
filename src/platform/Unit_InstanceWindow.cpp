#include "Unit_InstanceWindow.h"

#include "Unit_FileDescriptor.h"
#include "Unit_LocalSocketPath.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A flood of datagrams must not starve the message loop: the notifier fires again for the rest.
constexpr int cMaxMessagesPerWakeUp = 64;

QString ErrnoText(const QString& aWhat, const QByteArray& aPath) {
    return aWhat + " " + QFile::decodeName(aPath) + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// Held while deciding who is first and while the first removes its socket, so that two starts cannot both become
// first and an ending instance cannot remove the socket of its successor. The lock file itself is never removed.
class TClaimLock {
public:
    explicit TClaimLock(const QByteArray& aPath)
        : mFd(::open(aPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (!mFd.IsOpen())
            return;
        int result;
        do
            result = ::flock(mFd.Get(), LOCK_EX);
        while (result != 0 && errno == EINTR);
        mLocked = result == 0;
    }
    bool Locked() const { return mLocked; }

private:
    TFileDescriptor mFd;
    bool mLocked = false;
};

// Neither another user's directory nor a readable one may hold our socket.
QString PrivateDirectoryError(const QByteArray& aPath) {
    switch (EnsurePrivateDirectory(aPath)) {
    case TPrivateDirectoryResult::Ok:
        return {};
    case TPrivateDirectoryResult::CreateFailed:
        return ErrnoText(QStringLiteral("Cannot create the directory"), aPath);
    case TPrivateDirectoryResult::ReadFailed:
        return ErrnoText(QStringLiteral("Cannot read the directory"), aPath);
    case TPrivateDirectoryResult::NotPrivate:
        break;
    }
    return QStringLiteral("The directory %1 is not a private directory of this user").arg(QFile::decodeName(aPath));
}

// Connects aSocket to the window's socket; errno tells why not.
bool ConnectToWindow(const TFileDescriptor& aSocket, const QString& aDirectory, const QString& aClassName) {
    sockaddr_un address;
    return aSocket.IsOpen() && FillSocketAddress(QFile::encodeName(aDirectory + '/' + aClassName), address) &&
           ::connect(aSocket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

TFileDescriptor NewDatagramSocket() {
    return TFileDescriptor(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
}

} // namespace

bool TInstanceWindow::Exists(const QString& aDirectory, const QString& aClassName) {
    errno = 0;
    const TFileDescriptor socket = NewDatagramSocket();
    // A window whose queue is full is there all the same.
    return ConnectToWindow(socket, aDirectory, aClassName) || errno == EAGAIN;
}

bool TInstanceWindow::Post(const QString& aDirectory, const QString& aClassName, quint32 aMessage) {
    const TFileDescriptor socket = NewDatagramSocket();
    return ConnectToWindow(socket, aDirectory, aClassName) &&
           ::send(socket.Get(), &aMessage, sizeof aMessage, MSG_NOSIGNAL | MSG_DONTWAIT) == sizeof aMessage;
}

TInstanceWindow::TInstanceWindow(const QString& aDirectory, const QString& aClassName)
    : mDirectory(QFile::encodeName(aDirectory)), mSocketPath(QFile::encodeName(aDirectory + '/' + aClassName)),
      mLockPath(mSocketPath + ".lock") {}

TInstanceWindow::~TInstanceWindow() {
    if (!mSocket)
        return;
    mNotifier.reset();
    // Removed before the socket closes: a start in between would find the name dead and take it over.
    const TClaimLock lock(mLockPath);
    struct stat status {};
    if (lock.Locked() && ::lstat(mSocketPath.constData(), &status) == 0 && status.st_dev == mSocketDevice &&
        status.st_ino == mSocketInode)
        ::unlink(mSocketPath.constData());
    mSocket.reset();
}

QString TInstanceWindow::DefaultDirectory() {
    const QString runtimeDirectory = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtimeDirectory.isEmpty() && QDir::isAbsolutePath(runtimeDirectory))
        return runtimeDirectory;
    return QStringLiteral("/tmp/quorvane-%1").arg(::geteuid());
}

TInstanceWindow::TInstanceClaimEnum TInstanceWindow::Claim(quint32 aMessage) {
    sockaddr_un address;
    if (!FillSocketAddress(mSocketPath, address)) {
        mErrorText = QStringLiteral("The socket path %1 is too long").arg(QFile::decodeName(mSocketPath));
        return eInstanceClaimFailed;
    }
    mErrorText = PrivateDirectoryError(mDirectory);
    if (!mErrorText.isEmpty())
        return eInstanceClaimFailed;
    const TClaimLock lock(mLockPath);
    if (!lock.Locked()) {
        mErrorText = ErrnoText(QStringLiteral("Cannot lock"), mLockPath);
        return eInstanceClaimFailed;
    }

    const auto* socketAddress = reinterpret_cast<const sockaddr*>(&address);
    const TFileDescriptor client(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!client.IsOpen()) {
        mErrorText = ErrnoText(QStringLiteral("Cannot make a socket for"), mSocketPath);
        return eInstanceClaimFailed;
    }
    if (::connect(client.Get(), socketAddress, sizeof address) == 0) {
        // A first instance whose queue is full (hung) still counts as found: this start ends either way.
        ::send(client.Get(), &aMessage, sizeof aMessage, MSG_NOSIGNAL | MSG_DONTWAIT);
        return eInstanceClaimSecond;
    }
    if (errno == EAGAIN)
        return eInstanceClaimSecond;
    if (errno == ECONNREFUSED) {
        // Nobody is bound to the name: left behind by an instance that did not end cleanly.
        if (::unlink(mSocketPath.constData()) != 0 && errno != ENOENT) {
            mErrorText = ErrnoText(QStringLiteral("Cannot remove the stale socket"), mSocketPath);
            return eInstanceClaimFailed;
        }
    } else if (errno != ENOENT) {
        mErrorText = ErrnoText(QStringLiteral("Cannot reach"), mSocketPath);
        return eInstanceClaimFailed;
    }

    auto server = std::make_unique<TFileDescriptor>(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int passCredentials = 1;
    struct stat status {};
    if (!server->IsOpen() || ::bind(server->Get(), socketAddress, sizeof address) != 0 ||
        ::chmod(mSocketPath.constData(), 0600) != 0 ||
        ::setsockopt(server->Get(), SOL_SOCKET, SO_PASSCRED, &passCredentials, sizeof passCredentials) != 0 ||
        ::lstat(mSocketPath.constData(), &status) != 0) {
        mErrorText = ErrnoText(QStringLiteral("Cannot listen on"), mSocketPath);
        return eInstanceClaimFailed;
    }
    mSocket = std::move(server);
    mSocketDevice = status.st_dev;
    mSocketInode = status.st_ino;
    return eInstanceClaimFirst;
}

void TInstanceWindow::StartReceiving() {
    if (!mSocket || mNotifier)
        return;
    mNotifier = std::make_unique<QSocketNotifier>(mSocket->Get(), QSocketNotifier::Read);
    connect(mNotifier.get(), &QSocketNotifier::activated, this, &TInstanceWindow::ReadMessages);
}

void TInstanceWindow::ReadMessages() {
    for (int count = 0; count < cMaxMessagesPerWakeUp; ++count) {
        // One byte more than a message, so that a longer datagram shows as such and is dropped.
        char buffer[sizeof(quint32) + 1];
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred))];
        iovec vector{buffer, sizeof buffer};
        msghdr header{};
        header.msg_iov = &vector;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        const ssize_t size = ::recvmsg(mSocket->Get(), &header, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        const cmsghdr* controlHeader = CMSG_FIRSTHDR(&header);
        if (size != sizeof(quint32) || (header.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0 || controlHeader == nullptr ||
            controlHeader->cmsg_level != SOL_SOCKET || controlHeader->cmsg_type != SCM_CREDENTIALS)
            continue;
        ucred credentials{};
        std::memcpy(&credentials, CMSG_DATA(controlHeader), sizeof credentials);
        if (credentials.uid != ::geteuid())
            continue;
        quint32 message = 0;
        std::memcpy(&message, buffer, sizeof message);
        if (mMessageEvent)
            mMessageEvent(this, message);
    }
}
