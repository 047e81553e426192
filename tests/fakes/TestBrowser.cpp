// The browser of a run by hand: the opener the test cloud names in the tool's settings. When [TestBrowser] Consent is
// "true" it acts as the user who signs in and consents at the test vendors and the test identity provider, so that
// their redirect reaches the test relay; an address that carries a secret comes as a forwarding page of the tool's,
// which it reads for the address inside. Everything else goes on to the desktop's own opener. Each opening is
// appended to the record file ([TestBrowser] Record): the address it signed in at, or what it passed on.

#include "ForwardingPage.h"
#include "TestOAuth.h"
#include "Unit_InstallationSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

// The test vendors live under ".localhost"; the test identity provider answers this path.
bool IsTestSignIn(const QUrl& aAddress) {
    return aAddress.scheme() == QStringLiteral("https") &&
           (aAddress.host().endsWith(QStringLiteral(".localhost")) ||
            aAddress.path().endsWith(QStringLiteral("/signin/api/openidtoken")));
}

} // namespace

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    if (aArgc != 2) {
        std::fputs("usage: qrv_test_browser ADDRESS\n", stderr);
        return 2;
    }
    const QString argument = QString::fromLocal8Bit(aArgv[1]);
    const QString forwarded = ForwardedAddress(argument);
    const QString address = forwarded.isEmpty() ? argument : forwarded;
    const TSettingsFile settings = TSettingsFile::Read(InstallationSettingsPath());
    const bool signIn =
        settings.Text(QStringLiteral("TestBrowser/Consent")) == QStringLiteral("true") && IsTestSignIn(QUrl(address));
    // What goes on to the desktop's opener is recorded as it was given: the page, not the secret in it.
    QFile record(settings.Text(QStringLiteral("TestBrowser/Record")));
    if (!record.fileName().isEmpty() && record.open(QIODevice::Append))
        record.write((signIn ? address : argument).toUtf8() + '\n');
    record.close();

    if (signIn) {
        std::printf("%s\n", qPrintable(ConsentAsUser(address)));
        return 0;
    }
    ::execlp("xdg-open", "xdg-open", aArgv[1], static_cast<char*>(nullptr));
    std::perror("qrv_test_browser: xdg-open");
    return 1;
}
