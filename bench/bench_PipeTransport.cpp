// The pipe transport beside a plain AF_UNIX socket write and read of the same bytes: one message of 600000 bytes and
// 10000 small messages. Prints transport / plain for both, from the median of five repetitions.

#include "BenchRatio.h"
#include "Unit_LocalPipe.h"
#include "Unit_PipeClientServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The label in main() spells this number out, so the two change together. One iteration carries
// 10000 * 200 = 2000000 bytes.
constexpr int cSmallMessages = 10000;

// 600000 bytes as UTF-16.
QString LargeMessage() {
    return QString(300000, QChar(u'x'));
}
// 200 bytes.
QString SmallMessage() {
    return QString(100, QChar(u'y'));
}

// A pipe directory and settings of its own, made before anything reads the settings.
class TBenchInstallation {
public:
    TBenchInstallation() {
        if (!mFolder.isValid())
            throw std::runtime_error("no temporary folder");
        const QString settings = mFolder.filePath("quorvane.ini");
        QFile file(settings);
        if (!file.open(QIODevice::WriteOnly))
            throw std::runtime_error("settings not writable");
        file.write("[Pipes]\nDirectory=\"" + mFolder.filePath("pipes").toUtf8() + "\"\n");
        file.close();
        ::setenv("QUORVANE_CONFIG", settings.toLocal8Bit().constData(), 1);
    }
    QByteArray PlainSocketPath() const { return QFile::encodeName(mFolder.filePath("plain")); }

private:
    QTemporaryDir mFolder;
};

// Made at the first call and kept until the program ends, when the temporary folder is removed
// with it.
const TBenchInstallation& Installation() {
    static const TBenchInstallation sInstallation;
    return sInstallation;
}

// The transport: the tool's pipe object sends to a server in the same process and waits for each data event.
void SendThroughTransport(benchmark::State& aState, const QString& aMessage, int aCount) {
    // Called for its effect alone: the settings file and the environment variable have to be there
    // before the pipe object is made.
    Installation();
    static int sArgc = 1;
    // QCoreApplication keeps references to these, so they have to live as long as it does. It is
    // static because this function runs once per repetition and a process may have only one
    // application object. Being made after Installation(), it is destroyed before the folder goes.
    static char sName[] = "bench";
    static char* sArgv[] = {sName, nullptr};
    static QCoreApplication sApplication(sArgc, sArgv);
    // The process id keeps the name apart from that of another bench process running at the same
    // time.
    const QString pipe = QStringLiteral("\\\\.\\pipe\\Bench%1").arg(::getpid());
    TPipeClientServer pipes(pipe, QStringConverter::Utf16LE);
    int received = 0;
    // Accepts any server, since the partner here is this process itself.
    pipes.SetOnVerifyPipeServerPartner([](QObject*, quintptr) { return true; });
    pipes.SetOnReceivedData([&](QObject*, const QString&) { ++received; });
    for (auto _ : aState) {
        received = 0;
        // Posts the whole batch first and then waits for all of it, so messages may overlap on
        // their way, unlike in the plain socket loop. PostMessage() returns an error text, empty
        // on success.
        for (int i = 0; i < aCount; ++i)
            if (!pipes.PostMessage(pipe, aMessage).isEmpty())
                aState.SkipWithError("send failed");
        // Runs the event loop in slices of at most 10 ms until as many data events as messages
        // have been counted.
        while (received < aCount)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // QString counts 16-bit units, hence the factor 2: 300000 units are 600000 bytes.
    aState.SetBytesProcessed(aState.iterations() * aCount * aMessage.size() * 2);
}

// The same bytes over a plain socket: the client connects, writes, shuts down and reads four bytes; the server
// thread accepts, reads to the end and answers.
void SendThroughPlainSocket(benchmark::State& aState, const QString& aMessage, int aCount) {
    const QByteArray bytes(reinterpret_cast<const char*>(aMessage.utf16()), aMessage.size() * 2);
    const QByteArray path = Installation().PlainSocketPath();
    ::unlink(path.constData());
    // Zeroed first, so the path copied without its terminator still ends in a null byte.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), path.size());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The socket listens before the server thread starts, so a client can connect even when the
    // thread has not reached accept() yet. bind() fails on a path that exists, which is why the
    // file is removed above.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 255) != 0)
        throw std::runtime_error("plain socket");
    std::thread server([listener] {
        // One buffer of 524288 bytes for the whole thread; the 600000-byte message therefore takes
        // at least two reads.
        std::vector<char> buffer(0x80000);
        for (;;) {
            const int connection = ::accept(listener, nullptr, nullptr);
            if (connection < 0)
                return;
            QByteArray message;
            ssize_t count;
            // read() returns 0 once the client has shut down its sending side, and that marks the
            // end of the message; no length is sent.
            while ((count = ::read(connection, buffer.data(), buffer.size())) > 0)
                message.append(buffer.data(), count);
            benchmark::DoNotOptimize(message);
            ::send(connection, "\1\0\0\0", 4, MSG_NOSIGNAL);
            ::close(connection);
        }
    });
    for (auto _ : aState) {
        for (int i = 0; i < aCount; ++i) {
            // A new connection for each message, so connecting, accepting and closing are part of
            // the measured time.
            const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                aState.SkipWithError("connect failed");
            // send() may take only part of the bytes, so the loop goes on from where it stopped. A
            // result of -1 ends it through the test of count. MSG_NOSIGNAL turns a closed partner
            // into an error instead of a SIGPIPE that would end the program.
            for (qsizetype written = 0, count = 0; written < bytes.size() && count >= 0; written += count)
                count = ::send(client, bytes.constData() + written, bytes.size() - written, MSG_NOSIGNAL);
            ::shutdown(client, SHUT_WR);
            char answer[4];
            // Blocks until the server has read to the end and answered, so one message is through
            // before the next begins.
            benchmark::DoNotOptimize(::read(client, answer, sizeof answer));
            ::close(client);
        }
    }
    aState.SetBytesProcessed(aState.iterations() * aCount * bytes.size());
    ::shutdown(listener, SHUT_RDWR);
    // The shutdown of the listener makes the waiting accept() fail, which ends the thread; without
    // it the join would never return. The descriptor is closed only afterwards, so the thread
    // cannot call accept() on a number already given to something else.
    server.join();
    ::close(listener);
    ::unlink(path.constData());
}

void BM_TransportLargeMessage(benchmark::State& aState) {
    SendThroughTransport(aState, LargeMessage(), 1);
}
void BM_PlainSocketLargeMessage(benchmark::State& aState) {
    SendThroughPlainSocket(aState, LargeMessage(), 1);
}
// The time is that of the whole batch, not of one message; the plain side does the same, so the
// ratio holds for both views.
void BM_TransportSmallMessages(benchmark::State& aState) {
    SendThroughTransport(aState, SmallMessage(), cSmallMessages);
}
void BM_PlainSocketSmallMessages(benchmark::State& aState) {
    SendThroughPlainSocket(aState, SmallMessage(), cSmallMessages);
}

// Both sides on the wall clock: the transport's time is spent on its threads as much as on the caller's.
BENCHMARK(BM_TransportLargeMessage)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSocketLargeMessage)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransportSmallMessages)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainSocketSmallMessages)->Repetitions(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// The plain run is passed as the first name, so the result is the transport's time over the plain
// one: 900 us against 600 us prints 1.50, and lower is better.
void PrintRatio(const TBenchRatioReporter& aReporter, const char* aWhat, const std::string& aTransport,
                const std::string& aPlain) {
    if (const double ratio = aReporter.Ratio(aPlain, aTransport); ratio > 0)
        std::printf("ratio %s: transport / plain socket = %.2f\n", aWhat, ratio);
}

} // namespace

int main(int aArgc, char** aArgv) {
    benchmark::Initialize(&aArgc, aArgv);
    TBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Google Benchmark appends this to the names because of Repetitions(5) and UseRealTime(). If
    // either changes at the registrations, the lookups miss and the ratio lines are left out.
    constexpr const char* cRuns = "/repeats:5/real_time";
    PrintRatio(reporter, "600000-byte message", std::string("BM_TransportLargeMessage") + cRuns,
               std::string("BM_PlainSocketLargeMessage") + cRuns);
    PrintRatio(reporter, "10000 small messages", std::string("BM_TransportSmallMessages") + cRuns,
               std::string("BM_PlainSocketSmallMessages") + cRuns);
    benchmark::Shutdown();
    return 0;
}
