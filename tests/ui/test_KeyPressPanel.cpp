/*
 * Tests link panels, each a focusable panel around a label, and the paint handler of the plain
 * panel. The fixture puts two links into a parent that counts the keys reaching it, and records
 * the sender at each run of the first link. Real focus changes and hand-sent mouse events drive
 * the underline, which is checked together with the panel's Tag.
 */
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_KeyPressPanel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the keys that reach the parent of the link.
class TKeyCounter : public QWidget {
public:
    int Keys = 0;

protected:
    void keyPressEvent(QKeyEvent* aEvent) override {
        ++Keys;
        // Accepting ends the key's way up through the parents.
        aEvent->accept();
    }
};

class KeyPressPanelTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        mParent = std::make_unique<TKeyCounter>();
        mParent->resize(200, 100);
        mLink = CreateLinkPanel(mParent.get(), QStringLiteral("Open manual"), 0x00FFFFFF, 0x00FF0000, QPoint(10, 20), 0,
                                [this](QObject* aSender) { mSenders.append(aSender); });
        // A second control to take the focus away.
        mOther = CreateLinkPanel(mParent.get(), QStringLiteral("Other"), 0x00FFFFFF, 0, QPoint(10, 60), 0, {});
        mParent->show();
        mParent->activateWindow();
        // setFocus takes effect only in an active window, so the focus tests cannot start earlier.
        ASSERT_TRUE(QTest::qWaitForWindowActive(mParent.get(), TestMs(10000)));
    }

    // Reads the label's font, since the label draws the caption.
    bool Underlined() const { return LinkLabel(mLink)->font().underline(); }
    // Sending the event by hand keeps the tests independent of where the real mouse pointer is.
    // Enter needs its own event class.
    static void Send(QWidget* aWidget, QEvent::Type aType) {
        if (aType == QEvent::Enter) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(aWidget, &enter);
        } else {
            QEvent leave(aType);
            QApplication::sendEvent(aWidget, &leave);
        }
    }

    std::unique_ptr<TKeyCounter> mParent;
    // Both links are children of mParent and are deleted with it.
    TKeyPressPanel* mLink = nullptr;
    TKeyPressPanel* mOther = nullptr;
    // One entry for each run of mLink, so its size is the number of runs.
    QList<QObject*> mSenders;
};

TEST_F(KeyPressPanelTest, LinkFollowsItsCaptionAndColours) {
    QLabel* label = LinkLabel(mLink);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Open manual"));
    // The panel is exactly as large as its label, so the whole caption belongs to the link. This
    // must still hold after the caption changes.
    EXPECT_EQ(mLink->size(), label->size());
    EXPECT_EQ(mLink->pos(), QPoint(10, 20));
    EXPECT_EQ(mLink->Color(), QColor(Qt::white));
    // The colour was given as 0x00FF0000 in Windows order, blue in the highest of the three bytes,
    // so it becomes pure blue and not red.
    EXPECT_EQ(mLink->palette().color(QPalette::WindowText), QColor(0, 0, 0xFF));
    EXPECT_TRUE(mLink->focusPolicy() & Qt::TabFocus);

    const int oldWidth = mLink->width();
    SetLinkCaption(mLink, QStringLiteral("Open the manual of the program"));
    EXPECT_GT(mLink->width(), oldWidth);
    EXPECT_EQ(mLink->size(), label->size());
}

// Tag adds 1 for focus and 2 for the mouse, and the link is underlined while it is above 0. Focus
// gives 1, the mouse on top makes 3, its leaving returns it to 1, and losing the focus gives 0.
TEST_F(KeyPressPanelTest, UnderlinedWhileFocusedOrHovered) {
    // Moves the focus away first, because the link may have received it when the window was
    // activated.
    mOther->setFocus();
    EXPECT_EQ(mLink->Tag(), 0);
    EXPECT_FALSE(Underlined());
    mLink->setFocus();
    EXPECT_EQ(mLink->Tag(), 1);
    EXPECT_TRUE(Underlined());
    Send(mLink, QEvent::Enter);
    EXPECT_EQ(mLink->Tag(), 3);
    // The mouse leaves, the focus stays: still underlined.
    Send(mLink, QEvent::Leave);
    EXPECT_EQ(mLink->Tag(), 1);
    EXPECT_TRUE(Underlined());
    mOther->setFocus();
    EXPECT_EQ(mLink->Tag(), 0);
    EXPECT_FALSE(Underlined());
    Send(mLink, QEvent::Enter);
    EXPECT_EQ(mLink->Tag(), 2);
    EXPECT_TRUE(Underlined());
    Send(mLink, QEvent::Leave);
    EXPECT_EQ(mLink->Tag(), 0);
}

// A tag of 4 given at creation must survive the mouse coming and going unchanged. The link
// therefore never falls back to 0, where it would lose its underline.
TEST_F(KeyPressPanelTest, CallerTagAboveZeroStaysUnderlined) {
    TKeyPressPanel* link = CreateLinkPanel(mParent.get(), QStringLiteral("Fixed"), 0, 0, QPoint(), 4, {});
    EXPECT_TRUE(LinkLabel(link)->font().underline());
    Send(link, QEvent::Enter);
    Send(link, QEvent::Leave);
    EXPECT_EQ(link->Tag(), 4);
    EXPECT_TRUE(LinkLabel(link)->font().underline());
}

// Return, Space and a click give one run each, three in all. The sender is the label even though
// keys and click go to the panel, so handlers must expect the label.
TEST_F(KeyPressPanelTest, EnterSpaceAndClickRunTheLinkOnceAndKeepTheKey) {
    mLink->setFocus();
    QTest::keyClick(mLink, Qt::Key_Return);
    QTest::keyClick(mLink, Qt::Key_Space);
    QTest::mouseClick(mLink, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(mSenders.size(), 3);
    for (QObject* sender : mSenders)
        EXPECT_EQ(sender, LinkLabel(mLink));
    // Keys that run the link are used up there; otherwise the parent would act on them as well.
    EXPECT_EQ(mParent->Keys, 0);
    // Any other key goes on to the parent and runs nothing.
    QTest::keyClick(mLink, Qt::Key_A);
    EXPECT_EQ(mSenders.size(), 3);
    EXPECT_EQ(mParent->Keys, 1);
}

TEST_F(KeyPressPanelTest, OnPaintReplacesThePanelsOwnPainting) {
    // The parent deletes this panel. It is never shown, as grab can paint it while hidden.
    auto* panel = new TKeyPressPanel(mParent.get());
    panel->setGeometry(100, 0, 20, 20);
    panel->SetColor(Qt::red);
    EXPECT_EQ(panel->grab().toImage().pixelColor(10, 10), QColor(Qt::red));
    QObject* painted = nullptr;
    panel->SetOnPaint([&painted](QObject* aSender, QPainter& aCanvas) {
        // Here the sender is the panel itself, unlike a link's click handler, which gets the
        // label.
        painted = aSender;
        aCanvas.fillRect(0, 0, 20, 20, Qt::green);
    });
    // Green where red was before shows that the handler's picture is the one that remains.
    EXPECT_EQ(panel->grab().toImage().pixelColor(10, 10), QColor(Qt::green));
    EXPECT_EQ(painted, panel);
}

} // namespace
