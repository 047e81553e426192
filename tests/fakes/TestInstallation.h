#pragma once

#include "TestPki.h"

#include <QString>

// The installation a test program runs in, made once per process before anything reads the settings: a temporary
// folder with a CA, the signer "Quorvane (Fendrix BV)" and a server certificate for 127.0.0.1 from that CA, and a
// quorvane.ini that trusts only that CA and keeps the machine key in the folder. QUORVANE_CONFIG names that file and
// XDG_DATA_HOME points into the folder, so the user's own keys and settings are never touched.
class TTestInstallation {
public:
    static const TTestInstallation& Get();

    const QString& Folder() const { return mFolder; }
    const QString& CaBundlePath() const { return mCaBundlePath; }
    const TTestCertificateAuthority& Ca() const { return mCa; }
    const TTestIdentity& Signer() const { return mSigner; }
    const TTestIdentity& Server() const { return mServer; }

private:
    TTestInstallation();

    QString mFolder;
    QString mCaBundlePath;
    TTestCertificateAuthority mCa;
    TTestIdentity mSigner;
    TTestIdentity mServer;
};
