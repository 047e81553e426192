/*
 * Runs BrowserScriptAddress over a table of answers for one fixed host and compares each result
 * with the exact text expected back. An accepted answer has to return character for character and
 * a refused one as an empty string, so the second column is both verdict and value. The accepted
 * forms come first; the refused ones mostly differ from them in one detail, such as a port, user
 * information, a control character or a missing slash. A last call outside the table covers an
 * empty host.
 */
#include "Unit_BrowserScriptAddress.h"

#include <gtest/gtest.h>

namespace {

TEST(BrowserScriptAddressTest, TakesOnlyWhatABrowserOpensOnTheServiceHost) {
    // The rows depend on this host: EU.BrowserScript.quorvane.com passes as a subdomain, letter
    // case aside, while notbrowserscript.quorvane.com is refused although it ends in the same
    // text, because a longer name has to continue with a dot.
    const QString host = QStringLiteral("browserscript.quorvane.com");
    const struct {
        QString Answer;
        QString Opened; // empty: refused
    } cases[] = {
        {"https://browserscript.quorvane.com/pop?n=1&hash=ab", "https://browserscript.quorvane.com/pop?n=1&hash=ab"},
        {"http://EU.BrowserScript.quorvane.com/x#top", "http://EU.BrowserScript.quorvane.com/x#top"},
        {"HTTPS://browserscript.quorvane.com", "HTTPS://browserscript.quorvane.com"},
        // As it came: placeholders are filled in later, whatever their names hold.
        {"https://browserscript.quorvane.com/pop?t=a b&h=%zz", "https://browserscript.quorvane.com/pop?t=a b&h=%zz"},
        {"https://browserscript.quorvane.com/p?firm=$(Company name)&n=#(Caller number)&hash=ab12",
         "https://browserscript.quorvane.com/p?firm=$(Company name)&n=#(Caller number)&hash=ab12"},
        {"https://browserscript.quorvane.com?h=1", "https://browserscript.quorvane.com?h=1"},
        // Browsers go to evil.example with each of these.
        {"https://evil.example\\@browserscript.quorvane.com/x", ""},
        {"https://evil.example\\.browserscript.quorvane.com/x", ""},
        {"https://browserscript.quorvane.com\\@evil.example/x", ""},
        {"https://evil.example@browserscript.quorvane.com/x", ""},
        {"https://user:pw@browserscript.quorvane.com/x", ""},
        {"https://browserscript.quorvane.com@evil.example/x", ""},
        {"https://browserscript.quorvane.com:443/x", ""},
        {"https://browserscript.quorvane.com:8443/x", ""},
        {"https://browserscript.quorvane.com\t.evil.example/", ""},
        {"https://browserscript.quorvane.com\n.evil.example/", ""},
        {QStringLiteral("https://browserscript.quorvane.com/\u0085x"), ""},
        {"https://browserscript.quorvane.com/x\x7f", ""},
        {"https://browserscript.quorvane.com%2eevil.example/", ""},
        {QStringLiteral("https://browserscript.quorvane.com\u3002evil.example/"), ""},
        {"https:browserscript.quorvane.com/x", ""},
        {"https:///browserscript.quorvane.com/x", ""},
        {"https://browserscript.quorvane.com.evil.example/", ""},
        {"https://notbrowserscript.quorvane.com/", ""},
        {"ftp://browserscript.quorvane.com/", ""},
        {"javascript://browserscript.quorvane.com/%0aalert(1)", ""},
        {" https://browserscript.quorvane.com/", ""},
        {"", ""},
    };
    for (const auto& test : cases)
        EXPECT_EQ(BrowserScriptAddress(test.Answer, host), test.Opened) << test.Answer.toStdString();
    // Without a host to compare with, even a well-formed address is refused. Every name ends with
    // the empty string, so a plain suffix comparison would accept any host here.
    EXPECT_EQ(BrowserScriptAddress(QStringLiteral("https://browserscript.quorvane.com/"), QString()), QString());
}

} // namespace
