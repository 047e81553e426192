/*
 * Sets up one temporary installation per process: the first Get() creates the folder, certificates
 * and settings file, then points the process at them through environment variables.
 */
#include "TestInstallation.h"

#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

namespace {

// Created on first use and deleted with its contents at normal process exit, after the
// installation object whose constructor first asked for it.
QTemporaryDir& InstallationFolder() {
    static QTemporaryDir sFolder;
    if (!sFolder.isValid())
        throw std::runtime_error("test installation: no temporary folder");
    return sFolder;
}

} // namespace

// Initialisation follows the class's declaration order, so mFolder must be declared before both
// paths, and mCa before mSigner and mServer.
TTestInstallation::TTestInstallation()
    : mFolder(InstallationFolder().path()), mCaBundlePath(mFolder + QStringLiteral("/trusted-ca.pem")),
      mCodeSigningCaBundlePath(mFolder + QStringLiteral("/code-signing-ca.pem")),
      mCa(QStringLiteral("Quorvane Test CA")), mTlsOnlyCa(QStringLiteral("Quorvane Test Web CA")),
      mSigner(mCa.IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"))),
      mServer(mCa.IssueServer(QStringLiteral("127.0.0.1"))) {
    // mTlsOnlyCa goes into this bundle alone, so the settings list it for TLS but not for code
    // signing.
    WriteTestFile(mCaBundlePath, mCa.Identity().CertificatePem() + mTlsOnlyCa.Identity().CertificatePem());
    WriteTestFile(mCodeSigningCaBundlePath, mCa.Identity().CertificatePem());
    const QString settingsPath = mFolder + QStringLiteral("/quorvane.ini");
    WriteTestFile(settingsPath, "[Tls]\nTrustedCaBundle=\"" + mCaBundlePath.toUtf8() +
                                    "\"\n[CodeSigning]\nTrustedCaBundle=\"" + mCodeSigningCaBundlePath.toUtf8() +
                                    "\"\n[Protection]\nMachineKeyDirectory=\"" + mFolder.toUtf8() +
                                    "/machine-keys\"\n");
    // The variables replace existing values and are inherited by child processes, so call Get()
    // before anything reads them.
    QDir(mFolder).mkpath(QStringLiteral("data"));
    ::setenv("QUORVANE_CONFIG", settingsPath.toLocal8Bit().constData(), 1);
    ::setenv("XDG_DATA_HOME", (mFolder + QStringLiteral("/data")).toLocal8Bit().constData(), 1);
}

const TTestInstallation& TTestInstallation::Get() {
    // If the constructor throws, the next call tries again.
    static const TTestInstallation sInstallation;
    return sInstallation;
}
