/*
 * Keeps the tool's settings in the registry: sign-in data, language, session cookie, pipe pass,
 * test values for call fields and the exporter's start-up entry. Most of them lie under one tool
 * key built from the product name, the test values in a subkey of it. Secrets pass through the
 * protection helpers on the way in and out, so each reader must undo exactly what its writer did.
 * Sign-in data can also arrive through a separate client key, which is read once, ahead of the
 * tool key, and then deleted.
 */
#include "Unit_RegistrySettings.h"

#include "Unit_BrandingConfig.h"
#include "Unit_DataProtection.h"
#include "Unit_InstallationSettings.h"
#include "Unit_QuorvaneConfiguration2014Translator.h"
#include "Unit_Registry.h"
#include "Unit_SecurityHelpers.h"

#include <stdexcept>

namespace {

constexpr TRegistryRoot cUser = TRegistryRoot::HKEY_CURRENT_USER;
// Windows starts the programs listed under this key when the user signs in.
const QString cRunKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run");

// Registry value names of the call-field test values, with their call fields.
const std::pair<QString, QString> cTestScriptValues[] = {
    {QStringLiteral("Number"), QStringLiteral("Caller number")},
    {QStringLiteral("NumberName"), QStringLiteral("Caller name")},
    {QStringLiteral("Device"), QStringLiteral("Device number")},
    {QStringLiteral("DeviceName"), QStringLiteral("Device name")},
    {QStringLiteral("DDI"), QStringLiteral("Ddi number")},
    {QStringLiteral("DDIName"), QStringLiteral("Ddi name")},
};

QString TestScriptValuesKey() {
    return ToolRegistryKey() + QStringLiteral("\\TestScriptValues");
}

// A missing text reads as empty, as the registry's text reading gives it.
QString ReadText(const QString& aKey, const QString& aName) {
    return RegistryReadString(cUser, aKey, aName).value_or(QString());
}

// Overwrites both fields even when the values are missing. RememberMe is left to the caller, since
// the client key is read without it.
void ReadCredentials(const QString& aKey, TSignInFormData& aData) {
    aData.Username = ReadText(aKey, QStringLiteral("Username"));
    aData.Password = UnprotectString(ReadText(aKey, QStringLiteral("Password")));
}

} // namespace

QString ToolRegistryKey() {
    return ToolRegistryKey(BrandProduct);
}

// Taking the product as a parameter lets ReadPipeExtraPass reach the key of another product's
// tool.
QString ToolRegistryKey(const QString& aProduct) {
    return QStringLiteral("Software\\") + aProduct + QStringLiteral("\\Quorvane Configuration Tool");
}

// Has four outcomes: the client key wins if present; without a tool key aData is reset; a tool key
// without RememberMe leaves aData as it came in; otherwise aData is filled from the tool key.
void ReadSignInData(TSignInFormData& aData) {
    if (RegistryKeyExists(cUser, ClientSignInRegistryKey)) {
        aData.RememberMe = true;
        // Handed over once: the tool key is not read this time.
        ReadCredentials(ClientSignInRegistryKey, aData);
        // Deleted only after the credentials are read, so that the next call goes to the tool key.
        // Nothing is copied there; that takes a call of WriteSignInData.
        RegistryDeleteKey(ClientSignInRegistryKey);
        return;
    }
    const QString key = ToolRegistryKey();
    if (!RegistryKeyExists(cUser, key)) {
        aData = TSignInFormData();
        return;
    }
    const std::optional<quint32> rememberMe = RegistryReadDWord(cUser, key, QStringLiteral("RememberMe"));
    // The key also holds the language and other settings, so its existence alone does not mean
    // that sign-in data was stored.
    if (!rememberMe)
        return;
    aData.RememberMe = *rememberMe != 0;
    ReadCredentials(key, aData);
}

void WriteSignInData(const TSignInFormData& aData) {
    const QString key = ToolRegistryKey();
    RegistryWriteDWord(key, QStringLiteral("RememberMe"), aData.RememberMe ? 1 : 0);
    RegistryWriteString(key, QStringLiteral("Username"), aData.Username);
    // Without RememberMe an empty text replaces the password, so that one stored earlier does not
    // remain. The user name is kept either way.
    RegistryWriteString(key, QStringLiteral("Password"), aData.RememberMe ? ProtectString(aData.Password) : QString());
}

void ClearSignInData(TSignInFormData& aData) {
    const QString key = ToolRegistryKey();
    if (!RegistryKeyExists(cUser, key))
        return;
    // Deletes single values and not the key, because settings such as LanguageId share it. A later
    // ReadSignInData then finds no RememberMe and leaves its record unchanged.
    for (const char* name : {"RememberMe", "Username", "Password", "Email", "RefreshToken", "Site"})
        RegistryDeleteValue(key, QString::fromLatin1(name));
    aData.Username.clear();
    aData.Password.clear();
}

// With no stored value the translator stays in the language it already has. Going through
// SetLanguageId switches Qt's own texts as well.
void ReadLanguageId(TQuorvaneConfiguration2014Translator& aTranslator) {
    const std::optional<quint32> languageId = RegistryReadDWord(cUser, ToolRegistryKey(), QStringLiteral("LanguageId"));
    if (languageId)
        aTranslator.SetLanguageId(static_cast<quint16>(*languageId));
}

void WriteLanguageId(quint16 aLanguageId) {
    RegistryWriteDWord(ToolRegistryKey(), QStringLiteral("LanguageId"), aLanguageId);
}

QString ReadSessionCookie() {
    return UnprotectString(ReadText(ToolRegistryKey(), QStringLiteral("SessionCookie")));
}

void WriteSessionCookie(const QString& aSessionCookie) {
    RegistryWriteString(ToolRegistryKey(), QStringLiteral("SessionCookie"), ProtectString(aSessionCookie));
}

// Treats the bytes as UTF-16 units so that they can be protected as text: 32 bytes become 16
// units. The length should be even, as the halving drops an odd last byte. Flag and entropy must
// match those in ReadPipeExtraPass.
void WritePipeExtraPass(const QByteArray& aExtraPass) {
    const QString guid =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(aExtraPass.constData()), aExtraPass.size() / 2);
    RegistryWriteString(
        ToolRegistryKey(), QStringLiteral("ExtraPass"),
        ProtectStringWithEntropy(guid, CRYPTPROTECT_LOCAL_MACHINE, InstallationSettings().ProtectionEntropy));
}

QByteArray ReadPipeExtraPass(const QString& aProduct) {
    const QString guid =
        UnprotectStringWithEntropy(ReadText(ToolRegistryKey(aProduct), QStringLiteral("ExtraPass")),
                                   CRYPTPROTECT_LOCAL_MACHINE, InstallationSettings().ProtectionEntropy);
    // Turns each unit back into two bytes, 16 units into 32 bytes. The array copies them, so it
    // does not depend on guid after the return.
    return QByteArray(reinterpret_cast<const char*>(guid.utf16()), guid.size() * 2);
}

void ReadTestScriptValues(TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields) {
    const QString key = TestScriptValuesKey();
    // Without the key the caller's fields stay as they are. With it all six are set, a missing
    // value as empty text.
    if (!RegistryKeyExists(cUser, key))
        return;
    for (const auto& [name, callField] : cTestScriptValues)
        SetIdentifierValue(aCallFields, callField, ReadText(key, name));
}

void WriteTestScriptValues(const TQuorvane2014CommunicationIdentifierValueRecordArray& aCallFields) {
    const QString key = TestScriptValuesKey();
    for (const auto& [name, callField] : cTestScriptValues)
        RegistryWriteString(key, name, GetIdentifierValue(aCallFields, callField, QString()).toString());
}

// Leaves the credentials where ReadSignInData looks first. RememberMe is not written, because that
// reader sets it itself for this key.
void WriteClientSignInData(const QString& aUsername, const QString& aPassword) {
    RegistryWriteString(ClientSignInRegistryKey, QStringLiteral("Username"), aUsername);
    RegistryWriteString(ClientSignInRegistryKey, QStringLiteral("Password"), ProtectString(aPassword));
}

// A path sets the entry, an empty path removes it. The value name must be built the same way in
// both cases, or removal would miss the entry.
void SetOutlookExporterAutoRun(const QString& aPath) {
    const QString name = BrandProductHeader + QStringLiteral(" Outlook Exporter");
    if (aPath.isEmpty()) {
        if (RegistryKeyExists(cUser, cRunKey))
            RegistryDeleteValue(cRunKey, name);
        return;
    }
    // A failed write is reported by an exception, so callers that set a path have to be ready for
    // it.
    if (!RegistryWriteString(cRunKey, name, aPath))
        throw std::runtime_error("The start-up entry of the Outlook exporter could not be written");
}
