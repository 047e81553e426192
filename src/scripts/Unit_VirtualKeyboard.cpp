/*
 * Shows a clickable keyboard in a frame and reports a keystroke picked on it as one number, the
 * modifiers in the upper bytes and the key code in the lowest. A layout function lists the keys
 * through TLayoutTable, BuildLayout turns the list into child widgets, and PaintKeyIcon draws the
 * symbols. A click reaches KeyPressed, which lets modifiers latch and fires mKeyCommandEvent on an
 * ordinary key. Choosing another keyboard type deletes the keys and builds them anew.
 * VirtualKeyName, ModifierName and ModifiersText turn codes back into text.
 */
#include "Unit_VirtualKeyboard.h"

#include <QComboBox>
#include <QHash>
#include <QPainter>
#include <QPolygon>

namespace {

// Virtual-key codes the layouts name.
constexpr quint32 VK_BACK = 8;
// Each of these codes fits in one byte; KeyPressed and ModifiersText rely on that when they pack
// and unpack codes 8 bits at a time.
constexpr quint32 VK_TAB = 9;
constexpr quint32 VK_RETURN = 13;
constexpr quint32 VK_MENU = 18; // Alt
constexpr quint32 VK_PAUSE = 19;
constexpr quint32 VK_CAPITAL = 20;
constexpr quint32 VK_ESCAPE = 27;
constexpr quint32 VK_SPACE = 32;
constexpr quint32 VK_PRIOR = 33;
constexpr quint32 VK_NEXT = 34;
constexpr quint32 VK_END = 35;
constexpr quint32 VK_HOME = 36;
constexpr quint32 VK_LEFT = 37;
constexpr quint32 VK_UP = 38;
constexpr quint32 VK_RIGHT = 39;
constexpr quint32 VK_DOWN = 40;
constexpr quint32 VK_SNAPSHOT = 44;
constexpr quint32 VK_INSERT = 45;
constexpr quint32 VK_DELETE = 46;
constexpr quint32 VK_LWIN = 91;
constexpr quint32 VK_RWIN = 92;
constexpr quint32 VK_APPS = 93;
// The pad's digits 1 to 9 follow directly, so its 7 is 96 + 7 = 103.
constexpr quint32 VK_NUMPAD0 = 96;
constexpr quint32 VK_MULTIPLY = 106;
constexpr quint32 VK_ADD = 107;
constexpr quint32 VK_SUBTRACT = 109;
constexpr quint32 VK_DIVIDE = 111;
// F2 to F12 follow directly, so F12 is 112 + 11 = 123.
constexpr quint32 VK_F1 = 112;
constexpr quint32 VK_NUMLOCK = 144;
constexpr quint32 VK_SCROLL = 145;
// Left and right keys have codes of their own, which a recorded keystroke keeps; ModifierName
// gives both sides the same name.
constexpr quint32 VK_LSHIFT = 160;
constexpr quint32 VK_RSHIFT = 161;
constexpr quint32 VK_LCONTROL = 162;
constexpr quint32 VK_RCONTROL = 163;
constexpr quint32 VK_OEM_1 = 186;
constexpr quint32 VK_OEM_PLUS = 187;
constexpr quint32 VK_OEM_COMMA = 188;
constexpr quint32 VK_OEM_MINUS = 189;
constexpr quint32 VK_OEM_PERIOD = 190;
constexpr quint32 VK_OEM_2 = 191;
constexpr quint32 VK_OEM_3 = 192;
constexpr quint32 VK_OEM_4 = 219;
constexpr quint32 VK_OEM_5 = 220;
constexpr quint32 VK_OEM_6 = 221;
constexpr quint32 VK_OEM_7 = 222;
constexpr quint32 VK_OEM_102 = 226;

// Alt Gr is Ctrl and Alt together, as the platform itself takes it: Alt pressed first, in the lower byte.
constexpr quint32 cAltGrModifier = (VK_LCONTROL << 8) | VK_MENU;

// The line icons of the keys.
enum TKeyIconEnum {
    // The plain arrows and the Num arrows must each stay in the order up, down, left, right of
    // TArrowDirectionEnum, because PaintKeyIcon gets the direction by subtracting the first icon
    // of the group.
    eKeyIconNone,
    eKeyIconBackspace,
    eKeyIconTab,
    eKeyIconReturn,
    eKeyIconTallReturn,
    eKeyIconUp,
    eKeyIconDown,
    eKeyIconLeft,
    eKeyIconRight,
    eKeyIconNumUp,
    eKeyIconNumDown,
    eKeyIconNumLeft,
    eKeyIconNumRight,
    eKeyIconShift,
    eKeyIconCapsLock,
    eKeyIconMenu,
    eKeyIconWindows,
    eKeyIconNum,
    eKeyIconRollen,
    eKeyIconBildUp,
    eKeyIconBildDown,
    eKeyIconNumBildUp,
    eKeyIconNumBildDown
};

// One key as a layout describes it, before BuildLayout makes a widget of it. The layouts set
// either VirtualKey or Modifier and leave the other 0; a Modifier other than 0 is what makes
// KeyPressed treat the key as a modifier.
struct TKeyDefinition {
    QString Caption;
    QString Caption2;
    quint32 VirtualKey = 0;
    // One key code per byte, so a single key can stand for several: Alt Gr is 162 * 256 + 18 =
    // 41490, or 0xA212.
    quint32 Modifier = 0;
    QRect Bounds;
    TKeyTypeEnum Type = eKeyTypeSingleText;
    TKeyIconEnum Icon = eKeyIconNone;
    // Relative to the key's own top-left corner, not to the frame; a null rectangle leaves the key
    // whole.
    QRect CutOut;
};

// Writes a layout row by row in the order its keys are made.
class TLayoutTable {
public:
    // The top stays in force for the keys that follow until the next Row call. The methods return
    // the table itself so that a row can be written as one chain.
    TLayoutTable& Row(int aTop) {
        mTop = aTop;
        return *this;
    }
    TLayoutTable& Text(const QString& aCaption, quint32 aVirtualKey, int aLeft, int aWidth = 30, int aHeight = 30) {
        return Add(aCaption, {}, aVirtualKey, 0, QRect(aLeft, mTop, aWidth, aHeight));
    }
    TLayoutTable& Double(const QString& aCaption, const QString& aCaption2, quint32 aVirtualKey, int aLeft,
                         int aWidth = 30) {
        return Add(aCaption, aCaption2, aVirtualKey, 0, QRect(aLeft, mTop, aWidth, 30), eKeyTypeDoubleText);
    }
    TLayoutTable& Shifted(const QString& aCaption, const QString& aCaption2, quint32 aVirtualKey, int aLeft,
                          int aWidth = 30) {
        return Add(aCaption, aCaption2, aVirtualKey, 0, QRect(aLeft, mTop, aWidth, 30), eKeyTypeTextShiftText);
    }
    TLayoutTable& Icon(TKeyIconEnum aIcon, quint32 aVirtualKey, int aLeft, int aWidth = 30, int aHeight = 30) {
        return Add({}, {}, aVirtualKey, 0, QRect(aLeft, mTop, aWidth, aHeight), eKeyTypeSingleIcon, aIcon);
    }
    TLayoutTable& IconShifted(TKeyIconEnum aIcon, const QString& aCaption2, quint32 aVirtualKey, int aLeft) {
        return Add({}, aCaption2, aVirtualKey, 0, QRect(aLeft, mTop, 30, 30), eKeyTypeIconShiftText, aIcon);
    }
    TLayoutTable& ModifierIcon(TKeyIconEnum aIcon, quint32 aModifier, int aLeft, int aWidth) {
        // Virtual key 0 with a modifier marks a key that latches instead of sending a keystroke.
        return Add({}, {}, 0, aModifier, QRect(aLeft, mTop, aWidth, 30), eKeyTypeSingleIcon, aIcon);
    }
    TLayoutTable& ModifierText(const QString& aCaption, quint32 aModifier, int aLeft) {
        return Add(aCaption, {}, 0, aModifier, QRect(aLeft, mTop, 42, 30), eKeyTypeSingleTextForceLeft);
    }
    // Letter keys 32 px apart, each with the code of its letter.
    TLayoutTable& Letters(const QString& aLetters, int aLeft) {
        // The character's Unicode value serves as the key code, which holds for the capitals A to
        // Z only. A small "q" would be 113, the code of F2, and "Ü" would be 220, which is
        // VK_OEM_5; the umlauts are therefore made with Text and a code of their own.
        for (int i = 0; i < aLetters.size(); ++i)
            Text(aLetters.mid(i, 1), aLetters.at(i).unicode(), aLeft + 32 * i);
        return *this;
    }
    // Digit keys 1 to 9 and 0, 32 px apart, with their shifted characters.
    TLayoutTable& Digits(const QString& aShifted, int aLeft) {
        static const QString digits = QStringLiteral("1234567890");
        // Position i takes digit i and shifted character i, so aShifted needs ten characters with
        // the one for 0 last. With the United States row, i = 1 gives "2" with "@", code 50, at 34
        // + 32 = 66.
        for (int i = 0; i < digits.size(); ++i)
            Shifted(digits.mid(i, 1), aShifted.mid(i, 1), digits.at(i).unicode(), aLeft + 32 * i);
        return *this;
    }
    // The last key made leaves out the lower-left part of its rectangle.
    TLayoutTable& CutOut(const QRect& aCutOut) {
        // Needs a key made before it, as back() of an empty list is undefined.
        mKeys.back().CutOut = aCutOut;
        return *this;
    }

    std::vector<TKeyDefinition> Keys() const { return mKeys; }

private:
    // The makers above all end here, so the call order in a layout is the order of the list.
    // BuildLayout keeps it in the frame's mKeys, where it decides the order of latched modifiers
    // in a keystroke.
    TLayoutTable& Add(const QString& aCaption, const QString& aCaption2, quint32 aVirtualKey, quint32 aModifier,
                      const QRect& aBounds, TKeyTypeEnum aType = eKeyTypeSingleText,
                      TKeyIconEnum aIcon = eKeyIconNone) {
        TKeyDefinition key;
        key.Caption = aCaption;
        key.Caption2 = aCaption2;
        key.VirtualKey = aVirtualKey;
        key.Modifier = aModifier;
        key.Bounds = aBounds;
        key.Type = aType;
        key.Icon = aIcon;
        mKeys.push_back(key);
        return *this;
    }

    // The top edge for the keys made next, in pixels of the frame.
    int mTop = 0;
    std::vector<TKeyDefinition> mKeys;
};

// The function-key row's main block, the same in both layouts.
void FunctionKeys(TLayoutTable& aTable) {
    aTable.Row(2).Text(QStringLiteral("Esc"), VK_ESCAPE, 2);
    // Keys lie 32 px apart, and key / 4 adds 16 px more after each group of four: F4 starts at 66
    // + 96 = 162, F5 at 66 + 128 + 16 = 210, and F12 at 450, so it ends at 480 like the rows
    // below.
    for (int key = 0; key < 12; ++key)
        aTable.Text(QStringLiteral("F%1").arg(key + 1), VK_F1 + key, 66 + 32 * key + 16 * (key / 4));
}

// The bottom row's main block, with the Ctrl keys' caption of the layout.
void BottomRow(TLayoutTable& aTable, const QString& aCtrl) {
    // The widths fill the row up to 480 with 2 px between keys: Ctrl ends at 2 + 42 = 44 and the
    // next key starts at 46. The Menu key is an ordinary key with a virtual key, so a click on it
    // sends a keystroke, while its neighbours latch.
    aTable.Row(170)
        .ModifierText(aCtrl, VK_LCONTROL, 2)
        .ModifierIcon(eKeyIconWindows, VK_LWIN, 46, 36)
        .ModifierText(QStringLiteral("Alt "), VK_MENU, 84)
        .Text(QString(), VK_SPACE, 128, 188)
        .ModifierText(QStringLiteral("Alt Gr"), cAltGrModifier, 318)
        .ModifierIcon(eKeyIconWindows, VK_RWIN, 362, 36)
        .Icon(eKeyIconMenu, VK_APPS, 400, 36)
        .ModifierText(aCtrl, VK_RCONTROL, 438);
}

// Positions are absolute, so a key that changes its width needs new left edges for the keys after
// it. Rows start at 2, 42, 74, 106, 138 and 170, and the main block ends at 480 in each. Ten
// digits from 34 take 320 px, which puts the "-" key at 354.
std::vector<TKeyDefinition> UnitedStatesLayout() {
    TLayoutTable table;
    // The main block.
    FunctionKeys(table);
    table.Row(42)
        .Shifted(QStringLiteral("`"), QStringLiteral("~"), VK_OEM_3, 2)
        .Digits(QStringLiteral("!@#$%^&*()"), 34)
        .Shifted(QStringLiteral("-"), QStringLiteral("_"), VK_OEM_MINUS, 354)
        .Shifted(QStringLiteral("="), QStringLiteral("+"), VK_OEM_PLUS, 386)
        .Icon(eKeyIconBackspace, VK_BACK, 418, 62);
    table.Row(74)
        .Icon(eKeyIconTab, VK_TAB, 2, 42)
        .Letters(QStringLiteral("QWERTYUIOP"), 46)
        .Shifted(QStringLiteral("["), QStringLiteral("{"), VK_OEM_4, 366)
        .Shifted(QStringLiteral("]"), QStringLiteral("}"), VK_OEM_6, 398)
        .Shifted(QStringLiteral("\\"), QStringLiteral("|"), VK_OEM_5, 430, 50);
    table.Row(106)
        .Double(QStringLiteral("Caps"), QStringLiteral("Lock"), VK_CAPITAL, 2, 60)
        .Letters(QStringLiteral("ASDFGHJKL"), 64)
        .Shifted(QStringLiteral(";"), QStringLiteral(":"), VK_OEM_1, 352)
        .Shifted(QStringLiteral("'"), QStringLiteral("\""), VK_OEM_7, 384)
        .Icon(eKeyIconReturn, VK_RETURN, 416, 64);
    table.Row(138)
        .ModifierIcon(eKeyIconShift, VK_LSHIFT, 2, 76)
        .Letters(QStringLiteral("ZXCVBNM"), 80)
        .Shifted(QStringLiteral(","), QStringLiteral("<"), VK_OEM_COMMA, 304)
        .Shifted(QStringLiteral("."), QStringLiteral(">"), VK_OEM_PERIOD, 336)
        .Shifted(QStringLiteral("/"), QStringLiteral("?"), VK_OEM_2, 368)
        .ModifierIcon(eKeyIconShift, VK_RSHIFT, 400, 80);
    // Made after the Shift keys, so in a keystroke Shift stands above Ctrl and Alt: Shift, Ctrl
    // and Alt latched together give the bytes 160, 162, 18.
    BottomRow(table, QStringLiteral("Ctrl"));
    // The navigation block and the arrows.
    table.Row(2)
        .Double(QStringLiteral("Print"), QStringLiteral("Scrn"), VK_SNAPSHOT, 496)
        .Double(QStringLiteral("Scroll"), QStringLiteral("Lock"), VK_SCROLL, 528)
        .Text(QStringLiteral("Pause"), VK_PAUSE, 560);
    table.Row(42)
        .Text(QStringLiteral("Insert"), VK_INSERT, 496)
        .Text(QStringLiteral("Home"), VK_HOME, 528)
        .Double(QStringLiteral("Page"), QStringLiteral("Up"), VK_PRIOR, 560);
    table.Row(74)
        .Text(QStringLiteral("Delete"), VK_DELETE, 496)
        .Text(QStringLiteral("End "), VK_END, 528)
        .Double(QStringLiteral("Page"), QStringLiteral("Down"), VK_NEXT, 560);
    table.Row(138).Icon(eKeyIconUp, VK_UP, 528);
    table.Row(170).Icon(eKeyIconLeft, VK_LEFT, 496).Icon(eKeyIconDown, VK_DOWN, 528).Icon(eKeyIconRight, VK_RIGHT, 560);
    // The numeric pad, each tall key after the keys of both its rows.
    table.Row(42)
        .Double(QStringLiteral("Num"), QStringLiteral("Lock"), VK_NUMLOCK, 606)
        .Text(QStringLiteral("/"), VK_DIVIDE, 638)
        .Text(QStringLiteral("*"), VK_MULTIPLY, 670)
        .Text(QStringLiteral("-"), VK_SUBTRACT, 702);
    table.Row(74)
        .Shifted(QStringLiteral("Home"), QStringLiteral("7"), VK_NUMPAD0 + 7, 606)
        .IconShifted(eKeyIconNumUp, QStringLiteral("8"), VK_NUMPAD0 + 8, 638)
        .Shifted(QStringLiteral("Pg Up"), QStringLiteral("9"), VK_NUMPAD0 + 9, 670);
    table.Row(106)
        .IconShifted(eKeyIconNumLeft, QStringLiteral("4"), VK_NUMPAD0 + 4, 606)
        .Text(QStringLiteral("5"), VK_NUMPAD0 + 5, 638)
        .IconShifted(eKeyIconNumRight, QStringLiteral("6"), VK_NUMPAD0 + 6, 670);
    // Goes back to the upper of its two rows: 74 + 62 = 136 leaves the usual 2 px above the Enter
    // key at 138.
    table.Row(74).Text(QStringLiteral("+"), VK_ADD, 702, 30, 62);
    table.Row(138)
        .Shifted(QStringLiteral("End"), QStringLiteral("1"), VK_NUMPAD0 + 1, 606)
        .IconShifted(eKeyIconNumDown, QStringLiteral("2"), VK_NUMPAD0 + 2, 638)
        .Shifted(QStringLiteral("Pg Dn"), QStringLiteral("3"), VK_NUMPAD0 + 3, 670);
    table.Row(170)
        .Shifted(QStringLiteral("Ins"), QStringLiteral("0"), VK_NUMPAD0, 606, 62)
        .Shifted(QStringLiteral("Del"), QStringLiteral("."), VK_DELETE, 670);
    // Carries the same code as the main Return key, so a recorded keystroke does not tell the two
    // apart.
    table.Row(138).Text(QStringLiteral("Enter"), VK_RETURN, 702, 30, 62);
    return table.Keys();
}

// Uses the same grid, block positions and row tops as UnitedStatesLayout, with other captions,
// widths and punctuation codes. Letters go by their character and not by their place, so the Z in
// the upper row sends 90 although a Y stands there in the other layout.
std::vector<TKeyDefinition> GermanT2Layout() {
    TLayoutTable table;
    // The main block.
    FunctionKeys(table);
    table.Row(42)
        .Shifted(QStringLiteral("^"), QStringLiteral("°"), VK_OEM_5, 2)
        .Digits(QStringLiteral("!\"§$%&/()="), 34)
        .Shifted(QStringLiteral("ß"), QStringLiteral("?"), VK_OEM_4, 354)
        .Shifted(QStringLiteral("´"), QStringLiteral("`"), VK_OEM_6, 386)
        .Icon(eKeyIconBackspace, VK_BACK, 418, 62);
    table.Row(74)
        .Icon(eKeyIconTab, VK_TAB, 2, 52)
        .Letters(QStringLiteral("QWERTZUIOP"), 56)
        .Text(QStringLiteral("Ü"), VK_OEM_1, 376)
        .Shifted(QStringLiteral("+"), QStringLiteral("*"), VK_OEM_PLUS, 408)
        .Icon(eKeyIconTallReturn, VK_RETURN, 440, 40, 62)
        // The lower half is narrower: the # key reaches into the rectangle.
        .CutOut(QRect(0, 32, 8, 30));
    // The # key ends at 416 + 30 = 446, past the left edge of Return at 440. The 8 px cut-out
    // makes the lower half of Return start at 448, which keeps the 2 px gap.
    table.Row(106)
        .Icon(eKeyIconCapsLock, VK_CAPITAL, 2, 60)
        .Letters(QStringLiteral("ASDFGHJKL"), 64)
        .Text(QStringLiteral("Ö"), VK_OEM_3, 352)
        .Text(QStringLiteral("Ä"), VK_OEM_7, 384)
        .Shifted(QStringLiteral("#"), QStringLiteral("|"), VK_OEM_2, 416);
    // The left Shift is narrower than in the other layout, 42 px instead of 76, to make room for
    // the extra key at 46.
    table.Row(138)
        .ModifierIcon(eKeyIconShift, VK_LSHIFT, 2, 42)
        .Shifted(QStringLiteral("<"), QStringLiteral(">"), VK_OEM_102, 46)
        .Letters(QStringLiteral("YXCVBNM"), 78)
        .Shifted(QStringLiteral(","), QStringLiteral(";"), VK_OEM_COMMA, 302)
        .Shifted(QStringLiteral("."), QStringLiteral(":"), VK_OEM_PERIOD, 334)
        .Shifted(QStringLiteral("-"), QStringLiteral("_"), VK_OEM_MINUS, 366)
        .ModifierIcon(eKeyIconShift, VK_RSHIFT, 398, 82);
    BottomRow(table, QStringLiteral("Strg"));
    // The navigation block and the arrows.
    table.Row(2)
        .Text(QStringLiteral("Druck"), VK_SNAPSHOT, 496)
        .Icon(eKeyIconRollen, VK_SCROLL, 528)
        .Text(QStringLiteral("Pause"), VK_PAUSE, 560);
    table.Row(42)
        .Text(QStringLiteral("Einfg"), VK_INSERT, 496)
        .Text(QStringLiteral("Pos 1"), VK_HOME, 528)
        .Icon(eKeyIconBildUp, VK_PRIOR, 560);
    table.Row(74)
        .Text(QStringLiteral("Entf"), VK_DELETE, 496)
        .Text(QStringLiteral("Ende"), VK_END, 528)
        .Icon(eKeyIconBildDown, VK_NEXT, 560);
    table.Row(138).Icon(eKeyIconUp, VK_UP, 528);
    table.Row(170).Icon(eKeyIconLeft, VK_LEFT, 496).Icon(eKeyIconDown, VK_DOWN, 528).Icon(eKeyIconRight, VK_RIGHT, 560);
    // The numeric pad, each tall key after the keys of both its rows.
    table.Row(42)
        .Icon(eKeyIconNum, VK_NUMLOCK, 606)
        .Text(QStringLiteral("÷"), VK_DIVIDE, 638)
        .Text(QStringLiteral("x"), VK_MULTIPLY, 670)
        .Text(QStringLiteral("-"), VK_SUBTRACT, 702);
    table.Row(74)
        .Shifted(QStringLiteral("Pos 1"), QStringLiteral("7"), VK_NUMPAD0 + 7, 606)
        .IconShifted(eKeyIconNumUp, QStringLiteral("8"), VK_NUMPAD0 + 8, 638)
        .IconShifted(eKeyIconNumBildUp, QStringLiteral("9"), VK_NUMPAD0 + 9, 670);
    table.Row(106)
        .IconShifted(eKeyIconNumLeft, QStringLiteral("4"), VK_NUMPAD0 + 4, 606)
        .Text(QStringLiteral("5"), VK_NUMPAD0 + 5, 638)
        .IconShifted(eKeyIconNumRight, QStringLiteral("6"), VK_NUMPAD0 + 6, 670);
    table.Row(74).Text(QStringLiteral("+"), VK_ADD, 702, 30, 62);
    table.Row(138)
        .Shifted(QStringLiteral("Ende"), QStringLiteral("1"), VK_NUMPAD0 + 1, 606)
        .IconShifted(eKeyIconNumDown, QStringLiteral("2"), VK_NUMPAD0 + 2, 638)
        .IconShifted(eKeyIconNumBildDown, QStringLiteral("3"), VK_NUMPAD0 + 3, 670);
    table.Row(170)
        .Shifted(QStringLiteral("Einfg"), QStringLiteral("0"), VK_NUMPAD0, 606, 62)
        .Shifted(QStringLiteral("Entf"), QStringLiteral("."), VK_DELETE, 670);
    table.Row(138).Text(QStringLiteral("Enter"), VK_RETURN, 702, 30, 62);
    return table.Keys();
}

// ---- Icons -------------------------------------------------------------------------------------------------

enum TArrowDirectionEnum { eArrowUp, eArrowDown, eArrowLeft, eArrowRight };

// An arrow of aLength pixels centred on aCentre, its head 4 px deep.
void DrawArrow(QPainter& aCanvas, const QPoint& aCentre, int aLength, TArrowDirectionEnum aDirection) {
    const int half = aLength / 2;
    const bool vertical = aDirection == eArrowUp || aDirection == eArrowDown;
    // Pixel coordinates grow to the right and downwards, so up and left are the negative
    // directions.
    const int sign = aDirection == eArrowUp || aDirection == eArrowLeft ? -1 : 1;
    const QPoint along = vertical ? QPoint(0, 1) : QPoint(1, 0);
    const QPoint across = vertical ? QPoint(1, 0) : QPoint(0, 1);
    // Backspace on its 62 by 30 key: centre (31, 15), length 24 and direction left give the tip
    // (19, 15) and the shaft's other end (43, 15). The head's two strokes then run from the tip to
    // (23, 19) and (23, 11).
    const QPoint tip = aCentre + along * sign * half;
    aCanvas.drawLine(aCentre - along * sign * half, tip);
    aCanvas.drawLine(tip, tip - along * sign * 4 + across * 4);
    aCanvas.drawLine(tip, tip - along * sign * 4 - across * 4);
}

// The hollow upward arrow of Shift, centred on aX.
void DrawShiftArrow(QPainter& aCanvas, int aX, int aTop) {
    // The outline spans 7 px to each side of aX and 14 px down from aTop; drawPolygon joins the
    // last point to the first, so the first is not listed twice.
    aCanvas.drawPolygon(
        QPolygon({QPoint(aX, aTop), QPoint(aX + 7, aTop + 7), QPoint(aX + 3, aTop + 7), QPoint(aX + 3, aTop + 14),
                  QPoint(aX - 3, aTop + 14), QPoint(aX - 3, aTop + 7), QPoint(aX - 7, aTop + 7)}));
}

void DrawSmallText(QPainter& aCanvas, int aX, int aY, const QString& aText) {
    // The smaller font stays set on aCanvas after the call; the icons that use it draw just lines
    // afterwards. The 100 px box is larger than the keys it is used on, so it does not limit the
    // text.
    QFont font = aCanvas.font();
    font.setPointSize(7);
    aCanvas.setFont(font);
    aCanvas.drawText(QRect(aX, aY, 100, 100), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, aText);
}

// Draws with the pen that aCanvas already has, in the key's own coordinates. Most offsets are
// fixed pixels that suit a key 30 px high, so an icon moved to a key of another height may need
// new numbers.
void PaintKeyIcon(QPainter& aCanvas, TKeyIconEnum aIcon, const QSize& aSize) {
    const int width = aSize.width();
    const QPoint centre(width / 2, aSize.height() / 2);
    // Lies right of and below the middle: on a 30 px key (18, 21) instead of (15, 15), since the
    // pad's keys also carry a digit.
    const QPoint numCentre(width / 2 + 3, 21);
    switch (aIcon) {
    case eKeyIconNone:
        break;
    case eKeyIconBackspace:
        DrawArrow(aCanvas, centre, 24, eArrowLeft);
        break;
    case eKeyIconTab:
        // Each arrow stops 1 px short of its bar: the upper one has its tip at 19 - 10 = 9 beside
        // the bar at 8, the lower one at 29 beside the bar at 30.
        DrawArrow(aCanvas, QPoint(19, 10), 20, eArrowLeft);
        aCanvas.drawLine(8, 6, 8, 14);
        DrawArrow(aCanvas, QPoint(19, 20), 20, eArrowRight);
        aCanvas.drawLine(30, 16, 30, 24);
        break;
    case eKeyIconReturn:
        // The vertical stroke meets the tail of the arrow: on the 64 px key it stands at 52, and
        // the arrow runs from 43 + 9 = 52 to its tip at 34.
        aCanvas.drawLine(width - 12, 9, width - 12, 18);
        DrawArrow(aCanvas, QPoint(width - 21, 18), 18, eArrowLeft);
        break;
    case eKeyIconTallReturn:
        // On the 40 px key the stroke stands at 30 and the arrow runs along y = 45 to a tip at 10.
        // That is in the lower half, just right of the 8 px that the cut-out removes.
        aCanvas.drawLine(width - 10, 12, width - 10, 45);
        DrawArrow(aCanvas, QPoint(width - 20, 45), 20, eArrowLeft);
        break;
    case eKeyIconUp:
    case eKeyIconDown:
    case eKeyIconLeft:
    case eKeyIconRight:
        // The difference is the direction's value: eKeyIconLeft is two after eKeyIconUp, and
        // eArrowLeft is 2.
        DrawArrow(aCanvas, centre, 12, static_cast<TArrowDirectionEnum>(aIcon - eKeyIconUp));
        break;
    case eKeyIconNumUp:
    case eKeyIconNumDown:
    case eKeyIconNumLeft:
    case eKeyIconNumRight:
        DrawArrow(aCanvas, numCentre, 10, static_cast<TArrowDirectionEnum>(aIcon - eKeyIconNumUp));
        break;
    case eKeyIconShift:
        DrawShiftArrow(aCanvas, 14, 7);
        break;
    case eKeyIconCapsLock:
        // Starts 2 px higher than on the Shift keys: the arrow ends at 5 + 14 = 19 and leaves room
        // for the bar at 23.
        DrawShiftArrow(aCanvas, 14, 5);
        aCanvas.drawLine(11, 23, 17, 23);
        break;
    case eKeyIconMenu:
        aCanvas.drawRect(12, 7, 11, 15);
        // Gives three lines, at 11, 14 and 17, inside the frame that ends at 7 + 15 = 22.
        for (int line = 11; line <= 17; line += 3)
            aCanvas.drawLine(14, line, 21, line);
        break;
    // fillRect does not use the pen, so its colour is passed on to make the panes match the line
    // icons.
    case eKeyIconWindows:
        // Four panes in the rectangle 11, 8 to 25, 22.
        for (const QPoint pane : {QPoint(11, 8), QPoint(19, 8), QPoint(11, 16), QPoint(19, 16)})
            aCanvas.fillRect(QRect(pane, QSize(6, 6)), aCanvas.pen().color());
        break;
    case eKeyIconNum:
        DrawSmallText(aCanvas, 3, 3, QStringLiteral("Num"));
        DrawArrow(aCanvas, QPoint(centre.x(), 21), 8, eArrowDown);
        break;
    case eKeyIconRollen:
        DrawSmallText(aCanvas, 2, 3, QStringLiteral("Rollen"));
        DrawArrow(aCanvas, QPoint(centre.x(), 21), 8, eArrowDown);
        break;
    case eKeyIconBildUp:
    case eKeyIconBildDown:
        DrawSmallText(aCanvas, 3, 3, QStringLiteral("Bild"));
        DrawArrow(aCanvas, QPoint(centre.x(), 21), 8, aIcon == eKeyIconBildUp ? eArrowUp : eArrowDown);
        break;
    case eKeyIconNumBildUp:
    case eKeyIconNumBildDown:
        DrawSmallText(aCanvas, 3, 15, QStringLiteral("Bild"));
        // Placed from the right edge, beside the small text: on a 30 px key the arrow is centred
        // at x = 24.
        DrawArrow(aCanvas, QPoint(width - 6, 21), 8, aIcon == eKeyIconNumBildUp ? eArrowUp : eArrowDown);
        break;
    }
}

} // namespace

// ---- Names -------------------------------------------------------------------------------------------------

const QStringList& VirtualKeyboardTypeNames() {
    // The position in this list is the value of TVirtualKeyboardTypeEnum: the frame casts the
    // chosen index to that type. A new layout needs its name at the matching place and a branch in
    // BuildLayout.
    static const QStringList names = {QStringLiteral("United States"), QStringLiteral("German T2")};
    return names;
}

// Takes a single code, not a packed value; a code that is no modifier gives an empty text.
QString ModifierName(quint32 aCode) {
    switch (aCode) {
    case VK_MENU:
        return QStringLiteral("Alt");
    case VK_LWIN:
    case VK_RWIN:
        return QStringLiteral("Win");
    case VK_LSHIFT:
    case VK_RSHIFT:
        return QStringLiteral("Shift");
    case VK_LCONTROL:
    case VK_RCONTROL:
        return QStringLiteral("Ctrl");
    default:
        return QString();
    }
}

QString ModifiersText(quint32 aModifiers) {
    QStringList names;
    // Reads from the lowest byte up, the reverse of the order in which KeyPressed packs: 0xA0A2
    // gives "Ctrl + Shift", and Alt Gr, 0xA212, gives "Alt + Ctrl". The loop ends when the rest is
    // 0, so the codes are expected without empty bytes between them, as KeyPressed writes them; 0
    // gives an empty text.
    for (quint32 rest = aModifiers; rest != 0; rest >>= 8)
        names << ModifierName(rest & 0xFF);
    return names.join(QStringLiteral(" + "));
}

QString VirtualKeyName(quint32 aCode, TVirtualKeyboardTypeEnum aLayout) {
    // Built once, on the first call. Alt is listed as a key too because KeyPressed reports a
    // released Alt by itself, with its 18 in the byte of the key.
    static const QHash<quint32, QString> names = {
        {VK_BACK, QStringLiteral("Backspace")},
        {VK_TAB, QStringLiteral("Tab")},
        {VK_RETURN, QStringLiteral("Enter")},
        {VK_MENU, QStringLiteral("Alt")},
        {VK_PAUSE, QStringLiteral("Pause")},
        {VK_CAPITAL, QStringLiteral("CapsLock")},
        {VK_ESCAPE, QStringLiteral("Escape")},
        {VK_SPACE, QStringLiteral("Space")},
        {VK_PRIOR, QStringLiteral("PageUp")},
        {VK_NEXT, QStringLiteral("PageDown")},
        {VK_END, QStringLiteral("End")},
        {VK_HOME, QStringLiteral("Home")},
        {VK_LEFT, QStringLiteral("Left")},
        {VK_UP, QStringLiteral("Up")},
        {VK_RIGHT, QStringLiteral("Right")},
        {VK_DOWN, QStringLiteral("Down")},
        // 42 is the code recorded before Print Screen had its own.
        {42, QStringLiteral("PrintScreen")},
        {VK_SNAPSHOT, QStringLiteral("PrintScreen")},
        {VK_INSERT, QStringLiteral("Insert")},
        {VK_DELETE, QStringLiteral("Delete")},
        {VK_APPS, QStringLiteral("Menu")},
        {VK_MULTIPLY, QStringLiteral("*")},
        {VK_ADD, QStringLiteral("+")},
        {VK_SUBTRACT, QStringLiteral("-")},
        {110, QStringLiteral(".")},
        {VK_DIVIDE, QStringLiteral("/")},
        {VK_NUMLOCK, QStringLiteral("NumLock")},
        {VK_SCROLL, QStringLiteral("Scroll")},
        {184, QStringLiteral("Pause")},
        {185, QStringLiteral("Recognition")},
        {VK_OEM_1, QStringLiteral(";")},
        {VK_OEM_PLUS, QStringLiteral("=")},
        {VK_OEM_COMMA, QStringLiteral(",")},
        {VK_OEM_MINUS, QStringLiteral("-")},
        {VK_OEM_PERIOD, QStringLiteral(".")},
        {VK_OEM_2, QStringLiteral("/")},
        {VK_OEM_3, QStringLiteral("`")},
        {193, QStringLiteral("Callfield")},
        {VK_OEM_4, QStringLiteral("[")},
        {VK_OEM_5, QStringLiteral("\\")},
        {VK_OEM_6, QStringLiteral("]")},
        {VK_OEM_7, QStringLiteral("'")},
    };
    // The punctuation keys of the German layout carry other characters under the same codes.
    static const QHash<quint32, QString> germanNames = {
        {VK_OEM_1, QStringLiteral("Ü")}, {VK_OEM_PLUS, QStringLiteral("+")}, {VK_OEM_2, QStringLiteral("#")},
        {VK_OEM_3, QStringLiteral("Ö")}, {VK_OEM_4, QStringLiteral("ß")},    {VK_OEM_5, QStringLiteral("^")},
        {VK_OEM_6, QStringLiteral("´")}, {VK_OEM_7, QStringLiteral("Ä")},    {VK_OEM_102, QStringLiteral("<")},
    };
    // Asked first, because the shared table has the United States character for most of these
    // codes: 186 is "Ü" here and ";" there. Comma, minus and full stop are missing on purpose of
    // both layouts agreeing on them, and fall through to the shared table.
    if (aLayout == eVirtualKeyboardTypeGermanT2 && germanNames.contains(aCode))
        return germanNames.value(aCode);
    if ((aCode >= '0' && aCode <= '9') || (aCode >= 'A' && aCode <= VK_LWIN))
        return QString(QChar(char16_t(aCode)));
    // Counts from the first code of the block: 103 - 96 gives "NumPad7".
    if (aCode >= VK_NUMPAD0 && aCode <= VK_NUMPAD0 + 9)
        return QStringLiteral("NumPad%1").arg(aCode - VK_NUMPAD0);
    // Adds 1 because the names start at F1: 115 - 112 + 1 gives "F4".
    if (aCode >= VK_F1 && aCode <= VK_F1 + 11)
        return QStringLiteral("F%1").arg(aCode - VK_F1 + 1);
    // A code without an entry gives an empty text, for example 226 with the United States layout
    // or the Shift code 160.
    return names.value(aCode);
}

// ---- Keyboard ----------------------------------------------------------------------------------------------

TVirtualKeyboardFrame::TVirtualKeyboardFrame(QWidget* aOwner)
    : QFrame(aOwner), mComboBoxKeyboardTypes(new QComboBox(this)) {
    // Taken from the layouts: the last column of the numeric pad ends at 702 + 30 = 732, and the
    // bottom row at 170 + 30 = 200 with 2 px to spare.
    resize(732, 202);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::white);
    setPalette(colours);
    setAutoFillBackground(true);

    mComboBoxKeyboardTypes->setObjectName(QStringLiteral("ComboBox_KeyboardTypes"));
    mComboBoxKeyboardTypes->setGeometry(606, 2, 126, 21);
    mComboBoxKeyboardTypes->setFont(PixelFont(QStringLiteral("Segoe UI"), 11));
    // Clicked, never tabbed to: the keyboard is not part of the page's tab order.
    mComboBoxKeyboardTypes->setFocusPolicy(Qt::ClickFocus);
    mComboBoxKeyboardTypes->addItems(VirtualKeyboardTypeNames());
    mComboBoxKeyboardTypes->setCurrentIndex(mKeyboardType);
    // Connected after the list is filled and set, because both steps can change the index and
    // would otherwise build a layout early; the first layout is built by the call below.
    connect(mComboBoxKeyboardTypes, &QComboBox::currentIndexChanged, this, [this] { ComboBoxKeyboardTypesChange(); });
    BuildLayout();
}

// Adds keys without removing old ones, so mKeys must be empty on entry, as it is in the
// constructor and after ComboBoxKeyboardTypesChange has cleared it.
void TVirtualKeyboardFrame::BuildLayout() {
    const std::vector<TKeyDefinition> definitions =
        mKeyboardType == eVirtualKeyboardTypeGermanT2 ? GermanT2Layout() : UnitedStatesLayout();
    for (const TKeyDefinition& definition : definitions) {
        auto* key = new TVirtualKeyboardKey(this);
        key->setGeometry(definition.Bounds);
        key->SetKeyCaption(definition.Caption);
        key->SetKeyCaption2(definition.Caption2);
        key->SetKeyType(definition.Type);
        key->SetModifier(definition.Modifier);
        key->SetVirtualKey(definition.VirtualKey);
        key->SetCutOut(definition.CutOut);
        if (definition.Icon != eKeyIconNone) {
            // Copied so that the painter function holds its own value: definition refers into a
            // local list that is gone by the time the key is painted.
            const TKeyIconEnum icon = definition.Icon;
            key->SetOnPaintKey([icon](QObject* aSender, QPainter& aBitmap) {
                PaintKeyIcon(aBitmap, icon, static_cast<QWidget*>(aSender)->size());
            });
        }
        // The sender is taken to be the key itself. Capturing this is sound as the keys are
        // children of the frame and are destroyed with it at the latest.
        key->SetOnKeyPressed([this](QObject* aSender) { KeyPressed(static_cast<TVirtualKeyboardKey*>(aSender)); });
        // Needed when the layout changes: Qt does not show a child by itself when it is added to a
        // parent that is already visible.
        key->show();
        mKeys.push_back(key);
    }
    // The list stays above the keys, in case a key reaches under it.
    mComboBoxKeyboardTypes->raise();
}

void TVirtualKeyboardFrame::ComboBoxKeyboardTypesChange() {
    const int index = mComboBoxKeyboardTypes->currentIndex();
    // A combo box reports -1 when no entry is selected; the present keyboard then stays.
    if (index < 0)
        return;
    for (TVirtualKeyboardKey* key : mKeys)
        delete key;
    // Must follow the deletion, as KeyPressed walks this list and would meet destroyed keys.
    // Modifiers latched on the old keyboard are lost with it.
    mKeys.clear();
    mKeyboardType = static_cast<TVirtualKeyboardTypeEnum>(index);
    BuildLayout();
    // Moves the focus off the list.
    mComboBoxKeyboardTypes->setEnabled(false);
    mComboBoxKeyboardTypes->setEnabled(true);
}

void TVirtualKeyboardFrame::KeyPressed(TVirtualKeyboardKey* aKey) {
    if (aKey->Modifier() != 0) {
        // Alt (or Alt Gr) released from its latch is recorded on its own; other modifiers only latch.
        if ((aKey->Modifier() & 0xFF) == VK_MENU && !aKey->Clicked() && mKeyCommandEvent)
            mKeyCommandEvent(this, aKey->Modifier());
        // Leaves before the loop below, so a click on one modifier keeps the others latched and a
        // combination can be built up click by click.
        return;
    }
    // The latched modifiers in the order their keys were made, the last one lowest; beyond the four a keystroke
    // holds, further ones are left out.
    quint64 value = 0;
    // Counts codes, not keys: a latched Alt Gr uses up two of the places.
    int count = 0;
    for (TVirtualKeyboardKey* key : mKeys) {
        if (key->Clicked() && key->Modifier() != 0) {
            // Takes the codes of one key from the highest byte down and skips empty bytes: Alt Gr,
            // 0xA212, adds 162 and then 18, while Shift adds 160 alone.
            for (int shift = 24; shift >= 0; shift -= 8) {
                const quint32 code = (key->Modifier() >> shift) & 0xFF;
                if (code != 0 && count < cMaxKeystrokeModifiers) {
                    value = value * 256 + code;
                    ++count;
                }
            }
        }
        // Runs for each key, modifier or not, and before the event, so the handler finds the
        // keyboard with nothing latched. It happens without a handler too.
        key->SetClicked(false);
    }
    // The pressed key takes the lowest byte: Shift with A gives 160 * 256 + 65 = 41025, and A
    // alone gives 65. Four modifiers and a key need 40 bits, which is why the sum is kept in 64.
    if (mKeyCommandEvent)
        mKeyCommandEvent(this, value * 256 + aKey->VirtualKey());
}
