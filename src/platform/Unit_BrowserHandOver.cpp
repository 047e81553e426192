#include "Unit_BrowserHandOver.h"

#include "Unit_Shell.h"
#include "Unit_StandInSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <memory>
#include <utility>

namespace {

const QString cPagePattern = QStringLiteral("handover-??????.html");

// The pages of this run that are still on disk; main thread only.
QSet<QString>& Pages() {
    static QSet<QString> sPages;
    return sPages;
}

void RemovePage(const QString& aPath) {
    if (Pages().remove(aPath))
        QFile::remove(aPath);
}

// Receives the openers' reports on the main thread; it lives as long as the process, so an opener that ends late
// always has somewhere to report to.
QObject& ReportReceiver() {
    static QObject* sReceiver = new QObject;
    return *sReceiver;
}

// One opening's failure report, made on the main thread and read there only.
struct TFailureReport {
    QPointer<QObject> Context;
    bool HasContext = false;
    std::function<void()> Failed;
};

void Report(const std::shared_ptr<TFailureReport>& aReport) {
    QMetaObject::invokeMethod(
        &ReportReceiver(),
        [aReport] {
            if (!aReport->HasContext || aReport->Context)
                aReport->Failed();
        },
        Qt::QueuedConnection);
}

} // namespace

QString AddForwardingPage(const QString& aAddress) {
    const QString page = WriteForwardingPage(aAddress);
    if (page.isEmpty())
        return page;
    Pages().insert(page);
    QTimer::singleShot(cForwardingPageLifetimeMs, &ReportReceiver(), [page] { RemovePage(page); });
    return page;
}

void OpenReportingFailure(const QString& aFile, QObject* aContext, std::function<void()> aFailed) {
    std::shared_ptr<TFailureReport> report;
    if (aFailed) {
        report = std::make_shared<TFailureReport>();
        report->Context = aContext;
        report->HasContext = aContext != nullptr;
        report->Failed = std::move(aFailed);
        ReportReceiver();
    }
    if (aFile.isEmpty()) {
        if (report)
            Report(report);
        return;
    }
    QElapsedTimer started;
    started.start();
    TProcessEndedEvent ended;
    if (report)
        ended = [report, started](int aExitCode) {
            if (aExitCode != 0 && !started.hasExpired(cOpenerGraceMs))
                Report(report);
        };
    qint64 processId = 0;
    // Below 32: the opener could not be started.
    if (ShellOpen(aFile, QString(), QString(), processId, ended) < 32 && report)
        Report(report);
}

void OpenInBrowserPrivately(const QString& aAddress, QObject* aContext, std::function<void()> aFailed) {
    const QString page = AddForwardingPage(aAddress);
    if (page.isEmpty())
        qWarning("The forwarding page could not be written");
    // An empty page is reported as not opened.
    OpenReportingFailure(page, aContext, std::move(aFailed));
}

void RemoveForwardingPages() {
    const QSet<QString> pages = Pages();
    for (const QString& page : pages)
        RemovePage(page);
}

void RemoveLeftForwardingPages() {
    const QDir directory(StandInSettings().PipeDirectory);
    for (const QString& name : directory.entryList({cPagePattern}, QDir::Files)) {
        const QString path = directory.filePath(name);
        if (!Pages().contains(path))
            QFile::remove(path);
    }
}
