/*
 * Tests the wizard page on which a user composes keystrokes with a virtual keyboard. Clicks on
 * keys and menu items add records at a cursor, the page draws them as boxes in an image, and the
 * tests compare both the records and the position of the cursor. Expected positions are computed
 * from the width of the texts in the page's font, so they hold for whatever font is in use. The
 * last tests save the script to a folder and check the file, the program started to open it, and
 * the error box shown when that program fails.
 */
#include "../EventLoopTestSupport.h"
#include "../ScopedErrorBoxRecorder.h"
#include "../ScopedSettingsFile.h"
#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "../TestTime.h"
#include "Unit_WizardStepScriptKeystrokesFrame.h"

#include "Unit_KeyPressPanel.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TKeystroke = TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord;
using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

// The ampersand in the second label matters: in a menu text it has to be doubled to be shown,
// while the recorded keystroke keeps a single one.
TFields RecognitionFields() {
    TFields fields(2);
    fields[0].FieldLabel = "Name";
    fields[1].FieldLabel = "Company & Co";
    return fields;
}

bool SameKeystrokes(const std::vector<TKeystroke>& aA, const std::vector<TKeystroke>& aB) {
    return SameKeystrokeArray(aA, aB);
}

// Makes a failed comparison readable. Shift with B, for example, prints as {160,66,}: modifiers,
// key code, extra value.
std::string Describe(const std::vector<TKeystroke>& aKeystrokes) {
    std::string text;
    for (const TKeystroke& k : aKeystrokes)
        text.append("{")
            .append(std::to_string(k.Modifiers))
            .append(",")
            .append(std::to_string(k.VirtualKey))
            .append(",")
            .append(k.ExtraValue.toStdString())
            .append("} ");
    return text;
}

// Holds the page and plain pointers to three of its parts. The parts belong to the page, so the
// pointers are valid until the next Make().
class KeystrokesFrameTest : public testing::Test {
protected:
    // Runs once before the tests of this suite, because no widget can be created without a
    // QApplication.
    static void SetUpTestSuite() {
        EnsureTestApplication<QApplication>();
        TStandInTestInstallation::Get();
    }

    void Make(const TFields& aFields, const QStringList& aArguments = {"tool"}) {
        mPage = std::make_unique<TWizardStepScriptKeystrokesFrame>(nullptr, aFields, aArguments);
        mPage->SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mPage->Initialize();
        mPage->show();
        mPage->activateWindow();
        // Several tests check or rely on keyboard focus, and hasFocus() is true only in an active
        // window, so the helper waits for activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(mPage.get(), TestMs(10000)));
        // The keyboard is picked out by its C++ type among the frames of the page, whereas the two
        // labels are found by object name.
        for (QFrame* frame : mPage->findChildren<QFrame*>())
            if (auto* keyboard = dynamic_cast<TVirtualKeyboardFrame*>(frame))
                mKeyboard = keyboard;
        ASSERT_NE(mKeyboard, nullptr);
        mImage = mPage->findChild<QLabel*>("Image_PressedKeys");
        mCursor = mPage->findChild<QLabel*>("Image_Cursor");
    }

    // Goes through a whole script record with the other fields at their defaults, the same way in
    // which Keystrokes() reads the keys back.
    void SetKeystrokes(const std::vector<TKeystroke>& aKeystrokes) {
        TQuorvane2014CommunicationReplicatorScriptRecord record;
        record.KeyStrokes = aKeystrokes;
        mPage->SetScriptRecord(record);
    }

    std::vector<TKeystroke> Keystrokes() { return mPage->ScriptRecord().KeyStrokes; }

    // Clicks the keyboard at a point, on the key found there.
    void ClickKeyboard(const QPoint& aPoint) {
        // childAt() takes keyboard coordinates but the click needs those of the key, hence the
        // mapping. A point between the keys fails the assertion and sends no click.
        QWidget* key = mKeyboard->childAt(aPoint);
        ASSERT_NE(key, nullptr);
        QTest::mouseClick(key, Qt::LeftButton, {}, key->mapFrom(mKeyboard, aPoint));
    }

    void ClickImage(const QPoint& aPoint) { QTest::mouseClick(mImage, Qt::LeftButton, {}, aPoint); }

    // Where the cursor stands, in the image's coordinates.
    QPoint CursorInImage() const { return mCursor->pos() - mImage->pos(); }

    // Measures with the page's font, on which the box widths depend.
    int TextWidth(const QString& aText) const { return QFontMetrics(mPage->font()).horizontalAdvance(aText); }

    // Extra keys sit on the page itself and not on the keyboard frame, so the point is in page
    // coordinates. The click has to return while the menu is still open; the visible menu is then
    // taken as the one that belongs to the key. The result is null if no menu opened.
    QMenu* OpenExtraKey(const QPoint& aPoint) {
        QWidget* key = mPage->childAt(aPoint);
        EXPECT_NE(dynamic_cast<TVirtualKeyboardKey*>(key), nullptr);
        QTest::mouseClick(key, Qt::LeftButton, {}, key->mapFrom(mPage.get(), aPoint));
        for (QMenu* menu : mPage->findChildren<QMenu*>())
            if (menu->isVisible())
                return menu;
        return nullptr;
    }

    std::unique_ptr<TWizardStepScriptKeystrokesFrame> mPage;
    TVirtualKeyboardFrame* mKeyboard = nullptr;
    QLabel* mImage = nullptr;
    QLabel* mCursor = nullptr;
};

// Points inside keys, in keyboard coordinates. The codes the tests expect for them are 65 and 66
// for the letters, 160 and 161 for the two Shift keys, 162 for Ctrl and 91 for Win.
const QPoint cKeyA(70, 110), cKeyB(210, 140), cShift(10, 140), cShiftRight(470, 140), cCtrl(10, 180), cWin(50, 180),
    cAlt(90, 180);

TEST_F(KeystrokesFrameTest, KeyboardClicksAreInsertedAtTheCursorAndDrawnAsBoxes) {
    Make(RecognitionFields());
    EXPECT_EQ(CursorInImage(), QPoint(4, 8));
    ClickKeyboard(cKeyA);
    ClickKeyboard(cShift);
    ClickKeyboard(cKeyB);
    // Clicking Shift adds no record of its own. It stays latched and goes into the Modifiers of
    // the next key, so three clicks give two records.
    EXPECT_TRUE(SameKeystrokes(Keystrokes(), {{0, 65, ""}, {160, 66, ""}})) << Describe(Keystrokes());
    // The cursor stands after the second box: A, then "Shift + B".
    const int afterA = 7 + TextWidth("A") + 19;
    // A box takes its text width plus 19, starting at x = 7, and the cursor stands 3 pixels before
    // the next box. If "A" is 8 wide, the second box starts at 7 + 8 + 19 = 34. With 16 in place
    // of 19, the sum gives the place just after that box.
    EXPECT_EQ(CursorInImage(), QPoint(afterA + TextWidth("Shift + B") + 16, 8));
    // Clicking the virtual keyboard must leave the focus on the key list, or editing keys such as
    // Backspace would not reach it.
    EXPECT_TRUE(mPage->findChild<QWidget*>("Panel_ActionFocus")->hasFocus());
    // The first box's colours: the outer gradient's first line, the inner one's last.
    const QImage image = mImage->pixmap().toImage();
    EXPECT_EQ(image.pixelColor(10, 8), QColor(0x91, 0x91, 0x91));
    EXPECT_EQ(image.pixelColor(10, 27), QColor(0x07, 0x07, 0x07));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::white));

    // Back to the start: the next key goes first.
    ClickImage({2, 3});
    EXPECT_EQ(CursorInImage(), QPoint(4, 8));
    ClickKeyboard(cKeyB);
    // The new B has no modifier: the Shift used for the earlier B was released when that key was
    // recorded.
    EXPECT_TRUE(SameKeystrokes(Keystrokes(), {{0, 66, ""}, {0, 65, ""}, {160, 66, ""}})) << Describe(Keystrokes());
}

TEST_F(KeystrokesFrameTest, FourLatchedModifiersAreKeptAndAFifthIsLeftOut) {
    Make({});
    // The first round latches four modifiers and the second five. Both give the same record, so
    // the fifth one, Alt, is dropped and does not push out an earlier one. The second round also
    // needs the first A to have released its modifiers.
    for (const QPoint& point : {cShift, cShiftRight, cCtrl, cWin, cKeyA})
        ClickKeyboard(point);
    for (const QPoint& point : {cShift, cShiftRight, cCtrl, cWin, cAlt, cKeyA})
        ClickKeyboard(point);
    // One byte for each modifier, the first clicked in the highest: 160, 161, 162, 91 give
    // 0xA0A1A25B. Four fill the 32 bits. The literals are unsigned because 160 shifted up by 24
    // bits does not fit a signed int.
    const quint32 four = (((160u << 8 | 161u) << 8 | 162u) << 8) | 91u;
    EXPECT_TRUE(SameKeystrokes(Keystrokes(), {{four, 65, ""}, {four, 65, ""}})) << Describe(Keystrokes());
}

TEST_F(KeystrokesFrameTest, BackspaceLeftRightAndDeleteEditAtTheCursor) {
    Make({});
    SetKeystrokes({{0, 65, ""}, {0, 66, ""}, {0, 67, ""}});
    ClickImage({2, 3}); // focus on the keys, cursor at the start
    // The steps build on each other, so their order matters. From A B C with the cursor at the
    // start, Delete leaves B C, two steps right reach the end, Backspace leaves B, and Left with
    // Delete empties the list.
    const struct {
        const char* Name;
        int Key;
        std::vector<TKeystroke> After;
    } steps[] = {
        {"Backspace at the start does nothing", Qt::Key_Backspace, {{0, 65, ""}, {0, 66, ""}, {0, 67, ""}}},
        {"Left at the start does nothing", Qt::Key_Left, {{0, 65, ""}, {0, 66, ""}, {0, 67, ""}}},
        {"Delete removes the key after the cursor", Qt::Key_Delete, {{0, 66, ""}, {0, 67, ""}}},
        {"Right", Qt::Key_Right, {{0, 66, ""}, {0, 67, ""}}},
        {"Right to the end", Qt::Key_Right, {{0, 66, ""}, {0, 67, ""}}},
        {"Right at the end does nothing", Qt::Key_Right, {{0, 66, ""}, {0, 67, ""}}},
        {"Delete at the end does nothing", Qt::Key_Delete, {{0, 66, ""}, {0, 67, ""}}},
        {"Backspace removes the key before the cursor", Qt::Key_Backspace, {{0, 66, ""}}},
        {"Left", Qt::Key_Left, {{0, 66, ""}}},
        {"Delete the last one", Qt::Key_Delete, {}},
    };
    for (const auto& step : steps) {
        // Calls the key handler directly, so the result does not depend on how the window system
        // delivers key events.
        mPage->FormKeyUp(step.Key, {});
        EXPECT_TRUE(SameKeystrokes(Keystrokes(), step.After)) << step.Name << ": " << Describe(Keystrokes());
    }
    // With the list empty, the cursor is back at its starting place.
    EXPECT_EQ(CursorInImage(), QPoint(4, 8));
    // Without the focus on the keys, the keys are not edited.
    SetKeystrokes({{0, 65, ""}});
    mPage->findChild<QWidget*>("Panel_ActionFocus")->clearFocus();
    mPage->FormKeyUp(Qt::Key_Delete, {});
    EXPECT_EQ(Keystrokes().size(), 1u);
}

TEST_F(KeystrokesFrameTest, ClicksOnTheListPutTheCursorAtTheNearestPlaceOfTheRow) {
    Make({});
    // Enough keys for two rows.
    std::vector<TKeystroke> keys(40, TKeystroke{0, 113, ""}); // F2
    SetKeystrokes(keys);
    const int box = TextWidth("F2") + 19;
    // The first box starts at x = 7, so that much is taken off before dividing. With an image 700
    // wide and boxes of 31, 693 / 31 gives 22 in a row.
    const int perRow = (mImage->width() - 7) / box; // boxes that fit the first row
    // The two checks together mean exactly two rows: one row is too short for 40 boxes and two are
    // enough. The cases below depend on it.
    ASSERT_LT(perRow, 40);
    ASSERT_GE(2 * perRow, 40);
    // Rows are 24 pixels apart, so the cursor is at y = 8 or 32. With boxes of 31, the place after
    // a row's first box is 7 + 31 - 3 = 35. With 22 boxes in the first row, 18 remain, and the end
    // is at 7 + 18 * 31 - 3 = 562.
    const struct {
        const char* Name;
        QPoint Click;
        QPoint Cursor; // in the image
    } cases[] = {
        {"above the boxes: the start", {300, 6}, {4, 8}},
        {"first row, near the end of the first box", {7 + box - 2, 15}, {7 + box - 3, 8}},
        {"first row, left edge", {0, 20}, {4, 8}},
        {"second row, left edge: after its first box", {0, 7 + 24}, {7 + box - 3, 32}},
        {"second row, after its second box", {7 + 2 * box, 40}, {7 + 2 * box - 3, 32}},
        {"below the last row: the end", {100, 100}, {7 + (40 - perRow) * box - 3, 32}},
    };
    for (const auto& c : cases) {
        ClickImage(c.Click);
        EXPECT_EQ(CursorInImage(), c.Cursor) << c.Name;
    }
}

TEST_F(KeystrokesFrameTest, ExtraKeysRecordPausesCallFieldsAndRecognitionFields) {
    Make(RecognitionFields());
    // The menu shows translated or escaped texts, but the record keeps the plain ones: "~Caller
    // number" is stored as #(Caller number), and "Company && Co" as $(Company & Co). The code 184
    // goes with a pause, 193 with a call field and 185 with a recognition field.
    const struct {
        QPoint Key;
        QString Item;
        TKeystroke Recorded;
    } cases[] = {
        {{20, 290}, "250ms", {0, 184, "250ms"}},
        {{60, 290}, "~Caller number", {0, 193, "#(Caller number)"}},
        {{60, 290}, "~Application name", {0, 193, "#(Application name)"}},
        {{150, 290}, "Company && Co", {0, 185, "$(Company & Co)"}},
    };
    std::vector<TKeystroke> expected;
    for (const auto& c : cases) {
        QMenu* menu = OpenExtraKey(c.Key);
        ASSERT_NE(menu, nullptr) << c.Item.toStdString();
        auto* key = dynamic_cast<TVirtualKeyboardKey*>(mPage->childAt(c.Key));
        // A key that opens a menu must not stay pressed down while the menu is shown.
        EXPECT_FALSE(key->Clicked());
        QAction* item = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == c.Item)
                item = action;
        ASSERT_NE(item, nullptr) << c.Item.toStdString();
        // Clicks the item where it is drawn, so the menu closes as it does for a user and the next
        // round finds only its own menu visible.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
        expected.push_back(c.Recorded);
    }
    // Compared after all four choices, which also shows that the cursor moves behind each new key:
    // the records stand in the order chosen.
    EXPECT_TRUE(SameKeystrokes(Keystrokes(), expected)) << Describe(Keystrokes());
    // Ten entries here and nine in the next test, which has no recognition fields: the difference
    // is Application name.
    EXPECT_EQ(mPage->findChild<QMenu*>("PopupMenu_CallFields")->actions().size(), 10);
    EXPECT_EQ(mPage->findChild<QMenu*>("PopupMenu_Sleep")->actions().size(), 6);
}

// With an empty field list there is no key at the point used for recognition fields above, and the
// call field menu ends with Start time.
TEST_F(KeystrokesFrameTest, WithoutRecognitionFieldsTheRecognitionKeyAndApplicationNameAreAbsent) {
    Make({});
    EXPECT_EQ(dynamic_cast<TVirtualKeyboardKey*>(mPage->childAt({150, 290})), nullptr);
    const QList<QAction*> callFields = mPage->findChild<QMenu*>("PopupMenu_CallFields")->actions();
    ASSERT_EQ(callFields.size(), 9);
    EXPECT_EQ(callFields.back()->text(), "~Start time");
}

TEST_F(KeystrokesFrameTest, ARecognitionFieldTheRecognitionLacksIsDrawnInRed) {
    Make(RecognitionFields());
    // Looks for one pixel with strong red and little green. White and the grey of the boxes have
    // equal parts of red and green, so neither can match.
    const auto hasRed = [this] {
        const QImage image = mImage->pixmap().toImage();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80)
                    return true;
        return false;
    };
    // The field is named Name, so "$(name)" shows that the lookup ignores case. The call field and
    // the pause are no recognition fields and must not be marked as missing.
    SetKeystrokes({{0, 185, "$(name)"}, {0, 193, "#(Caller number)"}, {0, 184, "10ms"}});
    EXPECT_FALSE(hasRed());
    SetKeystrokes({{0, 185, "$(Gone)"}});
    EXPECT_TRUE(hasRed());
    // The box is as wide as "Recognition Gone".
    ClickImage({700, 100});
    // The click far to the right and below puts the cursor at the end, so its x shows the width of
    // the single box: 7, the text, and 16.
    EXPECT_EQ(CursorInImage(), QPoint(7 + TextWidth("Recognition Gone") + 16, 8));
}

TEST_F(KeystrokesFrameTest, SaveScriptWritesTheRecordAndOpensTheFile) {
    Make({});
    // The link appears only when the arguments contain /savescript, so the page is built twice,
    // first without it.
    EXPECT_FALSE(mPage->findChild<TKeyPressPanel*>("Label_SaveScript")->isVisible());
    Make({}, {"tool", "/savescript"});
    auto* link = mPage->findChild<TKeyPressPanel*>("Label_SaveScript");
    ASSERT_TRUE(link->isVisible());
    // QRect::right() is the last column inside the rectangle, so 12 free pixels remain to the
    // right of the link.
    EXPECT_EQ(link->geometry().right(), mPage->width() - 13);
    SetKeystrokes({{0, 65, ""}});
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvane/SavedScripts";
    // Files from earlier runs would spoil the count of one below.
    QDir(folder).removeRecursively();
    // Removes the record of an earlier opening, which the wait at the end could otherwise take for
    // the new one.
    QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    QTest::mouseClick(LinkLabel(link), Qt::LeftButton);
    const QStringList files = QDir(folder).entryList({"Script*.txt"}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile saved(folder + "/" + files.front());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    // The file holds the record as JSON in UTF-8 and ends with one line break, which is trimmed
    // off before it is read back.
    EXPECT_EQ(text, ScriptRecordToJson(mPage->ScriptRecord()).toUtf8() + "\n");
    EXPECT_TRUE(SameKeystrokes(ScriptRecordFromJson(text.trimmed()).KeyStrokes, {{0, 65, ""}}));
    // The opener is started and records what it was given (its record may exist a moment before it is written).
    EXPECT_EQ(WaitForOpenedAddress(), folder + "/" + files.front());
}

// An opener that fails is told in an error box that names the saved file; the page goes on.
TEST_F(KeystrokesFrameTest, ASavedScriptThatCannotBeOpenedIsToldInAnErrorBox) {
    TScopedErrorBoxRecorder boxes;
    // Replaces the opener with one that exits with code 1, for as long as this object lives. It
    // has to exist before the link is clicked.
    const TScopedOpener failing("exit 1\n");
    Make({}, {"tool", "/savescript"});
    SetKeystrokes({{0, 65, ""}});
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Quorvane/SavedScripts";
    QDir(folder).removeRecursively();
    QTest::mouseClick(LinkLabel(mPage->findChild<TKeyPressPanel*>("Label_SaveScript")), Qt::LeftButton);
    const QStringList files = QDir(folder).entryList({"Script*.txt"}, QDir::Files);
    // The file is written before the opener is tried, so it is there even though opening it fails.
    ASSERT_EQ(files.size(), 1);
    // The failure is not known when the click returns, so events are processed until a box is
    // recorded or the time runs out.
    EXPECT_TRUE(ProcessEventsUntil([&] { return !boxes.Shown().isEmpty(); }, 10000));
    // The whole list is compared, so a second box would fail the test too. The text is the
    // translated sentence, a line break and the full path.
    EXPECT_EQ(boxes.Shown(), QStringList{"~Unable to open the file\n" + folder + "/" + files.front()});
}

} // namespace
