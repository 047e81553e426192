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

#include <condition_variable>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

// Pipes between the tool and the local service: one message per connection, the whole text in one write; the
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
    // Serves the pipe that aPipeHandle has made; posts what it receives to aSyncWindowHandle, which must outlive it.
    TPipeServerThread(QObject* aSyncWindowHandle, const QString& aPipePath,
                      std::unique_ptr<TLocalPipeListener> aPipeHandle, QStringConverter::Encoding aEncoding);
    ~TPipeServerThread() override;

protected:
    // Takes clients one after another. A client whose message has all come is served at once; one that has not sent
    // all yet goes to a worker thread that waits for the rest, so that a slow or silent client holds up nobody else.
    // Workers are kept for later clients, as making a thread for each costs more than a small message.
    void Execute() override;
    // Releases the waits for a client and every read in progress, so that the threads see Terminated.
    void TerminatedSet() override;

private:
    struct TClient {
        std::unique_ptr<TLocalPipeConnection> Connection;
        TPipePeer Peer;
        QDeadlineTimer Deadline;
    };
    struct TWorker {
        std::thread Thread;
        std::condition_variable Wake;
        TClient Client;
        // What has come of the client's message; its memory is used again for the next one.
        QByteArray Message;
    };

    void Post(int aMessage, const QString& aText, quintptr aParameter = 0) const;
    // Whether the client's account may talk to this pipe; a refusal is logged.
    bool Admitted(TClient& aClient);
    // Reads the rest of the client's message onto aMessage and serves it; false when that would mean waiting, or a
    // failure, and aMayWait is not set (aMessage then holds what has come).
    bool ServeClient(TClient& aClient, QByteArray& aMessage, bool aMayWait);
    // Ends the connection; the memory of a long message is given back.
    void Finish(TClient& aClient, QByteArray& aMessage);
    // Leaves the client and what has come of its message to the worker that was idle last, or a new one; waits while
    // the most clients at once are being served.
    void HandOver(TClient& aClient, QByteArray& aMessage);
    void Work(TWorker& aWorker);
    void StopWorkers();

    std::unique_ptr<TLocalPipeListener> mPipeHandle;
    QString mPipePath;
    QObject* mSyncWindowHandle;
    QStringConverter::Encoding mEncoding;
    int mTimeout;
    qint64 mMaxMessageSize;
    std::mutex mWorkersLock;
    std::condition_variable mWorkerFree;
    std::list<TWorker> mWorkers;
    // The most recently idle last: its memory and processor caches are the warmest.
    std::vector<TWorker*> mIdle;
    bool mStopping = false;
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

    // Reports the failure and replaces the server thread by a new one on the same path.
    void RestartServerThread(const QString& aMessage);

protected:
    bool event(QEvent* aEvent) override;

private:
    void StartServerThread();

    QString mPipePath;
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
