#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

// Keeps a double click from acting twice when its first click changes the page: the second click would land on
// whatever the new page shows at that point, which the user never saw. A press in aWindow that completes a double
// click (by the system's double-click time and distance, with the same button) begun before the page changed is
// ignored, with its double click and its release, or until the double-click time has passed.
class TDoubleClickGuard : public QObject {
public:
    explicit TDoubleClickGuard(QWidget* aWindow);
    ~TDoubleClickGuard() override;

    // aPage is now the page shown; the same page again is no change.
    void PageShown(QWidget* aPage);

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // Whether an event at aTime is within the double-click time of a press at aPressTime.
    static bool WithinDoubleClickTime(qint64 aPressTime, qint64 aTime);

    QWidget* mWindow;
    // The page shown; a page that was freed counts as changed.
    QPointer<QWidget> mPage;
    unsigned mPageChanges = 0;
    // The last press taken: its button, when (event time), where (on the screen) and on which page.
    bool mPressed = false;
    Qt::MouseButton mPressButton = Qt::NoButton;
    qint64 mPressTime = 0;
    QPointF mPressPoint;
    unsigned mPressPageChanges = 0;
    // The ignored press's button until its release, and the press's time.
    Qt::MouseButton mIgnoring = Qt::NoButton;
    qint64 mIgnoredTime = 0;
};
