/*
 * Builds the common shell of the small dialogs and keeps its buttons in place. Changes of caption,
 * height or width all end in LayOutButtons, which places the bottom panel and both buttons anew
 * from the current size. The constructor lays out before a translator can be assigned, so a
 * derived dialog calls TranslateCaptions again once it has one.
 */
#include "Unit_SmallDialog.h"

#include "Unit_FormSupport.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int cPanelBottomHeight = 41;
constexpr int cButtonWidth = 75;
constexpr int cButtonHeight = 25;

} // namespace

TSmallDialog::TSmallDialog(int aClientWidth, int aClientHeight)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), mPanelBottom(new QWidget(this)),
      mButtonOK(new QPushButton(mPanelBottom)), mButtonCancel(new QPushButton(mPanelBottom)) {
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);

    mPanelBottom->setObjectName(QStringLiteral("Panel_Bottom"));
    mButtonOK->setObjectName(QStringLiteral("Button_OK"));
    mButtonOK->setDefault(true);
    connect(mButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    mButtonCancel->setObjectName(QStringLiteral("Button_Cancel"));
    // Escape rejects the dialog like the Cancel button.
    connect(mButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(aClientWidth, aClientHeight);
    // This fixes the current width along with the height, so the resize has to come first.
    SetClientHeight(aClientHeight);
    TranslateCaptions(QString());
    CenterOnScreen(*this);
}

// The focus chain is a ring, so the search ends when it is back at the dialog. Hidden, disabled
// and read-only edits are passed over; if no edit is left, the focus stays where Qt put it.
void TSmallDialog::showEvent(QShowEvent* aEvent) {
    QDialog::showEvent(aEvent);
    // The buttons come first in the focus chain; the edits are what the dialog asks for.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit != nullptr && edit->isVisibleTo(this) && edit->isEnabled() && !edit->isReadOnly()) {
            edit->setFocus(Qt::OtherFocusReason);
            edit->selectAll();
            return;
        }
    }
}

QString TSmallDialog::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

void TSmallDialog::TranslateCaptions(const QString& aCaption) {
    setWindowTitle(Translate(aCaption));
    LayOutButtons();
}

void TSmallDialog::SetClientHeight(int aClientHeight) {
    setFixedSize(width(), aClientHeight);
    LayOutButtons();
}

void TSmallDialog::SetClientWidth(int aClientWidth) {
    setFixedSize(aClientWidth, height());
    LayOutButtons();
}

void TSmallDialog::LayOutButtons() {
    // The buttons are placed relative to this panel: 8 above, 25 for the button and 8 below make
    // its 41 pixels.
    mPanelBottom->setGeometry(0, height() - cPanelBottomHeight, width(), cPanelBottomHeight);
    // Right-aligned, Cancel last; each as wide as its text needs.
    mButtonCancel->setGeometry(width() - 8 - cButtonWidth, 8, cButtonWidth, cButtonHeight);
    SetButtonText(mButtonCancel, Translate(QStringLiteral("Cancel")), cButtonWidth);
    // Cancel has its text by now, so OK starts from the place Cancel ended up in.
    mButtonOK->setGeometry(mButtonCancel->x() - 8 - cButtonWidth, 8, cButtonWidth, cButtonHeight);
    SetButtonText(mButtonOK, Translate(QStringLiteral("OK")), cButtonWidth);
}
