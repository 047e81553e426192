/*
 * Tests the hash that seals a branding file and the loading of such a file into the global brand
 * settings. UpdateHash writes the seal over the Config object, Check returns an empty text for an
 * accepted file or else the reason for refusal, and LoadBrandingConfig raises that reason as an
 * exception. ExpectedHash recomputes the seal from a hand-written text, so the unit is not merely
 * compared with itself. The brand settings are shared by all tests, so the loading fixture puts
 * them back after each one.
 */
#include "TestInstallation.h"
#include "Unit_BrandingConfig.h"

#include "Unit_InstallationSettings.h"
#include "Unit_JsonModel.h"

#include <QCryptographicHash>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The seal computed independently of the unit: MD5 over the phrase and the given seal text, upper-case hex.
QString ExpectedHash(const QString& aSealText) {
    // toLatin1 would keep a letter such as "ö" as a byte of its own, so the text passed in must
    // already hold "?" in its place.
    const QByteArray bytes = (InstallationSettings().BrandingHashPhrase + aSealText).toLatin1();
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex().toUpper());
}

// Gives an empty string when there is no Hash pair, which then fails the caller's comparison
// instead of crashing it.
QString HashOf(const QString& aBrandingText) {
    TJsonValue root;
    EXPECT_TRUE(JsonParse(aBrandingText, root));
    const TJsonValue* hash = root.Find(QStringLiteral("Hash"));
    return hash != nullptr ? hash->Text() : QString();
}

// The seal's phrase is an installation setting: read from the test installation, never from the machine's.
class BrandingConfigTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TTestInstallation::Get(); }
};

TEST_F(BrandingConfigTest, CheckResultsInOrder) {
    // The text has no Hash yet; UpdateHash adds one.
    const QString valid = TBrandingConfig::UpdateHash(QStringLiteral(R"({"Config":{"Product":"Acme Dial"}})"));
    QString changed = valid;
    // One letter differs and the length stays the same, so only the hash can reveal the change.
    changed.replace(QStringLiteral("Acme Dial"), QStringLiteral("Acme Dian"));
    QString lowerCase = valid;
    lowerCase.replace(HashOf(valid), HashOf(valid).toLower());
    // A hash made of digits alone would look the same in lower case, and the case below would then
    // test nothing.
    ASSERT_NE(lowerCase, valid);

    // The cases follow the order of the checks. A single space is not empty, so it fails as JSON.
    // A Config that is a string counts as not found, and this is reported before the Hash is
    // judged. An empty Config object is enough to get to the hash, where a missing one gives the
    // same text as a wrong one.
    const struct {
        QString mText;
        QString mResult;
    } cases[] = {
        {QString(), QStringLiteral("Empty configuration file")},
        {QStringLiteral("{\"Config\":"), QStringLiteral("Invalid json")},
        {QStringLiteral(" "), QStringLiteral("Invalid json")},
        {QStringLiteral(R"({"Hash":"00"})"), QStringLiteral("Could not find Config pair")},
        {QStringLiteral(R"({"Config":"Product=Acme"})"), QStringLiteral("Could not find Config pair")},
        {QStringLiteral(R"({"Config":{}})"), QStringLiteral("Invalid hash")},
        {changed, QStringLiteral("Invalid hash")},
        {lowerCase, QStringLiteral("Invalid hash")},
        {valid, QString()},
    };
    for (const auto& checkCase : cases)
        EXPECT_EQ(TBrandingConfig::Check(checkCase.mText), checkCase.mResult) << checkCase.mText.toStdString();

    // A JSON array is no branding file: the failure's own text follows "Exception: ".
    EXPECT_TRUE(TBrandingConfig::Check(QStringLiteral("[1]")).startsWith(QStringLiteral("Exception: ")));
}

// The seal covers the decoded values in file order: only a double quote is escaped, numbers stay as written,
// characters outside ASCII count as "?".
TEST_F(BrandingConfigTest, SealIsComputedOverTheCompactDecodedForm) {
    // Both Product pairs must enter the seal, in their places, and the spaces between the tokens
    // must not.
    const QString file = QStringLiteral(R"({ "Config" : { "Product" : "a\\b", "Quote" : "say \"hi\"", )"
                                        R"("Url" : "https:\/\/x", "Tab" : "a\tb", "Name" : "Bj\u00F6rn", )"
                                        R"("Size" : 5.10, "List" : [ true, null, -1e3 ], "Product" : "second" } })");
    // This is an ordinary literal, unlike the raw one above: "\\b" is one backslash and a "b", and
    // "\t" is a real tab. Both stand unescaped in the sealed text, while the quotes around "hi"
    // keep their backslash.
    const QString seal = QStringLiteral("{\"Product\":\"a\\b\",\"Quote\":\"say \\\"hi\\\"\",\"Url\":\"https://x\","
                                        "\"Tab\":\"a\tb\",\"Name\":\"Bj?rn\",\"Size\":5.10,\"List\":[true,null,-1e3],"
                                        "\"Product\":\"second\"}");
    EXPECT_EQ(HashOf(TBrandingConfig::UpdateHash(file)), ExpectedHash(seal));
}

TEST_F(BrandingConfigTest, UpdateHashReplacesTheHashAndReadsBackAccepted) {
    // Two Hash pairs, one before and one after Config: both must go, and a single new one is added
    // at the end, which leaves three pairs.
    const QString updated = TBrandingConfig::UpdateHash(QStringLiteral(
        R"({"Hash":"old","Config":{"Product":"back\\slash \"quoted\"\n","Colour":"\u00E9"},"Other":1,"Hash":"older"})"));
    TJsonValue root;
    ASSERT_TRUE(JsonParse(updated, root));
    ASSERT_EQ(root.Count(), 3);
    EXPECT_EQ(root.Names()[0], QStringLiteral("Config"));
    EXPECT_EQ(root.Names()[1], QStringLiteral("Other"));
    EXPECT_EQ(root.Names()[2], QStringLiteral("Hash"));
    // Backslash, quotes and line break survive being read and written again, so updating the hash
    // does not alter the settings.
    EXPECT_EQ(root.Find(QStringLiteral("Config"))->Find(QStringLiteral("Product"))->Text(),
              QStringLiteral("back\\slash \"quoted\"\n"));
    EXPECT_EQ(TBrandingConfig::Check(updated), QString());

    // Without a Config there is nothing to seal, so this throws instead of returning a text.
    EXPECT_THROW(TBrandingConfig::UpdateHash(QStringLiteral(R"({"Hash":"x"})")), std::runtime_error);
}

// Loads branding files from a temporary folder of its own for each test, so no file carries over
// from one test to the next.
class BrandingLoadTest : public BrandingConfigTest {
protected:
    void SetUp() override { ASSERT_TRUE(mFolder.isValid()); }
    // Loading writes to global variables, so the defaults are set again here. A test that loads a
    // further setting has to add it to this list, or later tests see its value.
    void TearDown() override {
        BrandProduct = QStringLiteral("Palvoro Tallyline");
        BrandSigninMethod = QStringLiteral("Helvaro");
        BrandProductHeader = QStringLiteral("Tallyline");
        BrandApplication = QStringLiteral("Palvoro Tallyline Configuration Tool");
        BrandWebsiteAddress.clear();
        BrandFontBold = QStringLiteral("Segoe UI");
    }
    // The file is closed when the function returns, so its bytes are on disk before a test loads
    // it.
    void WriteFile(const QByteArray& aBytes) {
        QFile file(mFolder.path() + QStringLiteral("/branding.config"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(aBytes);
    }
    QTemporaryDir mFolder;
};

TEST_F(BrandingLoadTest, MissingFileKeepsTheDefaults) {
    // Having no branding file is a normal state and not an error.
    EXPECT_NO_THROW(LoadBrandingConfig(mFolder.path()));
    EXPECT_EQ(BrandProduct, QStringLiteral("Palvoro Tallyline"));
    EXPECT_EQ(BrandPasswordEncryption, QStringLiteral("none"));
    EXPECT_EQ(BrandClientApplication, QString());
}

TEST_F(BrandingLoadTest, RefusedFileRaisesTheCheckTextAndChangesNothing) {
    // The hash has the right length and upper-case digits, so it is refused for its value and not
    // for its form.
    WriteFile(R"({"Config":{"Product":"Acme Dial"},"Hash":"0123456789ABCDEF0123456789ABCDEF"})");
    try {
        LoadBrandingConfig(mFolder.path());
        FAIL() << "a file with a wrong hash was accepted";
    } catch (const std::runtime_error& aError) {
        EXPECT_STREQ(aError.what(), "Invalid hash");
    }
    // The file's "Acme Dial" has not been taken over: the check comes before any setting is
    // assigned.
    EXPECT_EQ(BrandProduct, QStringLiteral("Palvoro Tallyline"));
}

TEST_F(BrandingLoadTest, AcceptedFileSetsOnlyItsStringSettings) {
    // Product is a number and FontBold is null, so both keep their defaults; Unknown matches no
    // setting and is passed over. The other three are strings and are taken.
    const QString text = TBrandingConfig::UpdateHash(QStringLiteral(
        R"({"Config":{"Product":5,"SigninMethod":"Okta","ProductHeader":"Dial","WebsiteAddress":"https://acme.example",)"
        R"("FontBold":null,"Unknown":"x"}})"));
    // Written in UTF-16 with its byte-order mark, as an editor on Windows may save it.
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    WriteFile(encoder.encode(text));
    // The seal was computed before the text was encoded. It covers characters and not file bytes,
    // so the file is still accepted once the loader has decoded it.
    LoadBrandingConfig(mFolder.path());
    EXPECT_EQ(BrandProduct, QStringLiteral("Palvoro Tallyline"));
    EXPECT_EQ(BrandSigninMethod, QStringLiteral("Okta"));
    EXPECT_EQ(BrandProductHeader, QStringLiteral("Dial"));
    EXPECT_EQ(BrandWebsiteAddress, QStringLiteral("https://acme.example"));
    EXPECT_EQ(BrandFontBold, QStringLiteral("Segoe UI"));
    // The file does not mention this setting, and an absent one keeps its default too.
    EXPECT_EQ(BrandApplication, QStringLiteral("Palvoro Tallyline Configuration Tool"));
}

} // namespace
