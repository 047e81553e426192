#pragma once

#include <QString>

#include <optional>
#include <vector>

struct _XDisplay;

// An X window id (0: none) and an atom, without Xlib's headers, whose macros clash with Qt's names.
using TX11Window = unsigned long;
using TX11Atom = unsigned long;

// An own Xlib connection to the X server of $DISPLAY, for the window search and typed keys. While any such connection
// is open, X errors on it are trapped and counted instead of reaching Xlib's default handler, which ends the
// program: a window that vanished between two requests is an ordinary event here. Main thread only.
class TX11Connection {
public:
    TX11Connection();
    ~TX11Connection();
    TX11Connection(const TX11Connection&) = delete;
    TX11Connection& operator=(const TX11Connection&) = delete;

    // False when there is no X server to talk to; then nothing else may be called.
    bool IsOpen() const { return mDisplay != nullptr; }
    _XDisplay* Display() const { return mDisplay; }
    TX11Window Root() const;
    TX11Atom InternAtom(const char* aName) const;

    // Waits until the server has handled every request sent; false when one of them failed since the last Sync.
    bool Sync();

    // The items of a 32-bit property of type aType (at most aMaxItems); none when it is absent or of another type.
    std::optional<std::vector<unsigned long>> ListProperty(TX11Window aWindow, TX11Atom aProperty, TX11Atom aType,
                                                           long aMaxItems) const;
    // A text property (UTF8_STRING, STRING or COMPOUND_TEXT) of at most aMaxBytes; empty when absent.
    QString TextProperty(TX11Window aWindow, TX11Atom aProperty, long aMaxBytes = 4096) const;

private:
    _XDisplay* mDisplay = nullptr;
    unsigned long mErrorsSeen = 0;
};
