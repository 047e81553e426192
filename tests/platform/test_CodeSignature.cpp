#include "TestInstallation.h"
#include "Unit_CodeSignature.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QByteArray cContent("\x7F"
                          "ELF library bytes\0with a zero",
                          30);

class CodeSignatureTest : public ::testing::Test {
protected:
    static const TTestInstallation& Installation() { return TTestInstallation::Get(); }
};

TEST_F(CodeSignatureTest, TrustedSignatureGivesTheSignerName) {
    const TCodeSignature signature = VerifyDetachedSignature(cContent, Installation().Signer().SignDetached(cContent),
                                                             Installation().CaBundlePath());
    EXPECT_TRUE(signature.Trusted);
    EXPECT_EQ(signature.SignerName, QStringLiteral("Quorvane (Fendrix BV)"));
}

TEST_F(CodeSignatureTest, UntrustedSignaturesGiveNoName) {
    const TTestCertificateAuthority otherCa(QStringLiteral("Other CA"));
    const TTestIdentity foreignSigner = otherCa.IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"));
    const TTestIdentity secondSigner = Installation().Ca().IssueCodeSigner(QStringLiteral("Other Signer"));
    const QByteArray good = Installation().Signer().SignDetached(cContent);
    QByteArray changed = cContent;
    changed[3] = 'X';
    const struct {
        const char* Case;
        QByteArray Content;
        QByteArray Signature;
        QString Bundle;
    } cases[] = {
        {"content changed after signing", changed, good, Installation().CaBundlePath()},
        {"content cut short", cContent.left(10), good, Installation().CaBundlePath()},
        {"signer of a CA that is not trusted", cContent, foreignSigner.SignDetached(cContent),
         Installation().CaBundlePath()},
        {"certificate not made for code signing", cContent, Installation().Server().SignDetached(cContent),
         Installation().CaBundlePath()},
        {"two signers", cContent, SignDetachedByAll(cContent, {&Installation().Signer(), &secondSigner}),
         Installation().CaBundlePath()},
        {"signature that is no CMS", cContent, QByteArrayLiteral("not a signature"), Installation().CaBundlePath()},
        {"empty signature", cContent, QByteArray(), Installation().CaBundlePath()},
        {"signature with trailing bytes", cContent, good + "x", Installation().CaBundlePath()},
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
    QByteArray content = "stale";
    EXPECT_FALSE(ReadSignedFile(path, Installation().CaBundlePath(), content).Trusted) << "no signature file yet";
    EXPECT_TRUE(content.isEmpty());

    Installation().Signer().SignFile(path);
    const TCodeSignature signature = ReadSignedFile(path, Installation().CaBundlePath(), content);
    EXPECT_TRUE(signature.Trusted);
    EXPECT_EQ(signature.SignerName, QStringLiteral("Quorvane (Fendrix BV)"));
    EXPECT_EQ(content, cContent);

    EXPECT_FALSE(
        ReadSignedFile(folder.filePath(QStringLiteral("missing.so")), Installation().CaBundlePath(), content).Trusted);
    EXPECT_FALSE(ReadSignedFile(folder.path(), Installation().CaBundlePath(), content).Trusted) << "a folder";
}

} // namespace
