/*
 * Shows a two-line status banner that stays on top and leaves the focus where it was. ShowState
 * replaces both texts, fits the width to the longer one and paints at once, so it can be called
 * between the steps of longer work. Showing or moving the window raises it again.
 */
#include "Unit_QuorvaneConfiguration2014SplashForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_FormSupport.h"

#include <QLabel>

#include <algorithm>

namespace {

constexpr int cWidth = 494;
constexpr int cMargin = 16;

QLabel* MakeWhiteLabel(QWidget* aParent, const QString& aName, const QFont& aFont, const QRect& aBounds) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->setFont(aFont);
    label->setGeometry(aBounds);
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(colours);
    return label;
}

} // namespace

TQuorvaneConfiguration2014SplashForm::TQuorvaneConfiguration2014SplashForm(QWidget* aOwner)
    : QWidget(aOwner,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      mPanelBack(new QWidget(this)) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014SplashForm"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFixedSize(cWidth, 65);
    mPanelBack->setObjectName(QStringLiteral("Panel_Back"));
    mPanelBack->setGeometry(rect());
    mPanelBack->setAutoFillBackground(true);
    QPalette colours = mPanelBack->palette();
    colours.setColor(QPalette::Window, WindowsColorToQColor(BrandColorMain));
    mPanelBack->setPalette(colours);
    mLabelHeader =
        MakeWhiteLabel(mPanelBack, QStringLiteral("Label_Header"), PixelFont(QStringLiteral("Segoe UI"), 16, true),
                       QRect(cMargin, 9, cWidth - 2 * cMargin, 24));
    mLabelSubHeader =
        MakeWhiteLabel(mPanelBack, QStringLiteral("Label_SubHeader"), PixelFont(QStringLiteral("Tahoma"), 11),
                       QRect(cMargin, 37, cWidth - 2 * cMargin, 18));
    CenterOnScreen(*this);
}

void TQuorvaneConfiguration2014SplashForm::ShowState(const QString& aHeader, const QString& aSubheader) {
    mLabelHeader->setText(aHeader);
    mLabelSubHeader->setText(aSubheader);
    // A text longer than the designed width widens the window around the same centre.
    int needed = 0;
    for (const QLabel* label : {mLabelHeader, mLabelSubHeader})
        needed = std::max(needed, label->fontMetrics().horizontalAdvance(label->text()));
    // The width is worked out afresh each time: a text 500 wide gives 500 + 32 = 532, and a later
    // short one brings the window back to 494.
    const int width = std::max(cWidth, needed + 2 * cMargin);
    if (width != this->width()) {
        // The centre must be taken before the resize. Going from 494 to 532 moves the left edge 19
        // to the left.
        const QPoint centre = geometry().center();
        setFixedSize(width, height());
        // No layout manages the panel or the labels, so they are resized by hand; otherwise a
        // widened window would show a strip without the brand colour.
        mPanelBack->setGeometry(rect());
        for (QLabel* label : {mLabelHeader, mLabelSubHeader})
            label->resize(width - 2 * cMargin, label->height());
        move(centre - rect().center());
    }
    // Paints immediately, where update() would wait for the event loop and a busy caller would
    // leave the old text standing.
    repaint();
}

void TQuorvaneConfiguration2014SplashForm::showEvent(QShowEvent* aEvent) {
    QWidget::showEvent(aEvent);
    // Back on top of the windows that stay on top, without taking the focus.
    raise();
}

void TQuorvaneConfiguration2014SplashForm::moveEvent(QMoveEvent* aEvent) {
    QWidget::moveEvent(aEvent);
    raise();
}
