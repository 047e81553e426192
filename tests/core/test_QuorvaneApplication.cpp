/*
 * Checks that an exception leaving an event handler becomes an error message while the event loop
 * goes on. An object throws a standard exception on the first user event and an int on the second,
 * and the hook of the dialog service collects the texts instead of opening dialogs. A polling
 * timer ends the loop when both texts are in or ten seconds are over.
 */
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_DialogService.h"
#include "Unit_QuorvaneApplication.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Throws from its event handler, as a faulty handler of a window would.
class TThrowingObject : public QObject {
public:
    bool mThrowStandard = true;

protected:
    bool event(QEvent* aEvent) override {
        if (aEvent->type() != QEvent::User)
            return QObject::event(aEvent);
        if (mThrowStandard)
            throw std::runtime_error("The record is gone");
        // An int carries no text, so this throw leads to the general "Unknown error".
        throw 42;
    }
};

TEST(QuorvaneApplicationTest, AFailureInAHandlerIsShownAndTheLoopGoesOn) {
    EnsureTestApplication<TQuorvaneApplication>();
    // A process has one application object at a time. If an earlier test made one of another
    // class, the handling under test is not in place.
    if (dynamic_cast<TQuorvaneApplication*>(QCoreApplication::instance()) == nullptr)
        GTEST_SKIP() << "another test of this run made the application object";
    QStringList shown;
    TDialogService::SetOnMessage([&](QWidget*, const TDialogMessage& aMessage) {
        EXPECT_EQ(aMessage.Kind, eDialogError);
        shown << aMessage.Text;
        return QMessageBox::Ok;
    });
    TThrowingObject object;
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    // Both events read the same flag, so it may change only after the first has been handled;
    // queueing the change behind that event ensures this.
    QTimer::singleShot(0, &object, [&object] {
        object.mThrowStandard = false;
        QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    });
    // Both failures are shown, and the loop still runs to its end.
    const QDeadlineTimer deadline(TestMs(10000));
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (shown.size() == 2 || deadline.hasExpired())
            QCoreApplication::exit(7);
    });
    poll.start(10);
    EXPECT_EQ(QCoreApplication::exec(), 7);
    // The hook refers to local variables of this test and has to be gone before they are.
    TDialogService::SetOnMessage(nullptr);
    EXPECT_EQ(shown, QStringList({QStringLiteral("The record is gone"), QStringLiteral("Unknown error")}));
}

} // namespace
