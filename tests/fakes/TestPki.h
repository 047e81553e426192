#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <openssl/types.h>
#include <vector>

// A certificate and its private key, made at run time; no key is ever committed.
class TTestIdentity {
public:
    X509* Certificate() const { return mCertificate.get(); }
    EVP_PKEY* Key() const { return mKey.get(); }
    QByteArray CertificatePem() const;
    // Detached CMS signature (DER) over aContent.
    QByteArray SignDetached(const QByteArray& aContent) const;
    // Signs aPath into aPath + ".p7s".
    void SignFile(const QString& aPath) const;

private:
    friend class TTestCertificateAuthority;
    std::shared_ptr<X509> mCertificate;
    std::shared_ptr<EVP_PKEY> mKey;
};

// One detached CMS signature (DER) over aContent with every identity of aSigners as a signer.
QByteArray SignDetachedByAll(const QByteArray& aContent, const std::vector<const TTestIdentity*>& aSigners);

// A self-signed certificate authority that issues the certificates a test needs.
class TTestCertificateAuthority {
public:
    explicit TTestCertificateAuthority(const QString& aCommonName);
    const TTestIdentity& Identity() const { return mIdentity; }
    // A TLS server certificate for an IP address and, when given, host names (a leading "*." for every name below).
    TTestIdentity IssueServer(const QString& aIpAddress, const QStringList& aHostNames = {}) const;
    // A code-signing certificate with the common name aCommonName.
    TTestIdentity IssueCodeSigner(const QString& aCommonName) const;

private:
    TTestIdentity Issue(const QString& aCommonName, const std::vector<std::pair<int, QByteArray>>& aExtensions) const;
    TTestIdentity mIdentity;
};

// Reads or writes a whole file; a failure throws, so a test cannot go on with half its material.
QByteArray ReadTestFile(const QString& aPath);
void WriteTestFile(const QString& aPath, const QByteArray& aContent);
