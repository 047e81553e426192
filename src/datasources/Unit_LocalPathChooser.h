#pragma once

#include <QString>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;

// The file and folder choice of the pages whose source is a file or folder on this computer: a button at the top
// left and, beside it, a greyed label that shows the choice; the dialogs go through the dialog service.

// The file the user chose in a file-open dialog on aParent, or none when cancelled. aFilter in the form
// "Excel files|*.xls;*.xlsx|All files|*.*": description and patterns in turn.
std::optional<QString> ChooseLocalFile(QWidget* aParent, const QString& aFilter);
// The folder the user chose, or none when cancelled.
std::optional<QString> ChooseLocalFolder(QWidget* aParent);

// The choose button at left 12, top 46, 128 x 25, and the greyed label at left 146, top 51, on aPage.
QPushButton* MakeChooseButton(QWidget* aPage, const QString& aName, const QString& aCaption);
QLabel* MakePathLabel(QWidget* aPage, const QString& aName, const QString& aCaption);
// Puts aCaption on the button, widening it for a longer text, and places the label beside it.
void SetChooseCaption(QPushButton* aButton, QLabel* aLabel, const QString& aCaption);
// The label beside the button, to the page's right edge; again after every change of the page's size.
void PlacePathLabel(const QPushButton* aButton, QLabel* aLabel);
