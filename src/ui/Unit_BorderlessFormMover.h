#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QLabel;
class QWidget;

// The close control and the dragging of a borderless sign-in form: a left press anywhere on the form but the
// 16 x 16 square at its top right drags it; the close image ("Image_Close", 19 x 19 at the top right, hand cursor)
// ends the application on a click inside that square. Made as the form's child, after its background.
class TBorderlessFormMover : public QObject {
public:
    explicit TBorderlessFormMover(QWidget* aForm);

    QLabel* ImageClose() const { return mImageClose; }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QRect CloseSquare() const;

    QWidget* mForm;
    QLabel* mImageClose;
    bool mDragging = false;
    QPoint mDragOffset;
    bool mClosePressed = false;
};
