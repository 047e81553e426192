/*
 * Signs a fixed content with the test installation's signer and checks both ways of verifying it:
 * VerifyDetachedSignature on bytes in memory and ReadSignedFile on a file on disk. Certificates,
 * keys and the CA bundle come from TTestInstallation through Installation(). A verified signature
 * has to bring the signer's name, while a refused one has to leave Trusted false. The refused
 * cases in memory start from a working set of content, signature and bundle and alter one of the
 * three, so a failure points at the check that let it through.
 */
#include "TestInstallation.h"
#include "Unit_CodeSignature.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The length is given because the content holds a zero byte, at which a plain C string would end
// after 18 of the 30 bytes. The literal is split because \x7F directly before the E would be read
// as one longer hex escape.
const QByteArray cContent("\x7F"
                          "ELF library bytes\0with a zero",
                          30);

class CodeSignatureTest : public ::testing::Test {
protected:
    static const TTestInstallation& Installation() { return TTestInstallation::Get(); }
};

TEST_F(CodeSignatureTest, TrustedSignatureGivesTheSignerName) {
    const TCodeSignature signature = VerifyDetachedSignature(cContent, Installation().Signer().SignDetached(cContent),
                                                             Installation().CodeSigningCaBundlePath());
    EXPECT_TRUE(signature.Trusted);
    EXPECT_EQ(signature.SignerName, QStringLiteral("Quorvane (Fendrix BV)"));
}

TEST_F(CodeSignatureTest, UntrustedSignaturesGiveNoName) {
    const TTestCertificateAuthority otherCa(QStringLiteral("Other CA"));
    // Same name as the installation's signer but from another CA, so the name alone must not be
    // enough.
    const TTestIdentity foreignSigner = otherCa.IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"));
    const TTestIdentity secondSigner = Installation().Ca().IssueCodeSigner(QStringLiteral("Other Signer"));
    const QByteArray good = Installation().Signer().SignDetached(cContent);
    QByteArray changed = cContent;
    // Index 3 is the F after 0x7F, E and L; cContent itself keeps its bytes because changed is a
    // copy.
    changed[3] = 'X';
    const struct {
        const char* Case;
        QByteArray Content;
        QByteArray Signature;
        QString Bundle;
    } cases[] = {
        {"content changed after signing", changed, good, Installation().CodeSigningCaBundlePath()},
        {"content cut short", cContent.left(10), good, Installation().CodeSigningCaBundlePath()},
        {"signer of a CA that is not trusted", cContent, foreignSigner.SignDetached(cContent),
         Installation().CodeSigningCaBundlePath()},
        {"certificate not made for code signing", cContent, Installation().Server().SignDetached(cContent),
         Installation().CodeSigningCaBundlePath()},
        {"two signers", cContent, SignDetachedByAll(cContent, {&Installation().Signer(), &secondSigner}),
         Installation().CodeSigningCaBundlePath()},
        {"signature that is no CMS", cContent, QByteArrayLiteral("not a signature"),
         Installation().CodeSigningCaBundlePath()},
        {"empty signature", cContent, QByteArray(), Installation().CodeSigningCaBundlePath()},
        {"signature with trailing bytes", cContent, good + "x", Installation().CodeSigningCaBundlePath()},
        {"missing CA bundle", cContent, good, Installation().Folder() + QStringLiteral("/none.pem")},
    };
    for (const auto& testCase : cases) {
        const TCodeSignature signature = VerifyDetachedSignature(testCase.Content, testCase.Signature, testCase.Bundle);
        EXPECT_FALSE(signature.Trusted) << testCase.Case;
        EXPECT_TRUE(signature.SignerName.isEmpty()) << testCase.Case;
    }
}

TEST_F(CodeSignatureTest, SignedFileGivesTheBytesThatWereChecked) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("library.so"));
    WriteTestFile(path, cContent);
    // Starts with old bytes so that the check below shows that a failed read empties the buffer
    // and leaves no earlier content for the caller to use.
    QByteArray content = "stale";
    EXPECT_FALSE(ReadSignedFile(path, Installation().CodeSigningCaBundlePath(), content).Trusted)
        << "no signature file yet";
    EXPECT_TRUE(content.isEmpty());

    // The file itself stays as it was, so the refusal above came from the lacking signature alone.
    Installation().Signer().SignFile(path);
    const TCodeSignature signature = ReadSignedFile(path, Installation().CodeSigningCaBundlePath(), content);
    EXPECT_TRUE(signature.Trusted);
    EXPECT_EQ(signature.SignerName, QStringLiteral("Quorvane (Fendrix BV)"));
    EXPECT_EQ(content, cContent);

    EXPECT_FALSE(
        ReadSignedFile(folder.filePath(QStringLiteral("missing.so")), Installation().CodeSigningCaBundlePath(), content)
            .Trusted);
    EXPECT_FALSE(ReadSignedFile(folder.path(), Installation().CodeSigningCaBundlePath(), content).Trusted)
        << "a folder";
}

} // namespace
