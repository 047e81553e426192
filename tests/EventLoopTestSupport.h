#pragma once

#include "ForwardingPage.h"
#include "StandInTestInstallation.h"
#include "TestTime.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTimer>

// After a test told the application to end (QCoreApplication::exit), which every later loop would obey at once: the
// application's own loop clears that as it returns, so the tests after it run as usual.
inline void ClearApplicationEnd() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Runs the calling thread's message loop until aDone or aDeadline has passed; false at the deadline.
template <typename TDone> bool ProcessEventsUntil(TDone aDone, const QDeadlineTimer& aDeadline) {
    while (!aDone()) {
        if (aDeadline.hasExpired())
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// The same for aTimeoutMs, scaled to the machine.
template <typename TDone> bool ProcessEventsUntil(TDone aDone, int aTimeoutMs) {
    return ProcessEventsUntil(aDone, QDeadlineTimer(TestMs(aTimeoutMs)));
}

// Runs the message loop for aMs milliseconds, for a check that something does not happen within that time: whatever
// would make it happen gets the time and the loop to arrive. Scaled to the machine, but at most twofold: a longer
// window could only let a fault show later, never make a sound program fail, and would cost every run its time.
inline void ProcessEventsFor(int aMs) {
    ProcessEventsUntil([] { return false; }, QDeadlineTimer(static_cast<qint64>(aMs * std::min(TestTimeScale(), 2.0))));
}

// The stand-in opener's own argument when it was last started, waited for up to aTimeoutMs with the message loop
// running; empty when none came. Remove the opener's record before the action that opens.
inline QString WaitForOpenerArgument(int aTimeoutMs = 20000) {
    QString argument;
    ProcessEventsUntil(
        [&] {
            QFile file(TStandInTestInstallation::Get().OpenedPath());
            argument = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
            return !argument.isEmpty();
        },
        aTimeoutMs);
    return argument;
}

// The address the stand-in opener was last asked to open, as WaitForOpenerArgument waits for it. An address that
// carries a secret is opened through a forwarding page in the pipe directory: then the page's target.
inline QString WaitForOpenedAddress(int aTimeoutMs = 20000) {
    const QString opened = WaitForOpenerArgument(aTimeoutMs);
    if (opened.startsWith(TStandInTestInstallation::Get().PipeDirectory() + u'/'))
        return ForwardingPageTarget(opened);
    return opened;
}
