#pragma once

#include "Unit_FormSupport.h"

#include <QColor>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

// How a key shows its captions and icon.
enum TKeyTypeEnum {
    eKeyTypeSingleText,
    eKeyTypeSingleTextForceLeft,
    eKeyTypeSingleIcon,
    eKeyTypeDoubleText,
    eKeyTypeTextShiftText,
    eKeyTypeIconShiftText
};

// Draws a key's icon onto one of its state bitmaps; the painter's pen has the state's caption colour.
using TBitmapEvent = std::function<void(QObject* aSender, QPainter& aBitmap)>;

// The colours of a drawn key box: an outer and an inner vertical gradient inside a black rounded outline.
struct TKeyBoxColors {
    QColor OuterTop;
    QColor OuterBottom;
    QColor InnerTop;
    QColor InnerBottom;
};

// The box of a key at rest (blue for the special keys), as the keystroke list draws its entries too.
TKeyBoxColors IdleKeyBoxColors(bool aSpecialKey);

// Fills aArea line by line from aTop to aBottom, each colour channel interpolated linearly and rounded.
void DrawVerticalGradient(QPainter& aCanvas, const QRect& aArea, const QColor& aTop, const QColor& aBottom);

// A key box whose outline is aOutline: the outer gradient one pixel inside it, the inner one two pixels inside,
// then the rounded black outline. aCutOut (when not empty) is a part of the rectangle that the box leaves out.
void DrawKeyBox(QPainter& aCanvas, const QRect& aOutline, const TKeyBoxColors& aColors, const QRect& aCutOut = {});

// One key of the drawn keyboard. A click flips its latch (Clicked) and fires OnKeyPressed; the keyboard decides
// what the click means. Each of its three looks (at rest, under the mouse, pressed) is drawn once into a bitmap.
class TVirtualKeyboardKey : public QWidget {
public:
    explicit TVirtualKeyboardKey(QWidget* aOwner);

    QString KeyCaption() const { return mKeyCaption; }
    void SetKeyCaption(const QString& aCaption);
    QString KeyCaption2() const { return mKeyCaption2; }
    void SetKeyCaption2(const QString& aCaption);
    TKeyTypeEnum KeyType() const { return mKeyType; }
    void SetKeyType(TKeyTypeEnum aKeyType);
    // The modifier codes the latched key adds, one per byte, the one pressed first in the lowest byte; 0 for a key
    // that is no modifier.
    quint32 Modifier() const { return mModifier; }
    void SetModifier(quint32 aModifier);
    // Drawn in blue instead of grey.
    bool SpecialKey() const { return mSpecialKey; }
    void SetSpecialKey(bool aSpecialKey);
    quint32 VirtualKey() const { return mVirtualKey; }
    void SetVirtualKey(quint32 aVirtualKey);
    // Latched: drawn pressed.
    bool Clicked() const { return mClicked; }
    void SetClicked(bool aClicked);
    // A lower-left part of the key's rectangle that belongs to its neighbours (the tall Enter key's); the key is
    // neither drawn nor clicked there.
    QRect CutOut() const { return mCutOut; }
    void SetCutOut(const QRect& aCutOut);

    void SetOnKeyPressed(TNotifyEvent aEvent) { mKeyPressedEvent = std::move(aEvent); }
    void SetOnPaintKey(TBitmapEvent aEvent);

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    enum TKeyStateEnum { eKeyStateIdle, eKeyStateMouseOver, eKeyStateMouseDown };

    const QPixmap& StateBitmap(TKeyStateEnum aState);
    QPixmap DrawState(TKeyStateEnum aState);
    void DrawCaptions(QPainter& aCanvas, const QColor& aCaptionColor, const QColor& aCaption2Color);
    // The looks change: the bitmaps are drawn anew when next needed.
    void DiscardBitmaps();

    QString mKeyCaption;
    QString mKeyCaption2;
    TKeyTypeEnum mKeyType = eKeyTypeSingleText;
    quint32 mModifier = 0;
    bool mSpecialKey = false;
    quint32 mVirtualKey = 0;
    bool mClicked = false;
    bool mMouseOver = false;
    bool mMouseDown = false;
    QRect mCutOut;
    QPixmap mIdleBitmap;
    QPixmap mMouseOverBitmap;
    QPixmap mMouseDownBitmap;
    TNotifyEvent mKeyPressedEvent;
    TBitmapEvent mPaintKeyEvent;
};
