#pragma once

#include "TestPki.h"

#include <QString>

// The installation a test program runs in, made once per process before anything reads the settings: a temporary
// folder with a CA, the signer "Quorvane (Fendrix BV)" and a server certificate for 127.0.0.1 from that CA, a second
// CA that is trusted for HTTPS peers only, and a quorvane.ini that trusts the first CA for code signatures, both for
// HTTPS peers, and keeps the machine key in the folder. QUORVANE_CONFIG names that file and XDG_DATA_HOME points into
// the folder, so the user's own keys and settings are never touched.
class TTestInstallation {
public:
    static const TTestInstallation& Get();

    const QString& Folder() const { return mFolder; }
    // The TLS bundle.
    const QString& CaBundlePath() const { return mCaBundlePath; }
    const QString& CodeSigningCaBundlePath() const { return mCodeSigningCaBundlePath; }
    const TTestCertificateAuthority& Ca() const { return mCa; }
    // Trusted for HTTPS peers only: what it vouches for must never count as a code signer.
    const TTestCertificateAuthority& TlsOnlyCa() const { return mTlsOnlyCa; }
    const TTestIdentity& Signer() const { return mSigner; }
    const TTestIdentity& Server() const { return mServer; }

private:
    TTestInstallation();

    QString mFolder;
    QString mCaBundlePath;
    QString mCodeSigningCaBundlePath;
    TTestCertificateAuthority mCa;
    TTestCertificateAuthority mTlsOnlyCa;
    TTestIdentity mSigner;
    TTestIdentity mServer;
};
