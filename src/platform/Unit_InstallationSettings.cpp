#include "Unit_InstallationSettings.h"

#include "Unit_ProgramFolder.h"

#include <QSettings>

#include <cctype>

namespace {

const QString cDefaultTrustedCaBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
const QByteArray cDefaultProtectionEntropy = QByteArrayLiteral("\x3A\x7C\x94\xE2\x5B\x16\xC8\x4F");
const QString cDefaultMachineKeyDirectory = QStringLiteral("/var/lib/quorvane/protection");
const QString cDefaultBrandingHashPhrase = QStringLiteral("Branding settings of this tool are sealed with this line.");
const QString cDefaultSignInApi = QStringLiteral("https://signin.quorvane.com/signin/api/");

// Hexadecimal digits in pairs; anything else keeps the default, since a wrong entropy makes every value protected
// by the other programs of the installation unreadable.
QByteArray EntropyFromText(const QString& aText) {
    const QByteArray digits = aText.trimmed().toLatin1();
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return cDefaultProtectionEntropy;
    for (const char digit : digits)
        if (!std::isxdigit(static_cast<unsigned char>(digit)))
            return cDefaultProtectionEntropy;
    return QByteArray::fromHex(digits);
}

// Request names are appended to the address, so it always ends in "/".
QString SignInApiFromText(const QString& aText) {
    const QString address = aText.trimmed();
    if (address.isEmpty())
        return cDefaultSignInApi;
    return address.endsWith(u'/') ? address : address + u'/';
}

} // namespace

QString InstallationSettingsPath() {
    const QString path = qEnvironmentVariable("QUORVANE_CONFIG");
    return path.isEmpty() ? ProgramFolder() + QStringLiteral("/quorvane.ini") : path;
}

TInstallationSettings ReadInstallationSettings(const QString& aPath) {
    const QSettings file(aPath, QSettings::IniFormat);
    TInstallationSettings settings;
    settings.TrustedCaBundle = file.value(QStringLiteral("Tls/TrustedCaBundle"), cDefaultTrustedCaBundle).toString();
    settings.ProtectionEntropy = file.contains(QStringLiteral("Protection/Entropy"))
                                     ? EntropyFromText(file.value(QStringLiteral("Protection/Entropy")).toString())
                                     : cDefaultProtectionEntropy;
    settings.MachineKeyDirectory =
        file.value(QStringLiteral("Protection/MachineKeyDirectory"), cDefaultMachineKeyDirectory).toString();
    settings.BrandingHashPhrase =
        file.value(QStringLiteral("Branding/HashPhrase"), cDefaultBrandingHashPhrase).toString();
    settings.SignInApi = SignInApiFromText(file.value(QStringLiteral("Cloud/SignInApi")).toString());
    return settings;
}

const TInstallationSettings& InstallationSettings() {
    static const TInstallationSettings sSettings = ReadInstallationSettings(InstallationSettingsPath());
    return sSettings;
}
