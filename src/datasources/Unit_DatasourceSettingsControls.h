#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <initializer_list>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The controls of the settings pages, made alike on every page: named after their control name, texts from outside
// shown as plain text.

// A caption label whose top-left corner is at aLeft, aTop; SetCaption sizes it to its text.
QLabel* MakeCaption(QWidget* aParent, const QString& aName, int aLeft, int aTop);
void SetCaption(QLabel* aLabel, const QString& aText);

// An edit box; a masked one shows "*" for every character.
QLineEdit* MakeSettingEdit(QWidget* aParent, const QString& aName, const QRect& aBounds, bool aMasked = false);

// A drop-down list of fixed items; it shows the chosen item's tool tip as its own.
QComboBox* MakeDropDownList(QWidget* aParent, const QString& aName, const QRect& aBounds);
// The items of aList get the texts aTexts, one per item, each also as its tool tip. The list keeps its left edge and
// at least aMinWidth and grows to the right, up to aRightEdge, as far as its longest text needs; a text still too long
// is shortened in its middle, so that its end stays in view.
void SetDropDownTexts(QComboBox* aList, const QStringList& aTexts, int aMinWidth, int aRightEdge);

QPushButton* MakeButton(QWidget* aParent, const QString& aName, const QRect& aBounds);
// aText on aButton, which keeps its left edge and at least aMinWidth and grows to the right when the text needs more.
void SetButtonTextAtLeft(QPushButton* aButton, const QString& aText, int aMinWidth);

// An input and its left edge in the page's design.
struct TPlacedInput {
    QWidget* Input;
    int DesignLeft;
};

// The captions stand left of the inputs, whose column starts at aColumnLeft in the design; a caption too wide for the
// room left of it moves every input to the right by the same amount, else they stand at their design places. The
// captions must have their texts.
void FitInputColumn(std::initializer_list<QLabel*> aCaptions, std::initializer_list<TPlacedInput> aInputs,
                    int aColumnLeft);
