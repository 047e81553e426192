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
// Without a free descriptor the waiting client cannot be taken; trying again at once would fail at once.
constexpr int cOutOfDescriptorsPause = 1000;
// The system's default wait of a pipe call for a busy pipe.
constexpr int cDefaultWait = 50;
// Clients beyond this wait in the pipe's queue until one is done: as many as a pipe has instances.
constexpr std::size_t cMaxClientsAtOnce = 255;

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
// aAnswer what came back. A message whose write failed ends cut, which the server takes for no message.
quint32 Exchange(TLocalPipeConnection& aConnection, const QByteArray& aBytes, QByteArray& aAnswer) {
    const QDeadlineTimer deadline(StandInSettings().PipeTimeout);
    qint64 written = 0;
    const quint32 error = aConnection.Write(aBytes, written, deadline);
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
    CheckMessageMemory(TMessageMemory::Decode, aBytes.size());
    // The units as they came: the system's decoders drop a leading U+FEFF, and take U+FFFE for a sign to swap bytes.
    if (aEncoding == QStringConverter::Utf16LE && QSysInfo::ByteOrder == QSysInfo::LittleEndian)
        return QString(reinterpret_cast<const QChar*>(aBytes.constData()), aBytes.size() / 2);
    QStringDecoder decoder(aEncoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(aBytes);
}

// ---- Server thread -----------------------------------------------------------------------------------------

TPipeServerThread::TPipeServerThread(QObject* aSyncWindowHandle, const QString& aPipePath, TPipe& aPipeHandle,
                                     QStringConverter::Encoding aEncoding)
    : TDllSafeThread(true), mPipeHandle(aPipeHandle), mPipePath(aPipePath), mSyncWindowHandle(aSyncWindowHandle),
      mEncoding(aEncoding), mTimeout(StandInSettings().PipeTimeout),
      mMaxMessageSize(StandInSettings().PipeMaxMessageSize) {}

TPipeServerThread::~TPipeServerThread() = default;

void TPipeServerThread::TerminatedSet() {
    mPipeHandle.Listener->Interrupt();
}

void TPipeServerThread::Post(int aMessage, const QString& aText, quintptr aParameter) const {
    QCoreApplication::postEvent(mSyncWindowHandle, new TPipeServerMessage(aMessage, aText, aParameter));
}

void TPipeServerThread::Execute() {
    std::vector<TClient>& clients = mPipeHandle.Clients;
    try {
        while (!Terminated()) {
            // Clients finished before go, also those of a thread that a failure ended.
            std::erase_if(clients, [](const TClient& aClient) { return aClient.Connection == nullptr; });
            QDeadlineTimer next(QDeadlineTimer::Forever);
            mWaitFor.clear();
            for (const TClient& client : clients) {
                // After a failed read only the pause is waited for.
                mWaitFor.push_back(client.Failed ? nullptr : client.Connection.get());
                next = std::min(next, client.Deadline);
            }
            const bool paused = !mPipeHandle.AcceptPause.hasExpired();
            if (paused)
                next = std::min(next, mPipeHandle.AcceptPause);
            bool clientWaiting = false;
            const quint32 error = mPipeHandle.Listener->Wait(!paused && clients.size() < cMaxClientsAtOnce, mWaitFor,
                                                             next, mReady, clientWaiting);
            if (Terminated())
                break;
            if (error != cErrorSuccess)
                throw EOSError(error);
            for (std::size_t i = 0; i < mReady.size(); ++i)
                if (mReady[i] != 0 || clients[i].Deadline.hasExpired())
                    ServeOrDrop(clients[i]);
            if (clientWaiting)
                AcceptClient();
        }
    } catch (const std::exception& failure) {
        Post(cPipeServerErrorMessage, QString::fromStdString(failure.what()));
    }
}

void TPipeServerThread::AcceptClient() {
    TClient client;
    const quint32 error = mPipeHandle.Listener->Accept(client.Connection);
    if (error == cErrorTooManyOpenFiles) {
        if (!mPipeHandle.OutOfDescriptors)
            Post(cPipeServerLogMessage,
                 QStringLiteral("Incoming connections wait for a free descriptor. ") + ErrorText(error));
        mPipeHandle.OutOfDescriptors = true;
        mPipeHandle.AcceptPause = QDeadlineTimer(cOutOfDescriptorsPause);
        return;
    }
    if (error != cErrorSuccess)
        throw EOSError(error);
    mPipeHandle.OutOfDescriptors = false;
    if (client.Connection == nullptr || !Admitted(client))
        return;
    client.Deadline = QDeadlineTimer(mTimeout);
    client.Message = std::move(mPipeHandle.Spare);
    client.Message.resize(0);
    // A short message has mostly come by now.
    if (!ServeOrDrop(client))
        mPipeHandle.Clients.push_back(std::move(client));
}

bool TPipeServerThread::Admitted(TClient& aClient) {
    if (aClient.Connection->Peer(aClient.Peer) && IsAcceptedPipePeer(aClient.Peer))
        return true;
    Post(cPipeServerLogMessage, QStringLiteral("Incoming connection refused: the account of process %1 is not accepted")
                                    .arg(aClient.Peer.ProcessId));
    return false;
}

bool TPipeServerThread::ServeOrDrop(TClient& aClient) {
    try {
        return ServeClient(aClient);
    } catch (const std::exception& failure) {
        Finish(aClient);
        Post(cPipeServerLogMessage,
             QStringLiteral("Message dropped: serving it failed. ") + QString::fromLocal8Bit(failure.what()));
        return true;
    }
}

bool TPipeServerThread::ServeClient(TClient& aClient) {
    if (aClient.Failed) {
        // The pause after a read that failed with nothing read is over: no message at all is the server's failure.
        Post(cPipeServerErrorMessage, QStringLiteral("NumberOfBytesRead is too small; NumberOfBytesRead = 0"));
        return Finish(aClient);
    }
    const TLocalPipeConnection::TReadResult read = aClient.Connection->Read(aClient.Message, mMaxMessageSize);
    if (read.TooLong) {
        Post(cPipeServerLogMessage, QStringLiteral("Message refused: longer than %1 bytes").arg(mMaxMessageSize));
        return Finish(aClient);
    }
    quint32 error = read.Error;
    if (!read.Complete && error == cErrorSuccess) {
        if (!aClient.Deadline.hasExpired())
            return false;
        error = cErrorTimeout;
    }
    if (error != cErrorSuccess) {
        // A cut message is dropped unanswered.
        Post(cPipeServerLogMessage, QStringLiteral("Read failed. ") + ErrorText(error));
        if (aClient.Connection->Received() > 0)
            return Finish(aClient);
        aClient.Failed = true;
        aClient.Deadline = QDeadlineTimer(cReadFailedPause);
        return false;
    }
    // Whatever memory the delivery takes is taken before the answer: a client that has its answer has its message
    // delivered.
    std::unique_ptr<TPipeServerMessage> delivery;
    if (const QString text = DecodePipeMessage(aClient.Message, mEncoding); !text.isEmpty())
        delivery = std::make_unique<TPipeServerMessage>(cPipeServerDataMessage, text,
                                                        static_cast<quintptr>(aClient.Peer.ProcessId));
    // The message counts only once its client has the answer: a client that gave up has reported it unsent, and may
    // send it again.
    if (const quint32 answerError = aClient.Connection->WriteAnswer(cAnswer)) {
        Post(cPipeServerLogMessage,
             QStringLiteral("Message dropped: its client closed before the answer. ") + ErrorText(answerError));
        return Finish(aClient);
    }
    if (delivery)
        QCoreApplication::postEvent(mSyncWindowHandle, delivery.release());
    return Finish(aClient);
}

bool TPipeServerThread::Finish(TClient& aClient) {
    aClient.Connection.reset();
    mPipeHandle.AcceptPause = QDeadlineTimer();
    if (aClient.Message.capacity() <= 2 * cPipeInputBufferSize)
        mPipeHandle.Spare = std::move(aClient.Message);
    aClient.Message = QByteArray();
    return true;
}

// ---- Server ------------------------------------------------------------------------------------------------

TPipeServer::TPipeServer(const QString& aPipePath, [[maybe_unused]] bool aDefaultWindowsSecurity,
                         QStringConverter::Encoding aEncoding)
    : mPipePath(aPipePath), mEncoding(aEncoding) {
    mPipe.Listener = std::make_unique<TLocalPipeListener>(mPipePath);
    StartServerThread();
}

TPipeServer::~TPipeServer() {
    mPipeServerThread.reset();
}

void TPipeServer::StartServerThread() {
    mPipeServerThread = TDllSafeThread::Create<TPipeServerThread>(this, mPipePath, mPipe, mEncoding);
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
