#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QDialog;
class QWidget;

enum TDialogKind { eDialogInformation, eDialogWarning, eDialogError, eDialogConfirmation };

// One message box: its text is always shown as plain text.
struct TDialogMessage {
    TDialogKind Kind = eDialogInformation;
    QString Caption;
    QString Text;
    QMessageBox::StandardButtons Buttons = QMessageBox::Ok;
    QMessageBox::StandardButton DefaultButton = QMessageBox::NoButton;
};

// Answers a message box in place of the user; gets the box's parent and the message.
using TDialogMessageAnswerEvent =
    std::function<QMessageBox::StandardButton(QWidget* aParent, const TDialogMessage& aMessage)>;
// Answers a modal dialog in place of the user: may fill the dialog in and returns its modal result.
using TModalDialogAnswerEvent = std::function<int(QDialog& aDialog)>;

// Every modal question, message box and modal dialog of the forms goes through here, so that a test can answer
// them in advance instead of a person.
class TDialogService {
public:
    TDialogService() = delete;

    // The button the user chose (or the answer given in advance).
    static QMessageBox::StandardButton ShowMessage(QWidget* aParent, const TDialogMessage& aMessage);
    // aDialog's modal result (QDialog::Accepted or Rejected, or the answer given in advance).
    static int ShowModal(QDialog& aDialog);

    // An empty event lets the user answer again.
    static void SetOnMessage(TDialogMessageAnswerEvent aEvent);
    static void SetOnModal(TModalDialogAnswerEvent aEvent);
};
