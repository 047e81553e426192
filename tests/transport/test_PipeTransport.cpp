#include "../EventLoopTestSupport.h"
#include "../LocalServiceTestSupport.h"
#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "../WaitingChild.h"

#include "Unit_FileDescriptor.h"
#include "Unit_LocalPipe.h"
#include "Unit_LocalSocketPath.h"
#include "Unit_PipeClientServer.h"
#include "Unit_ProcessInformation.h"
#include "Unit_ServiceTable.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemErrors.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/securebits.h>
#include <linux/sockios.h>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString NewPipeName() {
    static int sCount = 0;
    return QStringLiteral("\\\\.\\pipe\\Test%1-%2").arg(::getpid()).arg(++sCount);
}

// Far beyond any pipe time-out: only a hang reaches it.
constexpr int cWatchdogMs = 60000;
QDeadlineTimer Watchdog() {
    return QDeadlineTimer(TestMs(cWatchdogMs));
}

// The result of a send on another thread; a send that hangs ends the test program, since nothing can stop it.
template <class TResult> TResult WithinWatchdog(std::future<TResult>& aSend) {
    if (aSend.wait_for(std::chrono::milliseconds(TestMs(cWatchdogMs))) != std::future_status::ready) {
        ADD_FAILURE() << "the send hangs";
        std::_Exit(1);
    }
    return aSend.get();
}

constexpr int cWaitMs = 10000;

// What a pipe object reported.
struct TEvents {
    QStringList mData;
    QList<quintptr> mProcessIds;
    QStringList mLog;
    QStringList mExceptions;
};

void Listen(TPipeClientServer& aPipes, TEvents& aEvents) {
    aPipes.SetOnReceivedData([&aEvents](QObject*, const QString& aMessage) { aEvents.mData << aMessage; });
    aPipes.SetOnLog([&aEvents](QObject*, const QString& aLine) { aEvents.mLog << aLine; });
    aPipes.SetOnException([&aEvents](QObject*, const QString& aText) { aEvents.mExceptions << aText; });
}

void Listen(TPipeServer& aServer, TEvents& aEvents) {
    aServer.SetOnReceivedData([&aEvents](QObject*, const QString& aMessage, quintptr aProcessId) {
        aEvents.mData << aMessage;
        aEvents.mProcessIds << aProcessId;
    });
    aServer.SetOnLog([&aEvents](QObject*, const QString& aLine) { aEvents.mLog << aLine; });
    aServer.SetOnException([&aEvents](QObject*, const QString& aText) { aEvents.mExceptions << aText; });
}

// A pipe served in this process, with what its server reported.
struct TServedPipe {
    TServedPipe() { Listen(mServer, mEvents); }
    QString mPipe = NewPipeName();
    TPipeServer mServer{mPipe, false};
    TEvents mEvents;
};

// After a restart the new thread serves the same pipe.
void ExpectServedAgain(TServedPipe& aServed) {
    aServed.mEvents.mData.clear();
    EXPECT_NO_THROW(TPipeClient::SendData(aServed.mPipe, "after"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !aServed.mEvents.mData.isEmpty(); }, cWaitMs));
    EXPECT_EQ(aServed.mEvents.mData, QStringList{"after"});
}

class PipeTransport : public testing::Test {
protected:
    static void SetUpTestSuite() {
        TStandInTestInstallation::Get();
        EnsureTestApplication<QCoreApplication>();
    }
};

// 300000 UTF-16 code units (600000 bytes) with characters outside the basic plane, one of them split by the end of
// the first read (524288 bytes).
QString LargeMessage() {
    QString message;
    message.reserve(300000);
    const QString face = QString::fromUcs4(U"\U0001F600");
    while (message.size() < 262143)
        message += message.size() % 1000 == 0 ? face : QString(QChar(char16_t(u'a' + message.size() % 26)));
    message.truncate(262143);
    message += face; // units 262143 and 262144
    while (message.size() < 300000)
        message += message.size() % 7 == 0 && message.size() + 2 <= 300000 ? face : QStringLiteral("z");
    return message;
}

TEST_F(PipeTransport, LargeMessageArrivesWholeAsOneDataEvent) {
    const QString pipe = NewPipeName();
    TPipeClientServer pipes(pipe, QStringConverter::Utf16LE);
    TEvents events;
    Listen(pipes, events);
    pipes.SetOnVerifyPipeServerPartner(
        [](QObject*, quintptr aProcessId) { return aProcessId == quintptr(::getpid()); });
    const QString message = LargeMessage();
    ASSERT_EQ(message.size(), 300000);
    ASSERT_TRUE(message.at(262143).isHighSurrogate());

    EXPECT_EQ(pipes.PostMessage(pipe, message), "");
    EXPECT_EQ(pipes.BytesSent(), 600000u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !events.mData.isEmpty(); }, cWaitMs));
    ProcessEventsFor(100); // a second data event for the rest would come now
    ASSERT_EQ(events.mData.size(), 1);
    EXPECT_TRUE(events.mData.first() == message);
    EXPECT_TRUE(events.mLog.isEmpty()) << events.mLog.join('\n').toStdString();
}

TEST_F(PipeTransport, OtherEncodingsAndTheCallFormArriveToo) {
    const QString pipe = NewPipeName();
    TPipeServer server(pipe, false, QStringConverter::Utf8);
    TEvents events;
    Listen(server, events);
    // The wire has no byte-order mark: a leading U+FEFF is part of the text.
    const QString text = QChar(0xFEFF) + QString::fromUtf8("caf\u00e9 \xF0\x9F\x98\x80");
    EXPECT_EQ(TPipeClient::WriteData(pipe, text, QStringConverter::Utf8), quint32(text.toUtf8().size()));
    ASSERT_TRUE(ProcessEventsUntil([&] { return events.mData.size() == 1; }, cWaitMs));
    EXPECT_EQ(events.mData.first(), text);
    EXPECT_EQ(events.mProcessIds.first(), quintptr(::getpid()));

    const QString utf16Pipe = NewPipeName();
    TPipeServer utf16Server(utf16Pipe, true);
    Listen(utf16Server, events);
    TPipeClient client(utf16Pipe);
    EXPECT_NO_THROW(client.SendData(text));
    EXPECT_TRUE(client.WriteData(text));
    ASSERT_TRUE(ProcessEventsUntil([&] { return events.mData.size() == 3; }, cWaitMs));
    EXPECT_EQ(events.mData, (QStringList{text, text, text}));
}

// A message in its frame as the client sends it: its length in bytes (32 bits, little endian), then its bytes; the
// length may announce more than the bytes that follow.
QByteArray Frame(const QByteArray& aMessage, qint64 aAnnounced = -1) {
    const quint32 length = static_cast<quint32>(aAnnounced < 0 ? aMessage.size() : aAnnounced);
    QByteArray frame(4, '\0');
    qToLittleEndian(length, frame.data());
    return frame + aMessage;
}

// A client on a socket of the test's own, which sends the bytes it is given as they are, and can see what the
// server has read.
class TRawClient {
public:
    explicit TRawClient(const QString& aPipe) {
        sockaddr_un address;
        mConnected = FillSocketAddress(LocalPipeSocketPath(aPipe), address) &&
                     ::connect(mSocket, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    bool Connected() const { return mConnected; }
    bool Send(const QByteArray& aBytes) const {
        return ::send(mSocket, aBytes.constData(), aBytes.size(), MSG_NOSIGNAL) == aBytes.size();
    }
    // Ends the stream; the server sees the end after the bytes sent.
    void EndWriting() const { ::shutdown(mSocket, SHUT_WR); }
    // Waits until the server has read every byte sent.
    bool ReadByServer() const {
        return PollUntil(
            [&] {
                int unread = -1;
                return ::ioctl(mSocket, SIOCOUTQ, &unread) == 0 && unread == 0;
            },
            QDeadlineTimer(TestMs(cWaitMs)));
    }
    // The server's answer; 0 or the error code.
    quint32 ReadAnswer(QByteArray& aAnswer) { return mConnection.ReadAnswer(4, aAnswer, Watchdog()); }

private:
    int mSocket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    TLocalPipeConnection mConnection{mSocket}; // closes the socket
    bool mConnected = false;
};

const QByteArray cAnswer = QByteArrayLiteral("\x01\x00\x00\x00");
const QString cRestartedForNothingRead =
    "EXCEPTION in PIPESERVER. Message: NumberOfBytesRead is too small; NumberOfBytesRead = 0";
const QString cCut = "Read failed. Error 0x0000006D: The pipe has been ended.";
const QString cTimedOut = "Read failed. Error 0x000005B4: This operation returned because the timeout period expired.";

TEST_F(PipeTransport, ConnectionThatWritesNothingRestartsTheServerThread) {
    TServedPipe served;
    {
        TRawClient client(served.mPipe);
        ASSERT_TRUE(client.Connected());
        client.EndWriting();
        QByteArray answer;
        EXPECT_EQ(client.ReadAnswer(answer), cErrorBrokenPipe);
        EXPECT_TRUE(answer.isEmpty()); // no answer for a failed read
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mExceptions.isEmpty(); }, cWaitMs));
    EXPECT_EQ(served.mEvents.mLog, (QStringList{cCut, cRestartedForNothingRead}));
    EXPECT_EQ(served.mEvents.mExceptions, QStringList{cRestartedForNothingRead});
    EXPECT_TRUE(served.mEvents.mData.isEmpty());
    ExpectServedAgain(served);
}

// A stream that ends before its frame does holds a cut message: logged, unanswered, never delivered, and no failure
// of the server, since bytes came.
TEST_F(PipeTransport, CutMessageIsNotDelivered) {
    TServedPipe served;
    const QByteArray message("c\0u\0t\0", 6);
    const QByteArray cuts[] = {Frame(message).left(2), Frame(message).left(4), Frame(message).left(7),
                               Frame(message, message.size() + 1)};
    for (const QByteArray& cut : cuts) {
        TRawClient client(served.mPipe);
        ASSERT_TRUE(client.Connected());
        ASSERT_TRUE(client.Send(cut));
        client.EndWriting();
        QByteArray answer;
        EXPECT_EQ(client.ReadAnswer(answer), cErrorBrokenPipe) << cut.size();
        EXPECT_TRUE(answer.isEmpty());
    }
    ASSERT_TRUE(ProcessEventsUntil([&] { return served.mEvents.mLog.size() == 4; }, cWaitMs));
    EXPECT_EQ(served.mEvents.mLog, (QStringList{cCut, cCut, cCut, cCut}));
    ExpectServedAgain(served);
    EXPECT_TRUE(served.mEvents.mExceptions.isEmpty());
}

// A restart leaves the clients alone: one in the middle of its message finishes it, and sends that wait in the pipe's
// queue while the thread is replaced go through.
TEST_F(PipeTransport, RestartCutsNoClient) {
    TServedPipe served;
    TRawClient client(served.mPipe);
    ASSERT_TRUE(client.Connected());
    const QByteArray frame = Frame(QByteArrayLiteral("w\0h\0o\0l\0e\0"));
    ASSERT_TRUE(client.Send(frame.left(7)));
    ASSERT_TRUE(client.ReadByServer());
    served.mServer.RestartServerThread("replaced");
    ASSERT_TRUE(client.Send(frame.mid(7)));
    QByteArray answer;
    EXPECT_EQ(client.ReadAnswer(answer), 0u);
    EXPECT_EQ(answer, cAnswer);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs));
    EXPECT_EQ(served.mEvents.mData, QStringList{"whole"});
    EXPECT_EQ(served.mEvents.mExceptions, QStringList{"EXCEPTION in PIPESERVER. Message: replaced"});
    EXPECT_EQ(served.mEvents.mLog, served.mEvents.mExceptions);

    // Every message received replaces the thread while the next sends come.
    served.mEvents.mData.clear();
    served.mServer.SetOnReceivedData([&](QObject*, const QString& aMessage, quintptr) {
        served.mEvents.mData << aMessage;
        served.mServer.RestartServerThread("again");
    });
    constexpr int cSends = 50;
    auto sends = std::async(std::launch::async, [&] {
        int failed = 0;
        for (int i = 0; i < cSends; ++i)
            failed += TPipeClient::WriteData(served.mPipe, QString::number(i)) ? 0 : 1;
        return failed;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return sends.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                                   cWatchdogMs));
    EXPECT_EQ(sends.get(), 0);
    ASSERT_TRUE(ProcessEventsUntil([&] { return served.mEvents.mData.size() >= cSends; }, cWaitMs));
    QStringList expected;
    for (int i = 0; i < cSends; ++i)
        expected << QString::number(i);
    EXPECT_EQ(served.mEvents.mData, expected);
}

// A message whose client pauses, also inside the frame's length and at the end of a read buffer, arrives whole as
// one message; it is answered without waiting for the end of the stream.
TEST_F(PipeTransport, MessageThatPausesArrivesWhole) {
    const struct {
        qsizetype Size;
        qsizetype First;
    } cases[] = {{8, 2}, {8, 4}, {8, 6}, {2 * cPipeInputBufferSize + 2, 4 + cPipeInputBufferSize}, {0, 3}};
    for (const auto& test : cases) {
        TServedPipe served;
        TRawClient client(served.mPipe);
        ASSERT_TRUE(client.Connected());
        const QByteArray frame = Frame(QByteArray(test.Size, 'm'));
        ASSERT_TRUE(client.Send(frame.left(test.First)));
        ASSERT_TRUE(client.ReadByServer()) << test.First;
        ASSERT_TRUE(client.Send(frame.mid(test.First)));
        QByteArray answer;
        EXPECT_EQ(client.ReadAnswer(answer), 0u) << test.First;
        EXPECT_EQ(answer, cAnswer) << test.First;
        if (test.Size > 0) {
            ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs)) << test.First;
            EXPECT_TRUE(served.mEvents.mData == QStringList{QString(test.Size / 2, QChar(u'\u6D6D'))}) << test.First;
        }
        EXPECT_TRUE(served.mEvents.mLog.isEmpty()) << served.mEvents.mLog.join('\n').toStdString();
    }
}

TEST_F(PipeTransport, SilentAndHalfMessagePeersHoldUpNoOtherClient) {
    TServedPipe served;
    TRawClient silent(served.mPipe), half(served.mPipe);
    ASSERT_TRUE(silent.Connected());
    ASSERT_TRUE(half.Connected());
    ASSERT_TRUE(half.Send(Frame(QByteArrayLiteral("h\0a\0l\0"), 8)));

    // Served while both wait: the server answered, so the send counts.
    EXPECT_EQ(TPipeClient::WriteData(served.mPipe, "second", QStringConverter::Utf16LE), 12u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs));
    EXPECT_EQ(served.mEvents.mData, QStringList{"second"});
    EXPECT_TRUE(served.mEvents.mLog.isEmpty()) << served.mEvents.mLog.join('\n').toStdString();

    // Both run out of time; half a message is dropped unanswered, no message at all replaces the thread.
    QByteArray answer;
    EXPECT_NE(half.ReadAnswer(answer), 0u);
    EXPECT_TRUE(answer.isEmpty());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mExceptions.isEmpty(); }, cWatchdogMs));
    EXPECT_EQ(served.mEvents.mLog.count(cTimedOut), 2) << served.mEvents.mLog.join('\n').toStdString();
    EXPECT_EQ(served.mEvents.mExceptions, QStringList{cRestartedForNothingRead});
    EXPECT_EQ(served.mEvents.mData, QStringList{"second"});
    ExpectServedAgain(served);
}

using TConnections = std::vector<std::unique_ptr<TLocalPipeConnection>>;

// Connections that never send; none when one of them could not be made.
TConnections SilentConnections(const QString& aPipe, int aCount) {
    TConnections connections(aCount);
    for (auto& connection : connections)
        if (ConnectLocalPipe(aPipe, connection) != cErrorSuccess)
            return {};
    return connections;
}

// More silent connections than the server serves at once cost a real message nothing, also while they run out of
// time and each replaces the server thread.
TEST_F(PipeTransport, SilentConnectionsCostNoRealMessage) {
    TServedPipe served;
    constexpr int cSilent = 40;
    const TConnections silent = SilentConnections(served.mPipe, cSilent);
    ASSERT_EQ(silent.size(), std::size_t(cSilent));
    const QString message = LargeMessage();
    EXPECT_EQ(TPipeClient::WriteData(served.mPipe, message, QStringConverter::Utf16LE), 600000u);
    ASSERT_TRUE(ProcessEventsUntil([&] { return served.mEvents.mExceptions.size() == cSilent; }, cWatchdogMs));
    ASSERT_EQ(served.mEvents.mData.size(), 1);
    EXPECT_TRUE(served.mEvents.mData.first() == message);
    EXPECT_EQ(served.mEvents.mLog.count(cTimedOut), cSilent);
    ExpectServedAgain(served);
}

// A message counts only once its client has the answer: with every place taken by silent connections, a client that
// sent its whole message and closed before it was taken has it dropped, so that sending it again delivers it once.
TEST_F(PipeTransport, MessageOfAClientThatClosedBeforeTheAnswerIsNotDelivered) {
    TServedPipe served;
    constexpr int cHouseFull = 255;
    const TConnections silent = SilentConnections(served.mPipe, cHouseFull);
    ASSERT_EQ(silent.size(), std::size_t(cHouseFull));
    {
        TRawClient gone(served.mPipe); // waits for room in the queue
        ASSERT_TRUE(gone.Connected());
        ASSERT_TRUE(gone.Send(Frame(QByteArrayLiteral("o\0n\0c\0e\0"))));
    }
    // The silent connections run out of time; the closed client, next in the queue, is taken before any later one.
    const auto endedByServer = [](const std::unique_ptr<TLocalPipeConnection>& aConnection) {
        QByteArray answer;
        return aConnection->ReadAnswer(4, answer, QDeadlineTimer(0)) == cErrorBrokenPipe;
    };
    ASSERT_TRUE(ProcessEventsUntil([&] { return std::ranges::all_of(silent, endedByServer); }, cWatchdogMs));
    EXPECT_TRUE(TPipeClient::WriteData(served.mPipe, "once"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs));
    ProcessEventsFor(100); // a second delivery would come now
    EXPECT_EQ(served.mEvents.mData, QStringList{"once"});
    EXPECT_EQ(served.mEvents.mLog.count(
                  "Message dropped: its client closed before the answer. Error 0x000000E8: The pipe is being closed."),
              1);
}

// ---- Memory that runs out while a client is served ----------------------------------------------------------

// While it lives, the server's memory for one use of a message fails beyond a limit.
class TScopedMessageMemoryLimit {
public:
    TScopedMessageMemoryLimit(TMessageMemory aUse, qint64 aLimit) {
        sUse = aUse;
        sLimit = aLimit;
        SetMessageMemoryFailure([](TMessageMemory aWanted, qint64 aBytes) {
            if (aWanted == sUse && aBytes > sLimit)
                throw std::bad_alloc();
        });
    }
    ~TScopedMessageMemoryLimit() { SetMessageMemoryFailure(nullptr); }

private:
    static inline std::atomic<TMessageMemory> sUse;
    static inline std::atomic<qint64> sLimit;
};

// A client whose message the server has no memory for, in a read after the first one or in its decoding, is dropped
// unanswered with one line; nothing restarts, the next client is served, and every message answered is delivered.
TEST_F(PipeTransport, ClientWhoseMessageFindsNoMemoryIsDroppedAlone) {
    for (const TMessageMemory use : {TMessageMemory::Read, TMessageMemory::Decode}) {
        SCOPED_TRACE(use == TMessageMemory::Read ? "read" : "decode");
        TServedPipe served;
        // More than the first room of a read, less than a socket's buffer: the send never waits for the server.
        constexpr qsizetype cSize = 0x14000;
        const TScopedMessageMemoryLimit limit(use, cSize - 1);
        const QByteArray frame = Frame(QByteArray(cSize, 'm'));
        TRawClient client(served.mPipe);
        ASSERT_TRUE(client.Connected());
        // The first read takes the length and waits for the rest.
        ASSERT_TRUE(client.Send(frame.left(8)));
        ASSERT_TRUE(client.ReadByServer());
        client.Send(frame.mid(8)); // may find the client already dropped
        QByteArray answer;
        EXPECT_NE(client.ReadAnswer(answer), 0u);
        EXPECT_TRUE(answer.isEmpty());

        EXPECT_TRUE(TPipeClient::WriteData(served.mPipe, "next"));
        ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs));
        // Whatever the dropped client caused came before.
        EXPECT_EQ(served.mEvents.mData, QStringList{"next"});
        EXPECT_EQ(served.mEvents.mLog, QStringList{"Message dropped: serving it failed. std::bad_alloc"});
        EXPECT_TRUE(served.mEvents.mExceptions.isEmpty()) << served.mEvents.mExceptions.join('\n').toStdString();
    }
}

// ---- A server short of descriptors -------------------------------------------------------------------------

constexpr int cShortages = 2;
constexpr int cClientsPerShortage = 4;
// Fewer than the clients that wait.
constexpr int cFreedDescriptors = 2;

// Delivers the events posted to this thread until aDone or aDeadline. A forked child may not run the message loop:
// it shares the loop's wake-up with its parent.
template <class TDone> bool DeliverPostedUntil(TDone aDone, const QDeadlineTimer& aDeadline) {
    return PollUntil(
        [&] {
            QCoreApplication::sendPostedEvents();
            return aDone();
        },
        aDeadline);
}

// Each list of what a server reported, with the letter that marks its lines in a child's report.
std::array<std::pair<char, QStringList*>, 3> ReportKinds(TEvents& aEvents) {
    return {{{'L', &aEvents.mLog}, {'E', &aEvents.mExceptions}, {'D', &aEvents.mData}}};
}

int HighestDescriptor() {
    int highest = 0;
    for (const QString& name : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        highest = std::max(highest, name.toInt());
    return highest;
}

// In a child process: serves aPipe with no descriptor free under a lowered limit, once per shortage: takes every
// free descriptor, says so on aControl, lets the shortage last past one pause of acceptance, frees fewer descriptors
// than clients wait, and waits for their messages. Then writes what the server reported to aControl, a line each,
// its kind first. The exit code.
int ServeShortOfDescriptors(const QString& aPipe, int aControl) {
    TPipeServer server(aPipe, false);
    TEvents events;
    Listen(server, events);
    // The sanitizers' type check needs descriptors of its own when it first meets a type: a message served first lets
    // it meet every type that a shortage uses.
    if (!TPipeClient::WriteData(aPipe, "first") ||
        !DeliverPostedUntil([&] { return !events.mData.isEmpty(); }, QDeadlineTimer(TestMs(cWaitMs))))
        return 2;
    events.mData.clear();
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;
    limit.rlim_cur = HighestDescriptor() + 1 + cFreedDescriptors;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 2;
    std::vector<int> taken;
    for (int shortage = 1; shortage <= cShortages; ++shortage) {
        for (int descriptor; (descriptor = ::fcntl(aControl, F_DUPFD_CLOEXEC, 0)) >= 0;)
            taken.push_back(descriptor);
        if (::write(aControl, "r", 1) != 1 ||
            !DeliverPostedUntil([&] { return events.mLog.size() >= shortage; }, QDeadlineTimer(TestMs(cWaitMs))))
            break;
        // A retry comes after one pause; unscaled, since the clients' time-out is not scaled either.
        DeliverPostedUntil([] { return false; }, QDeadlineTimer(1500));
        for (int i = 0; i < cFreedDescriptors; ++i) {
            ::close(taken.back());
            taken.pop_back();
        }
        if (!DeliverPostedUntil([&] { return events.mData.size() == shortage * cClientsPerShortage; }, Watchdog()))
            break;
    }
    QByteArray report;
    for (const auto& [kind, lines] : ReportKinds(events))
        for (const QString& line : *lines)
            report += kind + line.toUtf8() + '\n';
    return ::write(aControl, report.constData(), report.size()) == report.size() ? 0 : 3;
}

// Reads from aSocket until aCount bytes came (-1: until the other end closes) or aDeadline passes.
QByteArray ReadFrom(int aSocket, qsizetype aCount, const QDeadlineTimer& aDeadline) {
    QByteArray bytes;
    char buffer[4096];
    while (aCount < 0 || bytes.size() < aCount) {
        pollfd entry{aSocket, POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(aDeadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        const qsizetype room = aCount < 0 ? qsizetype(sizeof buffer) : aCount - bytes.size();
        const ssize_t count = ready > 0 ? ::read(aSocket, buffer, std::min<qsizetype>(room, sizeof buffer)) : 0;
        if (count <= 0)
            break;
        bytes.append(buffer, count);
    }
    return bytes;
}

// Out of descriptors, the server leaves its waiting clients in the queue for a pause, says so once per shortage, and
// restarts nothing; the clients are served in time once descriptors are free.
TEST_F(PipeTransport, ServerOutOfDescriptorsPausesAndRestartsNothing) {
    const QString pipe = NewPipeName();
    int control[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(control[0]);
        ::_exit(ServeShortOfDescriptors(pipe, control[1]));
    }
    bool ended = false;
    const auto endChild = qScopeGuard([&] {
        if (!ended)
            EndWaitingChild(child);
    });
    ::close(control[1]);
    const TFileDescriptor parent(control[0]);
    QStringList expected;
    for (int shortage = 0; shortage < cShortages; ++shortage) {
        ASSERT_EQ(ReadFrom(parent.Get(), 1, QDeadlineTimer(TestMs(cWaitMs))), "r") << shortage;
        std::vector<std::future<quint32>> sends;
        for (int i = 0; i < cClientsPerShortage; ++i) {
            expected << QStringLiteral("shortage %1 client %2").arg(shortage).arg(i);
            sends.push_back(std::async(std::launch::async, [&pipe, message = expected.last()] {
                return TPipeClient::WriteData(pipe, message, QStringConverter::Utf16LE);
            }));
        }
        for (auto& send : sends)
            EXPECT_GT(WithinWatchdog(send), 0u) << shortage;
    }
    const QByteArray report = ReadFrom(parent.Get(), -1, Watchdog());
    int status = 0;
    ended = PollUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, QDeadlineTimer(TestMs(cWaitMs)));
    ASSERT_TRUE(ended);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    TEvents events;
    for (const QByteArray& line : report.split('\n'))
        for (const auto& [kind, lines] : ReportKinds(events))
            if (line.startsWith(kind))
                *lines << QString::fromUtf8(line.mid(1));
    const QString waiting =
        "Incoming connections wait for a free descriptor. Error 0x00000004: The system cannot open the file.";
    EXPECT_EQ(events.mLog, QStringList(cShortages, waiting));
    EXPECT_TRUE(events.mExceptions.isEmpty()) << events.mExceptions.join('\n').toStdString();
    events.mData.sort();
    expected.sort();
    EXPECT_EQ(events.mData, expected);
}

// The state letter of a process ('S': waiting), or 0.
char ProcessState(pid_t aProcess) {
    const QByteArray stat = ReadTestFile(QStringLiteral("/proc/%1/stat").arg(aProcess));
    const qsizetype end = stat.lastIndexOf(')');
    return end >= 0 && end + 2 < stat.size() ? stat.at(end + 2) : 0;
}

// A test local service on a pipe of its own, recording what it receives.
struct TRecordingService {
    explicit TRecordingService(const QString& aProgram) : mService(aProgram, mPipe, mRecord) {}
    QTemporaryDir mFolder;
    QString mRecord = mFolder.filePath("record.jsonl");
    QString mPipe = NewPipeName();
    TLocalService mService;
};

// A sender that dies part-way, and one whose send runs out of time, leave a cut message that nobody receives.
TEST_F(PipeTransport, MessageOfASenderThatDiesOrGivesUpIsNotDelivered) {
    TRecordingService served(LocalServiceCopies::Get().mUnsigned);
    ASSERT_TRUE(served.mService.Ready());
    // Stopped, the service reads nothing: a long message stops part-way once the socket is full.
    ASSERT_EQ(::kill(served.mService.ProcessId(), SIGSTOP), 0);
    const QString message(1 << 20, u'k');
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(started[0]);
        ::write(started[1], "s", 1);
        TPipeClient::WriteData(served.mPipe, message);
        ::_exit(0);
    }
    ::close(started[1]);
    char byte;
    EXPECT_EQ(::read(started[0], &byte, 1), 1);
    ::close(started[0]);
    // Its only wait is for room in the socket.
    EXPECT_TRUE(PollUntil([&] { return ProcessState(child) == 'S'; }, Watchdog()));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status));

    auto send = std::async(std::launch::async, [&] { return TPipeClient::WriteData(served.mPipe, message); });
    EXPECT_FALSE(WithinWatchdog(send));

    ASSERT_EQ(::kill(served.mService.ProcessId(), SIGCONT), 0);
    // The service takes its clients in turn: the cut messages are done with before this one.
    EXPECT_TRUE(TPipeClient::WriteData(served.mPipe, "whole"));
    const QList<QJsonObject> lines = WaitForRecorded(served.mRecord, 1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().value("Message").toString() == "whole");
}

TEST_F(PipeTransport, SendToAPeerThatNeverAnswersGivesUp) {
    TServedPipe served; // makes the pipe directory
    const QString pipe = NewPipeName();
    sockaddr_un address;
    ASSERT_TRUE(FillSocketAddress(LocalPipeSocketPath(pipe), address));
    const TFileDescriptor listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    ASSERT_EQ(::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.Get(), 8), 0); // takes connections and bytes, never answers

    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    auto post = std::async(std::launch::async, [&] { return pipes.PostMessage(pipe, "anyone there?"); });
    EXPECT_EQ(WithinWatchdog(post), "Bytes sent failed");
    EXPECT_EQ(pipes.BytesSent(), 0u);

    auto send = std::async(std::launch::async, [&] {
        try {
            TPipeClient::SendData(pipe, "anyone there?");
        } catch (const EOSError& error) {
            return error.ErrorCode();
        }
        return 0u;
    });
    EXPECT_EQ(WithinWatchdog(send), 1460u);
    ::unlink(LocalPipeSocketPath(pipe).constData());
}

TEST_F(PipeTransport, MessageOverTheSizeLimitIsRefused) {
    TServedPipe served;
    const qint64 limit = StandInSettings().PipeMaxMessageSize;
    ASSERT_EQ(limit % 2, 0);
    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    EXPECT_EQ(pipes.PostMessage(served.mPipe, QString(limit / 2 + 1, u'x')), "Bytes sent failed");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mLog.isEmpty(); }, cWaitMs));
    EXPECT_EQ(served.mEvents.mLog, QStringList{QStringLiteral("Message refused: longer than %1 bytes").arg(limit)});

    // Refused on the length alone, before any of the message comes.
    TRawClient client(served.mPipe);
    ASSERT_TRUE(client.Connected());
    ASSERT_TRUE(client.Send(Frame({}, limit + 1)));
    QByteArray answer;
    EXPECT_EQ(client.ReadAnswer(answer), cErrorBrokenPipe);
    ASSERT_TRUE(ProcessEventsUntil([&] { return served.mEvents.mLog.size() == 2; }, cWaitMs));
    EXPECT_EQ(served.mEvents.mLog.last(), served.mEvents.mLog.first());

    const QString atTheLimit(limit / 2, u'y');
    EXPECT_EQ(pipes.PostMessage(served.mPipe, atTheLimit), "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !served.mEvents.mData.isEmpty(); }, cWaitMs));
    EXPECT_TRUE(served.mEvents.mData == QStringList{atTheLimit});
    EXPECT_EQ(served.mEvents.mLog.size(), 2);
}

TEST_F(PipeTransport, IncomingMessageNeedsTheVerifyEventsYes) {
    const QString pipe = NewPipeName();
    TPipeClientServer pipes(pipe, QStringConverter::Utf16LE);
    TEvents events;
    Listen(pipes, events);
    EXPECT_EQ(pipes.PostMessage(pipe, "unverified"), "");
    const QString blocked = "Incoming message blocked. FireVerifyPipeServerPartnerEvent returned false";
    ASSERT_TRUE(ProcessEventsUntil([&] { return events.mLog.size() == 1; }, cWaitMs));
    EXPECT_EQ(events.mLog, QStringList{blocked});

    QList<quintptr> asked;
    bool answer = false;
    pipes.SetOnVerifyPipeServerPartner([&](QObject*, quintptr aProcessId) {
        asked << aProcessId;
        return answer;
    });
    EXPECT_EQ(pipes.PostMessage(pipe, "refused"), "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return events.mLog.size() == 2; }, cWaitMs));
    answer = true;
    EXPECT_EQ(pipes.PostMessage(pipe, "accepted"), "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !events.mData.isEmpty(); }, cWaitMs));
    EXPECT_EQ(events.mData, QStringList{"accepted"});
    EXPECT_EQ(events.mLog, (QStringList{blocked, blocked}));
    EXPECT_EQ(asked, (QList<quintptr>{quintptr(::getpid()), quintptr(::getpid())}));
}

TEST_F(PipeTransport, SendsReportWhatWentWrong) {
    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    TEvents events;
    Listen(pipes, events);
    const QString missing = NewPipeName();
    const struct {
        std::function<QString()> Send;
        const char* Expected;
    } cases[] = {
        {[&] { return pipes.PostMessageCheckCertCompany(missing, ""); }, "empty message"},
        {[&] { return pipes.PostMessage(missing, ""); }, "empty message"},
        {[&] { return pipes.PostMessage(missing, "x"); }, "Bytes sent failed"},
        {[&] { return pipes.PostMessageCheckCertCompany(missing, "x"); },
         "Pipe error: Unable to open pipe. Error 0x00000002: The system cannot find the file specified."},
        {[&] { return pipes.PostMessageCheckCertCompany("\\\\.\\pipe\\a/b", "x"); },
         "Pipe error: Unable to open pipe. Error 0x0000007B: The filename, directory name, or volume label syntax is "
         "incorrect."},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.Send(), test.Expected);
    EXPECT_EQ(pipes.BytesSent(), 0u);
    EXPECT_TRUE(events.mLog.isEmpty());
    try {
        TPipeClient::SendData(missing, "x");
        ADD_FAILURE() << "nothing raised";
    } catch (const EOSError& error) {
        EXPECT_EQ(error.ErrorCode(), cErrorFileNotFound);
    }
}

TEST_F(PipeTransport, ServerThatCannotBeMadeLeavesTheSendsWorking) {
    EXPECT_THROW(TPipeServer("\\\\.\\pipe\\..", false), EOSError);
    TPipeClientServer withoutServer("\\\\.\\pipe\\..", QStringConverter::Utf16LE);
    TServedPipe served;
    const QString& pipe = served.mPipe;
    TEvents& events = served.mEvents;
    EXPECT_EQ(withoutServer.PostMessage(pipe, "still sends"), "");
    ASSERT_TRUE(ProcessEventsUntil([&] { return !events.mData.isEmpty(); }, cWaitMs));
}

TEST(ProcessPathCache, AProcessThatReusesAnIdFindsNothing) {
    TProcessPathCache cache;
    cache.Store(4242, 1000, "/opt/service");
    EXPECT_EQ(cache.Find(4242, 1000), "/opt/service");
    EXPECT_EQ(cache.Find(4242, 1001), "");
    EXPECT_EQ(cache.Find(4243, 1000), "");
    cache.Clear();
    EXPECT_EQ(cache.Find(4242, 1000), "");
}

// ---- Checked sends to the test local service ---------------------------------------------------------------

struct TCheckedSendCase {
    const char* Name;
    QString LocalServiceCopies::*Program;
    const char* Expected;
};

class CheckedSend : public PipeTransport, public testing::WithParamInterface<TCheckedSendCase> {};

TEST_P(CheckedSend, ReachesOnlyAServiceSignedByAnAcceptedSigner) {
    const TCheckedSendCase& test = GetParam();
    TRecordingService served(LocalServiceCopies::Get().*test.Program);
    ASSERT_TRUE(served.mService.Ready());
    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    TEvents events;
    Listen(pipes, events);
    pipes.ClearProcessServicePaths();

    EXPECT_EQ(pipes.PostMessageCheckCertCompany(served.mPipe, "{\"Command\":\"CheckScheduler\"}"), test.Expected);
    const bool delivered = QString(test.Expected).isEmpty();
    EXPECT_EQ(pipes.BytesSent(), delivered ? 56u : 0u);
    EXPECT_EQ(events.mLog, delivered ? QStringList{"Total bytes sent: 56"} : QStringList{});
    if (delivered) {
        const QList<QJsonObject> lines = WaitForRecorded(served.mRecord, 1);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.first().value("Message").toString(), "{\"Command\":\"CheckScheduler\"}");
        EXPECT_EQ(lines.first().value("ProcessId").toInteger(), ::getpid());
    } else {
        ProcessEventsFor(300); // a message that got through would be recorded by now
        EXPECT_TRUE(Recorded(served.mRecord).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    LocalService, CheckedSend,
    testing::Values(TCheckedSendCase{"Signed", &LocalServiceCopies::mSigned, ""},
                    TCheckedSendCase{"Unsigned", &LocalServiceCopies::mUnsigned,
                                     "Pipe error: FileName was not codesigned"},
                    TCheckedSendCase{"OtherSigner", &LocalServiceCopies::mOtherSigner,
                                     "Pipe error: FileName was not codesigned with the right certificate"}),
    [](const testing::TestParamInfo<TCheckedSendCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(PipeTransport, CheckedSendTakesTheProcessImageOnceAndThenUsesTheCache) {
    // A signed copy of its own, which this test moves while it runs.
    QTemporaryDir folder;
    const QString program = folder.filePath("qrv_test_local_service");
    const QString moved = folder.filePath("moved");
    ASSERT_TRUE(QFile::copy(LocalServiceCopies::Get().mSigned, program));
    ASSERT_TRUE(QFile::copy(LocalServiceCopies::Get().mSigned + ".p7s", program + ".p7s"));
    const QString record = folder.filePath("record.jsonl");
    const QString pipe = NewPipeName();
    TLocalService service(program, pipe, record);
    ASSERT_TRUE(service.Ready());
    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    pipes.ClearProcessServicePaths();

    EXPECT_EQ(pipes.PostMessageCheckCertCompany(pipe, "first"), "");
    EXPECT_EQ(TPipeClient::ProcessServicePaths().Find(service.ProcessId(), *ProcessStartTime(service.ProcessId())),
              program);

    // The program moves with its signature: the remembered path, now gone, is what is checked...
    ASSERT_TRUE(QFile::rename(program, moved));
    ASSERT_TRUE(QFile::rename(program + ".p7s", moved + ".p7s"));
    ASSERT_EQ(ProcessImagePath(service.ProcessId()), moved);
    EXPECT_EQ(pipes.PostMessageCheckCertCompany(pipe, "second"), "Pipe error: FileName was not codesigned");
    // ...until the cache is emptied. The refused send left the service an empty connection, after which its pipe
    // server starts anew; a send in that moment finds no server and is tried again.
    pipes.ClearProcessServicePaths();
    QString third;
    PollUntil(
        [&] {
            third = pipes.PostMessageCheckCertCompany(pipe, "third");
            return third != QStringLiteral("Bytes sent failed") &&
                   !third.startsWith(QStringLiteral("Pipe error: Unable to open"));
        },
        QDeadlineTimer(TestMs(cWaitMs)));
    EXPECT_EQ(third, "");

    const QList<QJsonObject> lines = WaitForRecorded(record, 2);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(1).value("Message").toString(), "third");
}

// Any program of this user may write an entry for itself: the table never speaks for the user's own processes.
TEST_F(PipeTransport, CheckedSendRefusesAProgramOfThisUserThatClaimsTheSignedProgram) {
    TRecordingService served(LocalServiceCopies::Get().mUnsigned);
    ASSERT_TRUE(served.mService.Ready());
    const QString entryPath =
        TStandInTestInstallation::Get().ServiceTableDirectory() + '/' + served.mService.Name() + ".json";
    QJsonObject entry = QJsonDocument::fromJson(ReadTestFile(entryPath)).object();
    ASSERT_EQ(entry.value("ProcessId").toInteger(), served.mService.ProcessId());
    entry.insert("PathName", '"' + LocalServiceCopies::Get().mSigned + "\" --serve");
    WriteTestFile(entryPath, QJsonDocument(entry).toJson());
    ASSERT_EQ(ServiceOfProcess(served.mService.ProcessId())->PathName, entry.value("PathName").toString());

    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE);
    pipes.ClearProcessServicePaths();
    EXPECT_EQ(pipes.PostMessageCheckCertCompany(served.mPipe, "sign-in data"),
              "Pipe error: FileName was not codesigned");
    EXPECT_EQ(pipes.BytesSent(), 0u);
    ProcessEventsFor(300); // a message that got through would be recorded by now
    EXPECT_TRUE(Recorded(served.mRecord).isEmpty());
}

// ---- Peers of another account ------------------------------------------------------------------------------

constexpr uid_t cOtherUser = 65534;

// In a child: become another user but keep root's right to reach files, so that only the peer check can refuse.
bool BecomeOtherUser() {
    return ::prctl(PR_SET_SECUREBITS, SECBIT_NO_SETUID_FIXUP) == 0 && ::seteuid(cOtherUser) == 0;
}

TEST_F(PipeTransport, ClientOfAnotherAccountIsRefused) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    TServedPipe served;
    const QString& pipe = served.mPipe;
    TEvents& events = served.mEvents;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::unique_ptr<TLocalPipeConnection> connection;
        if (!BecomeOtherUser() || ConnectLocalPipe(pipe, connection) != 0)
            ::_exit(2);
        qint64 written = 0;
        connection->Write(QByteArrayLiteral("h\0i\0"), written, Watchdog());
        QByteArray answer;
        connection->ReadAnswer(4, answer, Watchdog());
        ::_exit(answer.isEmpty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_TRUE(ProcessEventsUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, cWaitMs));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the refused client got an answer";
    ASSERT_TRUE(ProcessEventsUntil([&] { return !events.mLog.isEmpty(); }, cWaitMs));
    EXPECT_EQ(events.mLog,
              QStringList{
                  QStringLiteral("Incoming connection refused: the account of process %1 is not accepted").arg(child)});
    EXPECT_TRUE(events.mData.isEmpty());
}

TEST_F(PipeTransport, ServerOfAnotherAccountIsRefusedBeforeAnyOtherCheck) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    const QString pipe = NewPipeName();
    TPipeClientServer pipes(NewPipeName(), QStringConverter::Utf16LE); // makes the pipe directory
    sockaddr_un address;
    ASSERT_TRUE(FillSocketAddress(LocalPipeSocketPath(pipe), address));
    const pid_t child = StartWaitingChild([&] {
        const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return BecomeOtherUser() && ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
               ::listen(socket, 8) == 0;
    });
    ASSERT_GT(child, 0);
    EXPECT_EQ(pipes.PostMessageCheckCertCompany(pipe, "x"),
              "Pipe error: The account of the pipe server is not accepted");
    EXPECT_EQ(pipes.PostMessage(pipe, "x"), "Bytes sent failed");
    EXPECT_FALSE(TPipeClient::WriteData(pipe, "x"));
    EndWaitingChild(child);
    ::unlink(LocalPipeSocketPath(pipe).constData());
}

} // namespace
