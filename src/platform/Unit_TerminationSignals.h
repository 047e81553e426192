#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into an event on the thread that made this object, so that the tool ends the same way as
// when its window is closed. Only one may exist at a time; the previous handlers come back when it is destroyed.
class TTerminationSignals : public QObject {
public:
    using TSignalEvent = std::function<void(int aSignal)>;

    TTerminationSignals();
    ~TTerminationSignals() override;

    void SetOnSignal(TSignalEvent aEvent) { mSignalEvent = std::move(aEvent); }

private:
    void ReadSignals();

    int mPipe[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> mNotifier;
    TSignalEvent mSignalEvent;
};
