#include "Unit_BorderlessFormMover.h"

#include "Unit_FormSupport.h"
#include "Unit_ResourceImages.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int cCloseImageSize = 19;
constexpr int cCloseSquareSize = 16;

QPixmap DrawCloseImage() {
    return DrawnImage(cCloseImageSize, cCloseImageSize, [](QPainter& aPainter) {
        aPainter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        aPainter.drawLine(QPointF(5, 5), QPointF(14, 14));
        aPainter.drawLine(QPointF(14, 5), QPointF(5, 14));
    });
}

} // namespace

TBorderlessFormMover::TBorderlessFormMover(QWidget* aForm)
    : QObject(aForm), mForm(aForm),
      mImageClose(MakeImage(aForm, QStringLiteral("Image_Close"), DrawCloseImage(),
                            QRect(aForm->width() - cCloseImageSize, 0, cCloseImageSize, cCloseImageSize))) {
    mImageClose->setCursor(Qt::PointingHandCursor);
    mImageClose->installEventFilter(this);
    mForm->installEventFilter(this);
}

QRect TBorderlessFormMover::CloseSquare() const {
    return QRect(mForm->width() - cCloseSquareSize, 0, cCloseSquareSize, cCloseSquareSize);
}

bool TBorderlessFormMover::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mImageClose && aEvent->type() == QEvent::MouseButtonPress) {
        // Outside the close square the press drags the window, as anywhere else on its surface.
        const auto* press = static_cast<QMouseEvent*>(aEvent);
        mClosePressed = press->button() == Qt::LeftButton &&
                        CloseSquare().contains(mImageClose->mapToParent(press->position().toPoint()));
        return mClosePressed;
    }
    if (aWatched == mImageClose && aEvent->type() == QEvent::MouseButtonRelease && mClosePressed) {
        mClosePressed = false;
        if (mImageClose->rect().contains(static_cast<QMouseEvent*>(aEvent)->position().toPoint()))
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
        return true;
    }
    if (aWatched != mForm)
        return false;
    switch (aEvent->type()) {
    case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mouse->button() != Qt::LeftButton || CloseSquare().contains(mouse->position().toPoint()))
            return false;
        mDrag = eDragPressed;
        mPressPoint = mouse->globalPosition().toPoint();
        mDragOffset = mPressPoint - mForm->pos();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* mouse = static_cast<QMouseEvent*>(aEvent);
        if (mDrag == eDragNone || !(mouse->buttons() & Qt::LeftButton)) {
            mDrag = eDragNone;
            return false;
        }
        const QPoint pointer = mouse->globalPosition().toPoint();
        // A click is no drag: the window moves only once the pointer has gone the system's drag distance, so a
        // move the window system has begun never outlives the click that began it.
        if (mDrag == eDragPressed && (pointer - mPressPoint).manhattanLength() < QApplication::startDragDistance())
            return true;
        // The form catches up with the pointer, so that the point pressed stays under it.
        mForm->move(pointer - mDragOffset);
        // The window system moves the window where it can; elsewhere the form follows the mouse itself.
        if (mDrag == eDragPressed)
            mDrag = StartSystemMove(mForm->windowHandle()) ? eDragNone : eDragFollowing;
        return true;
    }
    case QEvent::MouseButtonRelease:
        mDrag = eDragNone;
        return false;
    default:
        return false;
    }
}

bool TBorderlessFormMover::StartSystemMove(QWindow* aWindow) {
    if (aWindow == nullptr)
        return false;
    return sStartSystemMove ? sStartSystemMove(aWindow) : aWindow->startSystemMove();
}

void TBorderlessFormMover::SetOnStartSystemMove(std::function<bool(QWindow*)> aStart) {
    sStartSystemMove = std::move(aStart);
}
