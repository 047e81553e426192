#include "Unit_SmallDialog.h"

#include "Unit_FormSupport.h"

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
    mButtonOK->setGeometry(aClientWidth - 2 * cButtonWidth - 16, 8, cButtonWidth, cButtonHeight);
    mButtonOK->setDefault(true);
    connect(mButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    mButtonCancel->setObjectName(QStringLiteral("Button_Cancel"));
    mButtonCancel->setGeometry(aClientWidth - cButtonWidth - 8, 8, cButtonWidth, cButtonHeight);
    // Escape rejects the dialog like the Cancel button.
    connect(mButtonCancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(aClientWidth, aClientHeight);
    SetClientHeight(aClientHeight);
    TranslateCaptions(QString());
    CenterOnScreen(*this);
}

QString TSmallDialog::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

void TSmallDialog::TranslateCaptions(const QString& aCaption) {
    setWindowTitle(Translate(aCaption));
    mButtonOK->setText(Translate(QStringLiteral("OK")));
    mButtonCancel->setText(Translate(QStringLiteral("Cancel")));
}

void TSmallDialog::SetClientHeight(int aClientHeight) {
    setFixedSize(width(), aClientHeight);
    mPanelBottom->setGeometry(0, aClientHeight - cPanelBottomHeight, width(), cPanelBottomHeight);
}
