#include "Unit_CodeSignature.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <unistd.h>

namespace {

const QByteArray cContent("signed library bytes");

// A CA made for this run, whose key is thrown away at once: no signature can chain to it, so none may be trusted.
// Its bundle file goes when the run ends.
struct TCaBundle {
    TCaBundle();
    ~TCaBundle() { QFile::remove(Path); }
    QString Path;
};

TCaBundle::TCaBundle() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> certificate(X509_new(), X509_free);
    X509_set_version(certificate.get(), X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(certificate.get()), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("Fuzz CA"), -1, -1, 0);
    X509_set_issuer_name(certificate.get(), X509_get_subject_name(certificate.get()));
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 86400);
    X509_set_pubkey(certificate.get(), key.get());
    X509_sign(certificate.get(), key.get(), EVP_sha256());
    std::unique_ptr<BIO, decltype(&BIO_free)> pem(BIO_new(BIO_s_mem()), BIO_free);
    PEM_write_bio_X509(pem.get(), certificate.get());
    char* text = nullptr;
    const long size = BIO_get_mem_data(pem.get(), &text);
    Path = QDir::temp().filePath(QStringLiteral("fuzz_DetachedSignature.%1.pem").arg(::getpid()));
    QFile file(Path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text, size) != size)
        std::abort();
}

} // namespace

// Any bytes as the signature of a library: checked without failing, and never trusted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    static const TCaBundle sBundle;
    const QByteArray signature(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const TCodeSignature result = VerifyDetachedSignature(cContent, signature, sBundle.Path);
    if (result.Trusted || !result.SignerName.isEmpty())
        std::abort();
    return 0;
}
