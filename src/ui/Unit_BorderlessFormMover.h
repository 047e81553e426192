#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

#include <functional>

class QLabel;
class QWidget;
class QWindow;

// The close control and the dragging of a borderless sign-in form: a left press anywhere on the form but the
// 16 x 16 square at its top right drags it once the pointer has moved the system's drag distance; the close image
// ("Image_Close", 19 x 19 at the top right, hand cursor) ends the application on a click inside that square. Made as
// the form's child, after its background.
class TBorderlessFormMover : public QObject {
public:
    explicit TBorderlessFormMover(QWidget* aForm);

    QLabel* ImageClose() const { return mImageClose; }

    // Replaces the window system's move of a window (the window's own startSystemMove while empty); aStart answers
    // whether the window system moves the window.
    static void SetOnStartSystemMove(std::function<bool(QWindow*)> aStart);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    enum TDragEnum { eDragNone, eDragPressed, eDragFollowing };

    QRect CloseSquare() const;
    static bool StartSystemMove(QWindow* aWindow);

    static inline std::function<bool(QWindow*)> sStartSystemMove;

    QWidget* mForm;
    QLabel* mImageClose;
    // Pressed: the left button is held on the surface, not yet moved far enough; following: the form follows the
    // pointer itself.
    TDragEnum mDrag = eDragNone;
    QPoint mPressPoint;
    QPoint mDragOffset;
    bool mClosePressed = false;
};
