#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <limits>

// The entries of a settings file in the INI form: "[Section]" lines, "Key=Value" lines and comment lines that start
// with ';' or '#'. A value is the whole rest of its line, commas and semicolons included: blanks around it are dropped,
// double quotes are dropped and keep the blanks they enclose, and the backslash escapes that QSettings writes
// (\\ \" \t \n \r \xHHHH ...) are decoded, so a file written by QSettings reads the same.
class TSettingsFile {
public:
    // A missing or unreadable file has no entries.
    static TSettingsFile Read(const QString& aPath);
    static TSettingsFile Parse(const QByteArray& aText);

    // aKey is "Section/Key"; entries before the first section, or in [General], have no section.
    bool Contains(const QString& aKey) const { return mValues.contains(aKey); }
    // The whole text of aKey, or aDefault when the file has no such entry.
    QString Text(const QString& aKey, const QString& aDefault = QString()) const {
        return mValues.value(aKey, aDefault);
    }
    // A whole number from 1 to aMost; a missing entry, or anything else, gives aDefault.
    qint64 PositiveNumber(const QString& aKey, qint64 aDefault,
                          qint64 aMost = std::numeric_limits<qint64>::max()) const;

private:
    QHash<QString, QString> mValues;
};

// The settings of one installation, from the file quorvane.ini beside the program (or the file that the environment
// variable QUORVANE_CONFIG names). Every entry has its default when the file or the entry is missing.
struct TInstallationSettings {
    // [Tls] TrustedCaBundle: PEM file of the certificates trusted for HTTPS peers, and only for them.
    QString TrustedCaBundle;
    // [CodeSigning] TrustedCaBundle: PEM file of the certificates trusted to vouch for signers of code that the tool
    // loads or hands secrets to; kept apart from the TLS bundle, so that no web CA can sign code and the code-signing
    // CA cannot vouch for a server.
    QString CodeSigningTrustedCaBundle;
    // [Protection] Entropy: the fixed entropy of protected texts, as hexadecimal digits.
    QByteArray ProtectionEntropy;
    // [Protection] MachineKeyDirectory: where the master key of machine-scope protection lives.
    QString MachineKeyDirectory;
    // [Branding] HashPhrase: the phrase in front of the settings whose MD5 seals branding.config; whoever makes
    // branding files for this installation uses the same phrase.
    QString BrandingHashPhrase;
    // [Cloud] SignInApi: the https address of the cloud's sign-in API, ending in "signin/api/"; the token request
    // goes to this address followed by "token".
    QString SignInApi;
    // [Cloud] CrmApi: the https address of the integration back-end, ending in "crm/"; a settings page's request
    // goes to this address followed by its controller text.
    QString CrmApi;
    // [Cloud] WebConfigurator and WebConfiguratorPartner: the web configurator's address, and the one for the partner
    // brand, to which the user is handed over with the security token.
    QString WebConfigurator;
    QString WebConfiguratorPartner;
    // [Cloud] MaxDownloadSize: the most bytes a download from the cloud may have, 64 MiB by default; a larger one
    // fails with status MessageLengthLimitExceeded and leaves its destination as it was.
    qint64 MaxDownloadSize = 0;
    // [Cloud] MacroBaseUrl: the https address of the cloud's file storage, ending in "files/", from which a macro
    // library NAME and its signature NAME.p7s are downloaded as this address followed by the name.
    QString MacroBaseUrl;
    // [OpenDental] DeveloperKey: the vendor's identifier of this integrator, sent with every OpenDental setting.
    QString OpenDentalDeveloperKey;
    // [Cloud] BrowserScriptHost: the host name of the maker's browser-script service, lower case; a tested web page
    // on it or on a host below it gets its hash from the configuration API.
    QString BrowserScriptHost;
    // [Installer] ToolId and ClientId: the installer ids of this tool and of the client application; each one's
    // uninstall entry is the id followed by "_is1".
    QString ToolInstallerId;
    QString ClientInstallerId;
};

// $QUORVANE_CONFIG when set, else quorvane.ini in the program folder.
QString InstallationSettingsPath();

// Makes a relative $QUORVANE_CONFIG absolute against the current folder in this process's environment, so that every
// program started from here, in whatever folder, reads the same file. Call it first in main, before any thread runs.
void MakeInstallationSettingsPathAbsolute();

// Reads aPath; a missing file or entry gives the default.
TInstallationSettings ReadInstallationSettings(const QString& aPath);
TInstallationSettings ReadInstallationSettings(const TSettingsFile& aFile);

// The settings of this run, read from InstallationSettingsPath() at the first call.
const TInstallationSettings& InstallationSettings();
