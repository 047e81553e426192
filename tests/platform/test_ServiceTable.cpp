/*
 * Starts one waiting child under a service account, writes a service table entry for it under a
 * chosen owner, and asks ProcessProgramPath for the child's program. The question comes either
 * from a forked viewer of a third account or from the root test process itself. SetUp has to start
 * the child before an entry is written, because the entry carries the child's process id and start
 * time.
 */
#include "../WaitingChild.h"
#include "TestPki.h"
#include "Unit_ProcessInformation.h"
#include "Unit_ServiceTable.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr uid_t cServiceAccount = 65534;
constexpr uid_t cViewerAccount = 65533;

// The group ids change first, because a process that has given up root may no longer set them.
// Setting the real, effective and saved ids together leaves no way back, so this is called only in
// child processes.
bool BecomeAccount(uid_t aAccount) {
    return ::setresgid(aAccount, aAccount, aAccount) == 0 && ::setresuid(aAccount, aAccount, aAccount) == 0;
}

// A service process of another account, a service table that every account may read, and a viewer that asks the
// table as a third account, which the system does not show the service's image.
class ServiceTableOfAnotherAccount : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as other accounts";
        ASSERT_TRUE(mFolder.isValid());
        // A temporary folder starts out open to its owner alone. The viewer needs to read and
        // enter it to reach the settings file and the table.
        QFile::setPermissions(mFolder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther);
        ASSERT_TRUE(QDir(mFolder.path()).mkdir("services"));
        WriteTestFile(mFolder.filePath("quorvane.ini"),
                      "[Services]\nTableDirectory=\"" + mFolder.filePath("services").toUtf8() + "\"\n");
        mService = StartWaitingChild([] { return BecomeAccount(cServiceAccount); });
        ASSERT_GT(mService, 0);
    }
    void TearDown() override { EndWaitingChild(mService); }

    // The service's entry, written by aOwner.
    void WriteEntry(uid_t aOwner) const {
        const QJsonObject entry{{"Name", "ZarnService"},
                                {"PathName", "\"/opt/zarn service/zarn\" --service"},
                                {"ProcessId", static_cast<qint64>(mService)},
                                {"ProcessStartTime", QString::number(*ProcessStartTime(mService))}};
        const QByteArray path = QFile::encodeName(mFolder.filePath("services/ZarnService.json"));
        WriteTestFile(QFile::decodeName(path), QJsonDocument(entry).toJson());
        ASSERT_EQ(::chmod(path.constData(), 0644), 0);
        ASSERT_EQ(::chown(path.constData(), aOwner, aOwner), 0);
    }

    // ProcessProgramPath of the service as the viewer sees it.
    QString ViewedProgram() const {
        // The question is asked in a forked process, since the change of account cannot be undone;
        // the pipe brings the answer back as UTF-8.
        int result[2];
        if (::pipe(result) != 0)
            return "no pipe";
        const pid_t viewer = ::fork();
        if (viewer == 0) {
            ::setenv("QUORVANE_CONFIG", QFile::encodeName(mFolder.filePath("quorvane.ini")).constData(), 1);
            if (!BecomeAccount(cViewerAccount))
                ::_exit(2);
            const QByteArray path = ProcessProgramPath(mService).toUtf8();
            [[maybe_unused]] const ssize_t written = ::write(result[1], path.constData(), path.size());
            ::_exit(0);
        }
        ::close(result[1]);
        // The read loop ends when no write end of the pipe is open any more, which is why the
        // parent has closed its own copy first.
        QByteArray path;
        char buffer[4096];
        for (ssize_t count; (count = ::read(result[0], buffer, sizeof buffer)) > 0;)
            path.append(buffer, count);
        ::close(result[0]);
        int status = 0;
        ::waitpid(viewer, &status, 0);
        // An empty answer is a valid result here, so a viewer that failed returns a text that
        // matches no expected value.
        return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? QString::fromUtf8(path) : "viewer failed";
    }

    QTemporaryDir mFolder;
    pid_t mService = -1;
};

TEST_F(ServiceTableOfAnotherAccount, EntryCountsOnlyFromRootOrTheServicesAccount) {
    // The expected program is the quoted part of PathName: "/opt/zarn service/zarn" --service
    // gives /opt/zarn service/zarn, with its space and without the argument. The viewer's own
    // entry gives nothing, even though the viewer is the one asking.
    const struct {
        uid_t Owner;
        const char* Program;
    } cases[] = {
        {0, "/opt/zarn service/zarn"},
        {cServiceAccount, "/opt/zarn service/zarn"},
        {cViewerAccount, ""},
    };
    for (const auto& test : cases) {
        WriteEntry(test.Owner);
        EXPECT_EQ(ViewedProgram(), test.Program) << "entry of account " << test.Owner;
    }
}

TEST_F(ServiceTableOfAnotherAccount, ImageOutranksTheEntryWhereverTheSystemShowsIt) {
    // This owner is one whose entry counts, so a result equal to the image shows precedence and
    // not a rejected entry.
    WriteEntry(cServiceAccount);
    // Root sees every image.
    const QString image = ProcessImagePath(mService);
    ASSERT_FALSE(image.isEmpty());
    EXPECT_EQ(ProcessProgramPath(mService), image);
}

} // namespace
