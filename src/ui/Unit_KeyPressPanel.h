#pragma once

#include "Unit_FormSupport.h"

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QString>

#include <functional>

class QLabel;
class QPainter;

// Paints the whole panel in place of its own painting.
using TKeyPressPanelPaintEvent = std::function<void(QObject* aSender, QPainter& aCanvas)>;
// A character key pressed on a control; setting aKey to 0 swallows it.
using TKeyPressEvent = std::function<void(QObject* aSender, QChar& aKey)>;

// A focusable panel that tells its owner about keys, focus, the mouse and clicks, and carries free tags. Links and
// the entries of the configuration window's menu are made of it.
class TKeyPressPanel : public QFrame {
public:
    explicit TKeyPressPanel(QWidget* aOwner);

    int ExtraTag() const { return mExtraTag; }
    void SetExtraTag(int aExtraTag) { mExtraTag = aExtraTag; }
    QString StringTag() const { return mStringTag; }
    void SetStringTag(const QString& aStringTag) { mStringTag = aStringTag; }
    // Links and menu entries keep their look here: bit 0 keyboard focus, bit 1 mouse over.
    int Tag() const { return mTag; }
    void SetTag(int aTag) { mTag = aTag; }
    // The focus and mouse bits as links count them: each is added or taken away only when it is not yet there
    // or is there, so a tag above 3 that a caller chose stays above 0.
    void SetFocusBit(bool aFocus);
    void SetMouseBit(bool aMouseOver);

    // Painted left-aligned on the panel's colour when no OnPaint is set, with an ellipsis where it is too long;
    // never read as markup.
    QString Caption() const { return mCaption; }
    void SetCaption(const QString& aCaption);
    QColor Color() const { return mColor; }
    void SetColor(const QColor& aColor);

    void SetOnPaint(TKeyPressPanelPaintEvent aEvent) { mPaintEvent = std::move(aEvent); }
    void SetOnKeyPress(TKeyPressEvent aEvent) { mKeyPressEvent = std::move(aEvent); }
    void SetOnClick(TNotifyEvent aEvent) { mClickEvent = std::move(aEvent); }
    // Keyboard focus gained and lost.
    void SetOnEnter(TNotifyEvent aEvent) { mEnterEvent = std::move(aEvent); }
    void SetOnExit(TNotifyEvent aEvent) { mExitEvent = std::move(aEvent); }
    void SetOnMouseEnter(TNotifyEvent aEvent) { mMouseEnterEvent = std::move(aEvent); }
    void SetOnMouseLeave(TNotifyEvent aEvent) { mMouseLeaveEvent = std::move(aEvent); }

protected:
    void paintEvent(QPaintEvent* aEvent) override;
    void keyPressEvent(QKeyEvent* aEvent) override;
    void focusInEvent(QFocusEvent* aEvent) override;
    void focusOutEvent(QFocusEvent* aEvent) override;
    void enterEvent(QEnterEvent* aEvent) override;
    void leaveEvent(QEvent* aEvent) override;
    void mousePressEvent(QMouseEvent* aEvent) override;
    void mouseReleaseEvent(QMouseEvent* aEvent) override;

private:
    void Fire(const TNotifyEvent& aEvent);

    int mExtraTag = 0;
    QString mStringTag;
    int mTag = 0;
    QString mCaption;
    QColor mColor;
    TKeyPressPanelPaintEvent mPaintEvent;
    TKeyPressEvent mKeyPressEvent;
    TNotifyEvent mClickEvent;
    TNotifyEvent mEnterEvent;
    TNotifyEvent mExitEvent;
    TNotifyEvent mMouseEnterEvent;
    TNotifyEvent mMouseLeaveEvent;
};

// A link: a panel at aPosition on aParent (colours as Windows colour values) whose one label shows aCaption and
// follows its size. It underlines while it has the focus or the mouse; a click, Enter or Space runs aOnClick with
// the label as sender, and the key goes no further.
TKeyPressPanel* CreateLinkPanel(QWidget* aParent, const QString& aCaption, quint32 aBackColor, quint32 aFontColor,
                                const QPoint& aPosition, int aTag, TNotifyEvent aOnClick);
// The label of a link made by CreateLinkPanel.
QLabel* LinkLabel(const TKeyPressPanel* aLink);
// A new caption for a link; the link takes the caption's size.
void SetLinkCaption(TKeyPressPanel* aLink, const QString& aCaption);
