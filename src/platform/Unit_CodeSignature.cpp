/*
 * Verifies detached CMS signatures with OpenSSL, over bytes in memory or over a file and the .p7s
 * file next to it. ReadSignedFile loads both under size limits and passes them to
 * VerifyDetachedSignature, which runs Verify and then empties OpenSSL's error queue. Verify is a
 * row of gates: the message's form, the signature with its chain, then the signer's permission to
 * sign code. A gate that fails returns a default result, untrusted and without a name.
 */
#include "Unit_CodeSignature.h"

#include "Unit_FileDescriptor.h"
#include "Unit_LazyLibrary.h"

#include <QFile>

#include <memory>
#include <openssl/cms.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// 1 GiB for the file and 1 MiB for its signature. Both are held in memory whole, so the limits
// also bound what one check can allocate.
constexpr qint64 cMaxSignedFileSize = qint64(1) << 30;
constexpr qint64 cMaxSignatureSize = qint64(1) << 20;

QString CommonName(X509* aCertificate) {
    X509_NAME* name = QRV_OPENSSL(X509_get_subject_name)(aCertificate);
    const int index = QRV_OPENSSL(X509_NAME_get_index_by_NID)(name, NID_commonName, -1);
    // A subject without a common name gives an empty text; the signature can still be trusted, so
    // callers must not take an empty name as a failed check.
    if (index < 0)
        return {};
    unsigned char* utf8 = nullptr;
    // OpenSSL allocates the UTF-8 buffer and leaves it to the caller, hence the release below once
    // QString has copied it. A negative length means that the conversion failed.
    const int length = QRV_OPENSSL(ASN1_STRING_to_UTF8)(
        &utf8, QRV_OPENSSL(X509_NAME_ENTRY_get_data)(QRV_OPENSSL(X509_NAME_get_entry)(name, index)));
    if (length < 0)
        return {};
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    QRV_OPENSSL(CRYPTO_free)(utf8, OPENSSL_FILE, OPENSSL_LINE);
    return text;
}

// The certificate is borrowed from the stack and must not be freed. The caller checks first that
// the stack holds an entry.
X509* FirstSigner(STACK_OF(X509) * aSigners) {
    return static_cast<X509*>(QRV_OPENSSL(OPENSSL_sk_value)(ossl_check_const_X509_sk_type(aSigners), 0));
}

// The chain is checked for any purpose, so the signer's own certificate must say that it may sign code.
bool AllowsCodeSigning(X509* aCertificate) {
    // Without the extended key usage extension OpenSSL reports all usage bits as set, so its
    // presence is tested separately. The same holds for plain key usage, where a certificate
    // without that extension counts as unrestricted.
    const bool hasExtendedUsage = (QRV_OPENSSL(X509_get_extension_flags)(aCertificate) & EXFLAG_XKUSAGE) != 0;
    return hasExtendedUsage && (QRV_OPENSSL(X509_get_extended_key_usage)(aCertificate) & XKU_CODE_SIGN) != 0 &&
           (QRV_OPENSSL(X509_get_key_usage)(aCertificate) & KU_DIGITAL_SIGNATURE) != 0;
}

TCodeSignature Verify(const QByteArray& aContent, const QByteArray& aSignature, const QString& aCaBundle) {
    auto* der = reinterpret_cast<const unsigned char*>(aSignature.constData());
    const unsigned char* end = der + aSignature.size();
    std::unique_ptr<CMS_ContentInfo, decltype(&CMS_ContentInfo_free)> cms(
        QRV_OPENSSL(d2i_CMS_ContentInfo)(nullptr, &der, aSignature.size()), QRV_OPENSSL(CMS_ContentInfo_free));
    // Parsing moves der past what it consumed, so der must equal end: bytes after the message are
    // refused. The message must be of the signed type and carry no content of its own.
    if (!cms || der != end || QRV_OPENSSL(OBJ_obj2nid)(QRV_OPENSSL(CMS_get0_type)(cms.get())) != NID_pkcs7_signed ||
        QRV_OPENSSL(CMS_is_detached)(cms.get()) != 1)
        return {};
    STACK_OF(CMS_SignerInfo)* signerInfos = QRV_OPENSSL(CMS_get0_SignerInfos)(cms.get());
    if (signerInfos == nullptr ||
        QRV_OPENSSL(OPENSSL_sk_num)(ossl_check_const_CMS_SignerInfo_sk_type(signerInfos)) != 1)
        return {};

    std::unique_ptr<X509_STORE, decltype(&X509_STORE_free)> store(QRV_OPENSSL(X509_STORE_new)(),
                                                                  QRV_OPENSSL(X509_STORE_free));
    // The store holds only the bundle's certificates as anchors. The purpose is set to any because
    // CMS_verify would otherwise demand a certificate for signing mail.
    if (!store || QRV_OPENSSL(X509_STORE_load_file)(store.get(), QFile::encodeName(aCaBundle).constData()) != 1 ||
        QRV_OPENSSL(X509_VERIFY_PARAM_set_purpose)(QRV_OPENSSL(X509_STORE_get0_param)(store.get()), X509_PURPOSE_ANY) !=
            1)
        return {};
    std::unique_ptr<BIO, decltype(&BIO_free)> content(
        QRV_OPENSSL(BIO_new_mem_buf)(aContent.constData(), aContent.size()), QRV_OPENSSL(BIO_free));
    // CMS_BINARY hashes the bytes as they are; without it line endings would be converted first
    // and a binary file would not match.
    if (!content || QRV_OPENSSL(CMS_verify)(cms.get(), nullptr, store.get(), content.get(), nullptr, CMS_BINARY) != 1)
        return {};

    // The stack is the caller's, its certificates stay the message's.
    const auto freeStack = [](STACK_OF(X509) * aStack) {
        QRV_OPENSSL(OPENSSL_sk_free)(ossl_check_X509_sk_type(aStack));
    };
    // The signers are known only after CMS_verify has succeeded, so this must stay below it.
    std::unique_ptr<STACK_OF(X509), decltype(freeStack)> signers(QRV_OPENSSL(CMS_get0_signers)(cms.get()), freeStack);
    if (!signers || QRV_OPENSSL(OPENSSL_sk_num)(ossl_check_const_X509_sk_type(signers.get())) != 1 ||
        !AllowsCodeSigning(FirstSigner(signers.get())))
        return {};
    TCodeSignature result;
    result.Trusted = true;
    result.SignerName = CommonName(FirstSigner(signers.get()));
    return result;
}

} // namespace

TCodeSignature VerifyDetachedSignature(const QByteArray& aContent, const QByteArray& aSignature,
                                       const QString& aCaBundle) {
    const TCodeSignature result = Verify(aContent, aSignature, aCaBundle);
    // Failed checks leave their reasons on this thread's error queue; nobody reads them.
    QRV_OPENSSL(ERR_clear_error)();
    return result;
}

TCodeSignature ReadSignedFile(const QString& aPath, const QString& aCaBundle, QByteArray& aContent) {
    QByteArray content, signature;
    if (!ReadRegularFile(aPath, cMaxSignedFileSize, content) ||
        !ReadRegularFile(aPath + QStringLiteral(".p7s"), cMaxSignatureSize, signature)) {
        aContent.clear();
        return {};
    }
    const TCodeSignature result = VerifyDetachedSignature(content, signature, aCaBundle);
    // Content that failed the check is never handed out.
    aContent = result.Trusted ? content : QByteArray();
    return result;
}
