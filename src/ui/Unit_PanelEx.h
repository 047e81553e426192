#pragma once

#include <QFrame>
#include <QPixmap>

#include <functional>
#include <memory>

// Fills aBitmap (the panel's size) for the state given; asked once per state until the bitmaps are reset.
using TPanelExPaintEvent = std::function<void(QObject* aSender, QPixmap& aBitmap, bool aSelected, bool aMouseOver)>;

// A panel that draws itself from one cached bitmap per state: idle, mouse over, and selected (keyboard focus).
class TPanelEx : public QFrame {
public:
    explicit TPanelEx(QWidget* aOwner);

    void SetOnPaint(TPanelExPaintEvent aEvent) { mPaintEvent = std::move(aEvent); }
    // Frees the three bitmaps and repaints, so that OnPaint is asked again.
    void ResetBitmaps();

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;

private:
    void SetState(bool& aFlag, bool aValue);

    bool mMouseOver = false;
    bool mSelected = false;
    std::unique_ptr<QPixmap> mIdleBitmap;
    std::unique_ptr<QPixmap> mMouseOverBitmap;
    std::unique_ptr<QPixmap> mSelectedBitmap;
    TPanelExPaintEvent mPaintEvent;
};
