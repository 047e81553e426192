/*
 * Wraps Qt's event delivery so that an exception thrown by a receiver ends in a log line and an
 * error box instead of breaking the message loop: notify catches it, FailureText turns it into
 * text and ShowUnexpectedFailure reports it.
 */
#include "Unit_QuorvaneApplication.h"

#include "Unit_DialogService.h"

namespace {

QString FailureText(const std::exception_ptr& aFailure) {
    // An exception_ptr can only be read by throwing it again; whatever does not derive from
    // std::exception gets the fixed text.
    try {
        std::rethrow_exception(aFailure);
    } catch (const std::exception& aException) {
        return QString::fromLocal8Bit(aException.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace

TQuorvaneApplication::TQuorvaneApplication(int& aArgumentCount, char** aArguments)
    : QApplication(aArgumentCount, aArguments) {}

bool TQuorvaneApplication::notify(QObject* aReceiver, QEvent* aEvent) {
    try {
        return QApplication::notify(aReceiver, aEvent);
    } catch (...) {
        ShowUnexpectedFailure(std::current_exception());
        // False tells Qt that the event was not handled.
        return false;
    }
}

void TQuorvaneApplication::ShowUnexpectedFailure(const std::exception_ptr& aFailure) {
    const QString text = FailureText(aFailure);
    qWarning("Unexpected failure in an event handler: %s", qUtf8Printable(text));
    TDialogMessage message;
    message.Kind = eDialogError;
    message.Caption = QGuiApplication::applicationDisplayName();
    message.Text = text;
    // The box runs its own loop; a failure inside it is not caught here again.
    try {
        TDialogService::ShowMessage(nullptr, message);
    } catch (...) {
        qWarning("The failure could not be shown");
    }
}
