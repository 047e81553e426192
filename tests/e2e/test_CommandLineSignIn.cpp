#include "../SignInTestSupport.h"
#include "../TestXDisplay.h"
#include "../platform/InstanceSocketHelpers.h"
#include "TestCloud.h"
#include "Unit_KeyboardInput.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <vector>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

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
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.insert(aExtra);
        mTool.setProcessEnvironment(environment);
        mTool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        mTool.start(QRV_TOOL_PATH, aArguments);
        ASSERT_TRUE(mTool.waitForStarted(TestMs(30000)));
    }

    QString InstanceSocketPath() const { return mFolder.path() + "/Configuration2014_$$#QRV#$$"; }
    bool SignedIn() const { return !mCloud.Requests("/config/integration").empty(); }

    void Terminate() { ::kill(static_cast<pid_t>(mTool.processId()), SIGTERM); }

    // The tool ends normally within aTimeoutMs, and the list request's log record, which waited in the queue for
    // the next upload, was sent first.
    void ExpectEndedWithTheLastRecords(int aTimeoutMs) {
        ASSERT_TRUE(mTool.waitForFinished(aTimeoutMs)) << "the tool keeps running";
        EXPECT_EQ(mTool.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mTool.exitCode(), 0);
        bool lastRecordsArrived = false;
        for (const QByteArray& batch : mCloud.BulkLogBatches())
            lastRecordsArrived = lastRecordsArrived || batch.contains("GetUrl=");
        EXPECT_TRUE(lastRecordsArrived);
    }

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
    Terminate();
    // While the last upload is awaited a new start must not find this instance any more.
    ASSERT_TRUE(WaitFor([this] { return !QFileInfo::exists(InstanceSocketPath()); }));
    EXPECT_EQ(mTool.state(), QProcess::Running);
    ExpectEndedWithTheLastRecords(TestMs(20000));
}

constexpr quint32 cKeyTab = 0x09;
constexpr quint32 cKeyReturn = 0x0D;
constexpr quint32 cKeyEscape = 0x1B;
// The wizard's button bar: its height, and the room Cancel takes at its right end with the margin.
constexpr int cButtonBarHeight = 43;
constexpr int cCancelSpan = 100;
// How long the tool waits for its last log upload as it ends.
constexpr int cLastUploadWaitMs = 5000;

// The tool on an X server of the test's own with a window manager, used through its windows as a person would: keys
// go to the active window, clicks to a point of the screen.
class ToolOnDesktopTest : public ToolLifetimeTest {
protected:
    // The windows of the tool whose caption holds aCaption.
    std::vector<TX11Window> ToolWindows(const QString& aCaption) const {
        std::vector<TX11Window> windows;
        const auto listed = mX.ListProperty(mX.Root(), mX.InternAtom("_NET_CLIENT_LIST"), XA_WINDOW, 1024);
        for (const unsigned long window : listed.value_or(std::vector<unsigned long>{}))
            if (ProcessOf(window) == mTool.processId() &&
                mX.TextProperty(window, mX.InternAtom("_NET_WM_NAME")).contains(aCaption))
                windows.push_back(window);
        return windows;
    }
    // Whether the active window is the only one of the tool with aCaption in its caption.
    bool Active(const QString& aCaption) const {
        const auto active = mX.ListProperty(mX.Root(), mX.InternAtom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
        const std::vector<TX11Window> windows = ToolWindows(aCaption);
        return active && active->size() == 1 && windows.size() == 1 && windows[0] == active->front();
    }
    void Key(quint32 aVirtualKey) {
        mKeyboard.VirtualKey(aVirtualKey, true);
        mKeyboard.VirtualKey(aVirtualKey, false);
        mKeyboard.Flush();
    }
    // A left click at aX, aY inside aWindow.
    void Click(TX11Window aWindow, int aX, int aY) {
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(mX.Display(), aWindow, mX.Root(), aX, aY, &x, &y, &child);
        XTestFakeMotionEvent(mX.Display(), -1, x, y, CurrentTime);
        XTestFakeButtonEvent(mX.Display(), Button1, True, CurrentTime);
        XTestFakeButtonEvent(mX.Display(), Button1, False, CurrentTime);
        mX.Sync();
    }
    // Whether the wizard's button bar shows more than Cancel at its right end: Back and Next show from the second page
    // on. Read from the screen along the bar's middle.
    bool ButtonsBesideCancel(TX11Window aWindow) const {
        const QSize size = SizeOf(mX.Display(), aWindow);
        const int width = size.width() - cCancelSpan;
        XImage* row = width > 1 ? XGetImage(mX.Display(), aWindow, 0, size.height() - cButtonBarHeight / 2, width, 1,
                                            AllPlanes, ZPixmap)
                                : nullptr;
        if (row == nullptr)
            return false;
        bool shown = false;
        for (int x = 1; x < width && !shown; ++x)
            shown = XGetPixel(row, x, 0) != XGetPixel(row, 0, 0);
        XDestroyImage(row);
        return shown;
    }
    static QSize SizeOf(Display* aDisplay, TX11Window aWindow) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(aDisplay, aWindow, &attributes);
        return {attributes.width, attributes.height};
    }

    // Opens the recognition wizard from the configuration window and takes it to its second page; then Escape
    // asks the close question, which is open on return.
    void OpenWizardOnSecondPageAndAsk() {
        ASSERT_TRUE(mDisplay.Started() && mX.IsOpen() && mKeyboard.IsOpen());
        QProcessEnvironment extra;
        extra.insert("QT_QPA_PLATFORM", "xcb");
        extra.insert("LANGUAGE", "en");
        StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password}, extra);
        ASSERT_TRUE(WaitFor([&] { return SignedIn() && Active(cToolCaption); }));

        // The menu's first entry has the focus; without recognitions the next one is Add application.
        Key(cKeyTab);
        Key(cKeyReturn);
        ASSERT_TRUE(WaitFor([&] { return Active(cWizardCaption); }));
        // Custom configuration spans the first page above the button bar, 45 pixels from it and 58 high; it leads to
        // the second page. The window manager may hold the click back for a moment: keys wait until the page shows.
        const TX11Window wizard = ToolWindows(cWizardCaption).front();
        const QSize size = SizeOf(mX.Display(), wizard);
        // Until the wizard has painted itself the screen shows the window below it.
        ASSERT_TRUE(WaitFor([&] { return !ButtonsBesideCancel(wizard); }));
        Click(wizard, size.width() / 2, size.height() - cButtonBarHeight - 45 - 58 / 2);
        ASSERT_TRUE(WaitFor([&] { return ButtonsBesideCancel(wizard); })) << "the wizard stays on its first page";
        // The close question comes only past the first page.
        Key(cKeyEscape);
        ASSERT_TRUE(WaitFor([&] { return ToolWindows(cWizardCaption).size() == 2; }))
            << "the wizard is on its first page";
    }

    // Signs in with the tenant's one script, which opens a web page through aOpener (a shell script), opens it in the
    // script wizard with keys, clicks "Test script" and takes the call-field dialog's value with Return; returns once
    // the opener has started. With aIgnoreChildSignals the tool's parent ignores SIGCHLD.
    void TestScriptThroughOpener(const QByteArray& aOpener, bool aIgnoreChildSignals) {
        ASSERT_TRUE(mDisplay.Started() && mX.IsOpen() && mKeyboard.IsOpen());
        const QJsonObject script{{"Name", "Search the caller on the web"},
                                 {"ScriptType", "OpenWebPage"},
                                 {"WebPage", "https://www.example.com/search?q=#(Caller number)"}};
        const QJsonObject scripts{{"ReplicatorId", "DefaultScripts"},
                                  {"ApplicationName", "Scripts"},
                                  {"Enabled", true},
                                  {"DatasourceType", "none"},
                                  {"Scripts", QJsonArray{script}}};
        mCloud.SetRecognitions({QJsonDocument(scripts).toJson(QJsonDocument::Compact)});
        const QString opener = mFolder.filePath("opener.sh");
        // Its process and address, written as it starts.
        WriteTestFile(opener, "#!/bin/sh\necho $$ \"$1\" > '" + QFile::encodeName(OpenerRecord()) + "'\n" + aOpener);
        QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QSettings(mSettingsPath, QSettings::IniFormat).setValue("Shell/Opener", opener);
        if (aIgnoreChildSignals)
            mTool.setChildProcessModifier([] { ::signal(SIGCHLD, SIG_IGN); });
        QProcessEnvironment extra;
        extra.insert("QT_QPA_PLATFORM", "xcb");
        extra.insert("LANGUAGE", "en");
        StartTool({"username=" + mAccount.Username, "password=" + mAccount.Password}, extra);
        ASSERT_TRUE(WaitFor([&] { return SignedIn() && Active(cToolCaption); }));
        mToolWindow = ToolWindows(cToolCaption).front();

        // The menu's first entry has the focus, the script is the next; from its page the keys go along the menu's
        // last entries and Sign out to the page's Configure.
        Key(cKeyTab);
        Key(cKeyReturn);
        for (int entry = 0; entry < 4; ++entry)
            Key(cKeyTab);
        Key(cKeyReturn);
        ASSERT_TRUE(WaitFor([&] { return Active(cWizardCaption); }));
        const TX11Window wizard = ToolWindows(cWizardCaption).front();
        // Until the wizard has painted itself the bar shows the window below it; then Finish shows beside Cancel.
        ASSERT_TRUE(WaitFor([&] { return ButtonsBesideCancel(wizard); }));
        Click(wizard, cTestScriptX, SizeOf(mX.Display(), wizard).height() - cButtonBarHeight / 2);
        ASSERT_TRUE(WaitFor([&] { return Active(cCallFieldsCaption); })) << "no call-field dialog";
        Key(cKeyReturn);
        ASSERT_TRUE(WaitFor([&] { return QFileInfo(OpenerRecord()).size() > 0; })) << "the opener was not started";
        const QList<QByteArray> record = ReadTestFile(OpenerRecord()).trimmed().split(' ');
        mOpener = record.value(0).toLongLong();
        EXPECT_EQ(record.value(1), QByteArray("https://www.example.com/search?q=0123456789"));
    }
    QString OpenerRecord() const { return mFolder.filePath("opener-started"); }
    // Whether a window of the tool shows that is none of the configuration window, the wizard and the call-field
    // dialog: the error box.
    bool ErrorBoxShown() const {
        for (const TX11Window window : ToolWindows(cToolCaption)) {
            const QString caption = mX.TextProperty(window, mX.InternAtom("_NET_WM_NAME"));
            if (window != mToolWindow && !caption.contains(cWizardCaption) && !caption.contains(cCallFieldsCaption))
                return true;
        }
        return false;
    }

    static inline const QString cToolCaption = QStringLiteral("Configuration Tool");
    // Also the close question's caption.
    static inline const QString cWizardCaption = QStringLiteral("Application pop-up installation");
    static inline const QString cCallFieldsCaption = QStringLiteral("Enter the call field values");
    // A point of the script wizard's Test script button, from the left.
    static constexpr int cTestScriptX = 30;
    TX11Window mToolWindow = 0;
    qint64 mOpener = 0;

    TTestXDisplay mDisplay{true};
    TX11Connection mX;
    TKeyboardInput mKeyboard;

private:
    qint64 ProcessOf(TX11Window aWindow) const {
        const auto process = mX.ListProperty(aWindow, mX.InternAtom("_NET_WM_PID"), XA_CARDINAL, 1);
        return process && process->size() == 1 ? static_cast<qint64>(process->front()) : 0;
    }
};

// A signal is no user's close: the recognition wizard on a later page, whose close asks whether to leave the
// unfinished run, neither keeps the tool running nor asks, also while that question is already open.
TEST_F(ToolOnDesktopTest, TerminationEndsTheToolFromTheWizardsLaterPageWithoutAsking) {
    ASSERT_NO_FATAL_FAILURE(OpenWizardOnSecondPageAndAsk());
    // Answered No: the run stays on its page.
    Key(cKeyEscape);
    ASSERT_TRUE(WaitFor([&] { return Active(cWizardCaption); }));
    Terminate();
    ExpectEndedWithTheLastRecords(TestMs(cLastUploadWaitMs));
}

TEST_F(ToolOnDesktopTest, TerminationEndsTheToolWhileTheCloseQuestionIsOpen) {
    ASSERT_NO_FATAL_FAILURE(OpenWizardOnSecondPageAndAsk());
    Terminate();
    ExpectEndedWithTheLastRecords(TestMs(cLastUploadWaitMs));
}

// An opener's verdict may come well after a second, and it comes also when whoever started the tool ignores SIGCHLD,
// which the tool would otherwise pass on to the kernel's reaping: a late failure shows the error box.
TEST_F(ToolOnDesktopTest, AScriptTestsOpenerThatFailsLateIsToldAlsoWhenChildSignalsWereIgnored) {
    ASSERT_NO_FATAL_FAILURE(TestScriptThroughOpener("sleep 1.5\nexit 1\n", true));
    ASSERT_TRUE(WaitFor([&] { return ErrorBoxShown(); })) << "the failure was not told";
}

// While the test waits for an opener that runs on with its browser, a termination signal ends the tool as it does
// elsewhere.
TEST_F(ToolOnDesktopTest, TerminationEndsTheToolWhileAScriptTestWaitsForItsOpener) {
    ASSERT_NO_FATAL_FAILURE(TestScriptThroughOpener("exec sleep 15\n", false));
    Terminate();
    ExpectEndedWithTheLastRecords(TestMs(cLastUploadWaitMs));
    ::kill(static_cast<pid_t>(mOpener), SIGKILL);
}

} // namespace
