#include "../TestTime.h"
#include "TestPki.h"
#include "Unit_ServiceStateWatcher.h"
#include "Unit_ServiceTable.h"
#include "Unit_Shell.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <iterator>

namespace {

// An installation whose service table, systemd marker and systemctl are the test's own: the stand-in systemctl
// writes its arguments to "calls", waits until the file "go" exists, then prints "output" and ends with the code in
// "code".
class ServiceStateWatcherTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        ASSERT_TRUE(QDir(mFolder.path()).mkdir(QStringLiteral("services")));
        ASSERT_TRUE(QDir(mFolder.path()).mkdir(QStringLiteral("systemd")));
        const QByteArray folder = QFile::encodeName(mFolder.path());
        WriteTestFile(Path("systemctl"), "#!/bin/sh\ncd '" + folder +
                                             "'\necho \"$*\" >> calls\nwhile [ ! -e go ]; do sleep 0.01; done\n"
                                             "cat output\nexit $(cat code)\n");
        QFile::setPermissions(Path("systemctl"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        Answer("ActiveState=active\nLoadState=loaded\n");
        WriteSettings(Path("systemd"));
        mPrevious = qEnvironmentVariable("QUORVANE_CONFIG");
        qputenv("QUORVANE_CONFIG", QFile::encodeName(Path("quorvane.ini")));
    }
    void TearDown() override {
        UnregisterService(QStringLiteral("ZarnService"));
        qputenv("QUORVANE_CONFIG", mPrevious.toLocal8Bit());
    }

    QString Path(const char* aName) const { return mFolder.filePath(QString::fromLatin1(aName)); }
    void WriteSettings(const QString& aMarker, const QString& aSystemctl = QString()) const {
        WriteTestFile(Path("quorvane.ini"), "[Services]\nTableDirectory=\"" + Path("services").toUtf8() +
                                                "\"\nSystemctl=\"" +
                                                (aSystemctl.isEmpty() ? Path("systemctl") : aSystemctl).toUtf8() +
                                                "\"\nSystemdMarker=\"" + aMarker.toUtf8() + "\"\n");
    }
    void Answer(const QByteArray& aOutput, int aCode = 0) const {
        WriteTestFile(Path("output"), aOutput);
        WriteTestFile(Path("code"), QByteArray::number(aCode));
    }
    void Release() const { WriteTestFile(Path("go"), ""); }
    void Hold() const { QFile::remove(Path("go")); }
    QStringList Calls() const {
        QFile file(Path("calls"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)
                                              : QStringList();
    }

    // Asks aWatcher until it gives aState, or fails at the deadline.
    static bool StateBecomes(TServiceStateWatcher& aWatcher, quint32 aState) {
        const QDeadlineTimer deadline(TestMs(5000));
        while (aWatcher.State() != aState) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(5);
        }
        return true;
    }

    QTemporaryDir mFolder;
    QString mPrevious;
    qint64 mNow = 1000;
    TServiceStateWatcher::TClock mClock = [this] { return mNow; };
};

// The check never waits for systemctl: the first answer is "not installed" while the unit's state is still being read
// on another thread, then the state read stands until five seconds after the read began.
TEST_F(ServiceStateWatcherTest, ReadsTheUnitOffTheCallingThreadAtMostEveryFiveSeconds) {
    TServiceStateWatcher watcher(QStringLiteral("ZarnService"), mClock);
    EXPECT_EQ(watcher.State(), 0u) << "systemctl is held and not waited for";
    Release();
    ASSERT_TRUE(StateBecomes(watcher, 4));
    EXPECT_EQ(Calls(), QStringList{"show --property=ActiveState,LoadState -- ZarnService.service"});

    Answer("ActiveState=inactive\nLoadState=loaded\n");
    mNow += 4999;
    for (int check = 0; check < 20; ++check)
        EXPECT_EQ(watcher.State(), 4u);
    EXPECT_EQ(Calls().size(), 1);
    mNow += 1;
    ASSERT_TRUE(StateBecomes(watcher, 1));
    EXPECT_EQ(Calls().size(), 2);

    // While a read is under way no second one starts, however long it takes; the last state stands.
    Hold();
    Answer("ActiveState=activating\nLoadState=loaded\n");
    for (int check = 0; check < 10; ++check) {
        mNow += 60000;
        EXPECT_EQ(watcher.State(), 1u);
    }
    Release();
    ASSERT_TRUE(StateBecomes(watcher, 2));
    // The held read, and at most one more begun when it had ended.
    EXPECT_LE(Calls().size(), 4);
}

// A live entry in the service table and a system without systemd are answered at once, without systemctl.
TEST_F(ServiceStateWatcherTest, TheTableAndTheMissingMarkerNeedNoSystemctl) {
    Release();
    TServiceStateWatcher watcher(QStringLiteral("ZarnService"), mClock);
    ASSERT_TRUE(RegisterService(QStringLiteral("ZarnService"), QStringLiteral("/opt/zarn/zarn")));
    EXPECT_EQ(watcher.State(), 4u);
    UnregisterService(QStringLiteral("ZarnService"));

    WriteSettings(Path("no-systemd"));
    mNow += 60000;
    EXPECT_EQ(watcher.State(), 0u);
    EXPECT_TRUE(Calls().isEmpty());
}

// The unit's states in the service manager's numbers; what systemctl cannot tell is "not installed".
TEST_F(ServiceStateWatcherTest, UnitStatesMapToTheServiceManagersNumbers) {
    Release();
    const struct {
        const char* Output;
        int Code;
        quint32 State;
    } cases[] = {
        {"ActiveState=active\nLoadState=loaded\n", 0, 4},      {"LoadState=loaded\nActiveState=reloading\n", 0, 4},
        {"ActiveState=activating\nLoadState=loaded\n", 0, 2},  {"ActiveState=deactivating\nLoadState=loaded\n", 0, 3},
        {"ActiveState=inactive\nLoadState=loaded\n", 0, 1},    {"ActiveState=failed\nLoadState=loaded\n", 0, 1},
        {"ActiveState=inactive\nLoadState=not-found\n", 0, 0}, {"ActiveState=active\nLoadState=loaded\n", 1, 0},
        {"ActiveState=activeish\nLoadState=loaded\n", 0, 0},   {"", 0, 0},
    };
    for (const auto& test : cases) {
        Answer(test.Output, test.Code);
        EXPECT_EQ(SystemdUnitState(QStringLiteral("ZarnService")), test.State) << test.Output << test.Code;
    }
    EXPECT_EQ(Calls().size(), static_cast<qsizetype>(std::size(cases)));

    // A systemctl that does not end within its 2 s is ended; one that is missing starts nothing.
    Hold();
    EXPECT_EQ(SystemdUnitState(QStringLiteral("ZarnService")), 0u);
    WriteSettings(Path("systemd"), Path("missing"));
    EXPECT_EQ(SystemdUnitState(QStringLiteral("ZarnService")), 0u);
}

// A program named by a setting is an absolute path or a name found in an absolute folder of PATH, never a file of the
// current folder: here that holds a "systemctl" that leaves a marker, and PATH leads to the stand-in.
TEST_F(ServiceStateWatcherTest, NoProgramComesFromTheCurrentFolder) {
    Release();
    const QString here = Path("here");
    ASSERT_TRUE(QDir().mkpath(here + QStringLiteral("/bin")));
    const QString marker = here + QStringLiteral("/ran");
    for (const QString& name : {QStringLiteral("/systemctl"), QStringLiteral("/bin/systemctl")}) {
        WriteTestFile(here + name, "#!/bin/sh\necho \"$0\" >> '" + QFile::encodeName(marker) + "'\n");
        ASSERT_TRUE(QFile::setPermissions(here + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QString previousFolder = QDir::currentPath();
    const QByteArray previousPath = qgetenv("PATH");
    ASSERT_TRUE(QDir::setCurrent(here));
    // PATH holds no other systemctl: only a folder of the test without one.
    const QByteArray none = QFile::encodeName(Path("services"));
    const struct {
        QString Program;
        QByteArray Path;
    } refused[] = {
        {"systemctl", none},          {"systemctl", ":" + none}, {"systemctl", none + "::"}, {"systemctl", none + ":."},
        {"systemctl", "bin:" + none}, {"./systemctl", none},     {"bin/systemctl", none},    {"systemctl/", none},
    };
    for (const auto& test : refused) {
        qputenv("PATH", test.Path);
        WriteSettings(Path("systemd"), test.Program);
        EXPECT_EQ(SystemdUnitState(QStringLiteral("ZarnService")), 0u) << test.Program.toStdString();
        qint64 processId = 0;
        EXPECT_EQ(ShellOpen(test.Program, QString(), QString(), processId), cShellErrorFileNotFound)
            << test.Program.toStdString() << ' ' << test.Path.constData();
        EXPECT_EQ(processId, 0);
    }
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(Calls().isEmpty());

    // Found on PATH, by the reader of the unit's state and by the shell.
    qputenv("PATH", ".:" + none + "::" + QFile::encodeName(mFolder.path()) + ":/usr/bin:/bin");
    WriteSettings(Path("systemd"), QStringLiteral("systemctl"));
    EXPECT_EQ(SystemdUnitState(QStringLiteral("ZarnService")), 4u);
    EXPECT_EQ(Calls().size(), 1);
    qint64 processId = 0;
    EXPECT_EQ(ShellOpen(QStringLiteral("systemctl"), QStringLiteral("opened"), QString(), processId), cShellOpened);
    EXPECT_NE(processId, 0);
    EXPECT_TRUE(PollUntil([this] { return Calls().size() == 2; }, QDeadlineTimer(TestMs(5000))));
    EXPECT_FALSE(QFile::exists(marker));

    qputenv("PATH", previousPath);
    QDir::setCurrent(previousFolder);
}

} // namespace
