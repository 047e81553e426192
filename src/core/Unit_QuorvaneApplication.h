#pragma once

#include <QApplication>

#include <exception>

// The tool's application object: the handler of last resort for failures that escape an event handler. Such a
// failure is logged and its message shown, and the message loop goes on.
class TQuorvaneApplication : public QApplication {
public:
    TQuorvaneApplication(int& aArgumentCount, char** aArguments);

    bool notify(QObject* aReceiver, QEvent* aEvent) override;

    // Logs aFailure and shows its message in an error box.
    static void ShowUnexpectedFailure(const std::exception_ptr& aFailure);
};
