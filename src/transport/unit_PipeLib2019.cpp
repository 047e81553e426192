#include "unit_PipeLib2019.h"

#include "Unit_CodesignChecker.h"
#include "Unit_ProcessInformation.h"
#include "Unit_ServiceTable.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemErrors.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QSysInfo>

namespace {

const QByteArray cAnswer = QByteArrayLiteral("\x01\x00\x00\x00");
constexpr int cReadFailedPause = 1000;
constexpr int cBusyPause = 1000;
// The system's default wait of a pipe call for a busy pipe.
constexpr int cDefaultWait = 50;
// Clients beyond this wait in the pipe's queue until one is done.
constexpr std::size_t cMaxClientsAtOnce = 32;

QString ErrorText(quint32 aError) {
    return QString::asprintf("Error 0x%08X: ", aError) + SysErrorMessage(aError);
}

// The bytes of aData in the encoding; for UTF-16 little endian on such a machine they are the text's own, not a copy,
// and must not outlive it.
QByteArray Encode(const QString& aData, QStringConverter::Encoding aEncoding) {
    if (aEncoding == QStringConverter::Utf16LE && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return QByteArray::fromRawData(reinterpret_cast<const char*>(aData.constData()), aData.size() * 2);
    QStringEncoder encoder(aEncoding);
    return encoder.encode(aData);
}

// Connects; a busy pipe is tried once more after aBusyPause milliseconds.
quint32 Connect(const QString& aPath, std::unique_ptr<TLocalPipeConnection>& aConnection, int aBusyPause) {
    quint32 error = ConnectLocalPipe(aPath, aConnection);
    if (error == cErrorPipeBusy && aBusyPause > 0) {
        TDllSafeThread::Sleep(aBusyPause);
        error = ConnectLocalPipe(aPath, aConnection);
    }
    return error;
}

// Connects and makes sure that nobody but this user or a service serves the pipe.
quint32 OpenPipe(const QString& aPath, std::unique_ptr<TLocalPipeConnection>& aConnection, int aBusyPause) {
    const quint32 error = Connect(aPath, aConnection, aBusyPause);
    if (error != cErrorSuccess)
        return error;
    TPipePeer peer;
    if (!aConnection->Peer(peer) || !IsAcceptedPipePeer(peer)) {
        aConnection.reset();
        return cErrorAccessDenied;
    }
    return cErrorSuccess;
}

// Writes the message and waits for the server's answer, both within the pipe time-out; 0 or the error code, with
// aAnswer what came back.
quint32 Exchange(TLocalPipeConnection& aConnection, const QByteArray& aBytes, QByteArray& aAnswer) {
    const QDeadlineTimer deadline(StandInSettings().PipeTimeout);
    qint64 written = 0;
    const quint32 error = aConnection.Write(aBytes, written, deadline);
    aConnection.ShutdownWrite();
    return error != cErrorSuccess ? error : aConnection.ReadAnswer(cAnswer.size(), aAnswer, deadline);
}

// The bytes written. A socket takes bytes even from a client whom the server will never accept; only the answer
// shows that they arrived, so without it nothing counts as written.
quint32 Write(TLocalPipeConnection& aConnection, const QByteArray& aBytes) {
    QByteArray answer;
    if (Exchange(aConnection, aBytes, answer) != cErrorSuccess || answer != cAnswer)
        return 0;
    return static_cast<quint32>(aBytes.size());
}

} // namespace

TPipeServerMessage::TPipeServerMessage(int aMessage, const QString& aText, quintptr aParameter)
    : QEvent(static_cast<QEvent::Type>(aMessage)), mRecord(std::make_unique<TStringRecord>(TStringRecord{aText})),
      mParameter(aParameter) {}

QString DecodePipeMessage(const QByteArray& aBytes, QStringConverter::Encoding aEncoding) {
    // The units as they came: the system's decoders drop a leading U+FEFF, and take U+FFFE for a sign to swap bytes.
    if (aEncoding == QStringConverter::Utf16LE && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return QString(reinterpret_cast<const QChar*>(aBytes.constData()), aBytes.size() / 2);
    QStringDecoder decoder(aEncoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(aBytes);
}

// ---- Server thread -----------------------------------------------------------------------------------------

TPipeServerThread::TPipeServerThread(QObject* aSyncWindowHandle, const QString& aPipePath,
                                     std::unique_ptr<TLocalPipeListener> aPipeHandle,
                                     QStringConverter::Encoding aEncoding)
    : TDllSafeThread(true), mPipeHandle(std::move(aPipeHandle)), mPipePath(aPipePath),
      mSyncWindowHandle(aSyncWindowHandle), mEncoding(aEncoding), mTimeout(StandInSettings().PipeTimeout),
      mMaxMessageSize(StandInSettings().PipeMaxMessageSize) {}

TPipeServerThread::~TPipeServerThread() = default;

void TPipeServerThread::TerminatedSet() {
    mPipeHandle->Interrupt();
    const std::lock_guard lock(mWorkersLock);
    mWorkerFree.notify_all();
}

void TPipeServerThread::Post(int aMessage, const QString& aText, quintptr aParameter) const {
    QCoreApplication::postEvent(mSyncWindowHandle, new TPipeServerMessage(aMessage, aText, aParameter));
}

void TPipeServerThread::Execute() {
    TClient client;
    QByteArray message;
    try {
        while (!Terminated()) {
            const quint32 error = mPipeHandle->Accept(client.Connection);
            if (Terminated())
                break;
            if (error != cErrorSuccess)
                throw EOSError(error);
            client.Deadline = QDeadlineTimer(mTimeout);
            message.resize(0);
            if (!Admitted(client) || ServeClient(client, message, false))
                Finish(client, message);
            else
                HandOver(client, message);
        }
    } catch (const std::exception& failure) {
        Post(cPipeServerErrorMessage, QString::fromStdString(failure.what()));
    }
    mPipeHandle->Release(client.Connection);
    StopWorkers();
}

bool TPipeServerThread::Admitted(TClient& aClient) {
    const bool known = aClient.Connection->Peer(aClient.Peer);
    if (Terminated())
        return false;
    if (known && IsAcceptedPipePeer(aClient.Peer))
        return true;
    Post(cPipeServerLogMessage, QStringLiteral("Incoming connection refused: the account of process %1 is not accepted")
                                    .arg(aClient.Peer.ProcessId));
    return false;
}

bool TPipeServerThread::ServeClient(TClient& aClient, QByteArray& aMessage, bool aMayWait) {
    // Without waiting, a read that would wait reports the time-out at once.
    const QDeadlineTimer deadline = aMayWait ? aClient.Deadline : QDeadlineTimer(0);
    TLocalPipeConnection::TReadResult read;
    do {
        // A buffer at a time, as a message-mode pipe hands a message over; a read stopped by the wait goes on
        // where it stopped.
        const qsizetype size = aMessage.size();
        const qint64 room = cPipeInputBufferSize - size % cPipeInputBufferSize;
        aMessage.resize(size + room);
        read = aClient.Connection->Read(aMessage.data() + size, room, deadline);
        aMessage.resize(size + read.Count);
        // A read cut short by Terminate is no failure, and holds part of a message at most.
        if (Terminated())
            return true;
        // The end right where a read before stopped.
        if (read.Error == cErrorBrokenPipe && size > 0)
            break;
        // Without waiting, a read that would wait is left to a worker, and so is a failure with nothing read: its
        // pause must not hold up the clients after it.
        if (!aMayWait && (read.Error == cErrorTimeout || (read.Error != cErrorSuccess && aMessage.isEmpty())))
            return false;
        if (read.Error != cErrorSuccess) {
            Post(cPipeServerLogMessage, QStringLiteral("Read failed. ") + ErrorText(read.Error));
            // Part of a message is dropped unanswered; no message at all is the server's failure.
            if (aMessage.isEmpty()) {
                Sleep(cReadFailedPause);
                Post(cPipeServerErrorMessage, QStringLiteral("NumberOfBytesRead is too small; NumberOfBytesRead = 0"));
            }
            return true;
        }
        if (aMessage.size() > mMaxMessageSize) {
            Post(cPipeServerLogMessage, QStringLiteral("Message refused: longer than %1 bytes").arg(mMaxMessageSize));
            return true;
        }
    } while (read.MoreData);
    const QString text = DecodePipeMessage(aMessage, mEncoding);
    if (!text.isEmpty())
        Post(cPipeServerDataMessage, text, static_cast<quintptr>(aClient.Peer.ProcessId));
    qint64 written = 0;
    // A client that did not wait for the answer is no failure.
    aClient.Connection->Write(cAnswer, written, aClient.Deadline);
    return true;
}

void TPipeServerThread::Finish(TClient& aClient, QByteArray& aMessage) {
    mPipeHandle->Release(aClient.Connection);
    if (aMessage.capacity() > 2 * cPipeInputBufferSize)
        aMessage = QByteArray();
}

void TPipeServerThread::HandOver(TClient& aClient, QByteArray& aMessage) {
    std::unique_lock lock(mWorkersLock);
    // Clients beyond the most at once wait in the pipe's queue until a worker is free.
    mWorkerFree.wait(lock, [this] { return !mIdle.empty() || mWorkers.size() < cMaxClientsAtOnce || Terminated(); });
    if (Terminated()) {
        mPipeHandle->Release(aClient.Connection);
        return;
    }
    TWorker* worker = nullptr;
    if (mIdle.empty()) {
        worker = &mWorkers.emplace_back();
        try {
            worker->Thread = std::thread([this, worker] { Work(*worker); });
        } catch (...) {
            mWorkers.pop_back();
            mPipeHandle->Release(aClient.Connection);
            throw;
        }
    } else {
        worker = mIdle.back();
        mIdle.pop_back();
    }
    worker->Client = std::move(aClient);
    // The worker's memory of its last message becomes this thread's, so neither is made anew.
    std::swap(worker->Message, aMessage);
    worker->Wake.notify_one();
}

void TPipeServerThread::Work(TWorker& aWorker) {
    std::unique_lock lock(mWorkersLock);
    for (;;) {
        aWorker.Wake.wait(lock, [&] { return aWorker.Client.Connection != nullptr || mStopping; });
        if (aWorker.Client.Connection == nullptr)
            return;
        lock.unlock();
        ServeClient(aWorker.Client, aWorker.Message, true);
        Finish(aWorker.Client, aWorker.Message);
        lock.lock();
        mIdle.push_back(&aWorker);
        mWorkerFree.notify_one();
    }
}

void TPipeServerThread::StopWorkers() {
    {
        const std::lock_guard lock(mWorkersLock);
        mStopping = true;
        for (TWorker& worker : mWorkers)
            worker.Wake.notify_one();
    }
    // Only this thread adds workers, and it is done with that.
    for (TWorker& worker : mWorkers)
        worker.Thread.join();
}

// ---- Server ------------------------------------------------------------------------------------------------

TPipeServer::TPipeServer(const QString& aPipePath, [[maybe_unused]] bool aDefaultWindowsSecurity,
                         QStringConverter::Encoding aEncoding)
    : mPipePath(aPipePath), mEncoding(aEncoding) {
    StartServerThread();
}

TPipeServer::~TPipeServer() {
    mPipeServerThread.reset();
}

void TPipeServer::StartServerThread() {
    auto pipe = std::make_unique<TLocalPipeListener>(mPipePath);
    mPipeServerThread = TDllSafeThread::Create<TPipeServerThread>(this, mPipePath, std::move(pipe), mEncoding);
    mPipeServerThread->SetFreeOnTerminate(false);
    mPipeServerThread->Start();
}

void TPipeServer::RestartServerThread(const QString& aMessage) {
    const QString text = QStringLiteral("EXCEPTION in PIPESERVER. Message: ") + aMessage;
    if (mLogEvent)
        mLogEvent(this, text);
    if (mExceptionEvent)
        mExceptionEvent(this, text);
    mPipeServerThread.reset();
    StartServerThread();
}

bool TPipeServer::event(QEvent* aEvent) {
    const int type = aEvent->type();
    if (type != cPipeServerDataMessage && type != cPipeServerErrorMessage && type != cPipeServerLogMessage)
        return QObject::event(aEvent);
    const auto* message = static_cast<TPipeServerMessage*>(aEvent);
    try {
        if (type == cPipeServerDataMessage) {
            if (mReceivedMessageEvent)
                mReceivedMessageEvent(this, message->Record().Value, message->Parameter());
        } else if (type == cPipeServerErrorMessage) {
            RestartServerThread(message->Record().Value);
        } else if (mLogEvent) {
            mLogEvent(this, message->Record().Value);
        }
    } catch (const std::exception& failure) {
        // The application's message handler reports what nobody caught; the message loop goes on.
        qCritical("%s", failure.what());
    }
    return true;
}

// ---- Client ------------------------------------------------------------------------------------------------

QString TProcessPathCache::Find(qint64 aProcessId, quint64 aStartTime) const {
    const std::lock_guard lock(mLock);
    return mPaths.value(QStringLiteral("%1@%2").arg(aProcessId).arg(aStartTime));
}

void TProcessPathCache::Store(qint64 aProcessId, quint64 aStartTime, const QString& aPath) {
    const std::lock_guard lock(mLock);
    mPaths.insert(QStringLiteral("%1@%2").arg(aProcessId).arg(aStartTime), aPath);
}

void TProcessPathCache::Clear() {
    const std::lock_guard lock(mLock);
    mPaths.clear();
}

TProcessPathCache& TPipeClient::ProcessServicePaths() {
    static TProcessPathCache sCache;
    return sCache;
}

void TPipeClient::ClearPipeClientProcessServicePaths() {
    ProcessServicePaths().Clear();
}

void TPipeClient::SendData(const QString& aPath, const QString& aData) {
    std::unique_ptr<TLocalPipeConnection> connection;
    quint32 error = OpenPipe(aPath, connection, cDefaultWait);
    QByteArray answer;
    if (error == cErrorSuccess)
        error = Exchange(*connection, Encode(aData, QStringConverter::Utf16LE), answer);
    if (error != cErrorSuccess)
        throw EOSError(error);
}

bool TPipeClient::WriteData(const QString& aPath, const QString& aData) {
    return WriteData(aPath, aData, QStringConverter::Utf16LE) > 0;
}

quint32 TPipeClient::WriteData(const QString& aPath, const QString& aData, QStringConverter::Encoding aEncoding) {
    std::unique_ptr<TLocalPipeConnection> connection;
    if (aData.isEmpty() || OpenPipe(aPath, connection, 0) != cErrorSuccess)
        return 0;
    return Write(*connection, Encode(aData, aEncoding));
}

quint32 TPipeClient::WriteDataCheckCertCompany(const QString& aPath, const QString& aData,
                                               QStringConverter::Encoding aEncoding) {
    if (aData.isEmpty())
        throw EPipeError(QStringLiteral("Empty data"));
    std::unique_ptr<TLocalPipeConnection> connection;
    const quint32 error = Connect(aPath, connection, cBusyPause);
    if (error != cErrorSuccess)
        throw EPipeError(QStringLiteral("Unable to open pipe. ") + ErrorText(error));

    TPipePeer peer;
    if (!connection->Peer(peer) || peer.ProcessId == 0)
        throw EPipeError(QStringLiteral("Unable to get NamedPipeServerProcessId for validation"));
    if (!IsAcceptedPipePeer(peer))
        throw EPipeError(QStringLiteral("The account of the pipe server is not accepted"));

    const quint64 startTime = ProcessStartTime(peer.ProcessId).value_or(0);
    QString path = ProcessServicePaths().Find(peer.ProcessId, startTime);
    if (path.isEmpty()) {
        path = ProcessProgramPath(peer.ProcessId);
        if (!path.isEmpty())
            ProcessServicePaths().Store(peer.ProcessId, startTime, path);
    }
    if (path.isEmpty())
        throw EPipeError(QStringLiteral("Unable to get FileName from ProcessId for validation"));
    if (!IsFileSignatureTrusted(path))
        throw EPipeError(QStringLiteral("FileName was not codesigned"));
    if (!IsAcceptedSignerName(FileSignerDisplayName(path)))
        throw EPipeError(QStringLiteral("FileName was not codesigned with the right certificate"));
    return Write(*connection, Encode(aData, aEncoding));
}
