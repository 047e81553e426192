#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <memory>
#include <poll.h>
#include <sys/types.h>
#include <vector>

// Stand-in for named pipes: the pipe "\\.\pipe\NAME" is the stream socket NAME in the pipe directory of the
// installation settings, in a directory only this user may enter, itself reachable by this user only. One message
// per connection. A stream keeps no message boundaries as a message-mode pipe does, so a message goes in a frame: its
// length in bytes as a 32-bit little-endian number, then its bytes. A stream that ends before the frame does carries a
// cut message, never a whole one. The server answers a whole message with four bytes of its own (no frame).
// Client calls end by a deadline, so that a server that stops halfway holds up nobody for longer; the server reads
// without waiting and waits for all its clients at once.
// Failures are reported as the Windows error codes that the pipe calls would give.

// The socket file of a pipe path; a path without the pipe prefix is taken as the bare name.
QByteArray LocalPipeSocketPath(const QString& aPipePath);

struct TPipePeer {
    qint64 ProcessId = 0;
    uid_t UserId = static_cast<uid_t>(-1);
};

// This user, or the account of a registered service: nobody else may talk to us over a pipe.
bool IsAcceptedPipePeer(const TPipePeer& aPeer);

// Where a server takes memory for a client's message: the room its reads grow into, and its decoded text.
enum class TMessageMemory { Read, Decode };
// Memory that runs out, as tests make it: when set, called before a server takes aBytes for a message; it raises
// std::bad_alloc where that memory is to fail. The program sets none.
using TMessageMemoryFailure = void (*)(TMessageMemory aUse, qint64 aBytes);
void SetMessageMemoryFailure(TMessageMemoryFailure aFailure);
// Raises what the failure set raises, if any.
void CheckMessageMemory(TMessageMemory aUse, qint64 aBytes);

// One connected end.
class TLocalPipeConnection {
public:
    explicit TLocalPipeConnection(int aSocket) : mSocket(aSocket) {}
    ~TLocalPipeConnection();
    TLocalPipeConnection(const TLocalPipeConnection&) = delete;
    TLocalPipeConnection& operator=(const TLocalPipeConnection&) = delete;

    // Who is on the other end: for a server its client, for a client the process that serves the pipe.
    bool Peer(TPipePeer& aPeer) const;

    // Client: writes aMessage whole as one frame; 0 or the error code, with aWritten the bytes of aMessage that went.
    quint32 Write(const QByteArray& aMessage, qint64& aWritten, const QDeadlineTimer& aDeadline);
    // Client: reads up to aSize answer bytes, fewer when the other side closes first; 0 or the error code (nothing at
    // all before the close is a broken pipe).
    quint32 ReadAnswer(qint64 aSize, QByteArray& aAnswer, const QDeadlineTimer& aDeadline);

    struct TReadResult {
        bool Complete = false; // the whole message is in
        bool TooLong = false;  // the frame announces more than the limit; its bytes are left unread
        // Set when the read failed; a broken pipe when the stream ended before the message did.
        quint32 Error = 0;
    };
    // Server: reads on in the message, as far as it has come, without waiting; its bytes go onto aMessage.
    TReadResult Read(QByteArray& aMessage, qint64 aMaxSize);
    // Server: the bytes read so far, the frame's own included.
    qint64 Received() const { return mReceived; }
    // Server: sends the answer without waiting; 0 or the error code (a client that has closed gets none).
    quint32 WriteAnswer(const QByteArray& aAnswer);

private:
    friend class TLocalPipeListener;

    int mSocket;
    unsigned char mHeader[4] = {};
    qint64 mReceived = 0;
    qint64 mLength = -1;
};

// Connects to a pipe; a pipe whose server is busy (its backlog full) gives 231 at once, as the system does.
quint32 ConnectLocalPipe(const QString& aPipePath, std::unique_ptr<TLocalPipeConnection>& aConnection);

// The serving end of one pipe. Holds a lock beside the socket while it lives, so that a socket left behind by a
// server that ended badly is replaced while a live one is not. Clients wait in its queue until they are accepted,
// for as long as it lives.
class TLocalPipeListener {
public:
    // Raises EOSError when the pipe cannot be made.
    explicit TLocalPipeListener(const QString& aPipePath);
    ~TLocalPipeListener();
    TLocalPipeListener(const TLocalPipeListener&) = delete;
    TLocalPipeListener& operator=(const TLocalPipeListener&) = delete;

    // Waits until Interrupt is called, aDeadline passes, a client waits to be accepted (only when aAccepting), or one
    // of aConnections (null: none) has bytes to read or has ended. aReady[i] tells for aConnections[i]. 0 or the
    // error code.
    quint32 Wait(bool aAccepting, const std::vector<TLocalPipeConnection*>& aConnections,
                 const QDeadlineTimer& aDeadline, std::vector<char>& aReady, bool& aClientWaiting);
    // Takes the next waiting client without waiting; aConnection stays empty when none waits. 0 or the error code;
    // when no descriptor is free (cErrorTooManyOpenFiles) the client stays in the queue.
    quint32 Accept(std::unique_ptr<TLocalPipeConnection>& aConnection);
    // Makes the Wait in progress return, or else the next one; callable from another thread. Leaves the socket and
    // its queue alone.
    void Interrupt();

private:
    void Close();

    QByteArray mSocketPath;
    int mLock = -1;
    int mSocket = -1;
    int mWake = -1;
    std::vector<pollfd> mWaitSet;
};
