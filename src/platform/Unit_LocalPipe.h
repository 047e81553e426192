#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>
#include <mutex>
#include <set>
#include <sys/types.h>

// Stand-in for named pipes: the pipe "\\.\pipe\NAME" is the stream socket NAME in the pipe directory of the
// installation settings, in a directory only this user may enter, itself reachable by this user only. One message
// per connection: the client writes it and shuts its side down; the server reads to the end and may answer.
// Every read and write ends by a deadline, so that a peer that stops halfway holds up nobody for longer.
// Failures are reported as the Windows error codes that the pipe calls would give.

// The socket file of a pipe path; a path without the pipe prefix is taken as the bare name.
QByteArray LocalPipeSocketPath(const QString& aPipePath);

struct TPipePeer {
    qint64 ProcessId = 0;
    uid_t UserId = static_cast<uid_t>(-1);
};

// This user, or the account of a registered service: nobody else may talk to us over a pipe.
bool IsAcceptedPipePeer(const TPipePeer& aPeer);

// One connected end.
class TLocalPipeConnection {
public:
    explicit TLocalPipeConnection(int aSocket) : mSocket(aSocket) {}
    ~TLocalPipeConnection();
    TLocalPipeConnection(const TLocalPipeConnection&) = delete;
    TLocalPipeConnection& operator=(const TLocalPipeConnection&) = delete;

    // Who is on the other end: for a server its client, for a client the process that serves the pipe.
    bool Peer(TPipePeer& aPeer) const;

    struct TReadResult {
        qint64 Count = 0;
        bool MoreData = false; // the buffer is full and the message goes on
        // Set when the read failed: the message ended with no bytes left, or the deadline passed (Count then holds
        // what came before it).
        quint32 Error = 0;
    };
    // Reads the message into aBuffer as a message-mode pipe does: fills it unless the message ends first.
    TReadResult Read(char* aBuffer, qint64 aSize, const QDeadlineTimer& aDeadline);

    // Writes all of aData; 0 or the error code.
    quint32 Write(const QByteArray& aData, qint64& aWritten, const QDeadlineTimer& aDeadline);
    // Ends this side's message.
    void ShutdownWrite();
    // Reads up to aSize answer bytes, fewer when the other side closes first; 0 or the error code (nothing at all
    // before the close is a broken pipe).
    quint32 ReadAnswer(qint64 aSize, QByteArray& aAnswer, const QDeadlineTimer& aDeadline);
    // Makes a blocked read or write return; callable from another thread.
    void Interrupt();

private:
    int mSocket;
};

// Connects to a pipe; a pipe whose server is busy (its backlog full) gives 231 at once, as the system does.
quint32 ConnectLocalPipe(const QString& aPipePath, std::unique_ptr<TLocalPipeConnection>& aConnection);

// The serving end of one pipe. Holds a lock beside the socket while it lives, so that a socket left behind by a
// server that ended badly is replaced while a live one is not.
class TLocalPipeListener {
public:
    // Raises EOSError when the pipe cannot be made.
    explicit TLocalPipeListener(const QString& aPipePath);
    ~TLocalPipeListener();
    TLocalPipeListener(const TLocalPipeListener&) = delete;
    TLocalPipeListener& operator=(const TLocalPipeListener&) = delete;

    // Waits for the next client; 0 or the error code (also after Interrupt).
    quint32 Accept(std::unique_ptr<TLocalPipeConnection>& aConnection);
    // Ends an accepted connection after use; callable from any thread.
    void Release(std::unique_ptr<TLocalPipeConnection>& aConnection);
    // Makes Accept and blocked reads and writes on every accepted connection return; callable from another thread.
    void Interrupt();

private:
    void Close();

    QByteArray mSocketPath;
    int mLock = -1;
    int mSocket = -1;
    std::mutex mCurrentLock;
    std::set<TLocalPipeConnection*> mCurrent;
    bool mInterrupted = false;
};
