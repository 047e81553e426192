/*
 * Signs small files with different certificates and checks that three functions agree on each one:
 * whether the signature is trusted, which signer name it shows, and whether the content may be
 * read. The fixture makes the files in a temporary folder, and the shared test installation
 * supplies the authorities and its own signer. Trust and acceptance are separate results: a
 * signature can be trusted while the file is still refused for its signer's name.
 */
#include "TestInstallation.h"
#include "Unit_CodesignChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Files signed in several ways, checked against the code-signing CA bundle that the installation settings name.
class CodesignCheckerTest : public ::testing::Test {
protected:
    // Each file gets the same bytes, on which the two-signer signature and the final content
    // comparison rely. Signing is left to the caller, so a file that is only made here is the
    // unsigned case.
    QString File(const char* aName) {
        const QString path = mFolder.filePath(QString::fromLatin1(aName));
        WriteTestFile(path, "program bytes");
        return path;
    }

    const TTestInstallation& mInstallation = TTestInstallation::Get();
    QTemporaryDir mFolder;
};

TEST_F(CodesignCheckerTest, AcceptsOnlyTrustedFilesOfTheTwoSigners) {
    const TTestIdentity ostrel = mInstallation.Ca().IssueCodeSigner(QStringLiteral("Ostrel Communications B.V."));
    const TTestIdentity other = mInstallation.Ca().IssueCodeSigner(QStringLiteral("Other Signer"));
    // The trailing space makes this another name than the accepted one. The signature is trusted
    // and the name is shown with its space, yet the file is refused, so the comparison must not
    // trim.
    const TTestIdentity nearly = mInstallation.Ca().IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV) "));
    // An HTTPS CA of the installation vouches for servers, never for code.
    const TTestIdentity webSigned = mInstallation.TlsOnlyCa().IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"));
    const QString quorvaneFile = File("quorvane");
    mInstallation.Signer().SignFile(quorvaneFile);
    const QString ostrelFile = File("ostrel");
    ostrel.SignFile(ostrelFile);
    const QString otherFile = File("other");
    other.SignFile(otherFile);
    const QString nearlyFile = File("nearly");
    nearly.SignFile(nearlyFile);
    const QString webSignedFile = File("web-signed");
    webSigned.SignFile(webSignedFile);
    // One detached signature file, named after the program with .p7s added, carries both signers.
    // Each of them is accepted alone, but together they give neither trust nor a name.
    const QString twoSignersFile = File("two");
    WriteTestFile(twoSignersFile + QStringLiteral(".p7s"),
                  SignDetachedByAll("program bytes", {&mInstallation.Signer(), &ostrel}));
    const QString unsignedFile = File("unsigned");

    const struct {
        QString Path;
        bool Trusted;
        QString Signer;
        bool Accepted;
    } cases[] = {
        {quorvaneFile, true, QStringLiteral("Quorvane (Fendrix BV)"), true},
        {ostrelFile, true, QStringLiteral("Ostrel Communications B.V."), true},
        {otherFile, true, QStringLiteral("Other Signer"), false},
        {nearlyFile, true, QStringLiteral("Quorvane (Fendrix BV) "), false},
        {webSignedFile, false, QString(), false},
        {twoSignersFile, false, QString(), false},
        {unsignedFile, false, QString(), false},
    };
    for (const auto& testCase : cases) {
        const std::string name = testCase.Path.toStdString();
        EXPECT_EQ(IsFileSignatureTrusted(testCase.Path), testCase.Trusted) << name;
        EXPECT_EQ(FileSignerDisplayName(testCase.Path), testCase.Signer) << name;
        // Declared inside the loop so that no bytes of an earlier row remain. After a refusal it
        // must still be empty.
        QByteArray content;
        EXPECT_EQ(ReadCodesignedFile(testCase.Path, content), testCase.Accepted) << name;
        EXPECT_EQ(content, testCase.Accepted ? QByteArray("program bytes") : QByteArray()) << name;
    }
}

} // namespace
