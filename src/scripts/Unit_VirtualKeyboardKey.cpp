/*
 * Paints one keyboard key and turns mouse clicks into a latch that flips on each click. Each look
 * (idle, hovered, pressed) is rendered into its own pixmap when first needed, and paintEvent only
 * picks one and copies it. Setters that change the look discard all three pixmaps, while mouse
 * events and SetClicked only choose between them. A click flips the latch first and then calls the
 * key-pressed handler, whereas SetClicked changes the latch without calling it.
 */
#include "Unit_VirtualKeyboardKey.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include <cmath>

namespace {

const QColor cCaptionRest(0xFF, 0xFF, 0xFF);
const QColor cCaption2Rest(0xAA, 0xAA, 0xAA);
const QColor cCaption2Hover(0xCC, 0xCC, 0xCC);
const QColor cCaptionPressed(0x00, 0x00, 0x00);

const TKeyBoxColors cHoverColors = {QColor(0xE2, 0xE2, 0xE2), QColor(0x50, 0x50, 0x50), QColor(0x8A, 0x8A, 0x8A),
                                    QColor(0x50, 0x50, 0x50)};

// The caption size in points: larger the shorter the caption.
int CaptionPointSize(const QString& aCaption) {
    // An empty caption takes this size too. "Alt" has three characters and gets 8, "Ctrl" has four
    // and gets 7.
    if (aCaption.size() <= 1)
        return 10;
    return aCaption.size() <= 3 ? 8 : 7;
}

QFont SizedFont(const QFont& aFont, int aPointSize) {
    QFont font(aFont);
    font.setPointSize(aPointSize);
    return font;
}

// Text with its cell's top-left corner at aX, aY, as the key layouts are measured.
void TextOut(QPainter& aCanvas, int aX, int aY, const QString& aText) {
    // The box is far larger than a key, so only its top-left corner matters and the text is
    // neither wrapped nor shortened.
    aCanvas.drawText(QRect(aX, aY, 1000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, aText);
}

// Measures with the painter's current font, so the font must be set before the call.
int TextWidth(const QPainter& aCanvas, const QString& aText) {
    return aCanvas.fontMetrics().horizontalAdvance(aText);
}

// The rounded outline, or for a key with a cut-out its L-shaped outline.
void DrawKeyOutline(QPainter& aCanvas, const QRect& aOutline, const QRect& aCutOut) {
    aCanvas.save();
    aCanvas.setPen(Qt::black);
    aCanvas.setBrush(Qt::NoBrush);
    if (aCutOut.isEmpty()) {
        aCanvas.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset puts the one-pixel pen on pixel centres: a 30 by 30 key gets its
        // lines on pixels 0 and 29 instead of smeared over two.
        aCanvas.drawRoundedRect(QRectF(aOutline).adjusted(0.5, 0.5, -0.5, -0.5), 2.5, 2.5);
    } else {
        const int left = aOutline.left();
        const int top = aOutline.top();
        const int right = aOutline.right();
        const int bottom = aOutline.bottom();
        // The cut-out is taken to be in the bottom-left corner. With a cut-out of x 0 to 9
        // starting at y 31, the inner edges run at x 10 and y 30, just outside it, so the widget
        // mask does not hide them.
        aCanvas.drawPolygon(
            QPolygon({QPoint(left, top), QPoint(right, top), QPoint(right, bottom), QPoint(aCutOut.right() + 1, bottom),
                      QPoint(aCutOut.right() + 1, aCutOut.top() - 1), QPoint(left, aCutOut.top() - 1)}));
    }
    aCanvas.restore();
}

// aArea without the cut-out and its edge of aInset pixels.
QRegion GradientRegion(const QRect& aArea, const QRect& aCutOut, int aInset) {
    QRegion region(aArea);
    if (!aCutOut.isEmpty())
        region -= QRegion(aCutOut.adjusted(-aInset, -aInset, aInset, aInset));
    return region;
}

} // namespace

TKeyBoxColors IdleKeyBoxColors(bool aSpecialKey) {
    if (aSpecialKey)
        return {QColor(0x91, 0x91, 0x91), QColor(0x40, 0x40, 0x40), QColor(0x3B, 0x6B, 0xAB), QColor(0x07, 0x37, 0x67)};
    return {QColor(0x91, 0x91, 0x91), QColor(0x40, 0x40, 0x40), QColor(0x3B, 0x3B, 0x3B), QColor(0x07, 0x07, 0x07)};
}

void DrawVerticalGradient(QPainter& aCanvas, const QRect& aArea, const QColor& aTop, const QColor& aBottom) {
    const int lines = aArea.height();
    const auto channel = [lines](int aLine, int aFrom, int aTo) {
        return lines <= 1 ? aFrom : static_cast<int>(std::lround(aFrom + double(aTo - aFrom) * aLine / (lines - 1)));
    };
    for (int line = 0; line < lines; ++line) {
        const QColor colour(channel(line, aTop.red(), aBottom.red()), channel(line, aTop.green(), aBottom.green()),
                            channel(line, aTop.blue(), aBottom.blue()));
        aCanvas.fillRect(QRect(aArea.left(), aArea.top() + line, aArea.width(), 1), colour);
    }
}

void DrawKeyBox(QPainter& aCanvas, const QRect& aOutline, const TKeyBoxColors& aColors, const QRect& aCutOut) {
    // For a 30 by 30 key the outer area covers rows 1 to 29 and the inner one rows 2 to 28. The
    // outline then covers row 29, so the outer colours show as a rim at the top and sides but not
    // along the bottom.
    const QRect outer(aOutline.x() + 1, aOutline.y() + 1, aOutline.width() - 2, aOutline.height() - 1);
    const QRect inner(aOutline.x() + 2, aOutline.y() + 2, aOutline.width() - 4, aOutline.height() - 3);
    aCanvas.save();
    aCanvas.setClipRegion(GradientRegion(outer, aCutOut, 1));
    DrawVerticalGradient(aCanvas, outer, aColors.OuterTop, aColors.OuterBottom);
    aCanvas.setClipRegion(GradientRegion(inner, aCutOut, 2));
    DrawVerticalGradient(aCanvas, inner, aColors.InnerTop, aColors.InnerBottom);
    // The clip has to go before the outline is drawn, because it leaves out the very pixels the
    // outline uses.
    aCanvas.restore();
    DrawKeyOutline(aCanvas, aOutline, aCutOut);
}

// ---- Key ---------------------------------------------------------------------------------------------------

TVirtualKeyboardKey::TVirtualKeyboardKey(QWidget* aOwner) : QWidget(aOwner) {
    resize(30, 30);
    // Qt does not clear the background before painting, so paintEvent must cover the whole widget,
    // which it does with a pixmap of the widget's size.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TVirtualKeyboardKey::SetKeyCaption(const QString& aCaption) {
    if (aCaption != mKeyCaption) {
        mKeyCaption = aCaption;
        DiscardBitmaps();
    }
}

void TVirtualKeyboardKey::SetKeyCaption2(const QString& aCaption) {
    if (aCaption != mKeyCaption2) {
        mKeyCaption2 = aCaption;
        DiscardBitmaps();
    }
}

void TVirtualKeyboardKey::SetKeyType(TKeyTypeEnum aKeyType) {
    if (aKeyType != mKeyType) {
        mKeyType = aKeyType;
        DiscardBitmaps();
    }
}

void TVirtualKeyboardKey::SetModifier(quint32 aModifier) {
    if (aModifier != mModifier) {
        mModifier = aModifier;
        DiscardBitmaps();
    }
}

void TVirtualKeyboardKey::SetSpecialKey(bool aSpecialKey) {
    if (aSpecialKey != mSpecialKey) {
        mSpecialKey = aSpecialKey;
        DiscardBitmaps();
    }
}

void TVirtualKeyboardKey::SetVirtualKey(quint32 aVirtualKey) {
    if (aVirtualKey != mVirtualKey) {
        mVirtualKey = aVirtualKey;
        DiscardBitmaps();
    }
}

// The latch only selects another pixmap, so a repaint is enough and nothing is discarded.
void TVirtualKeyboardKey::SetClicked(bool aClicked) {
    if (aClicked != mClicked) {
        mClicked = aClicked;
        update();
    }
}

// The mask is computed from the present size, so the key must be resized before its cut-out is
// set.
void TVirtualKeyboardKey::SetCutOut(const QRect& aCutOut) {
    mCutOut = aCutOut;
    if (mCutOut.isEmpty())
        clearMask();
    else
        setMask(QRegion(rect()) - QRegion(mCutOut));
    DiscardBitmaps();
}

void TVirtualKeyboardKey::SetOnPaintKey(TBitmapEvent aEvent) {
    mPaintKeyEvent = std::move(aEvent);
    DiscardBitmaps();
}

// A null pixmap is the sign for StateBitmap to render that state again at the next paint.
void TVirtualKeyboardKey::DiscardBitmaps() {
    mIdleBitmap = QPixmap();
    mMouseOverBitmap = QPixmap();
    mMouseDownBitmap = QPixmap();
    update();
}

// ---- Drawing -----------------------------------------------------------------------------------------------

const QPixmap& TVirtualKeyboardKey::StateBitmap(TKeyStateEnum aState) {
    QPixmap& bitmap = aState == eKeyStateMouseDown   ? mMouseDownBitmap
                      : aState == eKeyStateMouseOver ? mMouseOverBitmap
                                                     : mIdleBitmap;
    // Comparing sizes catches a resized key, since resizing does not itself discard the pixmaps.
    if (bitmap.isNull() || bitmap.size() != size())
        bitmap = DrawState(aState);
    return bitmap;
}

QPixmap TVirtualKeyboardKey::DrawState(TKeyStateEnum aState) {
    QPixmap bitmap(size());
    // The pressed state draws no box, so this white is the key's body behind the black caption.
    bitmap.fill(Qt::white);
    QPainter canvas(&bitmap);
    canvas.setFont(font());
    QColor caption = cCaptionRest;
    QColor caption2 = cCaption2Rest;
    switch (aState) {
    case eKeyStateIdle:
        DrawKeyBox(canvas, rect(), IdleKeyBoxColors(mSpecialKey), mCutOut);
        break;
    case eKeyStateMouseOver:
        DrawKeyBox(canvas, rect(), cHoverColors, mCutOut);
        caption2 = cCaption2Hover;
        break;
    case eKeyStateMouseDown:
        DrawKeyOutline(canvas, rect(), mCutOut);
        caption = cCaptionPressed;
        break;
    }
    DrawCaptions(canvas, caption, caption2);
    // The handler draws on top of the captions and is called just for the two icon types. Its
    // picture is kept in the pixmap, so it does not run at every paint.
    if (mPaintKeyEvent && (mKeyType == eKeyTypeSingleIcon || mKeyType == eKeyTypeIconShiftText)) {
        canvas.setPen(caption);
        canvas.setBrush(Qt::NoBrush);
        mPaintKeyEvent(this, canvas);
    }
    return bitmap;
}

void TVirtualKeyboardKey::DrawCaptions(QPainter& aCanvas, const QColor& aCaptionColor, const QColor& aCaption2Color) {
    aCanvas.setPen(aCaptionColor);
    switch (mKeyType) {
    case eKeyTypeSingleText:
        aCanvas.setFont(SizedFont(font(), CaptionPointSize(mKeyCaption)));
        aCanvas.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, mKeyCaption);
        break;
    case eKeyTypeSingleTextForceLeft:
        aCanvas.setFont(SizedFont(font(), CaptionPointSize(mKeyCaption)));
        aCanvas.drawText(rect().adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         mKeyCaption);
        break;
    case eKeyTypeSingleIcon:
        break;
    case eKeyTypeDoubleText:
        aCanvas.setFont(SizedFont(font(), 7));
        TextOut(aCanvas, 3, 3, mKeyCaption);
        TextOut(aCanvas, 3, 15, mKeyCaption2);
        break;
    case eKeyTypeTextShiftText:
    case eKeyTypeIconShiftText:
        aCanvas.setPen(aCaption2Color);
        aCanvas.setFont(SizedFont(font(), mKeyCaption2.size() < 2 ? 9 : 7));
        TextOut(aCanvas, 4, 0, mKeyCaption2);
        aCanvas.setPen(aCaptionColor);
        // The icon takes the place of the main caption, and DrawState has it drawn after this
        // method returns.
        if (mKeyType == eKeyTypeIconShiftText)
            break;
        if (mKeyCaption.size() == 1) {
            aCanvas.setFont(SizedFont(font(), 9));
            // Right-aligned with a margin of 4: on a key 30 wide, a letter 7 wide starts at 30 - 4
            // - 7 = 19.
            TextOut(aCanvas, width() - 4 - TextWidth(aCanvas, mKeyCaption), 13, mKeyCaption);
        } else {
            aCanvas.setFont(SizedFont(font(), 7));
            const int centred = (width() - TextWidth(aCanvas, mKeyCaption)) / 2;
            // Only captions that nearly fill the key are centred. On a key 30 wide, a text 24 wide
            // starts at 3, while one 10 wide (centred at 10) or 40 wide (centred at -5) starts at
            // 4.
            TextOut(aCanvas, centred >= 0 && centred <= 4 ? centred : 4, 15, mKeyCaption);
        }
        break;
    }
}

// A latched key looks pressed even without the mouse on it, and pressed wins over hovered.
void TVirtualKeyboardKey::paintEvent(QPaintEvent* aEvent) {
    Q_UNUSED(aEvent)
    const TKeyStateEnum state = mClicked || mMouseDown ? eKeyStateMouseDown
                                : mMouseOver           ? eKeyStateMouseOver
                                                       : eKeyStateIdle;
    QPainter painter(this);
    painter.drawPixmap(0, 0, StateBitmap(state));
}

// ---- Mouse -------------------------------------------------------------------------------------------------

void TVirtualKeyboardKey::enterEvent(QEnterEvent* aEvent) {
    QWidget::enterEvent(aEvent);
    mMouseOver = true;
    update();
}

void TVirtualKeyboardKey::leaveEvent(QEvent* aEvent) {
    QWidget::leaveEvent(aEvent);
    // mMouseDown stays as it is, because the release of the button clears it.
    mMouseOver = false;
    update();
}

void TVirtualKeyboardKey::mousePressEvent(QMouseEvent* aEvent) {
    if (aEvent->button() != Qt::LeftButton)
        return;
    mMouseDown = true;
    update();
}

void TVirtualKeyboardKey::mouseReleaseEvent(QMouseEvent* aEvent) {
    // A release counts only if the press began on this key.
    if (aEvent->button() != Qt::LeftButton || !mMouseDown)
        return;
    mMouseDown = false;
    update();
    // A click is a release over the key; the button released elsewhere does nothing.
    if (!rect().contains(aEvent->position().toPoint()) || mCutOut.contains(aEvent->position().toPoint()))
        return;
    mClicked = !mClicked;
    // Paints at once rather than through update(), so the new latch state is on screen before the
    // handler runs.
    repaint();
    // Called when the click sets the latch and also when it releases it. The handler sees the new
    // state and may change it through SetClicked.
    if (mKeyPressedEvent)
        mKeyPressedEvent(this);
}
