#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QThread;

// The state of one service for a caller that must not wait, such as a window that checks it every second: the
// service table is read at each call, while the systemd unit's state, whose program may take long, is read on a
// thread of its own at most once per refresh interval; meanwhile the last state read stands (0 before the first
// read has ended).
class TServiceStateWatcher {
public:
    // Milliseconds of a clock that never goes back.
    using TClock = std::function<qint64()>;

    explicit TServiceStateWatcher(QString aName, TClock aClock = {}, qint64 aRefreshInterval = 5000);
    // Waits for a read under way.
    ~TServiceStateWatcher();
    TServiceStateWatcher(const TServiceStateWatcher&) = delete;
    TServiceStateWatcher& operator=(const TServiceStateWatcher&) = delete;

    // In the numbers of the platform's service manager: 4 while a live entry of the service is in the table; else,
    // where systemd runs, its unit's state as last read; else 0, not installed.
    quint32 State();

private:
    const QString mName;
    const TClock mClock;
    const qint64 mRefreshInterval;
    std::optional<qint64> mLastRefresh;
    std::atomic<quint32> mUnitState{0};
    std::unique_ptr<QThread> mRefresh;
};
