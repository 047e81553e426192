#include "Unit_LocalPipe.h"

#include "Unit_LocalSocketPath.h"
#include "Unit_ServiceTable.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemErrors.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString cPipePrefix = QStringLiteral("\\\\.\\pipe\\");
constexpr quint32 cErrorInvalidParameter = 87;
constexpr quint32 cErrorInvalidName = 123;
constexpr int cBacklog = 255;
constexpr qint64 cFrameHeaderSize = 4;
// A message's bytes are read into room that grows with what has come, so that a frame that only announces a long
// message costs no more memory than the bytes it sent.
constexpr qint64 cFirstReadRoom = 0x10000;
constexpr qint64 cReadAhead = 0x1000;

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

// Polls aEntries until one is ready (a peer that hung up counts as ready: the next call tells) or aDeadline passes;
// 0, the time-out's error code, or the error of the wait.
quint32 Poll(pollfd* aEntries, nfds_t aCount, const QDeadlineTimer& aDeadline) {
    for (;;) {
        const qint64 remaining = aDeadline.remainingTime();
        const int result =
            ::poll(aEntries, aCount, remaining < 0 ? -1 : static_cast<int>(std::min<qint64>(remaining, 60000)));
        if (result > 0)
            return cErrorSuccess;
        if (result < 0 && errno != EINTR)
            return LastError();
        if (result == 0 && aDeadline.hasExpired())
            return WindowsErrorFromErrno(ETIMEDOUT);
    }
}

// Waits until aSocket is ready for aEvents; as Poll.
quint32 WaitFor(int aSocket, short aEvents, const QDeadlineTimer& aDeadline) {
    pollfd entry{aSocket, aEvents, 0};
    return Poll(&entry, 1, aDeadline);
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
quint32 Receive(int aSocket, char* aBuffer, qint64 aSize, const QDeadlineTimer& aDeadline, qint64& aCount) {
    return Transfer(
        aSocket, POLLIN, aDeadline, [&] { return ::recv(aSocket, aBuffer, aSize, MSG_DONTWAIT); }, aCount);
}

// One receive into aParts that does not wait: 0 with aCount bytes (0: none there yet), a broken pipe at the end of the
// stream, or the error code.
quint32 ReceiveNow(int aSocket, msghdr& aParts, qint64& aCount) {
    aCount = 0;
    for (;;) {
        const ssize_t count = ::recvmsg(aSocket, &aParts, MSG_DONTWAIT);
        if (count > 0) {
            aCount = count;
            return cErrorSuccess;
        }
        if (count == 0)
            return cErrorBrokenPipe;
        if (errno != EINTR)
            return errno == EAGAIN || errno == EWOULDBLOCK ? cErrorSuccess : LastError();
    }
}

std::atomic<TMessageMemoryFailure> sMessageMemoryFailure{nullptr};

} // namespace

void SetMessageMemoryFailure(TMessageMemoryFailure aFailure) {
    sMessageMemoryFailure = aFailure;
}

void CheckMessageMemory(TMessageMemory aUse, qint64 aBytes) {
    if (const TMessageMemoryFailure failure = sMessageMemoryFailure)
        failure(aUse, aBytes);
}

QByteArray LocalPipeSocketPath(const QString& aPipePath) {
    const QString name =
        aPipePath.startsWith(cPipePrefix, Qt::CaseInsensitive) ? aPipePath.mid(cPipePrefix.size()) : aPipePath;
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return {};
    return QFile::encodeName(StandInSettings().PipeDirectory + QLatin1Char('/') + name);
}

bool IsAcceptedPipePeer(const TPipePeer& aPeer) {
    // The program never changes its account; asking the system costs each message a call.
    static const uid_t sUser = ::geteuid();
    return aPeer.UserId == sUser || IsServiceAccount(aPeer.UserId);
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

quint32 TLocalPipeConnection::Write(const QByteArray& aMessage, qint64& aWritten, const QDeadlineTimer& aDeadline) {
    aWritten = 0;
    if (aMessage.size() > std::numeric_limits<quint32>::max())
        return cErrorInvalidParameter;
    unsigned char header[cFrameHeaderSize];
    qToLittleEndian(static_cast<quint32>(aMessage.size()), header);
    const qint64 total = cFrameHeaderSize + aMessage.size();
    qint64 sent = 0;
    while (sent < total) {
        // The frame's length and the message in one call, without copying the message behind the length.
        iovec parts[2];
        msghdr frame{};
        frame.msg_iov = parts;
        if (sent < cFrameHeaderSize)
            parts[frame.msg_iovlen++] = {header + sent, static_cast<size_t>(cFrameHeaderSize - sent)};
        const qint64 body = std::max<qint64>(sent - cFrameHeaderSize, 0);
        parts[frame.msg_iovlen++] = {const_cast<char*>(aMessage.constData()) + body,
                                     static_cast<size_t>(aMessage.size() - body)};
        qint64 count = 0;
        const auto send = [&] { return ::sendmsg(mSocket, &frame, MSG_NOSIGNAL | MSG_DONTWAIT); };
        if (const quint32 error = Transfer(mSocket, POLLOUT, aDeadline, send, count))
            return error;
        sent += count;
        aWritten = std::max<qint64>(sent - cFrameHeaderSize, 0);
    }
    return cErrorSuccess;
}

quint32 TLocalPipeConnection::ReadAnswer(qint64 aSize, QByteArray& aAnswer, const QDeadlineTimer& aDeadline) {
    aAnswer.resize(aSize);
    qint64 received = 0;
    quint32 error = cErrorSuccess;
    // The answer comes only once the other side has read the whole message: waiting first saves asking in vain.
    while (received < aSize && (error = WaitFor(mSocket, POLLIN, aDeadline)) == cErrorSuccess) {
        qint64 count = 0;
        error = Receive(mSocket, aAnswer.data() + received, aSize - received, aDeadline, count);
        if (error != cErrorSuccess || count == 0)
            break;
        received += count;
    }
    aAnswer.resize(received);
    return error == cErrorSuccess && received == 0 ? cErrorBrokenPipe : error;
}

TLocalPipeConnection::TReadResult TLocalPipeConnection::Read(QByteArray& aMessage, qint64 aMaxSize) {
    TReadResult result;
    for (;;) {
        const qsizetype body = aMessage.size();
        if (mLength >= 0 && body >= mLength) {
            // Bytes after the frame are no part of the message.
            aMessage.truncate(mLength);
            result.Complete = true;
            return result;
        }
        iovec parts[2];
        msghdr frame{};
        frame.msg_iov = parts;
        const qint64 header = mLength < 0 ? cFrameHeaderSize - mReceived : 0;
        if (header > 0)
            parts[frame.msg_iovlen++] = {mHeader + mReceived, static_cast<size_t>(header)};
        // With the length comes at most what a short message needs. Memory that aMessage already has costs nothing to
        // fill.
        const qint64 roomSize =
            mLength < 0 ? std::min(aMaxSize, cReadAhead)
                        : std::min<qint64>(mLength - body,
                                           std::max<qint64>({body, cFirstReadRoom, aMessage.capacity() - body}));
        if (roomSize > 0) {
            CheckMessageMemory(TMessageMemory::Read, body + roomSize);
            aMessage.resize(body + roomSize);
            parts[frame.msg_iovlen++] = {aMessage.data() + body, static_cast<size_t>(roomSize)};
        }
        qint64 count = 0;
        result.Error = ReceiveNow(mSocket, frame, count);
        aMessage.resize(body + count - std::min(count, header));
        mReceived += count;
        if (result.Error != cErrorSuccess || count == 0)
            return result;
        if (mLength < 0 && mReceived >= cFrameHeaderSize) {
            mLength = qFromLittleEndian<quint32>(mHeader);
            if (mLength > aMaxSize) {
                result.TooLong = true;
                return result;
            }
        }
    }
}

quint32 TLocalPipeConnection::WriteAnswer(const QByteArray& aAnswer) {
    // A few bytes to a peer that has sent all it will always fit, unless the peer is gone.
    const ssize_t sent = ::send(mSocket, aAnswer.constData(), aAnswer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return LastError();
    return sent == aAnswer.size() ? cErrorSuccess : cErrorNoData;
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
    mWake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (mWake < 0 || mSocket < 0 || ::bind(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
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
    if (mWake >= 0) {
        ::close(mWake);
        mWake = -1;
    }
}

quint32 TLocalPipeListener::Wait(bool aAccepting, const std::vector<TLocalPipeConnection*>& aConnections,
                                 const QDeadlineTimer& aDeadline, std::vector<char>& aReady, bool& aClientWaiting) {
    mWaitSet.clear();
    mWaitSet.push_back({mWake, POLLIN, 0});
    mWaitSet.push_back({aAccepting ? mSocket : -1, POLLIN, 0});
    for (const TLocalPipeConnection* connection : aConnections)
        mWaitSet.push_back({connection != nullptr ? connection->mSocket : -1, POLLIN, 0});
    aReady.assign(aConnections.size(), 0);
    aClientWaiting = false;
    const quint32 error = Poll(mWaitSet.data(), mWaitSet.size(), aDeadline);
    if (error == cErrorTimeout)
        return cErrorSuccess;
    if (error != cErrorSuccess)
        return error;
    if (mWaitSet[0].revents != 0) {
        eventfd_t count;
        ::eventfd_read(mWake, &count);
    }
    aClientWaiting = mWaitSet[1].revents != 0;
    for (std::size_t i = 0; i < aConnections.size(); ++i)
        aReady[i] = mWaitSet[i + 2].revents != 0;
    return cErrorSuccess;
}

quint32 TLocalPipeListener::Accept(std::unique_ptr<TLocalPipeConnection>& aConnection) {
    aConnection.reset();
    for (;;) {
        const int socket = ::accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket >= 0) {
            aConnection = std::make_unique<TLocalPipeConnection>(socket);
            return cErrorSuccess;
        }
        // A client that gave up before it was taken is none.
        if (errno != EINTR && errno != ECONNABORTED)
            return errno == EAGAIN || errno == EWOULDBLOCK ? cErrorSuccess : LastError();
    }
}

void TLocalPipeListener::Interrupt() {
    ::eventfd_write(mWake, 1);
}
