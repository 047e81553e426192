#include "../ScopedSettingsFile.h"
#include "ControllerTestFixture.h"

#include "Unit_InstallationSettings.h"
#include "Unit_InstanceWindow.h"
#include "Unit_Registry.h"
#include "Unit_StandInSettings.h"

#include <QAction>
#include <QJsonArray>
#include <QTemporaryDir>

#include <csignal>

namespace {

const QString cExporterClass = QStringLiteral("QuorvaneOutlookExporter2016_$$#OE#$$");
// Windows starts the programs listed under this key when the user signs in. The tests read and
// delete the exporter's value in it under HKEY_CURRENT_USER.
const QString cRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Builds one enabled recognition with an Outlook data source, as the cloud would list it. The
// creator computer decides whether the exporter is needed here: the tests pass ThisComputer() for
// a yes and another name for a no.
QByteArray OutlookRecognition(const QString& aId, const QString& aCreatorComputer) {
    return QJsonDocument(QJsonObject{{QStringLiteral("ReplicatorId"), aId},
                                     {QStringLiteral("ApplicationName"), QStringLiteral("Outlook")},
                                     {QStringLiteral("Enabled"), true},
                                     {QStringLiteral("DatasourceType"), QStringLiteral("outlook exporter")},
                                     {QStringLiteral("CreatorComputerName"), aCreatorComputer}})
        .toJson(QJsonDocument::Compact);
}

// The controller with the stand-ins of the updater, the Outlook exporter and the client application beside it, which
// record how they were started, and the machine's uninstall entries written by the test.
class HandOverTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        mProgramFolder = mFolder.path();
        // Answers each message box at once, so that no test waits for a user. A box is noted as
        // the number of its kind, a blank and its text, which lets one comparison check both.
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mMessages << QStringLiteral("%1 %2").arg(aMessage.Kind).arg(aMessage.Text);
            return mAnswer;
        });
    }
    void TearDown() override {
        // The handler captures this fixture, so it is taken out before the fixture goes.
        TDialogService::SetOnMessage({});
        ControllerTest::TearDown();
        // The exporter is a process of its own and its start-up entry lies in the registry, so
        // neither ends with the controller. Both are dealt with here, or the next test could find
        // them.
        TInstanceWindow::Post(StandInSettings().PipeDirectory, cExporterClass, 18);
        RegistryDeleteValue(cRunKey, ExporterEntry());
    }

    // A stand-in program under aName beside the tool; its path.
    QString Install(const QString& aName) const {
        // QFile::copy does not overwrite, so a name can be installed once in a test. It copies the
        // permissions too, which keeps the copy executable.
        const QString path = mFolder.filePath(aName);
        EXPECT_TRUE(QFile::copy(QStringLiteral(QRV_TEST_EXTERNAL_PROGRAM_PATH), path));
        return path;
    }
    // The argument vectors of the starts of the program aName so far, "quit" for an exporter that quit.
    QList<QJsonArray> Calls(const QString& aName) const {
        // A program that has not started has no file yet and gives an empty list. A caller that
        // expects a start therefore waits with WaitForCalls first, and one that expects none lets
        // some time pass before it looks.
        QList<QJsonArray> calls;
        QFile file(mFolder.filePath(aName) + QStringLiteral(".calls"));
        // Each line is one start, in the order they happened. The line "quit" is not JSON and is
        // turned into a one-element array, so that starts and quits can be compared in the same
        // list.
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray& line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    calls << (line == "quit" ? QJsonArray{QStringLiteral("quit")}
                                             : QJsonDocument::fromJson(line).array());
        return calls;
    }
    // Waits for at least aCount lines, not for exactly that many. A test that must rule out an
    // extra start compares Calls afterwards.
    bool WaitForCalls(const QString& aName, qsizetype aCount) const {
        return WaitFor([&] { return Calls(aName).size() >= aCount; });
    }

    // The machine's uninstall entry of the installer aId.
    void SetInstalled(const QString& aId, const QString& aVersion, const QString& aIcon = QString()) {
        // The file is named after the installer, so a second call for the same aId addresses the
        // same entry; the client test uses this to point the icon at another path. "_is1" is the
        // suffix Inno Setup gives its uninstall keys.
        mMachine.Write(
            aId + QStringLiteral(".json"),
            QJsonDocument(QJsonObject{{QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") +
                                           aId + QStringLiteral("_is1"),
                                       QJsonObject{{QStringLiteral("DisplayVersion"),
                                                    QJsonObject{{QStringLiteral("Type"), QStringLiteral("string")},
                                                                {QStringLiteral("Data"), aVersion}}},
                                                   {QStringLiteral("DisplayIcon"),
                                                    QJsonObject{{QStringLiteral("Type"), QStringLiteral("string")},
                                                                {QStringLiteral("Data"), aIcon}}}}}})
                .toJson());
    }

    static QString ExporterEntry() { return BrandProductHeader + QStringLiteral(" Outlook Exporter"); }
    // A missing value and an empty one both read as an empty string, so comparing with QString()
    // means "does not start with the session".
    static QString StartUpEntry() {
        return RegistryReadString(TRegistryRoot::HKEY_CURRENT_USER, cRunKey, ExporterEntry()).value_or(QString());
    }
    // Looks for the exporter's instance, not for its process. It turns true only some time after
    // the start, which is why the tests wait for it.
    static bool ExporterRunning() { return TInstanceWindow::Exists(StandInSettings().PipeDirectory, cExporterClass); }

    void CheckForUpdates() { Control<QAction>("MenuItem_CheckForUpdates")->trigger(); }

    // Each test gets its own folder, so the recorded calls start out empty.
    QTemporaryDir mFolder;
    TMachineRegistryFiles mMachine;
    QStringList mMessages;
    // What the next box returns. It matters for the question whether to update, where a test sets
    // Yes or No before it triggers the check.
    QMessageBox::StandardButton mAnswer = QMessageBox::Ok;
};

// The updater and a product in version 9.0 are both at hand, so the missing uninstall entry is the
// only reason left to refuse.
TEST_F(HandOverTest, ACopyNeverInstalledIsNotUpdated) {
    Install(QStringLiteral("Updater.exe"));
    mCloud.SetProduct(QStringLiteral("QuorvaneConfigurationTool"), QStringLiteral("9.0"),
                      QStringLiteral("https://downloads.example/tool.exe"));
    Start();
    EXPECT_EQ(mForm->Events.OnGetInstalledProgramVersion(nullptr), QString());
    CheckForUpdates();
    EXPECT_EQ(mMessages, QStringList{QStringLiteral("%1 %2 is not installed on this computer\nYou cannot update when "
                                                    "running from a shared location")
                                         .arg(eDialogWarning)
                                         .arg(BrandApplication)});
    // The installation is checked before the cloud is asked, so not even a request goes out.
    EXPECT_TRUE(Requests("GET", "/signin/api/products").empty());
    EXPECT_TRUE(mElevated.isEmpty());
}

TEST_F(HandOverTest, AnyOtherVersionOfTheCloudIsOfferedAndRunsTheUpdaterElevated) {
    const QString updater = Install(QStringLiteral("Updater.exe"));
    SetInstalled(InstallationSettings().ToolInstallerId, QStringLiteral("4.2.0"));
    Start();
    EXPECT_EQ(mForm->Events.OnGetInstalledProgramVersion(nullptr), QStringLiteral("4.2.0"));
    const QString newer = QString::number(eDialogConfirmation) +
                          QStringLiteral(" A newer version is available\nDo you want to update now?");
    // The question comes before the link is judged: the cases with http and file links still show
    // it, and the Yes then starts nothing.
    const struct {
        const char* Version; // none: the cloud does not know the application
        const char* Link;
        QMessageBox::StandardButton Answer;
        QString Message;
        bool Started;
    } cases[] = {
        {"4.1.9", "https://downloads.example/tool-4.1.9.exe", QMessageBox::Yes, newer, true},
        {"4.3.0", "https://downloads.example/tool-4.3.0.exe", QMessageBox::No, newer, false},
        {"4.2.0", "https://downloads.example/tool-4.2.0.exe", QMessageBox::Yes,
         QString::number(eDialogInformation) + QStringLiteral(" This application is up-to-date"), false},
        // The updater runs with administrator rights: it fetches nothing but https.
        {"4.3.0", "http://downloads.example/tool.exe", QMessageBox::Yes, newer, false},
        {"4.3.0", "file:///tmp/tool.exe", QMessageBox::Yes, newer, false},
        {nullptr, "", QMessageBox::Yes,
         QString::number(eDialogError) + QStringLiteral(" Unable to verify product version"), false},
    };
    for (const auto& c : cases) {
        const std::string name = c.Version ? std::string(c.Version) + " " + c.Link : "unknown";
        if (c.Version)
            mCloud.SetProduct(QStringLiteral("QuorvaneConfigurationTool"), QString::fromUtf8(c.Version),
                              QString::fromUtf8(c.Link));
        else
            mCloud.AddReply({404, R"({"Message":"Unknown application"})"});
        // Both lists grow over the whole test, so they are emptied for each case.
        mMessages.clear();
        mElevated.clear();
        mAnswer = c.Answer;
        CheckForUpdates();
        EXPECT_EQ(mMessages, QStringList{c.Message}) << name;
        if (!c.Started) {
            EXPECT_TRUE(mElevated.isEmpty()) << name;
            continue;
        }
        // The program comes first, then its switches. The comparison is exact, so a switch that is
        // added, renamed or moved fails here.
        const QStringList expected{updater,
                                   QStringLiteral("/applicationname=") + BrandApplication,
                                   QStringLiteral("/applicationwindowname=Configuration2014_$$#QRV#$$"),
                                   QStringLiteral("/downloadurl=") + QString::fromUtf8(c.Link),
                                   QStringLiteral("/languageid=9"),
                                   QStringLiteral("/servicename=ZarnService"),
                                   QStringLiteral("/showupdater"),
                                   QStringLiteral("/version=") + QString::fromUtf8(c.Version)};
        EXPECT_EQ(mElevated, QList<QStringList>{expected}) << name;
    }
    // Asked before any sign-in, without a token, with the values encoded.
    const std::vector<TTestCloudRequest> asked = Requests("GET", "/signin/api/products");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Query, QStringLiteral("product=") +
                                      QString::fromLatin1(QUrl::toPercentEncoding(BrandProduct)) +
                                      QStringLiteral("&application=QuorvaneConfigurationTool"));
    EXPECT_TRUE(asked.back().Header(QStringLiteral("Authorization")).isEmpty());
}

// Version and link come with the account at sign-in instead of from the products request. No
// uninstall entry is written, so this way to update does not depend on one, unlike the menu item.
TEST_F(HandOverTest, TheConfigurationWindowUpdatesToTheSignInsVersionWhenTheUpdaterIsThere) {
    mAccount.Username = QStringLiteral("update@example.com");
    mAccount.CurrentVersion = QStringLiteral("5.0 beta");
    mAccount.CurrentVersionUpdateLink = QStringLiteral("https://downloads.example/tool-5.exe");
    mCloud.AddAccount(mAccount);
    StartSignedIn();
    mForm->Events.OnUpdateApplication(nullptr);
    EXPECT_TRUE(mElevated.isEmpty());

    // The updater is added while the controller is running and the next call finds it, so its
    // presence has to be looked up on each call.
    const QString updater = Install(QStringLiteral("Updater.exe"));
    mForm->Events.OnUpdateApplication(nullptr);
    ASSERT_EQ(mElevated.size(), 1);
    EXPECT_EQ(mElevated[0].first(), updater);
    EXPECT_TRUE(mElevated[0].contains(QStringLiteral("/downloadurl=https://downloads.example/tool-5.exe")));
    // The version contains a blank and must still arrive as one argument.
    EXPECT_TRUE(mElevated[0].contains(QStringLiteral("/version=5.0 beta")));
    // The arguments of a process can show up in process lists, so the token must not be in them.
    for (const QString& argument : mElevated[0])
        EXPECT_FALSE(argument.contains(mProbe->SignInResult().SecurityToken));
}

// The steps build on one another: no updater, then an updater without a client, a refused link, an
// installed client, and last an entry whose file is gone.
TEST_F(HandOverTest, TheClientIsInstalledOrRunWithTheSignInHandedOver) {
    StartSignedIn();
    const auto& events = mForm->Events;
    mCloud.SetProduct(QStringLiteral("Client"), QStringLiteral("7.1"),
                      QStringLiteral("https://downloads.example/client.exe"));
    // Without the updater nothing happens, and nothing is said.
    events.OnInstallClient(nullptr);
    EXPECT_TRUE(Requests("GET", "/signin/api/products").empty());

    Install(QStringLiteral("Updater.exe"));
    EXPECT_FALSE(events.OnGetClientInstalled(nullptr));
    events.OnInstallClient(nullptr);
    ASSERT_TRUE(WaitForCalls(QStringLiteral("Updater.exe"), 1));
    const QJsonArray installArguments{QStringLiteral("/applicationname="),
                                      QStringLiteral("/downloadurl=https://downloads.example/client.exe"),
                                      QStringLiteral("/languageid=9"), QStringLiteral("/version=7.1")};
    EXPECT_EQ(Calls(QStringLiteral("Updater.exe")), QList<QJsonArray>{installArguments});
    // Unlike the tool's own update check, the request for the client carries the token of the
    // sign-in.
    EXPECT_EQ(Requests("GET", "/signin/api/products").back().Header(QStringLiteral("Authorization")),
              QStringLiteral("Bearer ") + mProbe->SignInResult().SecurityToken);
    // The client takes the sign-in over from its key, which the tool reads as one handed to it.
    TSignInFormData handedOver;
    ReadSignInData(handedOver);
    EXPECT_TRUE(handedOver.RememberMe);
    EXPECT_EQ(handedOver.Username, mAccount.Username);
    EXPECT_EQ(handedOver.Password, mAccount.Password);

    // A link that is not https installs nothing.
    mCloud.SetProduct(QStringLiteral("Client"), QStringLiteral("7.2"),
                      QStringLiteral("http://downloads.example/c.exe"));
    events.OnInstallClient(nullptr);
    ProcessEventsFor(300); // an installer started anyway would be called by now
    EXPECT_EQ(Calls(QStringLiteral("Updater.exe")).size(), 1);

    const QString client = Install(QStringLiteral("Client"));
    // The icon path of the uninstall entry is what leads the controller to the client's program.
    SetInstalled(InstallationSettings().ClientInstallerId, QStringLiteral("7.1"), client);
    EXPECT_TRUE(events.OnGetClientInstalled(nullptr));
    events.OnRunClient(nullptr);
    ASSERT_TRUE(WaitForCalls(QStringLiteral("Client"), 1));
    // The client gets no arguments at all. The sign-in reaches it through the registry key, so the
    // password stays off the command line.
    EXPECT_EQ(Calls(QStringLiteral("Client")), QList<QJsonArray>{QJsonArray()});
    ReadSignInData(handedOver);
    EXPECT_EQ(handedOver.Password, mAccount.Password);
    EXPECT_TRUE(mMessages.isEmpty());

    // The entry still says installed, but the file it names does not exist. The user is told,
    // where a missing updater was passed over in silence.
    SetInstalled(InstallationSettings().ClientInstallerId, QStringLiteral("7.1"), mFolder.filePath("Gone"));
    events.OnRunClient(nullptr);
    EXPECT_EQ(mMessages, QStringList{QString::number(eDialogError) + QStringLiteral(" Unable to find Client file")});
}

// "Open client" tells a client that cannot be started, naming it, and a file that the opener fails on; a client that
// starts is not judged by how it ends.
TEST_F(HandOverTest, AClientThatCannotBeStartedIsToldInAnErrorBox) {
    StartSignedIn();
    const QString started = mFolder.filePath(QStringLiteral("started"));
    // The first file exists and is executable, yet the system cannot run it without its
    // interpreter, so the start itself fails. The second starts properly and its exit code 3 must
    // not matter. The third lacks the right to execute and goes to the opener.
    const struct {
        const char* mName;
        QByteArray mContent;
        bool mExecutable;
        bool mTold;
    } cases[] = {
        {"its interpreter is missing", "#!/nonexistent/sh\n", true, true},
        {"it starts and ends with 3", "#!/bin/sh\necho $$ > '" + QFile::encodeName(started) + "'\nexit 3\n", true,
         false},
        {"no program, the opener fails", "data\n", false, true},
    };
    // The opener fails whatever it is given: only a file that is no program may reach it.
    const TScopedOpener failing("exit 1\n");
    for (const auto& clientCase : cases) {
        SCOPED_TRACE(clientCase.mName);
        mMessages.clear();
        // A process id left by an earlier run would let the waits below succeed too early.
        QFile::remove(started);
        const QString client = mFolder.filePath(QStringLiteral("Client"));
        // The file of the case before was left without write permission, so it is removed rather
        // than written over.
        QFile::remove(client);
        WriteTestFile(client, clientCase.mContent);
        QFile::setPermissions(client, clientCase.mExecutable ? QFile::ReadOwner | QFile::ExeOwner : QFile::ReadOwner);
        SetInstalled(InstallationSettings().ClientInstallerId, QStringLiteral("7.1"), client);
        mForm->Events.OnRunClient(nullptr);
        if (clientCase.mTold) {
            // The opener's failure is known only once it has ended, so the message may come after
            // OnRunClient has returned.
            EXPECT_TRUE(WaitFor([this] { return !mMessages.isEmpty(); }));
            EXPECT_EQ(mMessages, QStringList{QString::number(eDialogError) +
                                             QStringLiteral(" Unable to start the application\n") + client});
            continue;
        }
        // Until the client has ended and been reaped, and a little after, a verdict on its end would have come.
        qint64 processId = 0;
        // The shell creates the file before it writes to it. An empty file reads as 0 and the wait
        // goes on.
        EXPECT_TRUE(WaitFor([&] {
            QFile pid(started);
            processId = pid.open(QIODevice::ReadOnly) ? pid.readAll().trimmed().toLongLong() : 0;
            return processId > 0;
        }));
        // Signal 0 sends nothing and only asks whether the process exists, which stays true until
        // it has been reaped. An id of 0 would address the test's own process group, hence the
        // check before it.
        EXPECT_TRUE(WaitFor([&] { return processId > 0 && ::kill(static_cast<pid_t>(processId), 0) != 0; }));
        ProcessEventsFor(300);
        EXPECT_TRUE(mMessages.isEmpty()) << mMessages.join(u'|').toStdString();
    }
}

// {O} is the one that needs the exporter; {A} is an ordinary recognition that stays when {O} is
// deleted.
TEST_F(HandOverTest, TheOutlookExporterRunsWhileARecognitionOfThisComputerNeedsIt) {
    const QString exporter = Install(QStringLiteral("OutlookExporter.exe"));
    mCloud.SetRecognitions({OutlookRecognition(QStringLiteral("{O}"), ThisComputer()),
                            Recognition(QStringLiteral("{A}"), QStringLiteral("Alpha"), ThisComputer())});
    StartSignedIn();
    ASSERT_TRUE(WaitFor([] { return ExporterRunning(); }));
    EXPECT_EQ(StartUpEntry(), exporter);
    // A running exporter is not started again.
    mForm->Events.OnSelvorReset(nullptr);
    ProcessEventsFor(300); // a second start would be called by now
    EXPECT_EQ(Calls(QStringLiteral("OutlookExporter.exe")), QList<QJsonArray>{QJsonArray()});

    // Its last recognition gone, it is told to quit and no longer starts with the session.
    mForm->Events.OnReplicatorDelete(nullptr, QStringLiteral("{O}"));
    // The first line is the start, the second the quit.
    ASSERT_TRUE(WaitForCalls(QStringLiteral("OutlookExporter.exe"), 2));
    EXPECT_EQ(Calls(QStringLiteral("OutlookExporter.exe")).last(), QJsonArray{QStringLiteral("quit")});
    EXPECT_EQ(StartUpEntry(), QString());

    // One made on another computer does not start it here.
    mCloud.SetRecognitions({OutlookRecognition(QStringLiteral("{P}"), QStringLiteral("another-computer"))});
    // The reset makes the controller look at the cloud's changed list.
    mForm->Events.OnSelvorReset(nullptr);
    ProcessEventsFor(300); // a start would be called by now
    EXPECT_FALSE(ExporterRunning());
    EXPECT_EQ(Calls(QStringLiteral("OutlookExporter.exe")).size(), 2);

    // The wizard's settings page of the kind needs it at once, but the session does not start it yet.
    mWizard->Events.OnDatasourceConfigurationStarted(nullptr, QStringLiteral("outlook exporter"));
    ASSERT_TRUE(WaitFor([] { return ExporterRunning(); }));
    EXPECT_EQ(StartUpEntry(), QString());
}

} // namespace
