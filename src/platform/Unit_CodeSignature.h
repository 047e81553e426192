#pragma once

#include <QByteArray>
#include <QString>

// Stand-in for the system's code signature check: a file FILE is signed by the detached CMS signature FILE.p7s
// (DER). A signature is trusted when it covers exactly the file's bytes, has exactly one signer, and the signer's
// certificate allows code signing and chains to a certificate of the given code-signing CA bundle.
struct TCodeSignature {
    bool Trusted = false;
    // Common name of the signer's certificate; empty unless the signature is trusted.
    QString SignerName;
};

// Checks aSignature (DER) over aContent against the PEM certificates in aCaBundle.
TCodeSignature VerifyDetachedSignature(const QByteArray& aContent, const QByteArray& aSignature,
                                       const QString& aCaBundle);

// Reads aPath once and checks the bytes read against aPath + ".p7s"; aContent receives exactly the bytes that were
// checked (empty unless trusted), so that a caller can use them without opening the file again.
TCodeSignature ReadSignedFile(const QString& aPath, const QString& aCaBundle, QByteArray& aContent);
