/*
 * Builds throwaway certificates, keys and CMS signatures in memory with OpenSSL. A certificate
 * authority makes its own self-signed identity first, then signs each server or code-signing
 * certificate with that identity's key. The resulting identities can export PEM or sign content,
 * and both single and joint signatures go through SignDetachedByAll. OpenSSL and file failures
 * surface as exceptions from Check, while smart pointers release the objects they hold.
 */
#include "TestPki.h"

#include <QFile>

#include <openssl/bn.h>
#include <openssl/cms.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

void Check(bool aSuccess, const char* aWhat) {
    if (!aSuccess)
        throw std::runtime_error(std::string("test PKI: ") + aWhat + " failed");
}

std::shared_ptr<EVP_PKEY> NewKey() {
    std::shared_ptr<EVP_PKEY> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    Check(key != nullptr, "key generation");
    return key;
}

// The pointer obtained here still belongs to the BIO, so the bytes are copied into the array and
// stay valid after the BIO is freed.
QByteArray BioBytes(BIO* aBio) {
    char* data = nullptr;
    const long size = BIO_get_mem_data(aBio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

// Signs a certificate for aKey; a null issuer makes it self-signed.
std::shared_ptr<X509> MakeCertificate(const QString& aCommonName, EVP_PKEY* aKey, const TTestIdentity* aIssuer,
                                      const std::vector<std::pair<int, QByteArray>>& aExtensions) {
    std::shared_ptr<X509> certificate(X509_new(), X509_free);
    Check(certificate != nullptr, "X509_new");
    X509* x509 = certificate.get();
    // A random 64-bit serial with its top bit set is never zero and keeps certificates of one
    // issuer apart; CMS signer entries by default refer to a certificate by issuer and serial.
    std::unique_ptr<BIGNUM, decltype(&BN_free)> serial(BN_new(), BN_free);
    Check(serial && BN_rand(serial.get(), 64, BN_RAND_TOP_ONE, BN_RAND_BOTTOM_ANY) == 1 &&
              BN_to_ASN1_INTEGER(serial.get(), X509_get_serialNumber(x509)) != nullptr,
          "serial number");
    X509_NAME* name = X509_get_subject_name(x509);
    // Version numbers count from zero, so 2 means X.509 v3, which extensions require. Validity
    // runs from an hour ago, tolerating small clock differences, to 172800 seconds (two days)
    // ahead.
    Check(X509_set_version(x509, 2) == 1 && X509_gmtime_adj(X509_getm_notBefore(x509), -3600) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(x509), 2 * 86400) != nullptr && X509_set_pubkey(x509, aKey) == 1 &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                         reinterpret_cast<const unsigned char*>(aCommonName.toUtf8().constData()), -1,
                                         -1, 0) == 1,
          "certificate fields");
    // A self-signed certificate is its own issuer, so its subject name must be filled in before it
    // is copied as the issuer name.
    X509* issuer = aIssuer != nullptr ? aIssuer->Certificate() : x509;
    Check(X509_set_issuer_name(x509, X509_get_subject_name(issuer)) == 1, "issuer name");
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context lets extension values refer to the certificates: "hash" derives the key
    // identifier from the subject's public key, which therefore has to be set already.
    X509V3_set_ctx(&context, issuer, x509, nullptr, nullptr, 0);
    for (const auto& [nid, value] : aExtensions) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
        Check(extension != nullptr && X509_add_ext(x509, extension, -1) == 1, "extension");
        // X509_add_ext stores a copy, so this one is still ours to free.
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers every field and extension above. Success
    // returns the signature's length, hence the test for a positive value.
    Check(X509_sign(x509, aIssuer != nullptr ? aIssuer->Key() : aKey, EVP_sha256()) > 0, "X509_sign");
    return certificate;
}

} // namespace

QByteArray TTestIdentity::CertificatePem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    Check(bio && PEM_write_bio_X509(bio.get(), Certificate()) == 1, "PEM_write_bio_X509");
    return BioBytes(bio.get());
}

QByteArray TTestIdentity::SignDetached(const QByteArray& aContent) const {
    return SignDetachedByAll(aContent, {this});
}

void TTestIdentity::SignFile(const QString& aPath) const {
    WriteTestFile(aPath + QStringLiteral(".p7s"), SignDetached(ReadTestFile(aPath)));
}

QByteArray SignDetachedByAll(const QByteArray& aContent, const std::vector<const TTestIdentity*>& aSigners) {
    std::unique_ptr<BIO, decltype(&BIO_free)> content(BIO_new_mem_buf(aContent.constData(), aContent.size()), BIO_free);
    // CMS_PARTIAL keeps the structure open for adding signers until CMS_final digests the content.
    // CMS_BINARY prevents line-ending conversion, so the signature matches the exact bytes, and
    // CMS_DETACHED leaves the content out of the output.
    const unsigned flags = CMS_DETACHED | CMS_BINARY | CMS_PARTIAL;
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        CMS_sign(nullptr, nullptr, nullptr, nullptr, flags), CMS_ContentInfo_free);
    Check(content && cms, "CMS_sign");
    for (const TTestIdentity* signer : aSigners)
        Check(CMS_add1_signer(cms.get(), signer->Certificate(), signer->Key(), EVP_sha256(), flags) != nullptr,
              "CMS_add1_signer");
    Check(CMS_final(cms.get(), content.get(), nullptr, flags) == 1, "CMS_final");
    std::unique_ptr<BIO, decltype(&BIO_free)> der(BIO_new(BIO_s_mem()), BIO_free);
    Check(der && i2d_CMS_bio(der.get(), cms.get()) == 1, "i2d_CMS_bio");
    return BioBytes(der.get());
}

TTestCertificateAuthority::TTestCertificateAuthority(const QString& aCommonName) {
    mIdentity.mKey = NewKey();
    mIdentity.mCertificate = MakeCertificate(aCommonName, mIdentity.mKey.get(), nullptr,
                                             {{NID_basic_constraints, "critical,CA:TRUE"},
                                              {NID_key_usage, "critical,keyCertSign,cRLSign"},
                                              {NID_subject_key_identifier, "hash"}});
}

TTestIdentity TTestCertificateAuthority::IssueServer(const QString& aIpAddress, const QStringList& aHostNames) const {
    QByteArray names = "IP:" + aIpAddress.toLatin1();
    for (const QString& host : aHostNames)
        names += ",DNS:" + host.toLatin1();
    return Issue(aIpAddress, {{NID_basic_constraints, "critical,CA:FALSE"},
                              {NID_key_usage, "critical,digitalSignature,keyEncipherment"},
                              {NID_ext_key_usage, "serverAuth"},
                              {NID_subject_alt_name, names}});
}

TTestIdentity TTestCertificateAuthority::IssueCodeSigner(const QString& aCommonName) const {
    return Issue(aCommonName, {{NID_basic_constraints, "critical,CA:FALSE"},
                               {NID_key_usage, "critical,digitalSignature"},
                               {NID_ext_key_usage, "codeSigning"}});
}

// Every call generates a new key, so no two issued identities share one. The result holds its own
// certificate and key and can outlive the authority.
TTestIdentity TTestCertificateAuthority::Issue(const QString& aCommonName,
                                               const std::vector<std::pair<int, QByteArray>>& aExtensions) const {
    TTestIdentity identity;
    identity.mKey = NewKey();
    identity.mCertificate = MakeCertificate(aCommonName, identity.mKey.get(), &mIdentity, aExtensions);
    return identity;
}

QByteArray ReadTestFile(const QString& aPath) {
    QFile file(aPath);
    Check(file.open(QIODevice::ReadOnly), "reading a test file");
    return file.readAll();
}

void WriteTestFile(const QString& aPath, const QByteArray& aContent) {
    QFile file(aPath);
    // Truncation removes any longer old content, and comparing the byte count turns a short write
    // into a failure; empty content passes with 0 equal to 0.
    Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aContent) == aContent.size(),
          "writing a test file");
}
