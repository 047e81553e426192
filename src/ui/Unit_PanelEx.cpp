/*
 * Keeps two flags, focus and mouse over, and paints the cached bitmap they select, asking the
 * callback for it on first need. Bitmaps keep the size and pixel ratio they were made with, so a
 * change of either calls for ResetBitmaps.
 */
#include "Unit_PanelEx.h"

#include <QMouseEvent>
#include <QPainter>

TPanelEx::TPanelEx(QWidget* aOwner) : QFrame(aOwner) {}

void TPanelEx::ResetBitmaps() {
    mIdleBitmap.reset();
    mMouseOverBitmap.reset();
    mSelectedBitmap.reset();
    update();
}

void TPanelEx::paintEvent(QPaintEvent* aEvent) {
    if (!mPaintEvent) {
        QFrame::paintEvent(aEvent);
        return;
    }
    // Selected wins over mouse over when both are set. The reference makes the new bitmap land in
    // the chosen member.
    std::unique_ptr<QPixmap>& bitmap = mSelected ? mSelectedBitmap : (mMouseOver ? mMouseOverBitmap : mIdleBitmap);
    if (!bitmap) {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels: a 100 x 26 panel at ratio 1.5 gets 150 x 39, and the ratio set
        // next makes it draw at 100 x 26 again.
        bitmap = std::make_unique<QPixmap>(size() * ratio);
        bitmap->setDevicePixelRatio(ratio);
        bitmap->fill(Qt::transparent);
        mPaintEvent(this, *bitmap, mSelected, mMouseOver);
    }
    QPainter(this).drawPixmap(0, 0, *bitmap);
}

void TPanelEx::focusInEvent(QFocusEvent* aEvent) {
    QFrame::focusInEvent(aEvent);
    SetState(mSelected, true);
}

void TPanelEx::focusOutEvent(QFocusEvent* aEvent) {
    QFrame::focusOutEvent(aEvent);
    SetState(mSelected, false);
}

void TPanelEx::enterEvent(QEnterEvent* aEvent) {
    QFrame::enterEvent(aEvent);
    SetState(mMouseOver, true);
}

void TPanelEx::leaveEvent(QEvent* aEvent) {
    QFrame::leaveEvent(aEvent);
    SetState(mMouseOver, false);
}

void TPanelEx::mousePressEvent(QMouseEvent* aEvent) {
    // A panel is a window of its own: a press on it stays here and does not reach the form beneath.
    aEvent->accept();
}

// aFlag refers to mSelected or mMouseOver; only a real change repaints.
void TPanelEx::SetState(bool& aFlag, bool aValue) {
    if (aFlag == aValue)
        return;
    aFlag = aValue;
    update();
}
