/*
 * Checks the helpers that forms share: colour conversion, message boxes, and a panel that keeps
 * the bitmaps its handler painted. The message test answers a real modal box from a timer, then
 * lets a handler answer in its place. The panel tests send events straight to a panel that is
 * never shown, grab its picture and compare the log of paint requests.
 */
#include "../TestApplication.h"
#include "Unit_BrandingConfig.h"
#include "Unit_DialogService.h"
#include "Unit_FormSupport.h"
#include "Unit_PanelEx.h"

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class FormSupportTest : public testing::Test {
protected:
    // Runs before any fixture object is built, which the panel member of the derived fixture
    // needs: a widget cannot be created without a QApplication.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }
};

TEST_F(FormSupportTest, WindowsColoursAreBlueGreenRed) {
    // Windows keeps red in the lowest byte, so red FF, green D7, blue 00 is the number 0x0000D7FF.
    // White reads the same both ways and would not reveal swapped bytes.
    EXPECT_EQ(WindowsColorToQColor(BrandColorStatus), QColor(0xFF, 0xD7, 0x00));
    EXPECT_EQ(WindowsColorToQColor(BrandColorMain), QColor(0x39, 0x00, 0x6C));
    EXPECT_EQ(WindowsColorToQColor(clWhite), QColor(Qt::white));
    // The link colour is expected to follow the application's palette, not a fixed value.
    EXPECT_EQ(WindowsColorToQColor(BrandColorLink), QApplication::palette().color(QPalette::Link));
}

TEST_F(FormSupportTest, AMessageBoxShowsItsTextPlainAndGivesTheButtonPressed) {
    QString shownText;
    // Starts as the opposite of the expected format, so the check fails if the box was never
    // inspected.
    Qt::TextFormat shownFormat = Qt::RichText;
    // ShowMessage blocks until a button is pressed. The timer must therefore be set first, and
    // fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        shownFormat = box->textFormat();
        box->button(QMessageBox::No)->click();
    });
    const TDialogMessage message{eDialogConfirmation, QStringLiteral("Tool"), QStringLiteral("<b>Delete</b>?"),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    EXPECT_EQ(TDialogService::ShowMessage(nullptr, message), QMessageBox::No);
    EXPECT_EQ(shownText, QStringLiteral("<b>Delete</b>?"));
    EXPECT_EQ(shownFormat, Qt::PlainText);

    // No timer is set this time, so the handler has to answer instead of a box. It returns Yes
    // although the default is No, so the result can only be its own.
    TDialogService::SetOnMessage([](QWidget*, const TDialogMessage& aMessage) {
        EXPECT_EQ(aMessage.DefaultButton, QMessageBox::No);
        return QMessageBox::Yes;
    });
    EXPECT_EQ(TDialogService::ShowMessage(nullptr, message), QMessageBox::Yes);
    // The handler is shared by the whole program and would otherwise answer for later tests too.
    TDialogService::SetOnMessage({});
}

class PanelExTest : public FormSupportTest {
protected:
    struct Painted {
        bool Selected;
        bool MouseOver;
        // Needed to compare whole lists of paint requests.
        bool operator==(const Painted&) const = default;
    };

    // The colour of the state that was painted into the bitmap.
    static QColor StateColour(bool aSelected, bool aMouseOver) {
        // Selected is tested first, so a selected panel is red with or without the mouse. Only
        // mPainted tells those two apart.
        return aSelected ? Qt::red : (aMouseOver ? Qt::green : Qt::blue);
    }
    // Grabbing makes the panel paint itself without being on screen.
    QColor Shown() { return mPanel.grab().toImage().pixelColor(2, 2); }
    void Send(QEvent::Type aType) {
        // Qt's handlers expect enter and focus events in their own classes, so a plain QEvent will
        // not do for them.
        if (aType == QEvent::Enter) {
            QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
            QApplication::sendEvent(&mPanel, &enter);
        } else if (aType == QEvent::FocusIn || aType == QEvent::FocusOut) {
            QFocusEvent focus(aType);
            QApplication::sendEvent(&mPanel, &focus);
        } else {
            QEvent event(aType);
            QApplication::sendEvent(&mPanel, &event);
        }
    }

    void SetUp() override {
        mPanel.resize(8, 6);
        mPanel.SetOnPaint([this](QObject* aSender, QPixmap& aBitmap, bool aSelected, bool aMouseOver) {
            EXPECT_EQ(aSender, &mPanel);
            // Measured without the display scale: at a ratio of 2 the bitmap has 16 by 12 pixels
            // and still counts as 8 by 6.
            EXPECT_EQ(aBitmap.deviceIndependentSize().toSize(), QSize(8, 6));
            mPainted.append({aSelected, aMouseOver});
            aBitmap.fill(StateColour(aSelected, aMouseOver));
        });
    }

    TPanelEx mPanel{nullptr};
    QList<Painted> mPainted;
};

TEST_F(PanelExTest, EachStateIsPaintedOnceAndSelectedWins) {
    EXPECT_EQ(Shown(), StateColour(false, false));
    EXPECT_EQ(Shown(), StateColour(false, false));
    Send(QEvent::Enter);
    EXPECT_EQ(Shown(), StateColour(false, true));
    Send(QEvent::FocusIn);
    EXPECT_EQ(Shown(), StateColour(true, true));
    Send(QEvent::Leave);
    EXPECT_EQ(Shown(), StateColour(true, true));
    Send(QEvent::FocusOut);
    EXPECT_EQ(Shown(), StateColour(false, false));
    // Six grabs led to three requests. The repeated normal state and the selected state after the
    // mouse left were served from kept bitmaps.
    EXPECT_EQ(mPainted, QList<Painted>({{false, false}, {false, true}, {true, true}}));

    // Reset asks again, at the panel's new size.
    mPainted.clear();
    mPanel.ResetBitmaps();
    EXPECT_EQ(Shown(), StateColour(false, false));
    // Only the state being shown is painted again; the others wait until they are needed.
    EXPECT_EQ(mPainted, QList<Painted>({{false, false}}));
}

TEST_F(PanelExTest, WithoutAHandlerItPaintsAsAPlainPanel) {
    mPanel.SetOnPaint({});
    // Makes Qt fill the background with the palette's Window colour, so yellow shows that ordinary
    // painting took place.
    mPanel.setAutoFillBackground(true);
    QPalette colours = mPanel.palette();
    colours.setColor(QPalette::Window, Qt::yellow);
    mPanel.setPalette(colours);
    EXPECT_EQ(Shown(), QColor(Qt::yellow));
    EXPECT_TRUE(mPainted.isEmpty());
}

} // namespace
