#include "Unit_KeyboardInput.h"

#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Time the focused client is given to take a key before its code may get another symbol.
constexpr auto cRemapDelay = std::chrono::milliseconds(100);
constexpr auto cSlowTypingPause = std::chrono::milliseconds(30);

struct TVirtualKeyRange {
    quint32 First;
    quint32 Last;
    KeySym FirstKeysym;
};

// Windows virtual-key codes and the unshifted keys they stand for (United States layout for the punctuation keys).
constexpr TVirtualKeyRange cVirtualKeys[] = {
    {0x08, 0x08, XK_BackSpace},
    {0x09, 0x09, XK_Tab},
    {0x0C, 0x0C, XK_Clear},
    {0x0D, 0x0D, XK_Return},
    {0x10, 0x10, XK_Shift_L},
    {0x11, 0x11, XK_Control_L},
    {0x12, 0x12, XK_Alt_L},
    {0x13, 0x13, XK_Pause},
    {0x14, 0x14, XK_Caps_Lock},
    {0x1B, 0x1B, XK_Escape},
    {0x20, 0x20, XK_space},
    {0x21, 0x21, XK_Prior},
    {0x22, 0x22, XK_Next},
    {0x23, 0x23, XK_End},
    {0x24, 0x24, XK_Home},
    {0x25, 0x25, XK_Left},
    {0x26, 0x26, XK_Up},
    {0x27, 0x27, XK_Right},
    {0x28, 0x28, XK_Down},
    {0x29, 0x29, XK_Select},
    {0x2A, 0x2A, XK_Print},
    {0x2B, 0x2B, XK_Execute},
    {0x2C, 0x2C, XK_Print},
    {0x2D, 0x2D, XK_Insert},
    {0x2E, 0x2E, XK_Delete},
    {0x2F, 0x2F, XK_Help},
    {0x30, 0x39, XK_0},
    {0x41, 0x5A, XK_a},
    {0x5B, 0x5B, XK_Super_L},
    {0x5C, 0x5C, XK_Super_R},
    {0x5D, 0x5D, XK_Menu},
    {0x5F, 0x5F, XF86XK_Sleep},
    {0x60, 0x69, XK_KP_0},
    {0x6A, 0x6A, XK_KP_Multiply},
    {0x6B, 0x6B, XK_KP_Add},
    {0x6C, 0x6C, XK_KP_Separator},
    {0x6D, 0x6D, XK_KP_Subtract},
    {0x6E, 0x6E, XK_KP_Decimal},
    {0x6F, 0x6F, XK_KP_Divide},
    {0x70, 0x87, XK_F1},
    {0x90, 0x90, XK_Num_Lock},
    {0x91, 0x91, XK_Scroll_Lock},
    {0xA0, 0xA0, XK_Shift_L},
    {0xA1, 0xA1, XK_Shift_R},
    {0xA2, 0xA2, XK_Control_L},
    {0xA3, 0xA3, XK_Control_R},
    {0xA4, 0xA4, XK_Alt_L},
    {0xA5, 0xA5, XK_Alt_R},
    {0xA6, 0xA6, XF86XK_Back},
    {0xA7, 0xA7, XF86XK_Forward},
    {0xA8, 0xA8, XF86XK_Refresh},
    {0xA9, 0xA9, XF86XK_Stop},
    {0xAA, 0xAA, XF86XK_Search},
    {0xAB, 0xAB, XF86XK_Favorites},
    {0xAC, 0xAC, XF86XK_HomePage},
    {0xAD, 0xAD, XF86XK_AudioMute},
    {0xAE, 0xAE, XF86XK_AudioLowerVolume},
    {0xAF, 0xAF, XF86XK_AudioRaiseVolume},
    {0xB0, 0xB0, XF86XK_AudioNext},
    {0xB1, 0xB1, XF86XK_AudioPrev},
    {0xB2, 0xB2, XF86XK_AudioStop},
    {0xB3, 0xB3, XF86XK_AudioPlay},
    {0xB4, 0xB4, XF86XK_Mail},
    {0xBA, 0xBA, XK_semicolon},
    {0xBB, 0xBB, XK_equal},
    {0xBC, 0xBC, XK_comma},
    {0xBD, 0xBD, XK_minus},
    {0xBE, 0xBE, XK_period},
    {0xBF, 0xBF, XK_slash},
    {0xC0, 0xC0, XK_grave},
    // The system's own code for the right Alt key.
    {0xC2, 0xC2, XK_Alt_R},
    {0xDB, 0xDB, XK_bracketleft},
    {0xDC, 0xDC, XK_backslash},
    {0xDD, 0xDD, XK_bracketright},
    {0xDE, 0xDE, XK_apostrophe},
    {0xE2, 0xE2, XK_less},
};

struct TSpareKeycode {
    KeyCode Code = 0;
    KeySym Symbol = NoSymbol;
    TClock::time_point LastUse;
};

// The spare codes of the X server this process types on, and what they carry now.
struct TSparePool {
    std::string Display;
    std::vector<TSpareKeycode> Codes;
};

TSparePool& Pool() {
    static TSparePool sPool;
    return sPool;
}

std::vector<KeySym> KeyboardMap(Display* aDisplay, int& aFirst, int& aPerCode) {
    int last = 0;
    XDisplayKeycodes(aDisplay, &aFirst, &last);
    KeySym* map = XGetKeyboardMapping(aDisplay, static_cast<KeyCode>(aFirst), last - aFirst + 1, &aPerCode);
    std::vector<KeySym> symbols;
    if (map != nullptr) {
        symbols.assign(map, map + static_cast<std::size_t>(last - aFirst + 1) * aPerCode);
        XFree(map);
    }
    return symbols;
}

// The pool as the server's map has it now: a code is spare while it has no symbol or the one this process gave it.
// Read afresh, since another program may have taken a spare code, or a new server may run under the same name.
TSparePool& SyncedPool(Display* aDisplay) {
    TSparePool& pool = Pool();
    const std::string display = DisplayString(aDisplay);
    if (pool.Display != display)
        pool = {display, {}};
    int first = 0;
    int perCode = 0;
    const std::vector<KeySym> map = KeyboardMap(aDisplay, first, perCode);
    std::vector<TSpareKeycode> codes;
    for (std::size_t code = 0; perCode > 0 && code < map.size() / perCode; ++code) {
        const KeySym* symbols = &map[code * perCode];
        bool empty = true;
        for (int level = 0; level < perCode; ++level)
            empty = empty && symbols[level] == NoSymbol;
        const auto keycode = static_cast<KeyCode>(first + code);
        const auto known = std::find_if(pool.Codes.begin(), pool.Codes.end(),
                                        [keycode](const TSpareKeycode& aCode) { return aCode.Code == keycode; });
        TSpareKeycode spare = known != pool.Codes.end() ? *known : TSpareKeycode{keycode, NoSymbol, {}};
        if (empty)
            spare.Symbol = NoSymbol;
        else if (spare.Symbol == NoSymbol || symbols[0] != spare.Symbol)
            continue;
        codes.push_back(spare);
    }
    pool.Codes = std::move(codes);
    return pool;
}

void SetSymbol(Display* aDisplay, TSpareKeycode& aCode, KeySym aSymbol) {
    std::this_thread::sleep_until(aCode.LastUse + cRemapDelay);
    // The same symbol on both levels: Shift held by the user changes nothing.
    KeySym symbols[2] = {aSymbol, aSymbol};
    XChangeKeyboardMapping(aDisplay, aCode.Code, 2, symbols, 1);
    aCode.Symbol = aSymbol;
}

// A spare code of the synced pool that carries aSymbol, given one when needed: a free code first, else the one least
// recently used whose symbol is not in aKeep. 0 when there is none.
KeyCode SpareCodeFor(Display* aDisplay, KeySym aSymbol, const std::set<KeySym>& aKeep) {
    TSparePool& pool = Pool();
    TSpareKeycode* choice = nullptr;
    for (TSpareKeycode& code : pool.Codes) {
        if (code.Symbol == aSymbol)
            return code.Code;
        if (aKeep.count(code.Symbol) != 0)
            continue;
        if (choice == nullptr ||
            (choice->Symbol != NoSymbol && (code.Symbol == NoSymbol || code.LastUse < choice->LastUse)))
            choice = &code;
    }
    if (choice == nullptr)
        return 0;
    SetSymbol(aDisplay, *choice, aSymbol);
    return choice->Code;
}

void MarkUsed(KeyCode aCode) {
    for (TSpareKeycode& code : Pool().Codes)
        if (code.Code == aCode)
            code.LastUse = TClock::now();
}

// The code whose unshifted symbol is aSymbol; 0 when the map has none.
KeyCode MappedCodeFor(Display* aDisplay, KeySym aSymbol) {
    const KeyCode code = XKeysymToKeycode(aDisplay, aSymbol);
    if (code == 0)
        return 0;
    int perCode = 0;
    KeySym* symbols = XGetKeyboardMapping(aDisplay, code, 1, &perCode);
    const bool unshifted = symbols != nullptr && perCode > 0 && symbols[0] == aSymbol;
    if (symbols != nullptr)
        XFree(symbols);
    return unshifted ? code : 0;
}

KeySym CodePointKeysym(char32_t aCodePoint) {
    // Latin-1 characters have keysyms of their own number; every other character is 0x1000000 + its number.
    if ((aCodePoint >= 0x20 && aCodePoint <= 0x7E) || (aCodePoint >= 0xA0 && aCodePoint <= 0xFF))
        return aCodePoint;
    return 0x1000000 + aCodePoint;
}

std::vector<KeySym> TextKeysyms(const QString& aText) {
    std::vector<KeySym> symbols;
    for (qsizetype i = 0; i < aText.size(); ++i) {
        const QChar unit = aText.at(i);
        char32_t codePoint = unit.unicode();
        if (unit.isHighSurrogate() && i + 1 < aText.size() && aText.at(i + 1).isLowSurrogate())
            codePoint = QChar::surrogateToUcs4(unit, aText.at(++i));
        else if (unit.isSurrogate())
            continue;
        // A control character would act as a key (a line break as Enter), never as text.
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F))
            continue;
        symbols.push_back(CodePointKeysym(codePoint));
    }
    return symbols;
}

} // namespace

quint32 VirtualKeyToKeysym(quint32 aVirtualKey) {
    for (const TVirtualKeyRange& range : cVirtualKeys)
        if (aVirtualKey >= range.First && aVirtualKey <= range.Last)
            return static_cast<quint32>(range.FirstKeysym + (aVirtualKey - range.First));
    return 0;
}

TKeyboardInput::TKeyboardInput() {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    mOpen = mConnection.IsOpen() && XTestQueryExtension(mConnection.Display(), &event, &error, &major, &minor);
}

bool TKeyboardInput::VirtualKey(quint32 aVirtualKey, bool aDown) {
    const KeySym symbol = VirtualKeyToKeysym(aVirtualKey);
    if (!mOpen || symbol == 0)
        return true;
    Display* display = mConnection.Display();
    KeyCode code = MappedCodeFor(display, symbol);
    if (code == 0) {
        SyncedPool(display);
        code = SpareCodeFor(display, symbol, {symbol});
        XSync(display, False);
    }
    if (code == 0) {
        qWarning("Key %u not typed: the keyboard map has no spare key code", aVirtualKey);
        return false;
    }
    XTestFakeKeyEvent(display, code, aDown ? True : False, CurrentTime);
    MarkUsed(code);
    return true;
}

bool TKeyboardInput::TypeText(const QString& aText, bool aSlow) {
    if (!mOpen)
        return true;
    Display* display = mConnection.Display();
    const std::vector<KeySym> symbols = TextKeysyms(aText);
    const std::size_t spare = SyncedPool(display).Codes.size();
    if (spare == 0 && !symbols.empty()) {
        qWarning("Text not typed: the keyboard map has no spare key code");
        return false;
    }
    for (std::size_t at = 0; at < symbols.size();) {
        // As many characters as there are spare codes for, all on their codes before the first is typed.
        std::set<KeySym> chunk;
        std::size_t end = at;
        while (end < symbols.size() && (chunk.count(symbols[end]) != 0 || chunk.size() < spare))
            chunk.insert(symbols[end++]);
        for (const KeySym symbol : chunk)
            SpareCodeFor(display, symbol, chunk);
        XSync(display, False);
        for (; at < end; ++at) {
            const KeyCode code = SpareCodeFor(display, symbols[at], chunk);
            XTestFakeKeyEvent(display, code, True, CurrentTime);
            XTestFakeKeyEvent(display, code, False, CurrentTime);
            MarkUsed(code);
            if (aSlow) {
                XSync(display, False);
                std::this_thread::sleep_for(cSlowTypingPause);
            }
        }
        XSync(display, False);
    }
    return true;
}

void TKeyboardInput::Flush() {
    if (mOpen)
        mConnection.Sync();
}

void RestoreSpareKeycodes() {
    TSparePool& pool = Pool();
    bool used = false;
    for (const TSpareKeycode& code : pool.Codes)
        used = used || code.Symbol != NoSymbol;
    if (!used)
        return;
    TX11Connection connection;
    if (connection.IsOpen() && DisplayString(connection.Display()) == pool.Display) {
        for (TSpareKeycode& code : pool.Codes) {
            if (code.Symbol == NoSymbol)
                continue;
            SetSymbol(connection.Display(), code, NoSymbol);
        }
        connection.Sync();
    }
    pool = {};
}
