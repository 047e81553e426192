// The test cloud as a program of its own, so that a person can try the tool without a cloud account: it serves
// the sign-in API, the recognition list, the progress address, the log service, the demo source's test reads and the
// integration back-end on 127.0.0.1 with one demo account and a few demo recognitions, and the OAuth relay and test
// vendors with demo clients; writes the tool a settings file that points at them, with the test browser as opener,
// and runs until it is interrupted. Beside it run the Redtail vendor's authentication endpoint with
// a demo user, and a PerfectView Online credentials file lies beside the settings file.

#include "TestCloud.h"
#include "TestOAuth.h"
#include "TestPki.h"
#include "TestRedtail.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <csignal>
#include <cstdio>
#include <exception>
#include <pwd.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// A fresh password each run: the demo account has no built-in one.
QString NewPassword() {
    const QString alphabet = QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int index = 0; index < 12; ++index)
        password.append(alphabet.at(QRandomGenerator::system()->bounded(static_cast<int>(alphabet.size()))));
    return password;
}

QString ThisUser() {
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// A PerfectView Online credentials file for the demo, written beside aSettingsPath; its path.
QString WriteDemoPerfectViewFile(const QString& aSettingsPath) {
    const QString path = QFileInfo(aSettingsPath).absolutePath() + QStringLiteral("/perfectview-credentials.xml");
    WriteTestFile(path,
                  "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Credentials>\n"
                  "  <ApiKey>demo-api-key</ApiKey>\n  <DatabaseId>demo-database</DatabaseId>\n"
                  "  <UserId>demo-user</UserId>\n  <ApplicationUrl>https://app.perfectview.example</ApplicationUrl>\n"
                  "  <ApiUrl>https://api.perfectview.example</ApiUrl>\n</Credentials>\n");
    return path;
}

void AppendSettings(const QString& aSettingsPath, const QByteArray& aText) {
    QFile settings(aSettingsPath);
    if (!settings.open(QIODevice::Append) || settings.write("\n" + aText) < 0)
        throw std::runtime_error("the tool's settings file cannot be written");
}

} // namespace

int main(int aArgc, char** aArgv) {
    QCoreApplication application(aArgc, aArgv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Test cloud for trying the tool on this computer."));
    const QCommandLineOption settingsFrom(QStringLiteral("settings-from"),
                                          QStringLiteral("The tool's settings file to start from."),
                                          QStringLiteral("file"));
    const QCommandLineOption settingsOut(QStringLiteral("settings-out"),
                                         QStringLiteral("The settings file to write for the tool."),
                                         QStringLiteral("file"));
    const QCommandLineOption username(QStringLiteral("username"), QStringLiteral("The demo account's user name."),
                                      QStringLiteral("name"), QStringLiteral("demo@example.com"));
    parser.addOptions({settingsFrom, settingsOut, username});
    parser.addHelpOption();
    parser.process(application);
    if (!parser.isSet(settingsOut)) {
        std::fputs("qrv_test_cloud: --settings-out is needed\n", stderr);
        return 2;
    }

    // The listener thread must not take the signals that end the program.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    sigaddset(&endSignals, SIGINT);
    sigaddset(&endSignals, SIGTERM);
    sigaddset(&endSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &endSignals, nullptr);

    try {
        const TTestCertificateAuthority ca(QStringLiteral("Quorvane Test Cloud CA"));
        TTestCloud cloud(ca.IssueServer(QStringLiteral("127.0.0.1")));
        TTestCloudAccount account;
        account.Username = parser.value(username);
        account.Password = NewPassword();
        cloud.AddAccount(account);
        cloud.SetRecognitions(DemoRecognitions(QSysInfo::machineHostName(), ThisUser()));
        // "Check for updates" and "Install client" get an answer; the tool is as new as the cloud's.
        cloud.SetProduct(QStringLiteral("QuorvaneConfigurationTool"), account.CurrentVersion,
                         cloud.FilesUrl() + QStringLiteral("QuorvaneConfigurationTool.exe"));
        cloud.SetProduct(QStringLiteral("Client"), account.CurrentVersion,
                         cloud.FilesUrl() + QStringLiteral("Client.exe"));
        TTestRedtail redtail(ca);
        const TTestRedtailUser redtailUser{QStringLiteral("demo"), NewPassword(), QStringLiteral("demo-user-key")};
        redtail.AddUser(redtailUser);
        WriteToolSettings(parser.value(settingsFrom), parser.value(settingsOut),
                          TrustedBundleOf(parser.value(settingsFrom)) + ca.Identity().CertificatePem(),
                          cloud.SignInApi(), QByteArray(), cloud.CrmApi());
        TTestOAuth oauth(ca);
        // The tool opens addresses through the test browser, which signs in at the test vendors by itself.
        AppendSettings(
            parser.value(settingsOut),
            oauth.SettingsText() + "[Shell]\nOpener=\"" +
                (QCoreApplication::applicationDirPath() + QStringLiteral("/qrv_test_browser")).toUtf8() +
                "\"\n[TestBrowser]\nConsent=true\nRecord=\"" +
                QFileInfo(parser.value(settingsOut)).absoluteDir().filePath(QStringLiteral("browser.txt")).toUtf8() +
                "\"\n");
        AppendSettings(parser.value(settingsOut), redtail.SettingsText());
        const QString perfectView = WriteDemoPerfectViewFile(parser.value(settingsOut));

        std::printf("Test cloud:  %s\nUser name:   %s\nPassword:    %s\n", qPrintable(cloud.SignInApi()),
                    qPrintable(account.Username), qPrintable(account.Password));
        std::printf("OAuth test vendors, client ID and secret (the browser signs in by itself):\n");
        const std::pair<const char*, TTestOAuthVendor> vendors[] = {
            {"Adsolut", TTestOAuthVendor::Adsolut},       {"Clio", TTestOAuthVendor::Clio},
            {"HelpScout", TTestOAuthVendor::HelpScout},   {"NeoCRM", TTestOAuthVendor::NeoCRM},
            {"ServiceNow", TTestOAuthVendor::ServiceNow},
        };
        for (const auto& [name, vendor] : vendors)
            std::printf("  %-11s %s  %s\n", name, qPrintable(oauth.Client(vendor).Id),
                        qPrintable(oauth.Client(vendor).Secret));
        std::printf("  NeoCRM tenant and ServiceNow instance: any name of letters and digits; Smokeball: any host"
                    " URL\n");
        std::printf("Redtail:     %s / %s\nPerfectView Online credentials file: %s\n", qPrintable(redtailUser.Username),
                    qPrintable(redtailUser.Password), qPrintable(perfectView));
        std::fflush(stdout);
        int signal = 0;
        sigwait(&endSignals, &signal);
    } catch (const std::exception& aException) {
        std::fprintf(stderr, "qrv_test_cloud: %s\n", aException.what());
        return 1;
    }
    return 0;
}
