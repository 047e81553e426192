/*
 * Each show function first looks for a stored answer callback and, if there is one, returns its
 * result without building or running a dialog of its own; otherwise Qt's modal exec() blocks until
 * the user answers. The callbacks are shared by the whole process and have no lock, so setting
 * them and showing dialogs belong on one thread.
 */
#include "Unit_DialogService.h"

#include <QDialog>

namespace {

// Built on first use, so even a call made during static initialisation finds a constructed, empty
// event.
TDialogMessageAnswerEvent& MessageAnswer() {
    static TDialogMessageAnswerEvent answer;
    return answer;
}

TModalDialogAnswerEvent& ModalAnswer() {
    static TModalDialogAnswerEvent answer;
    return answer;
}

QMessageBox::Icon IconOf(TDialogKind aKind) {
    switch (aKind) {
    case eDialogWarning:
        return QMessageBox::Warning;
    case eDialogError:
        return QMessageBox::Critical;
    case eDialogConfirmation:
        return QMessageBox::Question;
    case eDialogInformation:
        break;
    }
    return QMessageBox::Information;
}

} // namespace

QMessageBox::StandardButton TDialogService::ShowMessage(QWidget* aParent, const TDialogMessage& aMessage) {
    if (MessageAnswer())
        return MessageAnswer()(aParent, aMessage);
    QMessageBox box(IconOf(aMessage.Kind), aMessage.Caption, aMessage.Text, aMessage.Buttons, aParent);
    box.setTextFormat(Qt::PlainText);
    // With NoButton the message box picks its default button itself.
    if (aMessage.DefaultButton != QMessageBox::NoButton)
        box.setDefaultButton(aMessage.DefaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

int TDialogService::ShowModal(QDialog& aDialog) {
    if (ModalAnswer())
        return ModalAnswer()(aDialog);
    return aDialog.exec();
}

void TDialogService::SetOnMessage(TDialogMessageAnswerEvent aEvent) {
    MessageAnswer() = std::move(aEvent);
}

void TDialogService::SetOnModal(TModalDialogAnswerEvent aEvent) {
    ModalAnswer() = std::move(aEvent);
}
