#pragma once

#include "Unit_LocalPipe.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "unit_DllSafeThread.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringConverter>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

// Pipes between the tool and the local service: one message per connection, the whole text in one frame; the
// server reads it, answers four bytes and disconnects. Both sides give up on a peer that takes longer than the
// installation's pipe time-out, and the server refuses a message longer than the installation's limit.

// The record that the server thread posts to its owner with each message.
struct TStringRecord {
    QString Value;
};

// The messages of the server thread. A data message carries the writing client's process id (0 when unknown).
constexpr int cPipeServerDataMessage = 32868;
constexpr int cPipeServerErrorMessage = 32869;
constexpr int cPipeServerLogMessage = 32870;

// A posted message of the server thread; owns its record.
class TPipeServerMessage : public QEvent {
public:
    TPipeServerMessage(int aMessage, const QString& aText, quintptr aParameter);
    const TStringRecord& Record() const { return *mRecord; }
    quintptr Parameter() const { return mParameter; }

private:
    std::unique_ptr<TStringRecord> mRecord;
    quintptr mParameter;
};

// A failure of a pipe operation, with the text the callers show.
class EPipeError : public std::runtime_error {
public:
    explicit EPipeError(const QString& aMessage) : std::runtime_error(aMessage.toStdString()) {}
    QString Message() const { return QString::fromStdString(what()); }
};

using TStringNativeUIntEvent = std::function<void(QObject* aSender, const QString& aString, quintptr aInteger)>;

constexpr qint64 cPipeInputBufferSize = 0x80000;

// The text of one whole message as received. Decoded at once, not read by read: the system's decoders lose text after
// a broken sequence that a read boundary cuts. The wire has no byte-order mark, so a leading U+FEFF or U+FFFE is text;
// a last odd byte of UTF-16 is no character and is dropped.
QString DecodePipeMessage(const QByteArray& aBytes, QStringConverter::Encoding aEncoding);

class TPipeServerThread : public TDllSafeThread {
public:
    // A client from its acceptance until its connection ends.
    struct TClient {
        std::unique_ptr<TLocalPipeConnection> Connection;
        TPipePeer Peer;
        // By when its message must have come; after a failed read with nothing read, the end of the pause.
        QDeadlineTimer Deadline;
        QByteArray Message;
        // Its read failed with nothing read: the server's error follows the pause.
        bool Failed = false;
    };
    // What the server threads of one pipe hand on, each to the next: the pipe, so that clients waiting in its queue
    // stay there, and the clients whose messages are coming.
    struct TPipe {
        std::unique_ptr<TLocalPipeListener> Listener;
        std::vector<TClient> Clients;
        // The memory of a message served, for the next one.
        QByteArray Spare;
        // The last acceptance found no descriptor free; the next one that does ends the shortage.
        bool OutOfDescriptors = false;
        // No client is taken before it passes; a client finished first frees a descriptor and ends it.
        QDeadlineTimer AcceptPause;
    };

    // Serves aPipeHandle, which must outlive it; posts what it receives to aSyncWindowHandle, which must too.
    TPipeServerThread(QObject* aSyncWindowHandle, const QString& aPipePath, TPipe& aPipeHandle,
                      QStringConverter::Encoding aEncoding);
    ~TPipeServerThread() override;

protected:
    // Waits for new clients and for the messages of all clients at once, and serves each message once it has all
    // come, so that a slow or silent client holds up nobody else.
    void Execute() override;
    // Releases the wait, so that the thread sees Terminated; the clients stay for the next thread.
    void TerminatedSet() override;

private:
    void Post(int aMessage, const QString& aText, quintptr aParameter = 0) const;
    // Takes the next client waiting in the pipe's queue; the wait tells of any after it. Without a free descriptor
    // the client stays there and acceptance pauses.
    void AcceptClient();
    // Whether the client's account may talk to this pipe; a refusal is logged.
    bool Admitted(TClient& aClient);
    // As ServeClient; a failure ends this client only: it is dropped unanswered, with a log line.
    bool ServeOrDrop(TClient& aClient);
    // Reads on in the client's message and serves it once whole; false while it is still coming.
    bool ServeClient(TClient& aClient);
    // Ends the connection, which ends a pause of acceptance; true.
    bool Finish(TClient& aClient);

    TPipe& mPipeHandle;
    QString mPipePath;
    QObject* mSyncWindowHandle;
    QStringConverter::Encoding mEncoding;
    int mTimeout;
    qint64 mMaxMessageSize;
    std::vector<TLocalPipeConnection*> mWaitFor;
    std::vector<char> mReady;
};

class TPipeServer : public QObject {
public:
    // Makes the pipe and starts serving it; raises EOSError when the pipe cannot be made. The pipe is this user's
    // alone whether or not the system's default security is asked for.
    TPipeServer(const QString& aPipePath, bool aDefaultWindowsSecurity,
                QStringConverter::Encoding aEncoding = QStringConverter::Utf16LE);
    ~TPipeServer() override;

    QString Path() const { return mPipePath; }
    void SetOnException(TStringEvent aEvent) { mExceptionEvent = std::move(aEvent); }
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnReceivedData(TStringNativeUIntEvent aEvent) { mReceivedMessageEvent = std::move(aEvent); }

    // Reports the failure and replaces the server thread by a new one on the same pipe, which serves on the clients
    // of the old one.
    void RestartServerThread(const QString& aMessage);

protected:
    bool event(QEvent* aEvent) override;

private:
    void StartServerThread();

    QString mPipePath;
    TPipeServerThread::TPipe mPipe;
    TDllSafeThread::TPtr<TPipeServerThread> mPipeServerThread;
    QStringConverter::Encoding mEncoding;
    TStringEvent mExceptionEvent;
    TStringEvent mLogEvent;
    TStringNativeUIntEvent mReceivedMessageEvent;
};

// Remembers which program file serves behind a process, for the checked send. A process is named by its id and
// its start time, so that a process that gets the id of an ended one starts with nothing remembered.
class TProcessPathCache {
public:
    QString Find(qint64 aProcessId, quint64 aStartTime) const;
    void Store(qint64 aProcessId, quint64 aStartTime, const QString& aPath);
    void Clear();

private:
    mutable std::mutex mLock;
    QHash<QString, QString> mPaths;
};

class TPipeClient {
public:
    explicit TPipeClient(const QString& aPath) : mPath(aPath) {}
    QString Path() const { return mPath; }

    // Writes the text (UTF-16) and reads the answer; raises EOSError on failure.
    void SendData(const QString& aData) const { SendData(mPath, aData); }
    static void SendData(const QString& aPath, const QString& aData);

    // Writes the text (UTF-16) in one write; false for an empty text, when the pipe cannot be opened or when the
    // server does not answer that it took the message.
    bool WriteData(const QString& aData) const { return WriteData(mPath, aData); }
    static bool WriteData(const QString& aPath, const QString& aData);
    // The bytes written (0 for an empty text, when the pipe cannot be opened or the server does not answer).
    static quint32 WriteData(const QString& aPath, const QString& aData, QStringConverter::Encoding aEncoding);

    // Writes only when the serving process runs a program signed by an accepted signer; raises EPipeError with
    // the reason otherwise. The bytes written.
    static quint32 WriteDataCheckCertCompany(const QString& aPath, const QString& aData,
                                             QStringConverter::Encoding aEncoding);

    static void ClearPipeClientProcessServicePaths();
    // The process-wide cache of the checked send.
    static TProcessPathCache& ProcessServicePaths();

private:
    QString mPath;
};
