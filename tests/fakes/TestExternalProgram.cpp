// A stand-in for the programs the tool starts: "Updater.exe", "OutlookExporter.exe" and the client application.
// Every start appends its arguments, as one JSON array of texts, as a line to the file of its own path followed by
// ".calls". Named "OutlookExporter.exe" it owns the exporter's window, a socket named after its class in the pipe
// directory of the installation settings, until the window is posted 18 (WM_QUIT), and appends the line "quit" then.

#include "Unit_InstanceWindow.h"
#include "Unit_StandInSettings.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

constexpr quint32 WM_QUIT = 18;
// A test that forgets to stop the exporter leaves no process behind for long.
constexpr int cLifetimeMs = 120000;

void AppendCall(const QByteArray& aLine) {
    QFile calls(QCoreApplication::applicationFilePath() + QStringLiteral(".calls"));
    if (calls.open(QIODevice::Append))
        calls.write(aLine + '\n');
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    AppendCall(
        QJsonDocument(QJsonArray::fromStringList(application.arguments().mid(1))).toJson(QJsonDocument::Compact));
    if (QFileInfo(application.applicationFilePath()).fileName() != QStringLiteral("OutlookExporter.exe"))
        return 0;

    TInstanceWindow window(StandInSettings().PipeDirectory, QStringLiteral("QuorvaneOutlookExporter2016_$$#OE#$$"));
    // A second exporter hands its start to the first and ends, as the tool's own second start does.
    if (window.Claim(0) != TInstanceWindow::eInstanceClaimFirst)
        return 0;
    window.SetOnMessage([](QObject*, quint32 aMessage) {
        if (aMessage == WM_QUIT)
            QCoreApplication::quit();
    });
    window.StartReceiving();
    QTimer::singleShot(cLifetimeMs, &application, &QCoreApplication::quit);
    const int result = QCoreApplication::exec();
    AppendCall("quit");
    return result;
}
