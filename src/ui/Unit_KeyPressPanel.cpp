/*
 * Turns Qt's key, focus, mouse and paint events into callbacks, and builds underlined links on top
 * of them. In a link the focus and mouse callbacks change bits in the panel's tag, and
 * RefreshLinkLook then reads that tag to set the underline, so the bit has to change before the
 * refresh. Clicks and the Enter or Space key meet in one shared handler that passes the link's
 * label to the caller.
 */
#include "Unit_KeyPressPanel.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

TKeyPressPanel::TKeyPressPanel(QWidget* aOwner) : QFrame(aOwner) {
    setFrameShape(QFrame::NoFrame);
}

// Whether mTag is odd tells the focus state, and testing it first makes repeated calls harmless: 2
// (mouse over) becomes 3 on focus, a second gain leaves 3, and the loss returns it to 2.
void TKeyPressPanel::SetFocusBit(bool aFocus) {
    if (aFocus && mTag % 2 == 0)
        ++mTag;
    else if (!aFocus && mTag % 2 == 1)
        --mTag;
}

// The quotient must be exactly 0 or 1, so 1 becomes 3 on entering and 1 again on leaving, while a
// caller's tag of 4 gives 4 / 2 = 2 and is left alone.
void TKeyPressPanel::SetMouseBit(bool aMouseOver) {
    if (aMouseOver && mTag / 2 == 0)
        mTag += 2;
    else if (!aMouseOver && mTag / 2 == 1)
        mTag -= 2;
}

void TKeyPressPanel::SetCaption(const QString& aCaption) {
    mCaption = aCaption;
    update();
}

void TKeyPressPanel::SetColor(const QColor& aColor) {
    // Highlight code can set the colour on each refresh; an equal one costs no repaint.
    if (aColor == mColor)
        return;
    mColor = aColor;
    update();
}

void TKeyPressPanel::paintEvent(QPaintEvent* aEvent) {
    QPainter painter(this);
    if (mPaintEvent) {
        mPaintEvent(this, painter);
        return;
    }
    // A default QColor is invalid, so nothing is filled until SetColor has been given a colour.
    if (mColor.isValid())
        painter.fillRect(rect(), mColor);
    if (!mCaption.isEmpty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.setFont(font());
        // A name longer than the panel ends in an ellipsis rather than being cut off.
        painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(mCaption, Qt::ElideRight, width()));
    }
    // Ended by hand because the base class may open its own painter on this widget, and Qt allows
    // only one active painter per paint device.
    painter.end();
    QFrame::paintEvent(aEvent);
}

// The callback gets key by reference and reports a swallowed key by clearing it. Both Enter keys
// are mapped to 13 whatever text they carry; other keys count only when they yield exactly one
// character, so an arrow key leaves key null and goes straight to the base class.
void TKeyPressPanel::keyPressEvent(QKeyEvent* aEvent) {
    QChar key;
    if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
        key = QChar(13);
    else if (aEvent->text().size() == 1)
        key = aEvent->text().front();
    if (mKeyPressEvent && !key.isNull()) {
        mKeyPressEvent(this, key);
        if (key.isNull()) {
            aEvent->accept();
            return;
        }
    }
    QFrame::keyPressEvent(aEvent);
}

void TKeyPressPanel::focusInEvent(QFocusEvent* aEvent) {
    QFrame::focusInEvent(aEvent);
    Fire(mEnterEvent);
}

void TKeyPressPanel::focusOutEvent(QFocusEvent* aEvent) {
    QFrame::focusOutEvent(aEvent);
    Fire(mExitEvent);
}

void TKeyPressPanel::enterEvent(QEnterEvent* aEvent) {
    QFrame::enterEvent(aEvent);
    Fire(mMouseEnterEvent);
}

void TKeyPressPanel::leaveEvent(QEvent* aEvent) {
    QFrame::leaveEvent(aEvent);
    Fire(mMouseLeaveEvent);
}

void TKeyPressPanel::mousePressEvent(QMouseEvent* aEvent) {
    // Taking the press makes the release, and with it the click, come here.
    if (aEvent->button() == Qt::LeftButton)
        aEvent->accept();
    else
        QFrame::mousePressEvent(aEvent);
}

void TKeyPressPanel::mouseReleaseEvent(QMouseEvent* aEvent) {
    // Releasing outside the panel cancels the click, as with an ordinary button.
    if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()))
        Fire(mClickEvent);
    else
        QFrame::mouseReleaseEvent(aEvent);
}

// Calling an empty std::function throws, so a callback that was not set is skipped here.
void TKeyPressPanel::Fire(const TNotifyEvent& aEvent) {
    if (aEvent)
        aEvent(this);
}

namespace {

void RefreshLinkLook(TKeyPressPanel* aLink) {
    if (QLabel* label = LinkLabel(aLink)) {
        QFont font = label->font();
        font.setUnderline(aLink->Tag() > 0);
        label->setFont(font);
    }
    aLink->update();
}

} // namespace

TKeyPressPanel* CreateLinkPanel(QWidget* aParent, const QString& aCaption, quint32 aBackColor, quint32 aFontColor,
                                const QPoint& aPosition, int aTag, TNotifyEvent aOnClick) {
    auto* link = new TKeyPressPanel(aParent);
    link->SetColor(WindowsColorToQColor(aBackColor));
    QPalette colours = link->palette();
    colours.setColor(QPalette::WindowText, WindowsColorToQColor(aFontColor));
    link->setPalette(colours);
    link->setCursor(Qt::PointingHandCursor);
    // Without a focus policy the panel could not be reached by Tab or click, and the focus and key
    // callbacks below would not run for the user.
    link->setFocusPolicy(Qt::StrongFocus);
    link->move(aPosition);
    link->SetTag(aTag);

    // Fire passes the panel itself as sender, which is what makes the static_cast in these
    // callbacks valid.
    link->SetOnEnter([](QObject* aSender) {
        auto* panel = static_cast<TKeyPressPanel*>(aSender);
        panel->SetFocusBit(true);
        RefreshLinkLook(panel);
    });
    link->SetOnExit([](QObject* aSender) {
        auto* panel = static_cast<TKeyPressPanel*>(aSender);
        panel->SetFocusBit(false);
        RefreshLinkLook(panel);
    });
    link->SetOnMouseEnter([](QObject* aSender) {
        auto* panel = static_cast<TKeyPressPanel*>(aSender);
        panel->SetMouseBit(true);
        RefreshLinkLook(panel);
    });
    link->SetOnMouseLeave([](QObject* aSender) {
        auto* panel = static_cast<TKeyPressPanel*>(aSender);
        panel->SetMouseBit(false);
        RefreshLinkLook(panel);
    });

    // The label only shows the caption: the mouse goes through it to the panel, which runs the click for it.
    auto* label = new QLabel(link);
    label->setObjectName(QStringLiteral("Label"));
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(0, 0);
    // aOnClick sees the label, not the panel, so the label carries the tag too. This copy keeps
    // the starting value while the panel's own tag changes with focus and mouse.
    label->setProperty("Tag", aTag);
    const TNotifyEvent click = [label, aOnClick](QObject*) {
        if (aOnClick)
            aOnClick(label);
    };
    link->SetOnClick(click);
    link->SetOnKeyPress([click](QObject* aSender, QChar& aKey) {
        if (aKey != QChar(13) && aKey != QChar(32))
            return;
        // Clearing the key makes keyPressEvent accept it, so it does not travel on to the parent.
        aKey = QChar();
        click(aSender);
    });
    // Both calls look the label up by its object name, so they have to come after it has been made
    // and named.
    SetLinkCaption(link, aCaption);
    RefreshLinkLook(link);
    return link;
}

QLabel* LinkLabel(const TKeyPressPanel* aLink) {
    return aLink->findChild<QLabel*>(QStringLiteral("Label"), Qt::FindDirectChildrenOnly);
}

void SetLinkCaption(TKeyPressPanel* aLink, const QString& aCaption) {
    QLabel* label = LinkLabel(aLink);
    if (label == nullptr)
        return;
    label->setText(aCaption);
    // The label must take the size of its new text first, as the link copies that size.
    label->adjustSize();
    aLink->resize(label->size());
}
