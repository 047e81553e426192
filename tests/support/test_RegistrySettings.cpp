/*
 * Checks what the tool keeps in the current user's registry between runs: sign-in data, language,
 * session cookie, pipe pass, test script values and a start-up entry. The fixture points
 * XDG_CONFIG_HOME at a new folder, so the functions under test and the raw registry calls meet in
 * the same empty registry. A typical test writes through one function, looks at the raw stored
 * value and reads it back through the matching function. Protected values also depend on
 * XDG_DATA_HOME, which one test changes to act as another user.
 */
#include "TestInstallation.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DataProtection.h"
#include "Unit_InstallationSettings.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_Registry.h"
#include "Unit_RegistrySettings.h"
#include "Unit_SecurityHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

constexpr TRegistryRoot cUser = TRegistryRoot::HKEY_CURRENT_USER;
// Written out in full, so that the tests can look at raw values without relying on
// ToolRegistryKey, which is itself compared with it.
const QString cToolKey = QStringLiteral("Software\\Palvoro Tallyline\\Quorvane Configuration Tool");

// Sets an environment variable for one test and puts the old value back.
class TScopedEnvironment {
public:
    // The old value must be read before the body overwrites it, which the initialiser list
    // ensures. Only the pointer to the name is kept, so the name must outlive the object; the
    // callers pass literals.
    TScopedEnvironment(const char* aName, const QString& aValue) : mName(aName), mOld(qgetenv(aName)) {
        qputenv(aName, aValue.toLocal8Bit());
    }
    // Nested objects for the same variable must go in reverse order, as scopes do by themselves;
    // otherwise an inner value would be put back last.
    ~TScopedEnvironment() { qputenv(mName, mOld); }

private:
    const char* mName;
    QByteArray mOld;
};

// Each test gets an empty registry of its own.
class RegistrySettingsTest : public testing::Test {
protected:
    // Runs before the first fixture object is built, so the installation is there before mRegistry
    // redirects the registry.
    static void SetUpTestSuite() { TTestInstallation::Get(); }

    // Tells a value that is absent from one that is stored empty. The tests need both: a password
    // not to be remembered is stored empty, while clearing deletes the value.
    QString StoredText(const QString& aKey, const QString& aName) const {
        return RegistryReadString(cUser, aKey, aName).value_or(QStringLiteral("<missing>"));
    }

    // Must be declared before mRegistry, which uses its path. Destruction runs the other way
    // round, so the variable is put back before the folder is removed.
    QTemporaryDir mConfigHome;
    TScopedEnvironment mRegistry{"XDG_CONFIG_HOME", mConfigHome.path()};
};

TEST_F(RegistrySettingsTest, RememberedCredentialsRoundTripWithTheirPasswordProtected) {
    EXPECT_EQ(ToolRegistryKey(), cToolKey);
    WriteSignInData({true, QStringLiteral("jan@example.com"), QStringLiteral("Geheim-123")});
    // Reads past ReadSignInData to the stored form, because a round trip alone would also succeed
    // with a plain password.
    const QString stored = StoredText(cToolKey, QStringLiteral("Password"));
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("Geheim")));
    TSignInFormData read;
    ReadSignInData(read);
    EXPECT_TRUE(read.RememberMe);
    EXPECT_EQ(read.Username, QStringLiteral("jan@example.com"));
    EXPECT_EQ(read.Password, QStringLiteral("Geheim-123"));

    // Without remember-me the user name stays and the password is stored empty.
    WriteSignInData({false, QStringLiteral("jan@example.com"), QStringLiteral("Geheim-123")});
    EXPECT_EQ(StoredText(cToolKey, QStringLiteral("Password")), QString());
    // The record still holds "Geheim-123" from the first read, so the empty password below shows
    // that reading overwrites it.
    ReadSignInData(read);
    EXPECT_FALSE(read.RememberMe);
    EXPECT_EQ(read.Username, QStringLiteral("jan@example.com"));
    EXPECT_EQ(read.Password, QString());
}

TEST_F(RegistrySettingsTest, HandOverKeyWinsOnceAndIsDeleted) {
    WriteSignInData({false, QStringLiteral("jan"), QString()});
    // Goes to a key of its own and leaves the tool key with "jan" as it is. Both are present when
    // the first read below has to choose.
    WriteClientSignInData(QStringLiteral("piet"), QStringLiteral("pw-piet"));
    EXPECT_NE(StoredText(ClientSignInRegistryKey, QStringLiteral("Password")), QStringLiteral("pw-piet"));

    TSignInFormData read;
    ReadSignInData(read);
    // The hand-over passes no such flag, yet its data counts as remembered.
    EXPECT_TRUE(read.RememberMe);
    EXPECT_EQ(read.Username, QStringLiteral("piet"));
    EXPECT_EQ(read.Password, QStringLiteral("pw-piet"));
    EXPECT_FALSE(RegistryKeyExists(cUser, ClientSignInRegistryKey));

    // The first read deleted the hand-over key, so this one falls back to the tool key, including
    // its flag.
    ReadSignInData(read);
    EXPECT_FALSE(read.RememberMe);
    EXPECT_EQ(read.Username, QStringLiteral("jan"));
}

TEST_F(RegistrySettingsTest, PasswordProtectedByAnotherUserReadsEmpty) {
    QString foreign;
    {
        // The key that protects a user's texts depends on XDG_DATA_HOME, so another folder acts as
        // another user. The block ends before the read, which puts this user's folder back.
        QTemporaryDir otherUserData;
        TScopedEnvironment otherUser("XDG_DATA_HOME", otherUserData.path());
        foreign = ProtectString(QStringLiteral("copied"));
    }
    ASSERT_FALSE(foreign.isEmpty());
    // Written value by value, because WriteSignInData would protect the password with this user's
    // own key. An unreadable password costs the password alone; the flag and the name still
    // arrive.
    RegistryWriteDWord(cToolKey, QStringLiteral("RememberMe"), 1);
    RegistryWriteString(cToolKey, QStringLiteral("Username"), QStringLiteral("jan"));
    RegistryWriteString(cToolKey, QStringLiteral("Password"), foreign);
    TSignInFormData read;
    ReadSignInData(read);
    EXPECT_TRUE(read.RememberMe);
    EXPECT_EQ(read.Username, QStringLiteral("jan"));
    EXPECT_EQ(read.Password, QString());
}

TEST_F(RegistrySettingsTest, ReadingStopsWhereTheStoredValuesEnd) {
    TSignInFormData typed{true, QStringLiteral("typed"), QStringLiteral("typed-pw")};
    // No tool key: nothing remembered.
    TSignInFormData read = typed;
    // A missing tool key resets the record, although it came in filled with typed values.
    ReadSignInData(read);
    EXPECT_FALSE(read.RememberMe);
    EXPECT_EQ(read.Username, QString());

    // A tool key without "RememberMe" leaves the fields as they were; clearing does not touch other values.
    WriteLanguageId(cLanguageIdDutch);
    // Filled again, because the read above emptied it.
    read = typed;
    ReadSignInData(read);
    EXPECT_EQ(read.Username, QStringLiteral("typed"));
    EXPECT_EQ(read.Password, QStringLiteral("typed-pw"));

    WriteSignInData({true, QStringLiteral("jan"), QStringLiteral("pw")});
    RegistryWriteString(cToolKey, QStringLiteral("RefreshToken"), QStringLiteral("left by an old version"));
    // Empties the record and deletes four values, among them "RefreshToken", which WriteSignInData
    // does not store. The language in the same key has to survive, so deleting the whole key would
    // be wrong.
    ClearSignInData(read);
    EXPECT_EQ(read.Username, QString());
    EXPECT_EQ(read.Password, QString());
    for (const char* name : {"RememberMe", "Username", "Password", "RefreshToken"})
        EXPECT_EQ(StoredText(cToolKey, QString::fromLatin1(name)), QStringLiteral("<missing>")) << name;
    EXPECT_EQ(RegistryReadDWord(cUser, cToolKey, QStringLiteral("LanguageId")), cLanguageIdDutch);
}

TEST_F(RegistrySettingsTest, ClearingWithoutToolKeyKeepsTheFormFields) {
    TSignInFormData typed{false, QStringLiteral("typed"), QStringLiteral("typed-pw")};
    ClearSignInData(typed);
    EXPECT_EQ(typed.Username, QStringLiteral("typed"));
    EXPECT_EQ(typed.Password, QStringLiteral("typed-pw"));
    // Clearing must not create the key either, since a read then behaves differently with an empty
    // key than with none.
    EXPECT_FALSE(RegistryKeyExists(cUser, cToolKey));
}

TEST_F(RegistrySettingsTest, StoredLanguageWinsOverTheLocale) {
    TQuorvaneConfiguration2014Translator translator;
    // A known starting point: the first read finds no stored id and has to leave this one in
    // place.
    translator.SetLanguageId(cLanguageIdEnglish);
    ReadLanguageId(translator);
    EXPECT_EQ(translator.LanguageId(), cLanguageIdEnglish);
    WriteLanguageId(cLanguageIdDutch);
    ReadLanguageId(translator);
    EXPECT_EQ(translator.LanguageId(), cLanguageIdDutch);
    // Shows that reading the id also switches the texts, not just the number.
    EXPECT_EQ(translator.Translate(QStringLiteral("Sign in")), QStringLiteral("Aanmelden"));
}

TEST_F(RegistrySettingsTest, SessionCookieAndExtraPassAreStoredProtected) {
    EXPECT_EQ(ReadSessionCookie(), QString());
    WriteSessionCookie(QStringLiteral("cookie-value"));
    EXPECT_FALSE(StoredText(cToolKey, QStringLiteral("SessionCookie")).contains(QStringLiteral("cookie")));
    EXPECT_EQ(ReadSessionCookie(), QStringLiteral("cookie-value"));

    const QString guid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    // The pass is the UTF-16 form of the text without a terminator: 38 characters make 76 bytes.
    WritePipeExtraPass(QByteArray(reinterpret_cast<const char*>(guid.utf16()), guid.size() * 2));
    const QString stored = StoredText(cToolKey, QStringLiteral("ExtraPass"));
    EXPECT_FALSE(stored.contains(QStringLiteral("6F9619FF")));
    // Where the local service looks: machine scope, the fixed entropy.
    EXPECT_EQ(UnprotectStringWithEntropy(stored, CRYPTPROTECT_LOCAL_MACHINE, InstallationSettings().ProtectionEntropy),
              guid);
    // The scope alone does not open the value; with other entropy the result is the empty text,
    // not an error.
    EXPECT_EQ(UnprotectStringWithEntropy(stored, CRYPTPROTECT_LOCAL_MACHINE, QByteArray("other")), QString());
    // What the service reads back is the key itself; another product has none.
    EXPECT_EQ(ReadPipeExtraPass(BrandProduct),
              QByteArray(reinterpret_cast<const char*>(guid.utf16()), guid.size() * 2));
    EXPECT_EQ(ReadPipeExtraPass(QStringLiteral("Other Product")), QByteArray());
}

TEST_F(RegistrySettingsTest, TestScriptValuesRoundTrip) {
    TQuorvane2014CommunicationIdentifierValueRecordArray callFields;
    // With nothing stored, reading adds no fields at all, not even empty ones.
    ReadTestScriptValues(callFields);
    EXPECT_TRUE(callFields.empty());

    const QStringList fields = {"Caller number", "Caller name", "Device number", "Device name",
                                "Ddi number",    "Ddi name",    "Start time"};
    for (const QString& field : fields)
        SetIdentifierValue(callFields, field, field + QStringLiteral(" value"));
    WriteTestScriptValues(callFields);
    // Stored names differ from the field names: "Ddi name" is kept as "DDIName", and "Caller name"
    // as "NumberName", which is deleted below.
    EXPECT_EQ(StoredText(cToolKey + QStringLiteral("\\TestScriptValues"), QStringLiteral("DDIName")),
              QStringLiteral("Ddi name value"));
    RegistryDeleteValue(cToolKey + QStringLiteral("\\TestScriptValues"), QStringLiteral("NumberName"));

    // Filled beforehand to show both outcomes. "Caller name" has lost its stored value and is
    // overwritten with the empty text, while "Start time" is not read back and keeps "now".
    TQuorvane2014CommunicationIdentifierValueRecordArray read;
    SetIdentifierValue(read, QStringLiteral("Caller name"), QStringLiteral("Sample Caller"));
    SetIdentifierValue(read, QStringLiteral("Start time"), QStringLiteral("now"));
    ReadTestScriptValues(read);
    for (const QString& field : fields.mid(0, 6)) {
        const QString expected = field == QStringLiteral("Caller name") ? QString() : field + QStringLiteral(" value");
        EXPECT_EQ(GetIdentifierValue(read, field, QStringLiteral("<none>")).toString(), expected)
            << field.toStdString();
    }
    EXPECT_EQ(GetIdentifierValue(read, QStringLiteral("Start time"), QString()).toString(), QStringLiteral("now"));
}

TEST_F(RegistrySettingsTest, OutlookExporterStartsWithTheSessionUntilStopped) {
    const QString runKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    SetOutlookExporterAutoRun(QStringLiteral("/opt/quorvane/outlook-exporter"));
    EXPECT_EQ(StoredText(runKey, QStringLiteral("Tallyline Outlook Exporter")),
              QStringLiteral("/opt/quorvane/outlook-exporter"));
    // An empty command deletes the entry; an empty value is not left behind.
    SetOutlookExporterAutoRun(QString());
    EXPECT_EQ(StoredText(runKey, QStringLiteral("Tallyline Outlook Exporter")), QStringLiteral("<missing>"));
}

// A registry that cannot be written: every operation goes on silently, except the exporter's start-up entry.
TEST_F(RegistrySettingsTest, FailuresAreSwallowedExceptTheExportersEntry) {
    // An ordinary file stands where a folder would be needed, so nothing can be created below it.
    // Unlike missing permissions, this also stops a test run by root.
    QFile blocker(mConfigHome.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    TScopedEnvironment unwritable("XDG_CONFIG_HOME", blocker.fileName() + QStringLiteral("/config"));

    TSignInFormData data{true, QStringLiteral("jan"), QStringLiteral("pw")};
    EXPECT_NO_THROW(WriteSignInData(data));
    EXPECT_NO_THROW(WriteSessionCookie(QStringLiteral("c")));
    EXPECT_NO_THROW(WriteClientSignInData(QStringLiteral("jan"), QStringLiteral("pw")));
    EXPECT_NO_THROW(ClearSignInData(data));
    // Nothing could be stored, so this read finds no tool key and resets the record that came in
    // with "jan".
    ReadSignInData(data);
    EXPECT_EQ(data.Username, QString());
    EXPECT_EQ(ReadSessionCookie(), QString());
    EXPECT_THROW(SetOutlookExporterAutoRun(QStringLiteral("/opt/exporter")), std::runtime_error);
}

} // namespace
