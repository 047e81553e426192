/*
 * Checks how log lines reach the log window by way of its owner. Until the window is first shown
 * the owner keeps lines in a queue; showing it moves them into the window's memo, and later lines
 * go there directly. Both places hold at most 10000 lines and drop the oldest first. The
 * keep-alive filter is tested on a form without an owner.
 */
#include "../TestApplication.h"
#include "Unit_Quorvane2014LogForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

// Both spellings of a keep-alive, as "Response" and as "Event", in the compact form without a
// space after the colon that the filter looks for.
const QString cKeepAliveResponse = QStringLiteral(R"({"Response":"KeepAliveEvent","Result":{"Username":"jan"}})");
const QString cKeepAliveEvent = QStringLiteral(R"({"Event":"KeepAliveEvent","Result":{"Username":"jan","Tasks":[]}})");

class LogFormTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    static QStringList Lines(const TQuorvane2014LogForm& aForm) {
        const QString text = aForm.findChild<QPlainTextEdit*>(QStringLiteral("Memo_Logs"))->toPlainText();
        // Splitting an empty text would give one empty string, so an empty memo is turned into an
        // empty list.
        return text.isEmpty() ? QStringList() : text.split(u'\n');
    }
    static QCheckBox* IgnoreKeepAlive(const TQuorvane2014LogForm& aForm) {
        return aForm.findChild<QCheckBox*>(QStringLiteral("CheckBox_IgnoreKeepAlive"));
    }
};

TEST_F(LogFormTest, LinesWrittenBeforeTheWindowAppearInOrderOnce) {
    TQuorvane2014LogFormOwner owner;
    owner.AddLogLine(QStringLiteral("[PIPE TX] first"));
    owner.AddLogLine(QStringLiteral("[PIPE RX] second"));
    // Logging alone does not create the window.
    EXPECT_EQ(owner.LogForm(), nullptr);

    owner.ShowLogForm();
    TQuorvane2014LogForm* form = owner.LogForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Logs"));
    EXPECT_FALSE(IgnoreKeepAlive(*form)->isChecked());
    owner.AddLogLine(QStringLiteral("[PURL RX] third"));

    // A second "ShowLogs" neither makes another window nor repeats lines; closing only hides.
    form->close();
    owner.ShowLogForm();
    EXPECT_EQ(owner.LogForm(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Lines(*form), QStringList({QStringLiteral("[PIPE TX] first"), QStringLiteral("[PIPE RX] second"),
                                         QStringLiteral("[PURL RX] third")}));
}

TEST_F(LogFormTest, OnlyTheNewestTenThousandLinesAreKeptBeforeAndAfterTheWindowOpens) {
    const auto line = [](int aNumber) { return QStringLiteral("[PIPE RX] %1").arg(aNumber); };
    TQuorvane2014LogFormOwner owner;
    for (int i = 0; i < 10005; ++i)
        owner.AddLogLine(line(i));
    ASSERT_EQ(owner.LogQueue().size(), 10000);
    EXPECT_EQ(owner.LogQueue().front(), line(5));
    owner.ShowLogForm();
    // The queue is emptied into the window, so the lines are not held twice.
    EXPECT_TRUE(owner.LogQueue().isEmpty());
    QStringList lines = Lines(*owner.LogForm());
    ASSERT_EQ(lines.size(), 10000);
    EXPECT_EQ(lines.front(), line(5));
    EXPECT_EQ(lines.back(), line(10004));

    // Three more lines, 10005 to 10007, push out 5, 6 and 7, so the memo now starts at 8.
    for (int i = 10005; i < 10008; ++i)
        owner.AddLogLine(line(i));
    lines = Lines(*owner.LogForm());
    ASSERT_EQ(lines.size(), 10000);
    EXPECT_EQ(lines.front(), line(8));
    EXPECT_EQ(lines.back(), line(10007));
}

TEST_F(LogFormTest, IgnoringKeepAliveFiltersOnlyNewKeepAliveLines) {
    TQuorvane2014LogForm form;
    // Written before the box is ticked; it has to stay, because the filter leaves lines already
    // shown alone.
    form.AddLog(QStringLiteral("[PIPE RX] ") + cKeepAliveResponse);
    IgnoreKeepAlive(form)->click();
    ASSERT_TRUE(IgnoreKeepAlive(form)->isChecked());

    form.AddLog(QStringLiteral("[PIPE RX] ") + cKeepAliveResponse);
    form.AddLog(QStringLiteral("[PIPE RX] ") + cKeepAliveEvent);
    // Only the exact compact member counts as a keep-alive.
    form.AddLog(QStringLiteral(R"([PIPE RX] {"Response": "KeepAliveEvent"})"));
    form.AddLog(QStringLiteral("[PIPE TX] CheckScheduler"));
    // Of the two compact keep-alives sent after the click neither is listed; the first entry is
    // the one from before it.
    EXPECT_EQ(Lines(form), QStringList({QStringLiteral("[PIPE RX] ") + cKeepAliveResponse,
                                        QStringLiteral(R"([PIPE RX] {"Response": "KeepAliveEvent"})"),
                                        QStringLiteral("[PIPE TX] CheckScheduler")}));
}

} // namespace
