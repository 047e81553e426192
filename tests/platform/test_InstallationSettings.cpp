#include "TestPki.h"
#include "Unit_InstallationSettings.h"
#include "Unit_ProgramFolder.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class InstallationSettingsTest : public ::testing::Test {
protected:
    TInstallationSettings Read(const QByteArray& aContent) {
        const QString path = mFolder.filePath(QStringLiteral("quorvane.ini"));
        WriteTestFile(path, aContent);
        return ReadInstallationSettings(path);
    }

    QTemporaryDir mFolder;
};

TEST_F(InstallationSettingsTest, MissingFileOrEntriesGiveTheDefaults) {
    for (const TInstallationSettings& settings :
         {ReadInstallationSettings(mFolder.filePath(QStringLiteral("none.ini"))), Read("[Tls]\n[Other]\nKey=1\n")}) {
        EXPECT_EQ(settings.TrustedCaBundle, QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
        EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("3A7C94E25B16C84F"));
        EXPECT_EQ(settings.MachineKeyDirectory, QStringLiteral("/var/lib/quorvane/protection"));
    }
}

TEST_F(InstallationSettingsTest, EntriesAreRead) {
    const TInstallationSettings settings = Read("[Tls]\nTrustedCaBundle=\"/opt/ca, with comma.pem\"\n"
                                                "[Protection]\nEntropy=00ff10\nMachineKeyDirectory=/srv/keys\n");
    EXPECT_EQ(settings.TrustedCaBundle, QStringLiteral("/opt/ca, with comma.pem"));
    EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("00FF10"));
    EXPECT_EQ(settings.MachineKeyDirectory, QStringLiteral("/srv/keys"));
}

TEST_F(InstallationSettingsTest, UnreadableEntropyKeepsTheDefault) {
    // Any other bytes would make every value that the installation's other programs protected unreadable.
    for (const char* entropy : {"3A7C94E25B16C84", "xyz1", "12 34", ""}) {
        const TInstallationSettings settings = Read(QByteArray("[Protection]\nEntropy=") + entropy + "\n");
        EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("3A7C94E25B16C84F")) << entropy;
    }
}

TEST_F(InstallationSettingsTest, SignInApiAlwaysEndsInASlash) {
    const struct {
        const char* mEntry;
        QString mSignInApi;
    } cases[] = {
        {"", QStringLiteral("https://signin.quorvane.com/signin/api/")},
        {"[Cloud]\nSignInApi=\n", QStringLiteral("https://signin.quorvane.com/signin/api/")},
        {"[Cloud]\nSignInApi=https://127.0.0.1:8443/signin/api/\n",
         QStringLiteral("https://127.0.0.1:8443/signin/api/")},
        {"[Cloud]\nSignInApi=https://cloud.example.com/signin/api\n",
         QStringLiteral("https://cloud.example.com/signin/api/")},
    };
    for (const auto& signInCase : cases)
        EXPECT_EQ(Read(signInCase.mEntry).SignInApi, signInCase.mSignInApi) << signInCase.mEntry;
}

TEST_F(InstallationSettingsTest, EnvironmentNamesTheFileElseItLiesBesideTheProgram) {
    const QByteArray saved = qgetenv("QUORVANE_CONFIG");
    ::setenv("QUORVANE_CONFIG", "/somewhere/else.ini", 1);
    EXPECT_EQ(InstallationSettingsPath(), QStringLiteral("/somewhere/else.ini"));
    ::unsetenv("QUORVANE_CONFIG");
    EXPECT_FALSE(ProgramFolder().isEmpty());
    EXPECT_EQ(InstallationSettingsPath(), ProgramFolder() + QStringLiteral("/quorvane.ini"));
    if (!saved.isNull())
        ::setenv("QUORVANE_CONFIG", saved.constData(), 1);
}

} // namespace
