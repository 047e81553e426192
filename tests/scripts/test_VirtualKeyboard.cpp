/*
 * Checks the on-screen keyboard frame and the functions that name its keys. Tests find keys by
 * their position in the frame and click them as a user would; the frame answers through its key
 * command callback, whose values the fixture collects. Modifier keys latch until a normal key is
 * clicked, and the value sent packs the latched modifiers and the key's code into one number, a
 * byte each. The order in which the frame makes its keys matters, since it decides the order of
 * those bytes.
 */
#include "../TestApplication.h"
#include "Unit_VirtualKeyboard.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class VirtualKeyboardTest : public testing::Test {
protected:
    // Runs once before the first test of the suite, as no widget may be made without a
    // QApplication.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // A new frame for each test, so the layout and the latches start fresh.
    void SetUp() override {
        mKeyboard = std::make_unique<TVirtualKeyboardFrame>(nullptr);
        mKeyboard->SetOnKeyCommand([this](QObject*, quint64 aValue) { mValues.push_back(aValue); });
        // childAt finds only visible children, so KeyAt would return nothing on a frame that was
        // never shown.
        mKeyboard->show();
    }

    void SwitchTo(TVirtualKeyboardTypeEnum aLayout) {
        // The layout's enum value is used directly as the index in the combo box, so its items
        // must stand in the order of the enum.
        mKeyboard->findChild<QComboBox*>(QStringLiteral("ComboBox_KeyboardTypes"))->setCurrentIndex(aLayout);
    }

    // The key at a point of the keyboard, as a click there finds it.
    TVirtualKeyboardKey* KeyAt(const QPoint& aPoint) {
        // The cast gives null when the point hits a gap or another widget. That is recorded as a
        // failure, but the null is still returned, so callers have to check it.
        auto* key = dynamic_cast<TVirtualKeyboardKey*>(mKeyboard->childAt(aPoint));
        EXPECT_NE(key, nullptr) << aPoint.x() << "," << aPoint.y();
        return key;
    }

    void ClickAt(const QPoint& aPoint) {
        TVirtualKeyboardKey* key = KeyAt(aPoint);
        // mouseClick expects a position inside the key itself, so the point is mapped from the
        // frame. Keeping the exact spot matters where two keys' rectangles overlap.
        if (key != nullptr)
            QTest::mouseClick(key, Qt::LeftButton, {}, key->mapFrom(mKeyboard.get(), aPoint));
    }

    std::unique_ptr<TVirtualKeyboardFrame> mKeyboard;
    // The values sent by the keyboard, in order of arrival. Tests clear it before a sequence they
    // want to compare.
    std::vector<quint64> mValues;
};

// What is expected of the key found at Point. In the tables either VirtualKey or Modifier is 0: a
// modifier key has no code of its own there.
struct TKeyCase {
    QPoint Point;
    QRect Bounds;
    TKeyTypeEnum Type;
    quint32 VirtualKey;
    // Can hold two codes, one in each byte. Alt Gr is (162 << 8) | 18, which is 41490, for Ctrl
    // and Alt.
    quint32 Modifier;
    QString Caption;
    QString Caption2;
};

// Takes the lookup as a function because KeyAt is a protected member of the fixture. A missing key
// ends the whole table, while a wrong property is reported with its point and the remaining cases
// still run.
void ExpectKeys(const std::vector<TKeyCase>& aCases, const std::function<TVirtualKeyboardKey*(QPoint)>& aKeyAt) {
    for (const TKeyCase& c : aCases) {
        const TVirtualKeyboardKey* key = aKeyAt(c.Point);
        ASSERT_NE(key, nullptr);
        const std::string where = std::to_string(c.Point.x()) + "," + std::to_string(c.Point.y());
        EXPECT_EQ(key->geometry(), c.Bounds) << where;
        EXPECT_EQ(key->KeyType(), c.Type) << where;
        EXPECT_EQ(key->VirtualKey(), c.VirtualKey) << where;
        EXPECT_EQ(key->Modifier(), c.Modifier) << where;
        EXPECT_EQ(key->KeyCaption(), c.Caption) << where;
        EXPECT_EQ(key->KeyCaption2(), c.Caption2) << where;
    }
}

TEST_F(VirtualKeyboardTest, UnitedStatesKeysHaveTheirPlacesSizesTypesAndCodes) {
    EXPECT_EQ(mKeyboard->KeyboardType(), eVirtualKeyboardTypeUnitedStates);
    EXPECT_EQ(mKeyboard->Keys().size(), 104u);
    // The pad's last column starts at 702 and is 30 wide, which gives the 732. The lowest keys end
    // at 200, leaving 2 below them.
    EXPECT_EQ(mKeyboard->size(), QSize(732, 202));
    // Keys are 30 wide with a gap of 2, so the key for 2, third in its row, starts at 2 + 2 * 32 =
    // 66. A tall key spans two rows and their gap, 30 + 2 + 30 = 62. The points for + and the
    // pad's Enter lie in the lower half, which only a key of that height reaches.
    ExpectKeys(
        {
            {{10, 10}, {2, 2, 30, 30}, eKeyTypeSingleText, 27, 0, "Esc", ""},
            {{470, 10}, {450, 2, 30, 30}, eKeyTypeSingleText, 123, 0, "F12", ""},
            {{500, 10}, {496, 2, 30, 30}, eKeyTypeDoubleText, 44, 0, "Print", "Scrn"},
            {{5, 45}, {2, 42, 30, 30}, eKeyTypeTextShiftText, 192, 0, "`", "~"},
            {{70, 50}, {66, 42, 30, 30}, eKeyTypeTextShiftText, 50, 0, "2", "@"},
            {{470, 50}, {418, 42, 62, 30}, eKeyTypeSingleIcon, 8, 0, "", ""},
            {{10, 80}, {2, 74, 42, 30}, eKeyTypeSingleIcon, 9, 0, "", ""},
            {{340, 80}, {334, 74, 30, 30}, eKeyTypeSingleText, 80, 0, "P", ""},
            {{470, 80}, {430, 74, 50, 30}, eKeyTypeTextShiftText, 220, 0, "\\", "|"},
            {{710, 130}, {702, 74, 30, 62}, eKeyTypeSingleText, 107, 0, "+", ""},
            {{10, 110}, {2, 106, 60, 30}, eKeyTypeDoubleText, 20, 0, "Caps", "Lock"},
            {{470, 110}, {416, 106, 64, 30}, eKeyTypeSingleIcon, 13, 0, "", ""},
            {{610, 110}, {606, 106, 30, 30}, eKeyTypeIconShiftText, 100, 0, "", "4"},
            {{10, 140}, {2, 138, 76, 30}, eKeyTypeSingleIcon, 0, 160, "", ""},
            {{470, 140}, {400, 138, 80, 30}, eKeyTypeSingleIcon, 0, 161, "", ""},
            {{530, 140}, {528, 138, 30, 30}, eKeyTypeSingleIcon, 38, 0, "", ""},
            {{675, 140}, {670, 138, 30, 30}, eKeyTypeTextShiftText, 99, 0, "Pg Dn", "3"},
            {{710, 195}, {702, 138, 30, 62}, eKeyTypeSingleText, 13, 0, "Enter", ""},
            {{10, 180}, {2, 170, 42, 30}, eKeyTypeSingleTextForceLeft, 0, 162, "Ctrl", ""},
            {{50, 180}, {46, 170, 36, 30}, eKeyTypeSingleIcon, 0, 91, "", ""},
            {{90, 180}, {84, 170, 42, 30}, eKeyTypeSingleTextForceLeft, 0, 18, "Alt ", ""},
            {{200, 180}, {128, 170, 188, 30}, eKeyTypeSingleText, 32, 0, "", ""},
            {{320, 180}, {318, 170, 42, 30}, eKeyTypeSingleTextForceLeft, 0, (162 << 8) | 18, "Alt Gr", ""},
            {{410, 180}, {400, 170, 36, 30}, eKeyTypeSingleIcon, 93, 0, "", ""},
            {{440, 180}, {438, 170, 42, 30}, eKeyTypeSingleTextForceLeft, 0, 163, "Ctrl", ""},
            {{660, 180}, {606, 170, 62, 30}, eKeyTypeTextShiftText, 96, 0, "Ins", "0"},
        },
        [this](QPoint aPoint) { return KeyAt(aPoint); });
}

TEST_F(VirtualKeyboardTest, GermanKeysHaveTheirPlacesSizesTypesAndCodes) {
    // A frame starts with the United States layout, so the German one has to be chosen first.
    SwitchTo(eVirtualKeyboardTypeGermanT2);
    EXPECT_EQ(mKeyboard->KeyboardType(), eVirtualKeyboardTypeGermanT2);
    // One key more than in the United States layout. The left Shift is only 42 wide here, which
    // makes room for the < key at 46.
    EXPECT_EQ(mKeyboard->Keys().size(), 105u);
    // Enter is looked up twice, once in each of the two rows it covers, and both points must find
    // the same bounds.
    ExpectKeys(
        {
            {{500, 10}, {496, 2, 30, 30}, eKeyTypeSingleText, 44, 0, "Druck", ""},
            {{530, 10}, {528, 2, 30, 30}, eKeyTypeSingleIcon, 145, 0, "", ""},
            {{5, 45}, {2, 42, 30, 30}, eKeyTypeTextShiftText, 220, 0, "^", "°"},
            {{70, 50}, {66, 42, 30, 30}, eKeyTypeTextShiftText, 50, 0, "2", "\""},
            {{360, 50}, {354, 42, 30, 30}, eKeyTypeTextShiftText, 219, 0, "ß", "?"},
            {{390, 50}, {386, 42, 30, 30}, eKeyTypeTextShiftText, 221, 0, "´", "`"},
            {{610, 50}, {606, 42, 30, 30}, eKeyTypeSingleIcon, 144, 0, "", ""},
            {{10, 80}, {2, 74, 52, 30}, eKeyTypeSingleIcon, 9, 0, "", ""},
            {{220, 80}, {216, 74, 30, 30}, eKeyTypeSingleText, 90, 0, "Z", ""},
            {{380, 80}, {376, 74, 30, 30}, eKeyTypeSingleText, 186, 0, "Ü", ""},
            {{445, 80}, {440, 74, 40, 62}, eKeyTypeSingleIcon, 13, 0, "", ""},
            {{470, 130}, {440, 74, 40, 62}, eKeyTypeSingleIcon, 13, 0, "", ""},
            // The tall Enter key's lower left belongs to the # key.
            {{443, 120}, {416, 106, 30, 30}, eKeyTypeTextShiftText, 191, 0, "#", "|"},
            {{355, 110}, {352, 106, 30, 30}, eKeyTypeSingleText, 192, 0, "Ö", ""},
            {{390, 110}, {384, 106, 30, 30}, eKeyTypeSingleText, 222, 0, "Ä", ""},
            {{10, 110}, {2, 106, 60, 30}, eKeyTypeSingleIcon, 20, 0, "", ""},
            {{10, 140}, {2, 138, 42, 30}, eKeyTypeSingleIcon, 0, 160, "", ""},
            {{50, 140}, {46, 138, 30, 30}, eKeyTypeTextShiftText, 226, 0, "<", ">"},
            {{80, 140}, {78, 138, 30, 30}, eKeyTypeSingleText, 89, 0, "Y", ""},
            {{470, 140}, {398, 138, 82, 30}, eKeyTypeSingleIcon, 0, 161, "", ""},
            {{675, 140}, {670, 138, 30, 30}, eKeyTypeIconShiftText, 99, 0, "", "3"},
            {{10, 180}, {2, 170, 42, 30}, eKeyTypeSingleTextForceLeft, 0, 162, "Strg", ""},
            {{410, 180}, {400, 170, 36, 30}, eKeyTypeSingleIcon, 93, 0, "", ""},
            {{675, 180}, {670, 170, 30, 30}, eKeyTypeTextShiftText, 46, 0, "Entf", "."},
        },
        [this](QPoint aPoint) { return KeyAt(aPoint); });
}

// Checks the order of Keys(), not the places on screen. Latched modifiers are sent in this order,
// so making the keys in another sequence would change the values that reach the callback.
TEST_F(VirtualKeyboardTest, KeysAreMadeBlockByBlockWithTheTallKeysAfterTheirRows) {
    for (const TVirtualKeyboardTypeEnum layout : {eVirtualKeyboardTypeUnitedStates, eVirtualKeyboardTypeGermanT2}) {
        SwitchTo(layout);
        std::vector<quint32> modifiers;
        std::vector<QPoint> pad;
        for (const TVirtualKeyboardKey* key : mKeyboard->Keys()) {
            if (key->Modifier() != 0)
                modifiers.push_back(key->Modifier());
            // The number pad starts at x 606 in both layouts.
            if (key->x() >= 606)
                pad.push_back(key->pos());
        }
        // The order in which latched modifiers are packed: both Shifts, then the bottom row from
        // left to right.
        EXPECT_EQ(modifiers, (std::vector<quint32>{160, 161, 162, 91, 18, (162 << 8) | 18, 92, 163})) << layout;
        ASSERT_EQ(pad.size(), 17u);
        // The + key after the 4 to 6 row, Enter last; the main block before the navigation keys.
        EXPECT_EQ(pad[10], QPoint(702, 74)) << layout;
        // Ten keys come before the +, in rows of four, three and three. Index 9 is therefore the
        // last key of the 4 to 6 row, and the + follows it although it starts a row higher.
        EXPECT_EQ(pad[9], QPoint(670, 106)) << layout;
        EXPECT_EQ(pad.back(), QPoint(702, 138)) << layout;
        // Main block, then navigation and arrows, then the pad: the blocks never interleave.
        int block = 0;
        for (const TVirtualKeyboardKey* key : mKeyboard->Keys()) {
            // The block follows from the position: 0 for the main keys left of 496, 1 for
            // navigation and arrows up to 605, 2 for the pad. Over the list this number may stay
            // or rise but must not fall.
            const int keyBlock = key->x() < 496 ? 0 : key->x() < 606 ? 1 : 2;
            EXPECT_GE(keyBlock, block) << layout << " " << key->x() << "," << key->y();
            block = keyBlock;
        }
        EXPECT_EQ(mKeyboard->Keys().back()->pos(), QPoint(702, 138)) << layout;
    }
}

TEST_F(VirtualKeyboardTest, ClicksBecomeTheLatchedModifiersAndTheKeysCode) {
    const QPoint shiftLeft(10, 140), shiftRight(470, 140), ctrlLeft(10, 180), winLeft(50, 180), alt(90, 180),
        altGr(320, 180), keyA(70, 110), keyQ(50, 80);
    // Builds the expected value with the first code in the highest byte. For 160, 162 and 65 that
    // is 160 * 65536 + 162 * 256 + 65 = 10527297. Four modifiers and a key take five bytes, so 32
    // bits would not be enough.
    const auto pack = [](std::initializer_list<quint64> aBytes) {
        quint64 value = 0;
        for (const quint64 byte : aBytes)
            value = value * 256 + byte;
        return value;
    };
    // Each row lists the points clicked and the values expected from all those clicks together.
    // Latching sends nothing, so a row may have fewer values than clicks. Alt and Alt Gr send
    // themselves when released without another key, but Shift does not. At most four latches go
    // into a value: the fifth in key order, Alt, is dropped, and the key's own code still comes
    // last.
    const struct {
        const char* Name;
        std::vector<QPoint> Clicks;
        std::vector<quint64> Values;
    } cases[] = {
        {"plain key", {keyA}, {65}},
        {"Shift, Ctrl, A", {shiftLeft, ctrlLeft, keyA}, {pack({160, 162, 65})}},
        {"Ctrl, Shift, A: made order, not click order", {ctrlLeft, shiftLeft, keyA}, {pack({160, 162, 65})}},
        {"Alt latched and released", {alt, alt}, {18}},
        {"Shift latched and released", {shiftLeft, shiftLeft}, {}},
        {"released Shift takes no part", {shiftLeft, shiftLeft, keyA}, {65}},
        {"four latches", {shiftLeft, shiftRight, ctrlLeft, winLeft, keyA}, {pack({160, 161, 162, 91, 65})}},
        {"a fifth latch is left out",
         {shiftLeft, shiftRight, ctrlLeft, winLeft, alt, keyA},
         {pack({160, 161, 162, 91, 65})}},
        {"Alt Gr is Ctrl and Alt", {altGr, keyQ}, {pack({162, 18, 81})}},
        {"Alt Gr released alone", {altGr, altGr}, {pack({162, 18})}},
        {"latches end with the key", {shiftLeft, keyA, keyA}, {pack({160, 65}), 65}},
    };
    for (const auto& c : cases) {
        // The keyboard is shared by all rows, so what earlier rows sent must be removed first.
        mValues.clear();
        for (const QPoint& point : c.Clicks)
            ClickAt(point);
        EXPECT_EQ(mValues, c.Values) << c.Name;
        // A normal key releases every latch.
        if (c.Clicks.back() == keyA || c.Clicks.back() == keyQ) {
            for (const TVirtualKeyboardKey* key : mKeyboard->Keys())
                EXPECT_FALSE(key->Clicked()) << c.Name;
        }
        // Leave no latch for the next case.
        for (TVirtualKeyboardKey* key : mKeyboard->Keys())
            key->SetClicked(false);
    }
}

TEST_F(VirtualKeyboardTest, LatchedKeysAreDrawnPressedUntilANormalKeyReleasesThem) {
    TVirtualKeyboardKey* shift = KeyAt({10, 140});
    TVirtualKeyboardKey* keyA = KeyAt({70, 110});
    // Samples the middle of the third pixel row, just inside the light line that the box has at
    // its top, where the colour of the key's face shows.
    const auto innerTop = [](TVirtualKeyboardKey* aKey) {
        return aKey->grab().toImage().pixelColor(aKey->width() / 2, 2);
    };
    EXPECT_EQ(innerTop(shift), QColor(0x3B, 0x3B, 0x3B));
    ClickAt({10, 140});
    EXPECT_TRUE(shift->Clicked());
    // A latched key has a white face, so the user can see which modifiers will go with the next
    // key.
    EXPECT_EQ(innerTop(shift), QColor(Qt::white));
    ClickAt({70, 110});
    EXPECT_FALSE(shift->Clicked());
    EXPECT_FALSE(keyA->Clicked());
    EXPECT_EQ(innerTop(shift), QColor(0x3B, 0x3B, 0x3B));
    // A special key is blue, and the rest of its look is the same.
    shift->SetSpecialKey(true);
    // The face is sampled after the latch was released, so the blue comes from the special state
    // alone.
    EXPECT_EQ(innerTop(shift), QColor(0x3B, 0x6B, 0xAB));
    const QImage box = keyA->grab().toImage();
    // The box has a light line near its top and a dark one near its bottom, at row 28 of a key 30
    // high.
    EXPECT_EQ(box.pixelColor(15, 1), QColor(0x91, 0x91, 0x91));
    EXPECT_EQ(box.pixelColor(15, 28), QColor(0x07, 0x07, 0x07));
}

TEST_F(VirtualKeyboardTest, TheTallEnterKeyLeavesItsLowerLeftToTheHashKey) {
    SwitchTo(eVirtualKeyboardTypeGermanT2);
    // This Enter key is 40 wide and 62 high from (440, 74), so its rectangle overlaps the # key,
    // which covers 416 to 445 across and 106 to 135 down.
    TVirtualKeyboardKey* enter = KeyAt({470, 130});
    const QImage image = enter->grab().toImage();
    // Pixel (3, 50) of Enter lies at (443, 124) in the frame, inside the # key's rectangle, so
    // Enter must not paint its box there. Pixel (20, 50) lies to the right of the overlap and
    // belongs to Enter.
    EXPECT_EQ(image.pixelColor(3, 50), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(20, 50), QColor(Qt::white));
    mValues.clear();
    // The point lies in both rectangles and must reach the # key, which sends 191. The second
    // click is clear of the overlap and sends 13.
    ClickAt({443, 120});
    ClickAt({470, 130});
    EXPECT_EQ(mValues, (std::vector<quint64>{191, 13}));
}

TEST_F(VirtualKeyboardTest, SwitchingTheLayoutFreesEveryKeyWithItsLatch) {
    // QPointer turns null when its object is destroyed, so it can be asked about the key after the
    // switch without touching freed memory.
    QPointer<TVirtualKeyboardKey> shift = KeyAt({10, 140});
    ClickAt({10, 140});
    SwitchTo(eVirtualKeyboardTypeGermanT2);
    // No event loop runs between the switch and this check, so the old keys must be deleted at
    // once; a deferred deletion would still be pending.
    EXPECT_TRUE(shift.isNull());
    EXPECT_TRUE(mKeyboard->findChild<QComboBox*>(QStringLiteral("ComboBox_KeyboardTypes"))->isEnabled());
    mValues.clear();
    ClickAt({220, 80});
    // Shift was latched before the switch. The value is 90 alone, without 160 in front, so the
    // latch went with the old key.
    EXPECT_EQ(mValues, (std::vector<quint64>{90}));
    SwitchTo(eVirtualKeyboardTypeUnitedStates);
    EXPECT_EQ(mKeyboard->Keys().size(), 104u);
}

// Names don't need a keyboard frame or an application, so these checks use no fixture.
TEST(VirtualKeyNamesTest, NamesOfKeysAndModifiers) {
    // The text starts from the lowest byte: 0xA2 is 162, Ctrl, and 0xA0 above it is 160, Shift.
    // Left and right variants share a name, which is why the longer value below shows Shift twice.
    EXPECT_EQ(ModifiersText(0xA0A2), "Ctrl + Shift");
    EXPECT_EQ(ModifiersText(0), "");
    EXPECT_EQ(ModifiersText(0x125BA1A0), "Shift + Shift + Win + Alt");
    EXPECT_EQ(ModifierName(92), "Win");
    // A code that is no modifier has an empty name.
    EXPECT_EQ(ModifierName(65), "");
    // Letters, digits and function keys have the same name in both layouts, while punctuation
    // depends on the layout: 220 is a backslash in one and ^ in the other. Code 226 has a name
    // only in German, and 300 has none in either, which gives an empty text and not a placeholder.
    const struct {
        quint32 Code;
        QString UnitedStates;
        QString German;
    } cases[] = {
        {65, "A", "A"},
        {48, "0", "0"},
        {184, "Pause", "Pause"},
        {185, "Recognition", "Recognition"},
        {193, "Callfield", "Callfield"},
        {300, "", ""},
        {97, "NumPad1", "NumPad1"},
        {123, "F12", "F12"},
        {93, "Menu", "Menu"},
        {44, "PrintScreen", "PrintScreen"},
        {42, "PrintScreen", "PrintScreen"},
        {192, "`", "Ö"},
        {220, "\\", "^"},
        {219, "[", "ß"},
        {221, "]", "´"},
        {186, ";", "Ü"},
        {222, "'", "Ä"},
        {191, "/", "#"},
        {226, "", "<"},
        {187, "=", "+"},
        {189, "-", "-"},
        {110, ".", "."},
        {18, "Alt", "Alt"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VirtualKeyName(c.Code, eVirtualKeyboardTypeUnitedStates), c.UnitedStates) << c.Code;
        EXPECT_EQ(VirtualKeyName(c.Code, eVirtualKeyboardTypeGermanT2), c.German) << c.Code;
    }
}

} // namespace
