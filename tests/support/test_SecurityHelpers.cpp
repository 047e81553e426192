/*
 * Checks the protection of texts, the list of accepted fingerprints and the MD5 helper. Protecting
 * turns a text into Base64 lines; reading back needs the same user key or machine scope and the
 * same entropy, and gives the empty text when anything does not fit. User keys are found through
 * XDG_DATA_HOME, which one test switches for a while. The fingerprint list is shared by the whole
 * process, so its test clears it before and after use.
 */
#include "TestInstallation.h"
#include "Unit_DataProtection.h"
#include "Unit_InstallationSettings.h"
#include "Unit_SecurityHelpers.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Spelled out here, so that a changed installation setting is noticed: texts protected with the
// former entropy would then read as empty.
const QByteArray cFixedEntropy = QByteArray::fromHex("3A7C94E25B16C84F");

class ProtectStringTest : public ::testing::Test {
protected:
    void SetUp() override { TTestInstallation::Get(); }
};

TEST_F(ProtectStringTest, RoundTripsGiveTheTextBack) {
    // The 500 characters fill many Base64 lines, so reading back has to cope with the line breaks.
    // The emoji takes two UTF-16 code units, which must stay together.
    const QString texts[] = {QString(), QStringLiteral("password"), QStringLiteral("ünïcödé \U0001F600 \"q\""),
                             QString(500, QChar('x'))};
    for (const QString& text : texts) {
        const QString protectedText = ProtectString(text);
        EXPECT_FALSE(protectedText.isEmpty()) << "even the empty text protects its zero code unit";
        EXPECT_EQ(UnprotectString(protectedText), text) << text.toStdString();
        EXPECT_EQ(UnprotectStringWithEntropy(ProtectStringWithEntropy(text, CRYPTPROTECT_LOCAL_MACHINE, "extra pass"),
                                             CRYPTPROTECT_LOCAL_MACHINE, "extra pass"),
                  text);
    }
}

TEST_F(ProtectStringTest, FixedEntropyIsTheInstallationSetting) {
    EXPECT_EQ(InstallationSettings().ProtectionEntropy, cFixedEntropy);
    // Shows what ProtectString stands for: user scope, given as flags 0, with the fixed entropy.
    EXPECT_EQ(UnprotectStringWithEntropy(ProtectString(QStringLiteral("a")), 0, cFixedEntropy), QStringLiteral("a"));
}

TEST_F(ProtectStringTest, LocalMachineFormHasNoTerminatorAndReadsBackWithTheFixedEntropy) {
    const QString machine = ProtectStringForLocalMachine(QStringLiteral("sign-in password"));
    EXPECT_EQ(UnprotectStringWithEntropy(machine, CRYPTPROTECT_LOCAL_MACHINE, cFixedEntropy),
              QStringLiteral("sign-in password"));
    // Without the zero code unit the blob is two bytes shorter than the user-scope form of the same text.
    const QString user =
        ProtectStringWithEntropy(QStringLiteral("sign-in password"), CRYPTPROTECT_LOCAL_MACHINE, cFixedEntropy);
    // Removes the line breaks before decoding and counts bytes. Both forms use the same scope and
    // entropy, so the terminator is the one difference: 16 characters are 32 bytes of text in one
    // and 34 in the other.
    const auto decoded = [](const QString& aText) {
        return QByteArray::fromBase64(aText.toLatin1().replace("\r\n", "")).size();
    };
    EXPECT_EQ(decoded(machine) + 2, decoded(user));
}

TEST_F(ProtectStringTest, TextIsCutAtItsFirstZeroCodeUnit) {
    EXPECT_EQ(UnprotectString(ProtectString(QStringLiteral("before") + QChar(0) + QStringLiteral("after"))),
              QStringLiteral("before"));
}

TEST_F(ProtectStringTest, UnreadableTextsGiveTheEmptyText) {
    const QString good = ProtectString(QStringLiteral("secret"));
    QString damaged = good;
    // Always changes the character and keeps it valid Base64, so this case fails on its content
    // and not on its form.
    damaged[10] = damaged[10] == 'A' ? 'B' : 'A';
    const QString cases[] = {
        QString(),
        QStringLiteral("not base64 at all!"),
        good + QStringLiteral("é"),                          // a character the single-byte form lacks
        good.left(20),                                       // cut short
        damaged,                                             // altered
        QString::fromLatin1(QByteArray(60, 'z').toBase64()), // Base64 of something else
    };
    for (const QString& text : cases)
        EXPECT_EQ(UnprotectString(text), QString()) << text.toStdString();
    // The right user with the wrong entropy fails just like a damaged text.
    EXPECT_EQ(UnprotectStringWithEntropy(good, 0, "other entropy"), QString());
}

TEST_F(ProtectStringTest, AnotherUsersKeyGivesTheEmptyText) {
    const QString mine = ProtectString(QStringLiteral("secret"));
    // A copy of its own, which stays valid while the variable is changed below.
    const QByteArray myData = qgetenv("XDG_DATA_HOME");
    ::setenv("XDG_DATA_HOME", (TTestInstallation::Get().Folder() + QStringLiteral("/other-user")).toLocal8Bit(), 1);
    const QString theirs = ProtectString(QStringLiteral("secret"));
    EXPECT_EQ(UnprotectString(mine), QString());
    ::setenv("XDG_DATA_HOME", myData.constData(), 1);
    EXPECT_EQ(UnprotectString(theirs), QString());
    // Readable again after the switch back, so the first user's key was kept and not replaced by a
    // new one.
    EXPECT_EQ(UnprotectString(mine), QStringLiteral("secret"));
}

TEST_F(ProtectStringTest, LinesBreakAfterEvery76CharactersAlsoAfterAFullLastLine) {
    // 41 characters and the zero code unit are 84 bytes; with the 30 bytes of the blob's frame that is 114 bytes,
    // exactly 152 Base64 characters.
    const QString full = ProtectString(QString(41, QChar('p')));
    // A break after the second full line leaves an empty third part, hence three parts for 152
    // characters.
    const QStringList fullLines = full.split(QStringLiteral("\r\n"));
    ASSERT_EQ(fullLines.size(), 3) << full.toStdString();
    EXPECT_EQ(fullLines[0].size(), 76);
    EXPECT_EQ(fullLines[1].size(), 76);
    EXPECT_TRUE(fullLines[2].isEmpty());

    // Here 101 code units and the frame are 232 bytes, or 312 Base64 characters: four full lines
    // of 76 and a last one of 8 with no break after it.
    const QString longer = ProtectString(QString(100, QChar('p')));
    const QStringList lines = longer.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 3);
    for (int i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 76);
    EXPECT_GT(lines.last().size(), 0);
    EXPECT_LT(lines.last().size(), 76);

    // 34 bytes give 48 characters, which fit on one line.
    const QString shortText = ProtectString(QStringLiteral("x"));
    EXPECT_LT(shortText.size(), 76);
    EXPECT_FALSE(shortText.contains(QChar('\r')));
}

TEST(FingerprintWhitelistTest, KeepsTrimmedTextsOnceIgnoringCase) {
    ClearWhitelistedFingerprints();
    // The first spelling is the one kept, without its surrounding blanks. The lower-case repeat
    // and the two blank texts add nothing, and the order of adding remains.
    AddWhitelistedFingerprint(QStringLiteral("  AB:CD:EF \t"));
    AddWhitelistedFingerprint(QStringLiteral("ab:cd:ef"));
    AddWhitelistedFingerprint(QStringLiteral("   "));
    AddWhitelistedFingerprint(QString());
    AddWhitelistedFingerprint(QStringLiteral("12:34"));
    EXPECT_EQ(WhitelistedFingerprints(), (QStringList{QStringLiteral("AB:CD:EF"), QStringLiteral("12:34")}));
    ClearWhitelistedFingerprints();
    EXPECT_TRUE(WhitelistedFingerprints().isEmpty());
}

TEST(Md5HexTest, DigestsTheAsciiForm) {
    const struct {
        QString Text;
        const char* Digest;
    } cases[] = {
        {QString(), "D41D8CD98F00B204E9800998ECF8427E"},
        {QStringLiteral("abc"), "900150983CD24FB0D6963F7D28E17F72"},
        {QStringLiteral("é"), "D1457B72C3FB323A2671125AEF3EAB5D"},            // "?"
        {QStringLiteral("a\U0001F600b"), "0166D849F21A9D699D896EA2A79A375F"}, // "a?b": one character, one "?"
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Md5Hex(testCase.Text), QString::fromLatin1(testCase.Digest)) << testCase.Text.toStdString();
}

} // namespace
