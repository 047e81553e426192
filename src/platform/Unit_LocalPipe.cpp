#include "Unit_LocalPipe.h"

#include "Unit_LocalSocketPath.h"
#include "Unit_ServiceTable.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemErrors.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString cPipePrefix = QStringLiteral("\\\\.\\pipe\\");
constexpr quint32 cErrorInvalidName = 123;
constexpr quint32 cErrorOperationAborted = 995;
constexpr int cBacklog = 255;

// 0 when aPath is a directory of this user that nobody else may enter.
quint32 EnsurePipeDirectory(const QByteArray& aPath) {
    switch (EnsurePrivateDirectory(aPath)) {
    case TPrivateDirectoryResult::Ok:
        return cErrorSuccess;
    case TPrivateDirectoryResult::NotPrivate:
        return cErrorAccessDenied;
    case TPrivateDirectoryResult::CreateFailed:
    case TPrivateDirectoryResult::ReadFailed:
        break;
    }
    return WindowsErrorFromErrno(errno);
}

quint32 LastError() {
    return WindowsErrorFromErrno(errno);
}

// Waits until aSocket is ready for aEvents (a peer that hung up counts as ready: the next call tells); 0, the
// time-out's error code when aDeadline passes first, or the error of the wait.
quint32 WaitFor(int aSocket, short aEvents, const QDeadlineTimer& aDeadline) {
    for (;;) {
        pollfd entry{aSocket, aEvents, 0};
        const qint64 remaining = aDeadline.remainingTime();
        const int result = ::poll(&entry, 1, remaining < 0 ? -1 : static_cast<int>(std::min<qint64>(remaining, 60000)));
        if (result > 0)
            return cErrorSuccess;
        if (result < 0 && errno != EINTR)
            return LastError();
        if (result == 0 && aDeadline.hasExpired())
            return WindowsErrorFromErrno(ETIMEDOUT);
    }
}

// One call of aTransfer (a send or receive that does not block) that waits until aDeadline for aSocket to be ready
// for aEvents; aCount what it moved.
quint32 Transfer(int aSocket, short aEvents, const QDeadlineTimer& aDeadline, const std::function<ssize_t()>& aTransfer,
                 qint64& aCount) {
    for (;;) {
        const ssize_t count = aTransfer();
        if (count >= 0) {
            aCount = count;
            return cErrorSuccess;
        }
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return LastError();
        if (const quint32 error = WaitFor(aSocket, aEvents, aDeadline))
            return error;
    }
}

// One receive of up to aSize bytes; aCount 0 at the end of the message.
quint32 Receive(int aSocket, char* aBuffer, qint64 aSize, int aFlags, const QDeadlineTimer& aDeadline, qint64& aCount) {
    return Transfer(
        aSocket, POLLIN, aDeadline, [&] { return ::recv(aSocket, aBuffer, aSize, aFlags | MSG_DONTWAIT); }, aCount);
}

} // namespace

QByteArray LocalPipeSocketPath(const QString& aPipePath) {
    const QString name =
        aPipePath.startsWith(cPipePrefix, Qt::CaseInsensitive) ? aPipePath.mid(cPipePrefix.size()) : aPipePath;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    return QFile::encodeName(StandInSettings().PipeDirectory + QLatin1Char('/') + name);
}

bool IsAcceptedPipePeer(const TPipePeer& aPeer) {
    return aPeer.UserId == ::geteuid() || IsServiceAccount(aPeer.UserId);
}

TLocalPipeConnection::~TLocalPipeConnection() {
    ::close(mSocket);
}

bool TLocalPipeConnection::Peer(TPipePeer& aPeer) const {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(mSocket, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    aPeer.ProcessId = credentials.pid;
    aPeer.UserId = credentials.uid;
    return true;
}

TLocalPipeConnection::TReadResult TLocalPipeConnection::Read(char* aBuffer, qint64 aSize,
                                                             const QDeadlineTimer& aDeadline) {
    TReadResult result;
    qint64 count = 0;
    while (result.Count < aSize) {
        result.Error = Receive(mSocket, aBuffer + result.Count, aSize - result.Count, 0, aDeadline, count);
        if (result.Error != cErrorSuccess)
            return result;
        if (count == 0)
            break;
        result.Count += count;
    }
    if (result.Count == 0) {
        result.Error = cErrorBrokenPipe;
        return result;
    }
    if (result.Count == aSize) {
        // Whether the message goes on: more bytes, or its end, must come before the deadline.
        char next;
        result.Error = Receive(mSocket, &next, 1, MSG_PEEK, aDeadline, count);
        result.MoreData = result.Error == cErrorSuccess && count > 0;
    }
    return result;
}

quint32 TLocalPipeConnection::Write(const QByteArray& aData, qint64& aWritten, const QDeadlineTimer& aDeadline) {
    aWritten = 0;
    while (aWritten < aData.size()) {
        qint64 count = 0;
        const auto send = [&] {
            return ::send(mSocket, aData.constData() + aWritten, aData.size() - aWritten, MSG_NOSIGNAL | MSG_DONTWAIT);
        };
        if (const quint32 error = Transfer(mSocket, POLLOUT, aDeadline, send, count))
            return error;
        aWritten += count;
    }
    return cErrorSuccess;
}

void TLocalPipeConnection::ShutdownWrite() {
    ::shutdown(mSocket, SHUT_WR);
}

quint32 TLocalPipeConnection::ReadAnswer(qint64 aSize, QByteArray& aAnswer, const QDeadlineTimer& aDeadline) {
    aAnswer.resize(aSize);
    qint64 received = 0;
    quint32 error = cErrorSuccess;
    // The answer comes only once the other side has read the whole message: waiting first saves asking in vain.
    while (received < aSize && (error = WaitFor(mSocket, POLLIN, aDeadline)) == cErrorSuccess) {
        qint64 count = 0;
        error = Receive(mSocket, aAnswer.data() + received, aSize - received, 0, aDeadline, count);
        if (error != cErrorSuccess || count == 0)
            break;
        received += count;
    }
    aAnswer.resize(received);
    return error == cErrorSuccess && received == 0 ? cErrorBrokenPipe : error;
}

void TLocalPipeConnection::Interrupt() {
    ::shutdown(mSocket, SHUT_RDWR);
}

quint32 ConnectLocalPipe(const QString& aPipePath, std::unique_ptr<TLocalPipeConnection>& aConnection) {
    aConnection.reset();
    const QByteArray path = LocalPipeSocketPath(aPipePath);
    sockaddr_un address;
    if (path.isEmpty())
        return cErrorInvalidName;
    if (!FillSocketAddress(path, address))
        return WindowsErrorFromErrno(ENAMETOOLONG);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (socket < 0)
        return LastError();
    auto connection = std::make_unique<TLocalPipeConnection>(socket);
    if (::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return LastError();
    aConnection = std::move(connection);
    return cErrorSuccess;
}

TLocalPipeListener::TLocalPipeListener(const QString& aPipePath) : mSocketPath(LocalPipeSocketPath(aPipePath)) {
    sockaddr_un address;
    if (mSocketPath.isEmpty())
        throw EOSError(cErrorInvalidName);
    if (!FillSocketAddress(mSocketPath, address))
        throw EOSError(WindowsErrorFromErrno(ENAMETOOLONG));
    if (const quint32 error = EnsurePipeDirectory(QFile::encodeName(StandInSettings().PipeDirectory)))
        throw EOSError(error);
    const QByteArray lockPath = mSocketPath + ".lock";
    mLock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (mLock < 0)
        throw EOSError(LastError());
    if (::flock(mLock, LOCK_EX | LOCK_NB) != 0) {
        const quint32 error = LastError();
        ::close(mLock);
        throw EOSError(error);
    }
    // Holding the lock, whatever socket is there was left behind.
    ::unlink(mSocketPath.constData());
    mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mSocket < 0 || ::bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::chmod(mSocketPath.constData(), 0600) != 0 || ::listen(mSocket, cBacklog) != 0) {
        const quint32 error = LastError();
        Close();
        throw EOSError(error);
    }
}

TLocalPipeListener::~TLocalPipeListener() {
    Close();
}

void TLocalPipeListener::Close() {
    if (mSocket >= 0) {
        ::close(mSocket);
        ::unlink(mSocketPath.constData());
        mSocket = -1;
    }
    if (mLock >= 0) {
        ::close(mLock);
        mLock = -1;
    }
}

quint32 TLocalPipeListener::Accept(std::unique_ptr<TLocalPipeConnection>& aConnection) {
    int socket;
    do
        socket = ::accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    while (socket < 0 && errno == EINTR);
    const quint32 error = socket < 0 ? LastError() : cErrorSuccess;
    const std::lock_guard lock(mCurrentLock);
    if (mInterrupted) {
        if (socket >= 0)
            ::close(socket);
        return cErrorOperationAborted;
    }
    if (socket < 0)
        return error;
    aConnection = std::make_unique<TLocalPipeConnection>(socket);
    mCurrent.insert(aConnection.get());
    return cErrorSuccess;
}

void TLocalPipeListener::Release(std::unique_ptr<TLocalPipeConnection>& aConnection) {
    const std::lock_guard lock(mCurrentLock);
    mCurrent.erase(aConnection.get());
    aConnection.reset();
}

void TLocalPipeListener::Interrupt() {
    const std::lock_guard lock(mCurrentLock);
    mInterrupted = true;
    ::shutdown(mSocket, SHUT_RDWR);
    for (TLocalPipeConnection* connection : mCurrent)
        connection->Interrupt();
}
