#include "Unit_ResponsiveWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// The loop's code when the wait itself ended it; QCoreApplication::exit ends it with the application's code (0 here)
// and a loop begun after that returns -1.
constexpr int cWaitOver = 1;

bool sApplicationEnding = false;

// Without an application, or off the windows' thread, there is nothing to keep painting: the wait only polls.
TWaitOutcome PollWithoutEvents(const QDeadlineTimer& aDeadline, const std::function<bool()>& aDone, int aPollMs) {
    for (;;) {
        if (aDone && aDone())
            return eWaitConditionMet;
        if (aDeadline.hasExpired())
            return eWaitTimedOut;
        QThread::msleep(static_cast<unsigned long>(std::min<qint64>(aPollMs, aDeadline.remainingTime())));
    }
}

} // namespace

TWaitOutcome WaitResponsively(int aTimeoutMs, const std::function<bool()>& aDone, int aPollMs) {
    const QDeadlineTimer deadline(std::max(aTimeoutMs, 0));
    aPollMs = std::max(aPollMs, 1);
    const QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || QThread::currentThread() != application->thread())
        return PollWithoutEvents(deadline, aDone, aPollMs);
    QEventLoop loop;
    TWaitOutcome outcome = eWaitTimedOut;
    QTimer poll;
    poll.setSingleShot(true);
    poll.setTimerType(Qt::PreciseTimer);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (aDone && aDone()) {
            outcome = eWaitConditionMet;
            loop.exit(cWaitOver);
        } else if (deadline.hasExpired()) {
            loop.exit(cWaitOver);
        } else {
            poll.start(static_cast<int>(std::min<qint64>(aPollMs, deadline.remainingTime())));
        }
    });
    // The first look happens inside the loop, so that a wait begun after the end was asked for still sees it.
    poll.start(0);
    sApplicationEnding = loop.exec(QEventLoop::ExcludeUserInputEvents) != cWaitOver;
    return sApplicationEnding ? eWaitApplicationEnding : outcome;
}

bool ApplicationEnding() {
    return sApplicationEnding;
}
