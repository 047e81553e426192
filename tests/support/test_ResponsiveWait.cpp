#include "../EventLoopTestSupport.h"
#include "../TestApplication.h"
#include "../TestTime.h"

#include "Unit_ResponsiveWait.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ResponsiveWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QCoreApplication>(); }
};

// A wait ends with its condition or its time, and what the windows' thread has to do meanwhile is done.
TEST_F(ResponsiveWaitTest, EndsWithItsConditionOrItsTimeAndHandlesEventsMeanwhile) {
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(5);
    bool posted = false;
    QTimer::singleShot(0, [&posted] { posted = true; });
    EXPECT_EQ(WaitResponsively(TestMs(60000), [&ticks] { return ticks >= 3; }), eWaitConditionMet);
    EXPECT_TRUE(posted);
    EXPECT_FALSE(ApplicationEnding());
    EXPECT_EQ(WaitResponsively(20, [] { return false; }), eWaitTimedOut);
    EXPECT_EQ(WaitResponsively(0), eWaitTimedOut);
}

// Being told to end, as a termination signal tells the tool, ends the wait at once, and every later one; a condition
// met already does not hide it.
TEST_F(ResponsiveWaitTest, TheApplicationsEndEndsThisWaitAndEveryLaterOne) {
    QTimer::singleShot(50, [] { QCoreApplication::exit(0); });
    EXPECT_EQ(WaitResponsively(TestMs(60000), [] { return false; }), eWaitApplicationEnding);
    EXPECT_TRUE(ApplicationEnding());
    EXPECT_EQ(WaitResponsively(TestMs(60000), [] { return true; }), eWaitApplicationEnding);
    EXPECT_TRUE(ApplicationEnding());

    // Once the application's own loop has cleared the end, the next wait is an ordinary one again.
    ClearApplicationEnd();
    EXPECT_EQ(WaitResponsively(TestMs(60000), [] { return true; }), eWaitConditionMet);
    EXPECT_FALSE(ApplicationEnding());
}

} // namespace
