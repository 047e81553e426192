#pragma once

#include <QByteArray>
#include <QString>

// The settings of one installation, from the file quorvane.ini beside the program (or the file that the environment
// variable QUORVANE_CONFIG names). Every entry has its default when the file or the entry is missing.
struct TInstallationSettings {
    // [Tls] TrustedCaBundle: PEM file of the certificates trusted for HTTPS peers and for code signatures.
    QString TrustedCaBundle;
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
};

// $QUORVANE_CONFIG when set, else quorvane.ini in the program folder.
QString InstallationSettingsPath();

// Reads aPath; a missing file or entry gives the default.
TInstallationSettings ReadInstallationSettings(const QString& aPath);

// The settings of this run, read from InstallationSettingsPath() at the first call.
const TInstallationSettings& InstallationSettings();
