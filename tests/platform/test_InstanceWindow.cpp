/*
 * Checks how TInstanceWindow decides which of several starts is the first, with a Unix datagram
 * socket file as the mark. The first Claim() for a folder and name binds the socket; a later one
 * sends its message number there and learns that it is second. The first window passes received
 * numbers to its callback from the Qt event loop, so a test calls Claim(), then Receive(), and
 * turns the loop with WaitFor(). A window that ends takes its own socket file with it.
 */
#include "../TestApplication.h"
#include "InstanceSocketHelpers.h"
#include "Unit_InstanceWindow.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

const QString cClassName = QStringLiteral("Configuration2014_$$#QRV#$$");

// Writes to the socket without a TInstanceWindow, so that any bytes can be sent. For an empty
// datagram sendto returns 0, which equals the size and counts as success.
void SendDatagram(const QString& aPath, const QByteArray& aBytes) {
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    const sockaddr_un address = InstanceSocketAddress(aPath);
    EXPECT_EQ(
        ::sendto(fd, aBytes.constData(), aBytes.size(), 0, reinterpret_cast<const sockaddr*>(&address), sizeof address),
        aBytes.size());
    ::close(fd);
}

class InstanceWindowTest : public ::testing::Test {
protected:
    // The event loop that WaitFor turns needs an application object, which has to exist before a
    // window starts receiving.
    static void SetUpTestSuite() { EnsureTestApplication<QCoreApplication>(); }

    QString SocketPath() const { return mDirectory.path() + '/' + cClassName; }

    // Starts receiving on aWindow and records what arrives, with the sender.
    void Receive(TInstanceWindow& aWindow) {
        // The callback is set before receiving starts, so that no message finds it missing. It may
        // hold this because the windows are locals of the test bodies and end before the fixture
        // does.
        aWindow.SetOnMessage([this](QObject* aSender, quint32 aMessage) {
            mSenders.push_back(aSender);
            mMessages.push_back(aMessage);
        });
        aWindow.StartReceiving();
    }

    QTemporaryDir mDirectory;
    std::vector<QObject*> mSenders;
    std::vector<quint32> mMessages;
};

TEST_F(InstanceWindowTest, SecondClaimPostsItsMessageToTheFirst) {
    TInstanceWindow first(mDirectory.path(), cClassName);
    ASSERT_EQ(first.Claim(4025), TInstanceWindow::eInstanceClaimFirst) << first.ErrorText().toStdString();
    struct stat status {};
    // lstat looks at the entry itself, so a symbolic link to a socket would not pass.
    ASSERT_EQ(::lstat(QFile::encodeName(SocketPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    Receive(first);
    {
        // second is gone before the event loop turns, so its message has to wait in the first
        // one's socket until then.
        TInstanceWindow second(mDirectory.path(), cClassName);
        EXPECT_EQ(second.Claim(4025), TInstanceWindow::eInstanceClaimSecond);
    }
    ASSERT_TRUE(WaitFor([this] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<quint32>{4025});
    // The sender given to the callback is the window that received the message, not the one that
    // posted it.
    EXPECT_EQ(mSenders.front(), &first);
    // The second one ending leaves the first one's socket alone.
    EXPECT_TRUE(QFileInfo::exists(SocketPath()));
}

TEST_F(InstanceWindowTest, StaleSocketFileDoesNotBlockTheNextStart) {
    // The leftover file occupies the path, so a plain bind would fail; Claim has to notice that
    // nobody is bound to it and take its place.
    MakeStaleSocketFile(SocketPath());
    TInstanceWindow first(mDirectory.path(), cClassName);
    ASSERT_EQ(first.Claim(4025), TInstanceWindow::eInstanceClaimFirst) << first.ErrorText().toStdString();
    TInstanceWindow second(mDirectory.path(), cClassName);
    EXPECT_EQ(second.Claim(4025), TInstanceWindow::eInstanceClaimSecond);
}

TEST_F(InstanceWindowTest, DatagramsThatAreNoMessageNumberAreIgnored) {
    TInstanceWindow first(mDirectory.path(), cClassName);
    ASSERT_EQ(first.Claim(4025), TInstanceWindow::eInstanceClaimFirst);
    Receive(first);
    // 0, 3, 5 and 4096 bytes, none of them the 4 of a quint32. Were the long one cut to 4 bytes
    // and accepted, it would arrive as 0x78787878.
    SendDatagram(SocketPath(), QByteArray());
    SendDatagram(SocketPath(), QByteArray("abc"));
    SendDatagram(SocketPath(), QByteArray("abcde"));
    SendDatagram(SocketPath(), QByteArray(4096, 'x'));
    const quint32 message = 7;
    // Datagrams on a Unix socket keep their order, so once the 7 arrives, the four before it have
    // been dealt with and must have left nothing in the list. The number travels in the machine's
    // own byte order.
    SendDatagram(SocketPath(), QByteArray(reinterpret_cast<const char*>(&message), sizeof message));
    ASSERT_TRUE(WaitFor([this] { return !mMessages.empty(); }));
    EXPECT_EQ(mMessages, std::vector<quint32>{7});
}

TEST_F(InstanceWindowTest, EndingRemovesOnlyItsOwnSocket) {
    {
        TInstanceWindow first(mDirectory.path(), cClassName);
        ASSERT_EQ(first.Claim(4025), TInstanceWindow::eInstanceClaimFirst);
    }
    EXPECT_FALSE(QFileInfo::exists(SocketPath()));

    auto earlier = std::make_unique<TInstanceWindow>(mDirectory.path(), cClassName);
    ASSERT_EQ(earlier->Claim(4025), TInstanceWindow::eInstanceClaimFirst);
    // Someone removed its socket, so a later start became first; the earlier one ending must not take that away.
    ASSERT_TRUE(QFile::remove(SocketPath()));
    TInstanceWindow later(mDirectory.path(), cClassName);
    ASSERT_EQ(later.Claim(4025), TInstanceWindow::eInstanceClaimFirst);
    earlier.reset();
    // That third comes second shows later's socket still bound at the path. The path alone does
    // not tell whose socket lies there, so an ending window has to recognise its own.
    TInstanceWindow third(mDirectory.path(), cClassName);
    EXPECT_EQ(third.Claim(4025), TInstanceWindow::eInstanceClaimSecond);
}

TEST_F(InstanceWindowTest, SimultaneousStartsMakeExactlyOneFirst) {
    MakeStaleSocketFile(SocketPath());
    constexpr int cStarts = 8;
    std::vector<std::unique_ptr<TInstanceWindow>> windows;
    // The windows are made up front, so the threads compete in Claim and nowhere else.
    for (int index = 0; index < cStarts; ++index)
        windows.push_back(std::make_unique<TInstanceWindow>(mDirectory.path(), cClassName));
    // Indexed by the result of Claim, so its values have to lie between 0 and 2.
    std::atomic<int> counts[3] = {0, 0, 0};
    std::atomic<bool> go = false;
    std::vector<std::thread> threads;
    // Each thread gets its own copy of the pointer, since the loop variable moves on before the
    // thread may run. The vector owns the windows until after the joins.
    for (auto& window : windows)
        threads.emplace_back([&, instance = window.get()] {
            while (!go)
                std::this_thread::yield();
            ++counts[instance->Claim(4025)];
        });
    // Set only when all threads exist, so that they leave their waiting loops at nearly the same
    // time.
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counts[TInstanceWindow::eInstanceClaimFirst], 1);
    // 1 and 7 add up to the 8 starts, so none may have failed, even with a stale file to replace.
    EXPECT_EQ(counts[TInstanceWindow::eInstanceClaimSecond], cStarts - 1);
}

TEST_F(InstanceWindowTest, UnsafePlaceFailsWithAnError) {
    // QTemporaryDir makes its folder for the owner alone. Letting others read and enter it is
    // enough for a refusal, even though they still cannot write, and no socket file may be left
    // there.
    ASSERT_TRUE(QFile::setPermissions(mDirectory.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                             QFile::ReadOther | QFile::ExeOther));
    TInstanceWindow openDirectory(mDirectory.path(), cClassName);
    EXPECT_EQ(openDirectory.Claim(4025), TInstanceWindow::eInstanceClaimFailed);
    EXPECT_FALSE(openDirectory.ErrorText().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(SocketPath()));

    TInstanceWindow longName(mDirectory.path(), QString(200, 'n'));
    EXPECT_EQ(longName.Claim(4025), TInstanceWindow::eInstanceClaimFailed);
    EXPECT_FALSE(longName.ErrorText().isEmpty());
}

} // namespace
