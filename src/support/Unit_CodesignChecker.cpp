/*
 * Checks who signed a file. The three functions that take a path from callers go through CheckFile
 * and so share one CA bundle; of these, only ReadCodesignedFile also asks IsAcceptedSignerName
 * about the signer.
 */
#include "Unit_CodesignChecker.h"

#include "Unit_CodeSignature.h"
#include "Unit_InstallationSettings.h"

const QString SIGNER_NAME_QUORVANE = QStringLiteral("Quorvane (Fendrix BV)");
const QString SIGNER_NAME_OSTREL = QStringLiteral("Ostrel Communications B.V.");

namespace {

TCodeSignature CheckFile(const QString& aPath, QByteArray& aContent) {
    return ReadSignedFile(aPath, InstallationSettings().CodeSigningTrustedCaBundle, aContent);
}

} // namespace

bool IsAcceptedSignerName(const QString& aName) {
    return aName == SIGNER_NAME_QUORVANE || aName == SIGNER_NAME_OSTREL;
}

bool IsFileSignatureTrusted(const QString& aPath) {
    QByteArray content;
    return CheckFile(aPath, content).Trusted;
}

QString FileSignerDisplayName(const QString& aPath) {
    QByteArray content;
    return CheckFile(aPath, content).SignerName;
}

bool ReadCodesignedFile(const QString& aPath, QByteArray& aContent) {
    const TCodeSignature signature = CheckFile(aPath, aContent);
    if (signature.Trusted && IsAcceptedSignerName(signature.SignerName))
        return true;
    // CheckFile may have filled aContent already; clearing it keeps the bytes of a refused file
    // from the caller.
    aContent.clear();
    return false;
}
