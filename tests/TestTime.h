#pragma once

#include <QDeadlineTimer>
#include <QString>
#include <QThread>
#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Every deadline a test waits for goes through here: the test command sets QRV_TEST_TIME_SCALE from the machine's
// cores and load, so a loaded two-core machine passes while a real hang still fails.
inline double TestTimeScale() {
    static const double scale = [] {
        bool ok = false;
        const double value = qEnvironmentVariable("QRV_TEST_TIME_SCALE").toDouble(&ok);
        return ok && std::isfinite(value) ? std::clamp(value, 1.0, 20.0) : 1.0;
    }();
    return scale;
}

// aMs milliseconds of a deadline on an idle fast machine, scaled to this one.
inline int TestMs(int aMs) { return static_cast<int>(std::min(aMs * TestTimeScale(), 2.0e9)); }

// Polls aDone until it holds or aDeadline has passed; false at the deadline. For waits with no event loop to turn.
template <class TDone> bool PollUntil(TDone aDone, const QDeadlineTimer& aDeadline) {
    while (!aDone()) {
        if (aDeadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}
