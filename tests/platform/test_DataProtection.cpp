#include "TestInstallation.h"
#include "Unit_DataProtection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QByteArray cEntropy = QByteArrayLiteral("entropy");

class DataProtectionTest : public ::testing::Test {
protected:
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
    for (const QString& path : {UserKeyPath(), MachineKeyPath()}) {
        struct stat status {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        EXPECT_EQ(status.st_mode & 0777, 0600u) << path.toStdString();
        EXPECT_EQ(status.st_size, 32);
    }
}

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
    flipped[flipped.size() / 2] = static_cast<char>(flipped[flipped.size() / 2] ^ 1);
    QByteArray otherScope = blob;
    otherScope[1] = 0; // claims the user scope, whose key differs
    for (const QByteArray& damaged :
         {flipped, otherScope, blob.left(blob.size() - 1), QByteArray(), QByteArray(40, 'x')})
        EXPECT_FALSE(CryptUnprotectData(damaged, cEntropy, data));
    EXPECT_FALSE(CryptUnprotectData(blob, QByteArrayLiteral("other"), data));
    EXPECT_FALSE(CryptUnprotectData(blob, QByteArray(), data));
    EXPECT_TRUE(data.isEmpty());
}

TEST_F(DataProtectionTest, KeyFileThatOthersCanReadIsRefused) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, 0, blob));
    const QByteArray keyPath = QFile::encodeName(UserKeyPath());
    ASSERT_EQ(::chmod(keyPath.constData(), 0640), 0);
    EXPECT_FALSE(CryptUnprotectData(blob, cEntropy, data));
    QByteArray refused;
    EXPECT_FALSE(CryptProtectData("secret", cEntropy, 0, refused));
    ASSERT_EQ(::chmod(keyPath.constData(), 0600), 0);
    EXPECT_TRUE(CryptUnprotectData(blob, cEntropy, data));
    EXPECT_EQ(data, QByteArrayLiteral("secret"));
}

TEST_F(DataProtectionTest, MissingKeyUnprotectsNothingAndCreatesNothing) {
    QByteArray blob, data;
    ASSERT_TRUE(CryptProtectData("secret", cEntropy, 0, blob));
    const QString saved = UserKeyPath() + QStringLiteral(".saved");
    ASSERT_TRUE(QFile::rename(UserKeyPath(), saved));
    EXPECT_FALSE(CryptUnprotectData(blob, cEntropy, data));
    EXPECT_FALSE(QFileInfo::exists(UserKeyPath()));
    ASSERT_TRUE(QFile::rename(saved, UserKeyPath()));
}

} // namespace
