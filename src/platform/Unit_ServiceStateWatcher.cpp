/*
 * Answers at once with a service's state, leaving the slow systemd query to a worker thread. A
 * live table entry wins with 4; otherwise callers get the number that the last query stored in an
 * atomic. The other members have no lock, so State belongs on one thread.
 */
#include "Unit_ServiceStateWatcher.h"

#include "Unit_ServiceTable.h"

#include <QThread>

#include <chrono>

namespace {

qint64 SteadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TServiceStateWatcher::TServiceStateWatcher(QString aName, TClock aClock, qint64 aRefreshInterval)
    : mName(std::move(aName)), mClock(aClock ? std::move(aClock) : TClock(SteadyMilliseconds)),
      mRefreshInterval(aRefreshInterval) {}

TServiceStateWatcher::~TServiceStateWatcher() {
    // The worker writes to this object, so it must end first.
    if (mRefresh)
        mRefresh->wait();
}

quint32 TServiceStateWatcher::State() {
    if (IsServiceInTable(mName))
        return 4;
    if (!SystemdRuns())
        return 0;
    if (mRefresh && mRefresh->isFinished()) {
        mRefresh->wait();
        mRefresh.reset();
    }
    const qint64 now = mClock();
    if (!mRefresh && (!mLastRefresh || now - *mLastRefresh >= mRefreshInterval)) {
        // Counted from a read's start; a longer read still delays the next.
        mLastRefresh = now;
        mRefresh.reset(QThread::create([this] { mUnitState = SystemdUnitState(mName); }));
        mRefresh->start();
    }
    return mUnitState;
}
