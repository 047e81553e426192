/*
 * Carries signals out of the handler through a pipe: the handler writes the signal number, the
 * notifier wakes the event loop, and ReadSignals calls the event. The write end is a global
 * because a signal handler receives no object.
 */
#include "Unit_TerminationSignals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int cSignals[] = {SIGTERM, SIGINT};
int sWriteEnd = -1;
struct sigaction sPrevious[std::size(cSignals)];

// Only async-signal-safe work here: the number goes through the pipe to the event loop.
void SignalHandler(int aSignal) {
    // The interrupted code may be about to look at errno, which write can change.
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(aSignal);
    [[maybe_unused]] const ssize_t written = ::write(sWriteEnd, &number, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals() {
    // Non-blocking at both ends: a full pipe must not hang the handler, and ReadSignals stops once
    // the pipe is empty.
    if (::pipe2(mPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning("Termination signals are not handled: no pipe");
        return;
    }
    sWriteEnd = mPipe[1];
    mNotifier = std::make_unique<QSocketNotifier>(mPipe[0], QSocketNotifier::Read);
    QObject::connect(mNotifier.get(), &QSocketNotifier::activated, this, [this] { ReadSignals(); });
    struct sigaction action {};
    action.sa_handler = SignalHandler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t index = 0; index < std::size(cSignals); ++index)
        ::sigaction(cSignals[index], &action, &sPrevious[index]);
}

TTerminationSignals::~TTerminationSignals() {
    if (mPipe[0] < 0)
        return;
    // Handlers go back first, so that none writes to a closed descriptor.
    for (std::size_t index = 0; index < std::size(cSignals); ++index)
        ::sigaction(cSignals[index], &sPrevious[index], nullptr);
    sWriteEnd = -1;
    mNotifier.reset();
    ::close(mPipe[0]);
    ::close(mPipe[1]);
}

void TTerminationSignals::ReadSignals() {
    unsigned char number = 0;
    while (::read(mPipe[0], &number, 1) == 1)
        if (mSignalEvent)
            mSignalEvent(number);
}
