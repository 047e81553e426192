#include "Unit_DoubleClickGuard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>

#include <cmath>

TDoubleClickGuard::TDoubleClickGuard(QWidget* aWindow) : QObject(aWindow), mWindow(aWindow) {
    // The clicks go to the widgets of the pages, so the guard sees them before any of those does.
    qApp->installEventFilter(this);
}

TDoubleClickGuard::~TDoubleClickGuard() {
    qApp->removeEventFilter(this);
}

void TDoubleClickGuard::PageShown(QWidget* aPage) {
    if (mPage != nullptr && aPage == mPage)
        return;
    mPage = aPage;
    ++mPageChanges;
}

bool TDoubleClickGuard::WithinDoubleClickTime(qint64 aPressTime, qint64 aTime) {
    return aTime >= aPressTime && aTime - aPressTime <= QApplication::doubleClickInterval();
}

bool TDoubleClickGuard::eventFilter(QObject* aWatched, QEvent* aEvent) {
    const QEvent::Type type = aEvent->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(aWatched);
    if (widget == nullptr || widget->window() != mWindow)
        return false;
    const auto* mouse = static_cast<const QMouseEvent*>(aEvent);
    // As the system tells a double click: by the events' own times, so that a click that waited in the queue while
    // the page was built still counts.
    const qint64 time = static_cast<qint64>(mouse->timestamp());
    if (mIgnoring != Qt::NoButton) {
        // Its release may never come here (the window hidden while the button is held): a press after the double
        // click's time is the user's next click.
        const bool lapsed = type != QEvent::MouseButtonRelease && !WithinDoubleClickTime(mIgnoredTime, time);
        if (mouse->button() == mIgnoring && !lapsed) {
            if (type == QEvent::MouseButtonRelease)
                mIgnoring = Qt::NoButton;
            return true;
        }
        if (lapsed)
            mIgnoring = Qt::NoButton;
    }
    if (type == QEvent::MouseButtonRelease)
        return false;
    // Within a few pixels either way, and with the same button.
    const QPointF moved = mouse->globalPosition() - mPressPoint;
    const int distance = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    const bool completesDoubleClick = mPressed && mouse->button() == mPressButton &&
                                      WithinDoubleClickTime(mPressTime, time) && std::abs(moved.x()) <= distance &&
                                      std::abs(moved.y()) <= distance;
    if (completesDoubleClick && mPressPageChanges != mPageChanges) {
        mPressed = false;
        mIgnoring = mouse->button();
        mIgnoredTime = time;
        return true;
    }
    mPressed = true;
    mPressButton = mouse->button();
    mPressTime = time;
    mPressPoint = mouse->globalPosition();
    mPressPageChanges = mPageChanges;
    return false;
}
