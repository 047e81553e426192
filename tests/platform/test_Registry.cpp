/*
 * Tests a registry kept in JSON files, with a user part that can be written and a machine part
 * merged from several files. Each test gets its own configuration folder through XDG_CONFIG_HOME,
 * so the user's file starts out absent. The tests cover types and the case of names, deletion,
 * merging, a damaged user file, and a writer killed in the middle of a write. The last one forks a
 * real process and watches its open files to pick the moment of the kill.
 */
#include "../StandInTestInstallation.h"

#include "Unit_Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using enum TRegistryRoot;

// GoogleTest makes a new fixture for each test, so values written by one test are not there in the
// next.
class Registry : public testing::Test {
protected:
    // The shared installation is fetched before the variable is set, so that the folder of this
    // test has the last word. TearDown puts the shared folder back, because mConfigHome is deleted
    // with the fixture.
    void SetUp() override {
        TStandInTestInstallation::Get();
        ASSERT_TRUE(mConfigHome.isValid());
        ::setenv("XDG_CONFIG_HOME", mConfigHome.path().toLocal8Bit().constData(), 1);
    }
    void TearDown() override {
        ::setenv("XDG_CONFIG_HOME", TStandInTestInstallation::Get().ConfigHome().toLocal8Bit().constData(), 1);
    }

    QTemporaryDir mConfigHome;
    TMachineRegistryFiles mMachineFiles;
};

TEST_F(Registry, ValuesKeepTheirTypeAndNamesIgnoreCase) {
    const QString key = "Software\\Quorvane\\Quorvane Configuration Tool";
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, key));
    ASSERT_TRUE(RegistryWriteString(key, "Username", "anna"));
    ASSERT_TRUE(RegistryWriteDWord(key, "RememberMe", 1));
    // Another case and extra backslashes at both ends still name the same key, as the reads below
    // show. 4294967295 is the largest 32-bit value and would not survive a signed conversion.
    ASSERT_TRUE(RegistryWriteDWord("\\SOFTWARE\\quorvane\\QUORVANE CONFIGURATION TOOL\\", "LanguageId", 4294967295u));
    // Replaces "Username" rather than adding a second value, so the read below gives "bert".
    ASSERT_TRUE(RegistryWriteString(key, "USERNAME", "bert"));

    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "username"), "bert");
    EXPECT_EQ(RegistryReadDWord(HKEY_CURRENT_USER, "software\\QUORVANE\\quorvane configuration tool", "rememberme"),
              1u);
    EXPECT_EQ(RegistryReadDWord(HKEY_CURRENT_USER, key, "LanguageId"), 4294967295u);
    // A value read as the other type counts as absent; nothing is converted.
    EXPECT_EQ(RegistryReadDWord(HKEY_CURRENT_USER, key, "Username"), std::nullopt);
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "RememberMe"), std::nullopt);
    EXPECT_EQ(RegistryReadString(HKEY_LOCAL_MACHINE, key, "Username"), std::nullopt);
    // A parent key exists through its subkey, without a value of its own. "Software\\Quor" does
    // not, being only part of a component's name.
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "software\\quorvane"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quor"));

    const QFile::Permissions permissions = QFileInfo(CurrentUserRegistryPath()).permissions();
    EXPECT_TRUE(permissions.testFlags(QFile::ReadOwner | QFile::WriteOwner));
    // The file may hold passwords, so group and others get no access to it.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
}

TEST_F(Registry, DeletingValuesAndKeys) {
    ASSERT_TRUE(RegistryWriteString("Software\\Quorvane KT", "Username", "u"));
    ASSERT_TRUE(RegistryWriteString("Software\\Quorvane KT", "Password", "p"));
    ASSERT_TRUE(RegistryWriteString("Software\\Quorvane KT\\Sub", "Value", "v"));
    // Shares its beginning with the deleted key but is no subkey of it, so it must outlast the
    // deletion that takes "Sub" along.
    ASSERT_TRUE(RegistryWriteString("Software\\Quorvane KTX", "Value", "v"));

    EXPECT_TRUE(RegistryDeleteValue("software\\quorvane kt", "PASSWORD"));
    // False because the line above has already removed the value, under a name in another case.
    EXPECT_FALSE(RegistryDeleteValue("Software\\Quorvane KT", "Password"));
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, "Software\\Quorvane KT", "Username"), "u");

    EXPECT_TRUE(RegistryDeleteKey("Software\\Quorvane KT"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quorvane KT"));
    EXPECT_FALSE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quorvane KT\\Sub"));
    EXPECT_TRUE(RegistryKeyExists(HKEY_CURRENT_USER, "Software\\Quorvane KTX"));
    EXPECT_FALSE(RegistryDeleteKey("Software\\Quorvane KT"));
}

// The files are merged value by value, a later name winning: b.json turns "Version" from "1" into
// "2" but leaves "Count" at 3. c.json breaks off in mid-object and is passed over without spoiling
// the others.
TEST_F(Registry, MachineKeysMergeTheDirectorysFilesAndSkipDamagedOnes) {
    mMachineFiles.Write("a.json", R"({"Software\\Vendor": {"Version": {"Type": "string", "Data": "1"},
                                                       "Count": {"Type": "dword", "Data": 3}}})");
    mMachineFiles.Write("b.json", R"({"SOFTWARE\\VENDOR": {"version": {"Type": "string", "Data": "2"}}})");
    mMachineFiles.Write("c.json", R"({"Software\\Vendor": {"Version": )");
    // 4294967296 is one more than 32 bits hold, 1.5 is not whole, and 5 is a number where a string
    // is announced. Each is treated as absent, not cut or converted.
    mMachineFiles.Write("d.json", R"({"Software\\Vendor": {"Big": {"Type": "dword", "Data": 4294967296},
                                                       "Half": {"Type": "dword", "Data": 1.5},
                                                       "Text": {"Type": "string", "Data": 5}}})");
    EXPECT_EQ(RegistryReadString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Version"), "2");
    EXPECT_EQ(RegistryReadDWord(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Count"), 3u);
    EXPECT_EQ(RegistryReadDWord(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Big"), std::nullopt);
    EXPECT_EQ(RegistryReadDWord(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Half"), std::nullopt);
    EXPECT_EQ(RegistryReadString(HKEY_LOCAL_MACHINE, "Software\\Vendor", "Text"), std::nullopt);
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, "Software\\Vendor", "Version"), std::nullopt);
}

// What the registry logged meanwhile.
class TCapturedWarnings {
public:
    // Qt takes a plain function as its handler, so the lines and the previous handler are static,
    // and only one such object may exist at a time.
    TCapturedWarnings() { sPrevious = qInstallMessageHandler(&Capture); }
    ~TCapturedWarnings() { qInstallMessageHandler(sPrevious); }
    static inline QStringList sLines;

private:
    static void Capture(QtMsgType, const QMessageLogContext&, const QString& aMessage) { sLines << aMessage; }
    static inline QtMessageHandler sPrevious = nullptr;
};

TEST_F(Registry, DamagedUserFileIsSetAsideAtFirstUseAndAFreshOneStarts) {
    const QString path = CurrentUserRegistryPath();
    QDir().mkpath(QFileInfo(path).path());
    // Cut off within a string, as a write that broke off would leave it.
    const QByteArray damaged = R"({"Software\\Quorvane": {"Username": {"Type": "string", "Data": "an)";
    WriteTestFile(path, damaged);
    TCapturedWarnings warnings;

    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, "Software\\Quorvane", "Username"), std::nullopt);
    ASSERT_TRUE(RegistryWriteString("Software\\Quorvane", "Username", "bert"));
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, "Software\\Quorvane", "Username"), "bert");

    const QStringList aside = QDir(QFileInfo(path).path()).entryList({"registry.json.damaged-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(QRegularExpression("^registry\\.json\\.damaged-\\d{8}-\\d{6}$").match(aside.first()).hasMatch())
        << aside.first().toStdString();
    // The damaged bytes are kept unchanged under the new name, so what they held can still be
    // recovered by hand.
    EXPECT_EQ(ReadTestFile(QFileInfo(path).path() + '/' + aside.first()), damaged);
    ASSERT_EQ(warnings.sLines.size(), 1);
    EXPECT_TRUE(warnings.sLines.first().startsWith("Registry file " + path + " does not parse; set aside as "));

    // Damaged later in the run, the file is left for the next start to set aside.
    WriteTestFile(path, damaged);
    // Writing or deleting now would replace content that cannot be read, so both fail and leave
    // the file untouched, with no further warning.
    EXPECT_FALSE(RegistryWriteString("Software\\Quorvane", "Username", "carl"));
    EXPECT_FALSE(RegistryDeleteKey("Software\\Quorvane"));
    EXPECT_EQ(ReadTestFile(path), damaged);
    EXPECT_EQ(warnings.sLines.size(), 1);
}

// How much the writer has written of the file that is to replace aPath; -1 while it writes none.
qint64 WrittenBeside(pid_t aWriter, const QString& aPath) {
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(aWriter));
    const QString folder = QFileInfo(aPath).path() + '/';
    for (const QString& name : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(name));
        struct stat status {};
        if (target.startsWith(folder) && target != aPath && !target.endsWith(".lock") &&
            ::stat(QFile::encodeName(descriptors.filePath(name)).constData(), &status) == 0)
            return status.st_size;
    }
    return -1;
}

TEST_F(Registry, CrashDuringAWriteLeavesTheOldFileWhole) {
    const QString key = "Software\\Quorvane";
    ASSERT_TRUE(RegistryWriteString(key, "Kept", "old"));
    const QByteArray before = ReadTestFile(CurrentUserRegistryPath());

    bool killedMidWrite = false;
    // The kill may come too late, after the new file is in place, so there are up to five
    // attempts.
    for (int attempt = 0; attempt < 5 && !killedMidWrite; ++attempt) {
        const pid_t writer = ::fork();
        // Must hold before the kill below, as kill with -1 would signal every process it may
        // reach.
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            // 30 MiB of text make the write last long enough to be caught. The child then leaves
            // by _exit, so that it does not run the parent's cleanup, such as removing the
            // temporary folders.
            RegistryWriteString(key, "Big", QString(30 * 1024 * 1024, 'x'));
            ::_exit(0);
        }
        qint64 written = -1;
        for (int i = 0; i < 100000 && written <= 0; ++i)
            written = WrittenBeside(writer, CurrentUserRegistryPath());
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
        // Counts only if some bytes had been written and the old file is unchanged. The writer has
        // been waited for, so nothing can alter the file during the comparison.
        killedMidWrite = written > 0 && ReadTestFile(CurrentUserRegistryPath()) == before;
        if (!killedMidWrite) { // the write was through before the kill: it must then be whole
            ASSERT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "Big"), QString(30 * 1024 * 1024, 'x'));
        }
        // Takes away what a completed write left, so the next attempt can compare with the old
        // content again. After a kill in mid-write there is nothing to delete, and the result is
        // ignored.
        RegistryDeleteValue(key, "Big");
    }
    // Without one kill in mid-write the checks below would say nothing about a crash.
    ASSERT_TRUE(killedMidWrite);
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "Kept"), "old");
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "Big"), std::nullopt);
    // The lock died with the writer.
    EXPECT_TRUE(RegistryWriteString(key, "After", "new"));
    EXPECT_EQ(RegistryReadString(HKEY_CURRENT_USER, key, "After"), "new");
}

} // namespace
