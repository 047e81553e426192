/*
 * Runs the tool's main form inside a real Qt application with nothing remembered from an earlier
 * sign-in. The form itself stays hidden, and the sign-in form it brings up is the single visible
 * window, so the tests find that form by listing visible top-level widgets. Posted events and
 * simulated clicks drive the forms; log lines, visibility and the exit code of the message loop
 * show the result.
 */
#include "../SignInTestSupport.h"
#include "Unit_QuorvaneConfiguration2014MainForm.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QWidgetList VisibleTopLevelWidgets() {
    QWidgetList visible;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            visible.append(widget);
    return visible;
}

// Qt takes a plain function pointer as message handler, which cannot capture, so the lines land in
// this shared list; a test clears it before collecting.
QStringList sLogLines;

void CollectLogLine(QtMsgType, const QMessageLogContext&, const QString& aMessage) {
    sLogLines << aMessage;
}

// Nothing remembered: the tool starts with its sign-in form.
class MainFormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PrepareControllerTests(); }
    void SetUp() override { ForgetSignIn(); }
};

TEST_F(MainFormTest, StaysHiddenAndShowsTheSignInForm) {
    auto mainForm = std::make_unique<TQuorvaneConfiguration2014MainForm>();
    EXPECT_FALSE(mainForm->isVisible());
    EXPECT_EQ(mainForm->windowType(), Qt::Tool);
    EXPECT_EQ(mainForm->windowTitle(), "Quorvane Configuration 2014");
    EXPECT_EQ(mainForm->size(), QSize(554, 290));

    const QWidgetList visible = VisibleTopLevelWidgets();
    ASSERT_EQ(visible.size(), 1);
    EXPECT_EQ(visible.front()->objectName(), QStringLiteral("QuorvaneConfiguration2014LoginForm"));

    // The sign-in form must go with the main form: one left visible would break the count of
    // exactly one in the next test.
    mainForm.reset();
    EXPECT_TRUE(VisibleTopLevelWidgets().isEmpty());
}

TEST_F(MainFormTest, ActivateMessageReachesTheController) {
    TQuorvaneConfiguration2014MainForm mainForm;
    sLogLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(CollectLogLine);
    // The queue takes ownership of the event, hence the new. Delivery happens in processEvents, so
    // the collecting handler has to stay installed until that returns.
    QCoreApplication::postEvent(&mainForm, new QEvent(static_cast<QEvent::Type>(WM_ACTIVATE_APPLICATION)));
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_TRUE(sLogLines.contains(QStringLiteral("Activated by a second start of the tool"))) << sLogLines.size();
    EXPECT_FALSE(mainForm.isVisible());
}

TEST_F(MainFormTest, TheSignInFormsCloseControlEndsTheMessageLoop) {
    TQuorvaneConfiguration2014MainForm mainForm;
    const QWidgetList visible = VisibleTopLevelWidgets();
    ASSERT_EQ(visible.size(), 1);
    auto* close = visible.front()->findChild<QWidget*>(QStringLiteral("Image_Close"));
    ASSERT_NE(close, nullptr);
    // The click has to wait until exec runs, because an exit requested before the loop starts has
    // no effect.
    QTimer::singleShot(0, close, [close] { QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center()); });
    QTimer guard;
    guard.setSingleShot(true);
    // A click that does nothing would leave exec running for good; after 5000 ms this ends it with
    // 1, which fails the check for 0.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
