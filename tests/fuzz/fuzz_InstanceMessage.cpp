#include "Unit_FileDescriptor.h"
#include "Unit_InstanceWindow.h"
#include "Unit_LocalSocketPath.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>

namespace {

constexpr quint32 cSentinel = 4025;

// The first instance of this run, in a directory of its own, and what it received.
struct TFirstInstance {
    TFirstInstance() {
        static int sArgc = 1;
        static char sName[] = "fuzz_InstanceMessage";
        static char* sArgv[] = {sName, nullptr};
        static QCoreApplication sApplication(sArgc, sArgv);
        if (!mFolder.isValid() || mWindow.Claim(0) != TInstanceWindow::eInstanceClaimFirst ||
            !FillSocketAddress(QFile::encodeName(mFolder.filePath(QStringLiteral("Class"))), mAddress))
            std::abort();
        mWindow.SetOnMessage([this](QObject*, quint32 aMessage) { mReceived.push_back(aMessage); });
        mWindow.StartReceiving();
    }
    bool Send(const void* aData, std::size_t aSize) const {
        const TFileDescriptor client(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        return ::sendto(client.Get(), aData, aSize, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&mAddress),
                        sizeof mAddress) == static_cast<ssize_t>(aSize);
    }

    QTemporaryDir mFolder;
    TInstanceWindow mWindow{mFolder.path(), QStringLiteral("Class")};
    sockaddr_un mAddress{};
    std::vector<quint32> mReceived;
};

} // namespace

// A datagram of any content reaches the first instance: exactly four bytes are a message number, anything else is
// dropped, and the messages after it still arrive.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    static TFirstInstance sFirst;
    sFirst.mReceived.clear();
    if (!sFirst.Send(aData, aSize))
        return 0; // too large for a datagram
    if (!sFirst.Send(&cSentinel, sizeof cSentinel))
        std::abort();
    const QDeadlineTimer deadline(10000);
    while ((sFirst.mReceived.empty() || sFirst.mReceived.back() != cSentinel ||
            sFirst.mReceived.size() < (aSize == sizeof(quint32) ? 2u : 1u)) &&
           !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::vector<quint32> expected;
    if (aSize == sizeof(quint32)) {
        quint32 message = 0;
        std::memcpy(&message, aData, sizeof message);
        expected.push_back(message);
    }
    expected.push_back(cSentinel);
    if (sFirst.mReceived != expected)
        std::abort();
    return 0;
}
