#pragma once

#include "Unit_VirtualKeyboardKey.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QComboBox;

enum TVirtualKeyboardTypeEnum { eVirtualKeyboardTypeUnitedStates, eVirtualKeyboardTypeGermanT2 };

// "United States" and "German T2", indexed by layout.
const QStringList& VirtualKeyboardTypeNames();

// A clicked key: the latched modifier codes one per byte above the lowest byte, the modifier pressed first just
// above it, and the key's virtual-key code in the lowest byte. Four modifier codes at most, so that they fit the
// keystroke record's 32 bits.
using TKeyCommandEvent = std::function<void(QObject* aSender, quint64 aValue)>;

// The most modifier codes one keystroke holds.
constexpr int cMaxKeystrokeModifiers = 4;

// "Alt", "Win", "Shift" or "Ctrl" for a modifier's virtual-key code; empty for any other code.
QString ModifierName(quint32 aCode);
// The names of the modifier codes packed in aModifiers from the lowest byte up, joined with " + ".
QString ModifiersText(quint32 aModifiers);
// The display name of a virtual-key code as the keys of aLayout show it; empty for a code without one.
QString VirtualKeyName(quint32 aCode, TVirtualKeyboardTypeEnum aLayout);

// A whole keyboard drawn in one of two layouts. Modifier keys latch; a normal key hands the latched modifiers and
// its own code to OnKeyCommand and releases every latch. Alt released from its latch hands on Alt alone.
class TVirtualKeyboardFrame : public QFrame {
public:
    explicit TVirtualKeyboardFrame(QWidget* aOwner);

    TVirtualKeyboardTypeEnum KeyboardType() const { return mKeyboardType; }
    // The keys of the layout in the order they were made.
    const std::vector<TVirtualKeyboardKey*>& Keys() const { return mKeys; }

    void SetOnKeyCommand(TKeyCommandEvent aEvent) { mKeyCommandEvent = std::move(aEvent); }

private:
    void BuildLayout();
    void ComboBoxKeyboardTypesChange();
    void KeyPressed(TVirtualKeyboardKey* aKey);

    std::vector<TVirtualKeyboardKey*> mKeys;
    TVirtualKeyboardTypeEnum mKeyboardType = eVirtualKeyboardTypeUnitedStates;
    TKeyCommandEvent mKeyCommandEvent;
    QComboBox* mComboBoxKeyboardTypes;
};
