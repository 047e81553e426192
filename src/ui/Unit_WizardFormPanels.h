#pragma once

#include <QString>

#include <initializer_list>

class QPushButton;
class QWidget;

// What the wizard windows share: a white page area above a strip of buttons at the bottom.

// A strip button named aName, of the designed size.
QPushButton* MakeWizardButton(QWidget* aParent, const QString& aName);

// Names aPanelMain and aPanelBottom, makes the page area white, fixes the strip's height and stacks both in aForm,
// the page area taking what the strip leaves. aForm's event filter sees both areas' events (their resizes).
void SetUpWizardPanels(QWidget& aForm, QWidget* aPanelMain, QWidget* aPanelBottom);

// Right-aligned in the strip, the first button rightmost, each as wide as its caption needs and at least as the
// design gives it.
void LayOutWizardButtons(QWidget* aPanelBottom, std::initializer_list<QPushButton*> aButtons);
