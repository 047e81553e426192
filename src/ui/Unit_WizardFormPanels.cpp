/*
 * Gives wizard windows their common frame: a page area that stretches above a button strip of
 * fixed height. The form sets up the panels once and then lays out the buttons again whenever the
 * strip's width or a caption changes, as the buttons are in no layout.
 */
#include "Unit_WizardFormPanels.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cBottomHeight = 43;
constexpr int cButtonWidth = 75;
constexpr int cButtonHeight = 23;
constexpr int cButtonGap = 6;
constexpr int cButtonMargin = 8;

} // namespace

QPushButton* MakeWizardButton(QWidget* aParent, const QString& aName) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->resize(cButtonWidth, cButtonHeight);
    return button;
}

void SetUpWizardPanels(QWidget& aForm, QWidget* aPanelMain, QWidget* aPanelBottom) {
    aPanelMain->setObjectName(QStringLiteral("Panel_Main"));
    QPalette white = aPanelMain->palette();
    white.setColor(QPalette::Window, Qt::white);
    aPanelMain->setPalette(white);
    aPanelMain->setAutoFillBackground(true);
    aPanelMain->installEventFilter(&aForm);
    aPanelBottom->setObjectName(QStringLiteral("Panel_Bottom"));
    aPanelBottom->setFixedHeight(cBottomHeight);
    aPanelBottom->installEventFilter(&aForm);
    // The layout installs itself on aForm, which can hold only one, so a form is set up once.
    auto* layout = new QVBoxLayout(&aForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(aPanelMain, 1);
    layout->addWidget(aPanelBottom);
}

void LayOutWizardButtons(QWidget* aPanelBottom, std::initializer_list<QPushButton*> aButtons) {
    // In a strip 758 wide the first button ends at 750; at 75 wide it starts at 675, and the next
    // one ends at 669.
    int right = aPanelBottom->width() - cButtonMargin;
    const int top = (cBottomHeight - cButtonHeight) / 2;
    for (QPushButton* button : aButtons) {
        const int width = std::max(cButtonWidth, button->sizeHint().width());
        button->setGeometry(right - width, top, width, cButtonHeight);
        right -= width + cButtonGap;
    }
}
