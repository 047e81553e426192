/*
 * Starts the built tool twice as separate processes and checks that the second run ends with exit
 * code 0 while the first prints the activation line and stays alive. Both runs share one temporary
 * runtime directory, so they meet at the same socket path there and never at that of a tool on the
 * real desktop. The first run must have bound its socket before the second starts.
 */
#include "../TestApplication.h"
#include "../platform/InstanceSocketHelpers.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const char* const cActivatedLine = "Activated by a second start of the tool";

// Runs the built tool twice on one private desktop; the parameter leaves a crashed instance's socket file first.
class SingleInstanceTest : public ::testing::TestWithParam<bool> {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QCoreApplication>(); }

    // Runs after a failed assertion too, so no tool process outlives its test. Both processes end
    // before the fixture's members, and with them the temporary directory, are destroyed.
    void TearDown() override {
        for (QProcess* process : {&mFirst, &mSecond}) {
            process->kill();
            process->waitForFinished(TestMs(30000));
        }
    }

    QString SocketPath() const { return mRuntimeDirectory.path() + "/Configuration2014_$$#QRV#$$"; }

    void Start(QProcess& aProcess) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // No installation settings file: the pipe directory is the default, the runtime directory.
        environment.insert("QUORVANE_CONFIG", mRuntimeDirectory.filePath("quorvane.ini"));
        environment.insert("XDG_RUNTIME_DIR", mRuntimeDirectory.path());
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        aProcess.setProcessEnvironment(environment);
        aProcess.start(QRV_TOOL_PATH, {});
        ASSERT_TRUE(aProcess.waitForStarted(TestMs(30000)));
    }

    QTemporaryDir mRuntimeDirectory;
    QProcess mFirst;
    QProcess mSecond;
};

TEST_P(SingleInstanceTest, SecondStartActivatesTheFirstAndEnds) {
    if (GetParam()) {
        MakeStaleSocketFile(SocketPath());
        // The leftover file must not count as bound, or the wait for the first run below would
        // succeed before that run listens.
        ASSERT_FALSE(IsSocketBound(SocketPath()));
    }
    Start(mFirst);
    ASSERT_TRUE(WaitFor([this] { return IsSocketBound(SocketPath()); })) << mFirst.readAllStandardError().toStdString();

    Start(mSecond);
    ASSERT_TRUE(mSecond.waitForFinished(TestMs(20000))) << "the second start keeps running";
    EXPECT_EQ(mSecond.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(mSecond.exitCode(), 0);

    // The line may arrive in pieces, so the output is collected over the polls and searched as a
    // whole.
    QByteArray firstOutput;
    EXPECT_TRUE(WaitFor([&] {
        mFirst.waitForReadyRead(10);
        firstOutput += mFirst.readAllStandardError();
        return firstOutput.contains(cActivatedLine);
    })) << firstOutput.toStdString();
    EXPECT_EQ(mFirst.state(), QProcess::Running);
}

// Bool() gives false, the fresh start, and true, the start after a crash.
INSTANTIATE_TEST_SUITE_P(FreshAndAfterCrash, SingleInstanceTest, ::testing::Bool());

} // namespace
