#include "../SignInTestSupport.h"
#include "../platform/InstanceSocketHelpers.h"
#include "TestCloud.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The built tool against the test cloud: its companion library is trusted through the development settings beside
// it, the test cloud through the test installation's CA.
class CommandLineSignInTest : public ::testing::TestWithParam<std::pair<const char*, const char*>> {
protected:
    static void SetUpTestSuite() {
        TStandInTestInstallation::Get();
        EnsureTestApplication<QCoreApplication>();
    }

    void SetUp() override {
        mCloud.AddAccount(mAccount);
        ForgetSignIn();
        const QString toolSettings = QFileInfo(QStringLiteral(QRV_TOOL_PATH)).absolutePath() + "/quorvane.ini";
        WriteToolSettings(TTestInstallation::Get().Folder() + "/quorvane.ini", mSettingsPath,
                          TrustedBundleOf(toolSettings) + TTestInstallation::Get().Ca().Identity().CertificatePem(),
                          mCloud.SignInApi(), CodeSigningBundleOf(toolSettings));
        QSettings(mSettingsPath, QSettings::IniFormat).setValue("Pipes/Directory", mFolder.path());
    }

    void TearDown() override {
        mTool.kill();
        mTool.waitForFinished(TestMs(30000));
    }

    void StartTool(const QStringList& aArguments, const QProcessEnvironment& aExtra = {}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QUORVANE_CONFIG", mSettingsPath);
        environment.insert(aExtra);
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        mTool.setProcessEnvironment(environment);
        mTool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mTool.start(QRV_TOOL_PATH, aArguments);
        ASSERT_TRUE(mTool.waitForStarted(TestMs(30000)));
    }

    QString InstanceSocketPath() const { return mFolder.path() + "/Configuration2014_$$#QRV#$$"; }
    bool SignedIn() const { return !mCloud.Requests("/config/integration").empty(); }

    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TTestCloudAccount mAccount = TestAccount();
    QTemporaryDir mFolder;
    QString mSettingsPath = mFolder.filePath("quorvane.ini");
    QProcess mTool;
};

TEST_P(CommandLineSignInTest, SignsInAtOnceWithOneExactTokenRequest) {
    // Remembered credentials of someone else do not count when the command line names a user.
    WriteSignInData({true, QStringLiteral("other@example.com"), QStringLiteral("stale")});
    StartTool({QString::fromLatin1(GetParam().first) + mAccount.Username,
               QString::fromLatin1(GetParam().second) + mAccount.Password});

    // Signed in: the recognition list is asked for, which only a signed-in tool does.
    ASSERT_TRUE(WaitFor([this] { return !mCloud.Requests("/config/integration").empty(); }));
    const std::vector<TTestCloudRequest> tokens = mCloud.Requests("/signin/api/token");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].Method, QStringLiteral("POST"));
    EXPECT_EQ(tokens[0].Header("Authorization"), BasicAuthorization(mAccount));
    EXPECT_EQ(tokens[0].Body.toStdString(), ExpectedTokenRequestBody());
    EXPECT_EQ(mTool.state(), QProcess::Running);

    TSignInFormData stored;
    ReadSignInData(stored);
    EXPECT_EQ(stored.Username, QStringLiteral("other@example.com"));
}

INSTANTIATE_TEST_SUITE_P(NameForms, CommandLineSignInTest,
                         ::testing::Values(std::pair{"username=", "password="}, std::pair{"-username=", "/password="},
                                           std::pair{"/UserName=", "-PASSWORD="}));

// The test without the name forms: one start is enough.
class ToolLifetimeTest : public CommandLineSignInTest {};

TEST_F(ToolLifetimeTest, NoPasswordArgumentIsReadableOnceMainHasBegun) {
    const QString second = QStringLiteral("Second-Secret-9");
    StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password, "-password=" + second});
    QFile commandLine(QStringLiteral("/proc/%1/cmdline").arg(mTool.processId()));
    // The instance socket is made in main after the arguments were cleaned: from then on no read may find them.
    int readsAfterMainBegan = 0;
    const QDeadlineTimer deadline(TestMs(60000));
    while (!SignedIn() && !deadline.hasExpired()) {
        const bool mainBegan = QFileInfo::exists(InstanceSocketPath());
        ASSERT_TRUE(commandLine.open(QIODevice::ReadOnly));
        const QByteArray arguments = commandLine.readAll();
        commandLine.close();
        if (mainBegan) {
            ++readsAfterMainBegan;
            ASSERT_TRUE(arguments.contains(mAccount.Username.toUtf8()));
            ASSERT_FALSE(arguments.contains(mAccount.Password.toUtf8()));
            ASSERT_FALSE(arguments.contains(second.toUtf8()));
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(SignedIn());
    EXPECT_GT(readsAfterMainBegan, 0);
    // The first password signed in: it was kept in memory.
    EXPECT_EQ(mCloud.Requests("/signin/api/token").at(0).Header("Authorization"), BasicAuthorization(mAccount));
}

// A relative settings path is made absolute as the tool starts, so that the programs it starts in other folders read
// the same file: here the systemctl through which the state bar reads the local service's unit.
TEST_F(ToolLifetimeTest, ARelativeSettingsPathReachesTheProgramsItStartsAbsolute) {
    const QString systemctl = mFolder.filePath("systemctl");
    const QString record = mFolder.filePath("systemctl-settings");
    WriteTestFile(systemctl, "#!/bin/sh\nprintf '%s' \"$QUORVANE_CONFIG\" > '" + QFile::encodeName(record) +
                                 "'\nprintf 'ActiveState=active\\nLoadState=loaded\\n'\n");
    QFile::setPermissions(systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        QSettings settings(mSettingsPath, QSettings::IniFormat);
        settings.setValue("Services/Systemctl", systemctl);
        settings.setValue("Services/SystemdMarker", mFolder.path());
    }
    mTool.setWorkingDirectory(mFolder.path());
    QProcessEnvironment relative;
    relative.insert("QUORVANE_CONFIG", "quorvane.ini");
    StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password}, relative);
    ASSERT_TRUE(WaitFor([&] { return QFileInfo(record).size() > 0; })) << "systemctl was not run";
    const QString seen = QString::fromLocal8Bit(ReadTestFile(record));
    EXPECT_TRUE(QFileInfo(seen).isAbsolute()) << seen.toStdString();
    EXPECT_EQ(QFileInfo(seen).canonicalFilePath(), QFileInfo(mSettingsPath).canonicalFilePath());
}

// The libraries' initialisers run tens of milliseconds before main; a library preloaded into the tool reports what
// the process list showed when its initialiser ran, which is before any of the tool's own libraries' initialisers.
TEST_F(ToolLifetimeTest, NoPasswordArgumentIsReadableWhenTheFirstLibraryInitialiserRuns) {
    const QString report = mFolder.filePath("initializer-report");
    QProcessEnvironment extra;
    extra.insert("LD_PRELOAD", QRV_TEST_INITIALIZER_PROBE_PATH);
    extra.insert("QRV_TEST_PROBE_REPORT", report);
    // A sanitized build wants its runtime first among the libraries; the probe comes before it.
    extra.insert("ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password, "/PassWord=Second-Secret-9"}, extra);
    ASSERT_TRUE(WaitFor([&report] { return QFileInfo::exists(report); }));
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray arguments = file.readAll();
    EXPECT_TRUE(arguments.contains("username=" + mAccount.Username.toUtf8() + '\0' + "password="))
        << arguments.toStdString();
    EXPECT_FALSE(arguments.contains(mAccount.Password.toUtf8()));
    EXPECT_FALSE(arguments.contains("Second-Secret-9"));
    // The password was kept in memory: it signs in.
    ASSERT_TRUE(WaitFor([this] { return SignedIn(); }));
    EXPECT_EQ(mCloud.Requests("/signin/api/token").at(0).Header("Authorization"), BasicAuthorization(mAccount));
}

TEST_F(ToolLifetimeTest, TerminationEndsLikeClosingTheWindow) {
    StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password});
    ASSERT_TRUE(WaitFor([this] { return SignedIn() && QFileInfo::exists(InstanceSocketPath()); }));
    // The list request's log record waits in the queue for the next upload; ending must send it.
    mCloud.SetBulkLogDelay(1500);
    ::kill(static_cast<pid_t>(mTool.processId()), SIGTERM);
    // While the last upload is awaited a new start must not find this instance any more.
    ASSERT_TRUE(WaitFor([this] { return !QFileInfo::exists(InstanceSocketPath()); }));
    EXPECT_EQ(mTool.state(), QProcess::Running);
    ASSERT_TRUE(mTool.waitForFinished(TestMs(20000)));
    EXPECT_EQ(mTool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mTool.exitCode(), 0);
    bool lastRecordsArrived = false;
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        lastRecordsArrived = lastRecordsArrived || batch.contains("GetUrl=");
    EXPECT_TRUE(lastRecordsArrived);
}

} // namespace
