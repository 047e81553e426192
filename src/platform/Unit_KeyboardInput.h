#pragma once

#include "Unit_X11Connection.h"

#include <QString>

// Keys typed into the focused window through the X server's test extension, as if from the keyboard. Keys and
// characters that the keyboard map lacks are put on spare key codes (those without any symbol) for as long as the
// process runs: a key event is read against the map of the time it is taken, so a code is never given another
// symbol soon after it was typed. Main thread only.

// The X keysym of a Windows virtual-key code: the key itself, unshifted (65 is "a"; Shift gives "A"); 194 is the right
// Alt key. 0 for a code without a key here.
quint32 VirtualKeyToKeysym(quint32 aVirtualKey);

class TKeyboardInput {
public:
    // False when there is no X server or it lacks the test extension; then nothing is typed.
    bool IsOpen() const { return mOpen; }

    TKeyboardInput();

    // Presses or releases the key of a Windows virtual-key code; false when the key needs a spare key code and the
    // keyboard map has none.
    bool VirtualKey(quint32 aVirtualKey, bool aDown);
    // Types each character of aText (a surrogate pair is one) as a key press and release, leaving out control
    // characters and lone surrogates; aSlow: one character at a time, 30 ms apart. False, with nothing typed, when
    // the keyboard map has no spare key code.
    bool TypeText(const QString& aText, bool aSlow);
    // Waits until the server has taken every event sent.
    void Flush();

private:
    TX11Connection mConnection;
    bool mOpen = false;
};

// Gives the spare key codes this process used back their empty map; for the end of the program.
void RestoreSpareKeycodes();
