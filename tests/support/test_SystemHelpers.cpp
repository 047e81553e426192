/*
 * Checks the helpers that deal with the system: command line values, machine registry reads, the
 * service table, starting programs and documents, and the kernel version. Registry and service
 * tests write their own entries into a test installation and then ask the helper. Program tests
 * start real processes and poll a file for their output, because a start returns before the
 * program has finished. One test also starts this program again, to see what its process list
 * entry shows after a password was read.
 */
#include "../StandInTestInstallation.h"
#include "../TestTime.h"

#include "Unit_Registry.h"
#include "Unit_ServiceTable.h"
#include "Unit_Shell.h"
#include "Unit_SystemHelpers.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

// The file's content once a started program has written it.
QByteArray WaitForContent(const QString& aPath, const QByteArray& aEnd) {
    // Opens the file anew on each attempt, since it may not exist yet or may be half written; the
    // expected ending marks it as complete. When time runs out, the last content read is returned,
    // so the caller's comparison shows how far the program got.
    QByteArray content;
    PollUntil(
        [&] {
            QFile file(aPath);
            return file.open(QIODevice::ReadOnly) && (content = file.readAll()).endsWith(aEnd);
        },
        QDeadlineTimer(TestMs(10000)));
    return content;
}

// Arguments as main gets them: writable texts, the program first.
class TArguments {
public:
    explicit TArguments(const std::vector<std::string>& aArguments) : mTexts{"program"} {
        mTexts.insert(mTexts.end(), aArguments.begin(), aArguments.end());
        // The pointers may be taken only after the last text is in place, because a growing vector
        // moves its strings. A copy of this object would still point into the texts of the first
        // one.
        for (std::string& text : mTexts)
            mPointers.push_back(text.data());
    }
    int Count() { return static_cast<int>(mPointers.size()); }
    char** Vector() { return mPointers.data(); }
    // Counts from the first argument after the program. It returns the full stored length, zero
    // bytes included, which a plain character pointer would hide.
    std::string Raw(size_t aIndex) const { return mTexts.at(aIndex + 1); }

private:
    std::vector<std::string> mTexts;
    std::vector<char*> mPointers;
};

struct TCommandLineCase {
    std::vector<std::string> Arguments;
    const char* Name;
    bool CaseSensitive;
    // Whether a "/" or "-" may stand before the name.
    bool AllowPrefix;
    const char* Expected;
};

class CommandLineValue : public testing::TestWithParam<TCommandLineCase> {};

TEST_P(CommandLineValue, GivesTheFirstMatchingValue) {
    const TCommandLineCase& test = GetParam();
    TArguments arguments(test.Arguments);
    EXPECT_EQ(GetCommandLineValueOf(arguments.Count(), arguments.Vector(), test.Name, "default", test.CaseSensitive,
                                    test.AllowPrefix),
              test.Expected);
}

// The first match wins. "username" without "=" is passed over, but "username=" is a match with an
// empty value. An empty argument ends the search, so "username=b" after it is not found. The value
// starts after the first "=", which gives "a=b", and an empty name matches nothing.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineValue,
                         testing::Values(TCommandLineCase{{"/USERNAME=a", "username=b"}, "username", false, true, "a"},
                                         TCommandLineCase{{"-username=a"}, "USERNAME", false, true, "a"},
                                         TCommandLineCase{{"username", "username=b"}, "username", false, true, "b"},
                                         TCommandLineCase{{"username=", "username=b"}, "username", false, true, ""},
                                         TCommandLineCase{
                                             {"x=1", "", "username=b"}, "username", false, true, "default"},
                                         TCommandLineCase{{"-username=a"}, "username", false, false, "default"},
                                         TCommandLineCase{{"username=a", "UserName=b"}, "UserName", true, false, "b"},
                                         TCommandLineCase{{"Username=a"}, "username", true, true, "default"},
                                         TCommandLineCase{{"username=a=b"}, "username", false, false, "a=b"},
                                         TCommandLineCase{{"=a"}, "", false, false, "default"}));

TEST(CommandLineValueSecret, PasswordIsWipedFromTheArgumentsOnceRead) {
    TArguments arguments({"username=u", "/Password=s3cret", "other=x"});
    EXPECT_EQ(GetCommandLineValueOf(arguments.Count(), arguments.Vector(), "password", "", false, true), "s3cret");
    EXPECT_EQ(std::string(arguments.Vector()[2]), "/Password=");
    // Ten characters of "/Password=" and six wiped ones make 16. The length must be given, because
    // otherwise the expected text would end at its first zero.
    EXPECT_EQ(arguments.Raw(1), std::string("/Password=\0\0\0\0\0\0", 16));
    // The argument still matches, so the result is the empty value and not the default "d". A
    // caller has to keep what the first read gave.
    EXPECT_EQ(GetCommandLineValueOf(arguments.Count(), arguments.Vector(), "password", "d", false, true), "");
    // Others are left alone.
    EXPECT_EQ(GetCommandLineValueOf(arguments.Count(), arguments.Vector(), "username", "", false, true), "u");
    EXPECT_EQ(arguments.Raw(0), "username=u");
}

// Runs in a copy of this program started by the test below, with a password among its arguments.
TEST(CommandLineValueSecret, ChildReadsItsPassword) {
    // The parent passes the report's path in this variable; in an ordinary run it is not set and
    // the test is skipped.
    const QString report = qEnvironmentVariable("QRV_TEST_COMMAND_LINE_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "runs only in the copy started by PasswordIsGoneFromTheProcessList";
    const QString password = GetCommandLineValue("password", "", false, true);
    // Comes after the password was read, because reading is what wipes it. The kernel gives the
    // argument memory as other processes see it.
    WriteTestFile(report, password.toUtf8() + '\n' + ReadTestFile("/proc/self/cmdline"));
}

TEST(CommandLineValueSecret, PasswordIsGoneFromTheProcessListOnceRead) {
    QTemporaryDir folder;
    const QString report = folder.filePath("report");
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QRV_TEST_COMMAND_LINE_REPORT", report);
    child.setProcessEnvironment(environment);
    // The filter limits the copy to the one child test; the last two arguments are there for that
    // test to read.
    child.start("/proc/self/exe",
                {"--gtest_filter=CommandLineValueSecret.ChildReadsItsPassword", "username=u", "password=s3cret"});
    ASSERT_TRUE(child.waitForFinished(TestMs(60000)));
    ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    const QByteArray content = ReadTestFile(report);
    EXPECT_TRUE(content.startsWith("s3cret\n"));
    // Skips the seven bytes of "s3cret" and its line end, which the child reported itself. The
    // rest is the argument list.
    EXPECT_FALSE(content.mid(7).contains("s3cret"));
    // The 22 bytes include the literal's own closing zero, so at least two zero bytes must follow
    // "password=". The value was overwritten in place and the argument did not get shorter.
    EXPECT_TRUE(content.contains(QByteArray("username=u\0password=\0", 22)));
}

class SystemHelpers : public testing::Test {
protected:
    void SetUp() override { TStandInTestInstallation::Get(); }
    TMachineRegistryFiles mMachineFiles;
};

TEST_F(SystemHelpers, TelephonyAreaCodeLosesItsLeadingZeros) {
    EXPECT_EQ(ReadTelephonyAreaCode(), "");
    const struct {
        const char* Stored;
        const char* Expected;
    } cases[] = {{"020", "20"}, {"000", ""}, {"0031 10", "31 10"}, {"70", "70"}};
    // The same file is written for each row, so the helper has to read it again on each call.
    // Zeros are removed only at the front: "0031 10" becomes "31 10", and "000" leaves nothing.
    for (const auto& test : cases) {
        mMachineFiles.Write("telephony.json",
                            R"({"Software\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations\\Location1":)"
                            R"({"AreaCode": {"Type": "string", "Data": ")" +
                                QByteArray(test.Stored) + R"("}}})");
        EXPECT_EQ(ReadTelephonyAreaCode(), test.Expected) << test.Stored;
    }
}

TEST_F(SystemHelpers, UninstallValuesComeFromTheMachineRegistry) {
    // The case differs on purpose: the key is asked for as "{tool}", and the version is stored
    // under a lower-case name. Both must be found all the same.
    mMachineFiles.Write("tool.json", R"({"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{TOOL}": {
        "DisplayIcon": {"Type": "string", "Data": "/opt/quorvane/tool.png"},
        "displayversion": {"Type": "string", "Data": "4.2.1"}}})");
    EXPECT_EQ(GetUninstallDisplayIcon("{tool}"), "/opt/quorvane/tool.png");
    EXPECT_EQ(GetUninstallDisplayVersion("{TOOL}"), "4.2.1");
    EXPECT_EQ(GetUninstallDisplayVersion("{OTHER}"), "");
}

TEST_F(SystemHelpers, ServicePathOfProcessComesFromTheServiceTable) {
    EXPECT_EQ(ServicePathOfProcess(::getpid()), "");
    ASSERT_TRUE(RegisterService("TestService", R"("/opt/my service/svc" --run "x y")"));
    // The result is the whole command line without its quotes, so it no longer shows that "x y"
    // was one argument.
    EXPECT_EQ(ServicePathOfProcess(::getpid()), "/opt/my service/svc --run x y");
    EXPECT_EQ(ServiceProgram(R"("/opt/my service/svc" --run "x y")"), "/opt/my service/svc");
    // Without quotes the program ends at the first blank, so a path with blanks must be registered
    // in quotes.
    EXPECT_EQ(ServiceProgram("/opt/my service/svc --run"), "/opt/my");
    UnregisterService("TestService");
    EXPECT_EQ(ServicePathOfProcess(::getpid()), "");
}

TEST_F(SystemHelpers, ServiceEntryOthersCouldWriteIsIgnored) {
    ASSERT_TRUE(RegisterService("TestService", "/opt/svc"));
    const QString entry = TStandInTestInstallation::Get().ServiceTableDirectory() + "/TestService.json";
    // Adds write permission for others to what the file already has. That alone makes the entry
    // count as absent.
    QFile::setPermissions(entry, QFile::permissions(entry) | QFile::WriteOther);
    EXPECT_EQ(ServicePathOfProcess(::getpid()), "");
    // Otherwise the entry would stay in the table for the tests that follow.
    QFile::remove(entry);
}

TEST_F(SystemHelpers, ShellOpenOfAMissingFileFailsAndGivesNoProcess) {
    // A value that cannot come from the call, so the zero below shows that a failed start resets
    // it.
    qint64 processId = 99;
    // As with ShellExecute on Windows, small results are errors, and 2 means that the file was not
    // found. The tests here take 32 and above as success.
    EXPECT_LT(ShellOpenAndWaitForIdle("/nonexistent/folder/file.exe", "", processId), 32);
    EXPECT_EQ(processId, 0);
    processId = 99;
    EXPECT_EQ(ShellOpenAndWaitForIdle(QDir::tempPath() + "/no-such-file.txt", "", processId), 2);
    EXPECT_EQ(processId, 0);
}

TEST_F(SystemHelpers, ShellOpenStartsAProgramWithItsArgumentsInItsFolder) {
    QTemporaryDir folder;
    const QString program = folder.filePath("program with blanks.sh");
    // Writes its folder and then each argument in brackets on a line of its own. The relative
    // "out.txt" lands beside the script only if it was started in its own folder. With exec, sleep
    // takes over the shell's process id, so the signal at the end reaches it.
    WriteTestFile(program,
                  "#!/bin/sh\npwd > out.txt\nfor a in \"$@\"; do echo \"[$a]\" >> out.txt; done\nexec sleep 5\n");
    // The script needs read permission too, because the shell named in its first line opens it.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    qint64 processId = 0;
    // The ";rm" has to arrive as an ordinary argument, which shows that no shell interprets the
    // line.
    EXPECT_GE(ShellOpenAndWaitForIdle(program, R"(one "two words" ;rm)", processId), 32);
    ASSERT_GT(processId, 0);
    EXPECT_EQ(WaitForContent(folder.filePath("out.txt"), "[;rm]\n"),
              folder.path().toUtf8() + "\n[one]\n[two words]\n[;rm]\n");
    ::kill(static_cast<pid_t>(processId), SIGTERM);
}

TEST(ShellCommandLine, SplitsAtBlanksOutsideQuotesAndKeepsEmptyArguments) {
    // A pair of quotes makes an empty argument, while a run of blanks makes none. Quotes inside a
    // word join it, so a"b c"d is one argument, and three quotes in a row stand for one quote
    // character.
    const struct {
        const char* Line;
        QStringList Arguments;
    } cases[] = {
        {"", {}},
        {"  a  b\t c ", {"a", "b", "c"}},
        {R"(one "two words" ;rm)", {"one", "two words", ";rm"}},
        {R"(--name "" --number 0123 "")", {"--name", "", "--number", "0123", ""}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"("say """hi""" now")", {"say \"hi\" now"}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SplitCommandLine(test.Line), test.Arguments) << test.Line;
}

TEST_F(SystemHelpers, ShellOpenHandsDocumentsAndAddressesToTheOpener) {
    QTemporaryDir folder;
    const QString document = folder.filePath("-notes.txt");
    WriteTestFile(document, "text");
    const struct {
        QString Target;
        QString Opened;
    } cases[] = {{document, document}, {"https://example.invalid/a?b=c", "https://example.invalid/a?b=c"}};
    for (const auto& test : cases) {
        // Removed first, so that the wait below cannot be satisfied by what the row before left.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        qint64 processId = 0;
        EXPECT_GE(ShellOpenAndWaitForIdle(test.Target, "ignored", processId), 32);
        EXPECT_GT(processId, 0);
        // The whole content must equal the target, so the argument "ignored" did not reach the
        // opener.
        EXPECT_EQ(QString::fromUtf8(WaitForContent(TStandInTestInstallation::Get().OpenedPath(), test.Opened.toUtf8())),
                  test.Opened);
    }
}

TEST_F(SystemHelpers, OsVersionRecordIsFilledFromTheKernel) {
    TOsVersionInfoEx info;
    // Fills the record with a pattern, so that a field left unset shows up, including the reserved
    // one and the end of the version text.
    std::memset(&info, 0xAB, sizeof info);
    ReadOsVersionInfo(info);
    utsname names{};
    ASSERT_EQ(::uname(&names), 0);
    // The size of the Windows structure: five 4-byte numbers, 128 two-byte characters, three
    // 2-byte numbers and two single bytes, or 20 + 256 + 6 + 2.
    EXPECT_EQ(info.dwOSVersionInfoSize, 284u);
    // The part before the first dot: a release of 6.8.0 gives 6.
    EXPECT_EQ(info.dwMajorVersion, QString(names.release).section('.', 0, 0).toUInt());
    EXPECT_EQ(QString::fromUtf16(info.szCSDVersion), QString("%1 %2").arg(names.sysname, names.release));
    EXPECT_EQ(info.wReserved, 0);
}

TEST_F(SystemHelpers, DefaultCountryCodeAsksTheCountryTableOnceItIsThere) {
    SetDefaultCountryCodeLookup([] { return QStringLiteral("31"); });
    EXPECT_EQ(GetDefaultCountryCode(), "31");
    // The lookup is shared by the whole process, so it is taken out again for later tests.
    SetDefaultCountryCodeLookup({});
}

TEST(SystemHelpersPlain, CopyAnsiToBytesKeepsTheTerminator) {
    // The number is the index of the last byte to copy, not a count: 3 copies four bytes including
    // the terminator, and 0 still copies one.
    EXPECT_EQ(CopyAnsiToBytes("abc", 3), QByteArray("abc\0", 4));
    EXPECT_EQ(CopyAnsiToBytes("abc", 0), QByteArray("a"));
}

} // namespace
