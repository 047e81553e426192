/*
 * Writes settings files into a temporary folder and checks what ReadInstallationSettings and
 * ReadStandInSettings make of them. An entry that is missing or unusable has to leave its built-in
 * default in place. The tests cover unusual files, the text rules of the INI format, agreement
 * with QSettings, the rules of single entries and the way the file's path is found. Some go
 * through Read(), which writes the content and reads it back at once; others keep the path, so
 * that several readers can share one file or the path can name something that is no plain file.
 */
#include "TestPki.h"
#include "Unit_InstallationSettings.h"
#include "Unit_ProgramFolder.h"
#include "Unit_StandInSettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace {

class InstallationSettingsTest : public ::testing::Test {
protected:
    // Uses one file name, so each call replaces the content of the one before. The settings come
    // back by value, so a result can be kept across calls.
    TInstallationSettings Read(const QByteArray& aContent) {
        const QString path = mFolder.filePath(QStringLiteral("quorvane.ini"));
        WriteTestFile(path, aContent);
        return ReadInstallationSettings(path);
    }

    // GoogleTest makes a new fixture for each test, so each one starts with an empty folder, which
    // is removed with the fixture.
    QTemporaryDir mFolder;
};

TEST_F(InstallationSettingsTest, MissingFileOrEntriesGiveTheDefaults) {
    // The second file exists and even has a [Tls] group, but without its key: defaults apply entry
    // by entry, not only when the whole file is missing.
    for (const TInstallationSettings& settings :
         {ReadInstallationSettings(mFolder.filePath(QStringLiteral("none.ini"))), Read("[Tls]\n[Other]\nKey=1\n")}) {
        EXPECT_EQ(settings.TrustedCaBundle, QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
        EXPECT_EQ(settings.CodeSigningTrustedCaBundle, QStringLiteral("/etc/quorvane/code-signing-ca.pem"));
        EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("3A7C94E25B16C84F"));
        EXPECT_EQ(settings.MachineKeyDirectory, QStringLiteral("/var/lib/quorvane/protection"));
        EXPECT_EQ(settings.WebConfigurator, QStringLiteral("https://configure.quorvane.com/"));
        EXPECT_EQ(settings.WebConfiguratorPartner, QStringLiteral("https://configure.tallyline.com/"));
    }
}

TEST_F(InstallationSettingsTest, AFileThatIsNoRegularFileOrTooLargeGivesTheDefaultsAndAWarning) {
    // A FIFO without a writer would block an ordinary open and read for ever.
    const QString fifo = mFolder.filePath(QStringLiteral("fifo.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The entry stands at the front of a file that is larger than 1 MiB. A reader that merely
    // stopped at a limit would still find large.test, but the file has to be refused as a whole.
    const QString large = mFolder.filePath(QStringLiteral("large.ini"));
    WriteTestFile(large, "[Cloud]\nWebConfigurator=https://large.test/\n" + QByteArray(1 << 20, ';'));
    const QString fits = mFolder.filePath(QStringLiteral("fits.ini"));
    const QByteArray entry = "[Cloud]\nWebConfigurator=https://fits.test/\n";
    // 43 bytes of entry and 1048533 semicolons make exactly 1048576 bytes, so a file of just that
    // size is still accepted. The semicolons form one long comment line.
    WriteTestFile(fits, entry + QByteArray((1 << 20) - entry.size(), ';'));
    // Qt takes a plain function pointer as message handler, so the lambda can capture nothing and
    // the list has to be static. It is cleared first because it outlives a single run of the test.
    static QStringList sWarnings;
    sWarnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& aText) { sWarnings << aText; });
    // The checks up to the end of the test are EXPECT, not ASSERT: leaving early would keep this
    // handler installed for the tests that follow.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), mFolder.path(), large}) {
        sWarnings.clear();
        EXPECT_EQ(ReadInstallationSettings(path).WebConfigurator, QStringLiteral("https://configure.quorvane.com/"))
            << path.toStdString();
        EXPECT_EQ(sWarnings.size(), 1) << path.toStdString();
        // The list is tested first because index 0 of an empty one is out of range.
        EXPECT_TRUE(!sWarnings.isEmpty() && sWarnings[0].contains(path)) << path.toStdString();
    }
    // Neither a file of the full permitted size nor a missing one may cause a warning; a missing
    // file just means the defaults.
    sWarnings.clear();
    EXPECT_EQ(ReadInstallationSettings(fits).WebConfigurator, QStringLiteral("https://fits.test/"));
    EXPECT_EQ(ReadInstallationSettings(mFolder.filePath(QStringLiteral("none.ini"))).WebConfigurator,
              QStringLiteral("https://configure.quorvane.com/"));
    EXPECT_TRUE(sWarnings.isEmpty());
    qInstallMessageHandler(previous);
}

TEST_F(InstallationSettingsTest, EntriesAreRead) {
    // TrustedCaBundle occurs in two groups, so group and key together choose the field. The quotes
    // do not belong to the value, and the hex text 00ff10 gives three bytes, the first of them
    // zero.
    const TInstallationSettings settings = Read("[Tls]\nTrustedCaBundle=\"/opt/ca, with comma.pem\"\n"
                                                "[CodeSigning]\nTrustedCaBundle=/opt/code-signing.pem\n"
                                                "[Protection]\nEntropy=00ff10\nMachineKeyDirectory=/srv/keys\n"
                                                "[Cloud]\nWebConfigurator=https://web.example/configure/\n"
                                                "WebConfiguratorPartner=https://partner.example/configure/\n");
    EXPECT_EQ(settings.TrustedCaBundle, QStringLiteral("/opt/ca, with comma.pem"));
    EXPECT_EQ(settings.CodeSigningTrustedCaBundle, QStringLiteral("/opt/code-signing.pem"));
    EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("00FF10"));
    EXPECT_EQ(settings.MachineKeyDirectory, QStringLiteral("/srv/keys"));
    EXPECT_EQ(settings.WebConfigurator, QStringLiteral("https://web.example/configure/"));
    EXPECT_EQ(settings.WebConfiguratorPartner, QStringLiteral("https://partner.example/configure/"));
}

// Every text entry is read whole, whichever reader reads it: an unquoted comma or semicolon is part of the value.
TEST_F(InstallationSettingsTest, TextEntriesWithCommasAreReadWhole) {
    const QString path = mFolder.filePath(QStringLiteral("quorvane.ini"));
    // Each row pairs an entry with the way to read it back. The lambdas read the file anew on each
    // call and so see what the loop has just written.
    const struct {
        const char* mSection;
        const char* mKey;
        std::function<QString()> mRead;
    } entries[] = {
        {"Tls", "TrustedCaBundle", [&] { return ReadInstallationSettings(path).TrustedCaBundle; }},
        {"CodeSigning", "TrustedCaBundle", [&] { return ReadInstallationSettings(path).CodeSigningTrustedCaBundle; }},
        {"Protection", "MachineKeyDirectory", [&] { return ReadInstallationSettings(path).MachineKeyDirectory; }},
        {"Branding", "HashPhrase", [&] { return ReadInstallationSettings(path).BrandingHashPhrase; }},
        // Relative, so it counts from the settings file's folder.
        {"Pipes", "Directory",
         [&] { return QDir(mFolder.path()).relativeFilePath(ReadStandInSettings(path).PipeDirectory); }},
        {"Registry", "LocalMachineDirectory", [&] { return ReadStandInSettings(path).RegistryLocalMachineDirectory; }},
        {"Services", "TableDirectory", [&] { return ReadStandInSettings(path).ServiceTableDirectory; }},
        {"Shell", "Opener", [&] { return ReadStandInSettings(path).Opener; }},
    };
    // Left is the raw text after the equals sign, right the value expected. Outer blanks go unless
    // they are quoted, so the second row gives "a ,b ; c". In the fourth only the first equals
    // sign of the line ends the key, the enclosing quotes fall away, and the escapes give a quote,
    // a tab and U+00E9. The last row is UTF-8, its literal split so that the e is not drawn into
    // the hex escape.
    const struct {
        const char* mWritten;
        QString mRead;
    } values[] = {
        {"Sealed, with care,by us", QStringLiteral("Sealed, with care,by us")},
        {"  a ,b ; c  ", QStringLiteral("a ,b ; c")},
        {"\"  quoted, blanks \"", QStringLiteral("  quoted, blanks ")},
        {"x=y, \"z\\\"q\"\\t\\x00e9", QStringLiteral("x=y, z\"q\t\u00e9")},
        {"Gr\xc3\xbc\xc3\x9f"
         "e, W\xc3\xa4rme",
         QStringLiteral("Gr\u00fc\u00dfe, W\u00e4rme")},
    };
    for (const auto& entry : entries)
        for (const auto& value : values) {
            // The value stands among things that must not affect it: a comment with a comma before
            // it, a carriage return right after it, and the same key in another group whose value
            // must not win.
            WriteTestFile(path, QByteArray("; comment, with comma\n[") + entry.mSection + "]\n" + entry.mKey + " = " +
                                    value.mWritten + "\r\n[Other]\n" + entry.mKey + "=other\n");
            EXPECT_EQ(entry.mRead(), value.mRead) << entry.mSection << '/' << entry.mKey << ": " << value.mWritten;
        }
}

// The test cloud and the tests write settings with QSettings; what it writes reads back the same.
TEST_F(InstallationSettingsTest, ValuesWrittenByQSettingsReadBackTheSame) {
    const QString path = mFolder.filePath(QStringLiteral("written.ini"));
    // QSettings quotes or escapes many of these characters when it writes, and the reader has to
    // undo that. The last text ends in a character that takes two UTF-16 units in a QString.
    const QString texts[] = {QStringLiteral("plain"),
                             QStringLiteral("a, b,c"),
                             QStringLiteral(" blanks around "),
                             QStringLiteral("semi;colon=equals"),
                             QStringLiteral("quote \" and back\\slash"),
                             QStringLiteral("tab\tline\nbreak\x01control"),
                             QStringLiteral("\u00c4rger \u20ac \U0001F600")};
    for (const QString& text : texts) {
        {
            // The inner block destroys the writer, which makes it store its changes; a read before
            // that could still meet the old content. The part before the slash becomes the group
            // [Branding].
            QSettings writer(path, QSettings::IniFormat);
            writer.setValue(QStringLiteral("Branding/HashPhrase"), text);
        }
        EXPECT_EQ(ReadInstallationSettings(path).BrandingHashPhrase, text) << text.toStdString();
    }
}

TEST_F(InstallationSettingsTest, UnreadableEntropyKeepsTheDefault) {
    // Any other bytes would make every value that the installation's other programs protected unreadable.
    for (const char* entropy : {"3A7C94E25B16C84", "xyz1", "12 34", ""}) {
        const TInstallationSettings settings = Read(QByteArray("[Protection]\nEntropy=") + entropy + "\n");
        EXPECT_EQ(settings.ProtectionEntropy, QByteArray::fromHex("3A7C94E25B16C84F")) << entropy;
    }
}

TEST_F(InstallationSettingsTest, SignInApiAlwaysEndsInASlash) {
    // An empty entry counts as a missing one. A value without a final slash gets one, and a value
    // that has it gets no second.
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

TEST_F(InstallationSettingsTest, MaxDownloadSizeIsAPositiveNumberOfBytes) {
    // 64 MiB, which is 67108864 bytes. The conversion to qint64 comes before the shift, as it must
    // for the 8 << 30 below, which does not fit in an int.
    constexpr qint64 cDefault = qint64(64) << 20;
    // The number has to be positive and fill the whole value: blanks around it are allowed, but
    // 64MB gives the default and not 64. 8589934592 needs more than 32 bits, so it would show a
    // size cut to an int.
    const struct {
        const char* mEntry;
        qint64 mSize;
    } cases[] = {
        {"", cDefault},
        {"[Cloud]\nMaxDownloadSize=1000\n", 1000},
        {"[Cloud]\nMaxDownloadSize= 8589934592 \n", qint64(8) << 30},
        {"[Cloud]\nMaxDownloadSize=0\n", cDefault},
        {"[Cloud]\nMaxDownloadSize=-5\n", cDefault},
        {"[Cloud]\nMaxDownloadSize=64MB\n", cDefault},
    };
    for (const auto& sizeCase : cases)
        EXPECT_EQ(Read(sizeCase.mEntry).MaxDownloadSize, sizeCase.mSize) << sizeCase.mEntry;
}

TEST_F(InstallationSettingsTest, EnvironmentNamesTheFileElseItLiesBesideTheProgram) {
    // The environment belongs to the whole process, so the value is kept and put back for other
    // tests. isNull tells an unset variable from one set to an empty text, which is restored as
    // well.
    const QByteArray saved = qgetenv("QUORVANE_CONFIG");
    ::setenv("QUORVANE_CONFIG", "/somewhere/else.ini", 1);
    EXPECT_EQ(InstallationSettingsPath(), QStringLiteral("/somewhere/else.ini"));
    ::unsetenv("QUORVANE_CONFIG");
    // With an empty folder, both sides of the next check would be /quorvane.ini and agree for the
    // wrong reason.
    EXPECT_FALSE(ProgramFolder().isEmpty());
    EXPECT_EQ(InstallationSettingsPath(), ProgramFolder() + QStringLiteral("/quorvane.ini"));
    if (!saved.isNull())
        ::setenv("QUORVANE_CONFIG", saved.constData(), 1);
}

} // namespace
