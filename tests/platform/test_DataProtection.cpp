/*
 * Exercises CryptProtectData and CryptUnprotectData against real key files: flags of 0 use the
 * user key, CRYPTPROTECT_LOCAL_MACHINE uses the machine key, and unprotecting takes no flags
 * because the blob itself records its scope. Several tests change the mode, owner or name of a key
 * file and then repeat the calls with a blob made earlier. The key paths come from
 * TTestInstallation::Get(), so a test that alters a key file puts it back before it ends. Checks
 * that need another account run only as root.
 */
#include "TestInstallation.h"
#include "Unit_DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

const QByteArray cEntropy = QByteArrayLiteral("entropy");

class DataProtectionTest : public ::testing::Test {
protected:
    // Get() is called before the test body because the protect calls are given no path and have to
    // find the keys of the installation by themselves.
    void SetUp() override { TTestInstallation::Get(); }

    static QString UserKeyPath() {
        return TTestInstallation::Get().Folder() + QStringLiteral("/data/quorvane/protection/user.key");
    }
    static QString MachineKeyPath() {
        return TTestInstallation::Get().Folder() + QStringLiteral("/machine-keys/machine.key");
    }
};

TEST_F(DataProtectionTest, EachScopeMakesItsOwnPrivateKeyAndGivesTheDataBack) {
    for (const quint32 flags : {0u, CRYPTPROTECT_LOCAL_MACHINE}) {
        QByteArray blob, data;
        ASSERT_TRUE(CryptProtectData("secret", cEntropy, flags, blob));
        EXPECT_FALSE(blob.contains("secret"));
        ASSERT_TRUE(CryptUnprotectData(blob, cEntropy, data));
        EXPECT_EQ(data, QByteArrayLiteral("secret"));
    }
    // The machine key is for every account of the machine to read, as the system's machine scope is.
    for (const auto& [path, mode] : {std::pair(UserKeyPath(), 0600u), std::pair(MachineKeyPath(), 0644u)}) {
        // By now both files exist, since the loop above protected once in each scope. The mask
        // drops the file type bits, so a regular file's 0100600 compares as 0600.
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        EXPECT_EQ(status.st_mode & 0777, mode) << path.toStdString();
        EXPECT_EQ(status.st_size, 32);
    }
}

// Equal data must not be recognisable by equal blobs, so each call has to mix in something fresh.
TEST_F(DataProtectionTest, SameDataTwiceGivesDifferentBlobs) {
    QByteArray first, second;
    ASSERT_TRUE(CryptProtectData("same", cEntropy, 0, first));
    ASSERT_TRUE(CryptProtectData("same", cEntropy, 0, second));
    EXPECT_NE(first, second);
}

TEST_F(DataProtectionTest, DamagedBlobOtherEntropyOrOtherScopeKeyFail) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, CRYPTPROTECT_LOCAL_MACHINE, blob));
    QByteArray flipped = blob;
    // Flips the lowest bit of the middle byte, so 0x41 would become 0x40. Even this smallest
    // change must make the whole blob fail rather than give slightly altered data.
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 1);
    QByteArray otherScope = blob;
    otherScope[1] = 0; // claims the user scope, whose key differs
    // Besides the two altered copies these are a blob one byte short, an empty one and 40 bytes
    // that no protect call made. The empty one has no scope byte at all, so the size has to be
    // checked before the scope is read.
    for (const QByteArray& damaged :
         {flipped, otherScope, blob.left(blob.size() - 1), QByteArray(), QByteArray(40, 'x')})
        EXPECT_FALSE(CryptUnprotectData(damaged, cEntropy, data));
    EXPECT_FALSE(CryptUnprotectData(blob, QByteArrayLiteral("other"), data));
    EXPECT_FALSE(CryptUnprotectData(blob, QByteArray(), data));
    // data was empty from the start, so this shows that no failed call handed out part of the
    // plain text.
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(DataProtectionTest, KeyFileThatOthersCanReadIsRefused) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, 0, blob));
    const QByteArray keyPath = QFile::encodeName(UserKeyPath());
    // 0640 adds nothing but read permission for the group. The checks before the second chmod are
    // EXPECT and not ASSERT, so a failing one still reaches the line that restores the mode.
    ASSERT_EQ(::chmod(keyPath.constData(), 0640), 0);
    EXPECT_FALSE(CryptUnprotectData(blob, cEntropy, data));
    QByteArray refused;
    EXPECT_FALSE(CryptProtectData("secret", cEntropy, 0, refused));
    ASSERT_EQ(::chmod(keyPath.constData(), 0600), 0);
    // The blob from before opens again, so the refusals neither replaced nor removed the key.
    EXPECT_TRUE(CryptUnprotectData(blob, cEntropy, data));
    EXPECT_EQ(data, QByteArrayLiteral("secret"));
}

// Whoever else could write the machine key or its folder could have planted a key of his own.
TEST_F(DataProtectionTest, MachineKeyThatOthersCouldChangeIsRefused) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, CRYPTPROTECT_LOCAL_MACHINE, blob));
    const QByteArray key = QFile::encodeName(MachineKeyPath());
    const QByteArray folder = QFile::encodeName(QFileInfo(MachineKeyPath()).path());
    const bool root = ::geteuid() == 0;
    // Each row gives the full state of key and folder, and Accepted holds for protecting and
    // unprotecting alike. The first row is the control that shows the same calls succeeding.
    const struct {
        const char* Name;
        mode_t KeyMode;
        mode_t FolderMode;
        uid_t KeyOwner;
        uid_t FolderOwner;
        bool Accepted;
    } cases[] = {
        {"as made", 0644, 0755, ::geteuid(), ::geteuid(), true},
        {"key writable by the group", 0664, 0755, ::geteuid(), ::geteuid(), false},
        {"key writable by all", 0646, 0755, ::geteuid(), ::geteuid(), false},
        {"folder writable by the group", 0644, 0775, ::geteuid(), ::geteuid(), false},
        {"folder writable by all", 0644, 0757, ::geteuid(), ::geteuid(), false},
        {"key of another account", 0644, 0755, 65534, 0, false},
        {"folder of another account", 0644, 0755, 0, 65534, false},
    };
    for (const auto& test : cases) {
        // For uid 1000 the last two rows are skipped, as 65534 and 0 both differ from it; for root
        // they run, with one of the two owners changed.
        if ((test.KeyOwner != ::geteuid() || test.FolderOwner != ::geteuid()) && !root)
            continue; // only root can give files away
        // Owner and mode of both paths are set in each pass, so no row inherits the state of the
        // one before. The -1 leaves the group as it is.
        ASSERT_EQ(::chown(key.constData(), test.KeyOwner, -1), 0);
        ASSERT_EQ(::chown(folder.constData(), test.FolderOwner, -1), 0);
        ASSERT_EQ(::chmod(key.constData(), test.KeyMode), 0);
        ASSERT_EQ(::chmod(folder.constData(), test.FolderMode), 0);
        EXPECT_EQ(CryptUnprotectData(blob, cEntropy, data), test.Accepted) << test.Name;
        QByteArray again;
        EXPECT_EQ(CryptProtectData("secret", cEntropy, CRYPTPROTECT_LOCAL_MACHINE, again), test.Accepted) << test.Name;
    }
    // The last row that ran leaves a loose mode or a foreign owner behind, with which the machine
    // key would be refused from here on.
    ASSERT_EQ(::chown(key.constData(), ::geteuid(), -1), 0);
    ASSERT_EQ(::chown(folder.constData(), ::geteuid(), -1), 0);
    ASSERT_EQ(::chmod(key.constData(), 0644), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0755), 0);
}

// What the tool protects in machine scope, a local service of another account reads; user scope stays the user's.
TEST_F(DataProtectionTest, AnotherAccountUnprotectsMachineScopeOnly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another account";
    // Both blobs are made before the fork, so the keys exist and the child only has to read them.
    QByteArray machineBlob, userBlob;
    ASSERT_TRUE(CryptProtectData("for the service", cEntropy, CRYPTPROTECT_LOCAL_MACHINE, machineBlob));
    ASSERT_TRUE(CryptProtectData("for the user", cEntropy, 0, userBlob));
    // The test installation is private; the other account may pass through it to the machine key, as it could
    // to the installation's own key directory.
    const QByteArray installation = QFile::encodeName(TTestInstallation::Get().Folder());
    struct stat before {};
    ASSERT_EQ(::stat(installation.constData(), &before), 0);
    // 0711 lets others pass through the folder without listing it. The saved mode is put back as
    // soon as the child has ended, ahead of the checks on its status that could leave the test
    // early.
    ASSERT_EQ(::chmod(installation.constData(), 0711), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit code and leaves with _exit, so the copied test program
    // neither runs exit handlers nor goes on to further tests.
    if (child == 0) {
        // The group goes first, because a process that has given up root may no longer change its
        // group. Setting the real, effective and saved ids together leaves no way back.
        if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        QByteArray data;
        if (!CryptUnprotectData(machineBlob, cEntropy, data) || data != "for the service")
            ::_exit(3);
        ::_exit(CryptUnprotectData(userBlob, cEntropy, data) ? 4 : 0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ::chmod(installation.constData(), before.st_mode & 07777);
    // A child ended by a signal has no exit code, so this is checked before the code is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no other account, 3: machine scope unreadable, 4: user scope readable";
}

TEST_F(DataProtectionTest, MissingKeyUnprotectsNothingAndCreatesNothing) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, 0, blob));
    const QString saved = UserKeyPath() + QStringLiteral(".saved");
    // The key is set aside, not deleted, so the same one can return. Had unprotecting made a new
    // key, the rename back would fail too, as QFile::rename does not overwrite.
    ASSERT_TRUE(QFile::rename(UserKeyPath(), saved));
    EXPECT_FALSE(CryptUnprotectData(blob, cEntropy, data));
    EXPECT_FALSE(QFileInfo::exists(UserKeyPath()));
    ASSERT_TRUE(QFile::rename(saved, UserKeyPath()));
}

} // namespace
