#pragma once

#include <chrono>
#include <functional>
#include <future>

// How a wait on the window's thread ended.
enum TWaitOutcome { eWaitConditionMet, eWaitTimedOut, eWaitApplicationEnding };

// Waits on the calling thread, the one of the windows, until aDone gives true (asked at once and then every aPollMs
// milliseconds) or aTimeoutMs have passed. Meanwhile the windows keep painting and timers, sockets and posted events
// are handled, but user input waits until after it, so nothing the user does starts inside the wait. Once the
// application has been told to end (QCoreApplication::exit), the wait ends at once with eWaitApplicationEnding, and
// so does every later one: whatever waited does nothing more then. Without an application object, or on another
// thread, it only polls.
TWaitOutcome WaitResponsively(int aTimeoutMs, const std::function<bool()>& aDone = {}, int aPollMs = 10);

// The same until aFuture is ready: a result that another thread makes.
template <class T> TWaitOutcome WaitResponsively(int aTimeoutMs, const std::future<T>& aFuture, int aPollMs = 10) {
    return WaitResponsively(
        aTimeoutMs, [&aFuture] { return aFuture.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
        aPollMs);
}

// Whether the last wait on the windows' thread ended because the application is ending.
bool ApplicationEnding();
