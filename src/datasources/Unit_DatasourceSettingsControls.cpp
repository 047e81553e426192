/*
 * Makes the labels, edits, lists and buttons of the settings pages and fits them to their texts
 * afterwards. The Make functions name a control and place it, and the parent widget owns it. Texts
 * come in a second step because the room they need depends on wording and font, so FitInputColumn
 * belongs after SetCaption.
 */
#include "Unit_DatasourceSettingsControls.h"

#include "Unit_FormSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <cmath>

namespace {

// Room between a caption and its input.
constexpr int cCaptionGap = 6;

} // namespace

QLabel* MakeCaption(QWidget* aParent, const QString& aName, int aLeft, int aTop) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    label->move(aLeft, aTop);
    return label;
}

void SetCaption(QLabel* aLabel, const QString& aText) {
    aLabel->setText(aText);
    aLabel->adjustSize();
}

QLineEdit* MakeSettingEdit(QWidget* aParent, const QString& aName, const QRect& aBounds, bool aMasked) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setGeometry(aBounds);
    if (aMasked) {
        edit->setEchoMode(QLineEdit::Password);
        // The style's own mask character differs per style; the forms show "*".
        edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
    }
    return edit;
}

QComboBox* MakeDropDownList(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* list = new QComboBox(aParent);
    list->setObjectName(aName);
    list->setGeometry(aBounds);
    list->setEditable(false);
    // With no item chosen the index is -1, its item data is invalid and the tool tip becomes
    // empty. The list is also the context object, so the connection ends with it.
    QObject::connect(list, &QComboBox::currentIndexChanged, list,
                     [list](int aIndex) { list->setToolTip(list->itemData(aIndex, Qt::ToolTipRole).toString()); });
    return list;
}

void SetDropDownTexts(QComboBox* aList, const QStringList& aTexts, int aMinWidth, int aRightEdge) {
    // Items beyond the given texts keep their old text, and surplus texts are ignored.
    const int count = std::min(aList->count(), static_cast<int>(aTexts.size()));
    // Measured unrounded: a text a fraction wider than its room would be shortened.
    const QFontMetricsF metrics(aList->font());
    const auto needed = [&metrics](const QString& aText) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(aText)));
    };
    int widest = 0;
    for (int index = 0; index < count; ++index)
        widest = std::max(widest, needed(aTexts[index]));
    // What the list needs beside the text: its frame, the arrow and the text's own margin.
    QStyleOptionComboBox option;
    option.initFrom(aList);
    option.frame = aList->hasFrame();
    option.rect = QRect(0, 0, aMinWidth, aList->height());
    // Measured at aMinWidth, not at the present width, so repeated calls give the same result.
    // With aMinWidth 200 and an edit field of 175 the chrome is 27; a text of 230 then asks for
    // 257, but a list at x 200 with right edge 440 gets 240, which leaves a room of 213 and
    // shortens the text.
    const int chrome =
        aMinWidth -
        aList->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, aList).width() + 2;
    const int width = std::max(aMinWidth, std::min(widest + chrome, aRightEdge - aList->x()));
    aList->resize(width, aList->height());
    const int room = width - chrome;
    for (int index = 0; index < count; ++index) {
        const QString& text = aTexts[index];
        aList->setItemText(index, needed(text) <= room ? text : metrics.elidedText(text, Qt::ElideMiddle, room));
        aList->setItemData(index, aTexts[index], Qt::ToolTipRole);
    }
    // New item texts leave the index as it is, so the signal connected in MakeDropDownList does
    // not fire and the tool tip is set here.
    aList->setToolTip(aList->itemData(aList->currentIndex(), Qt::ToolTipRole).toString());
}

QPushButton* MakeButton(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aBounds);
    return button;
}

void SetButtonTextAtLeft(QPushButton* aButton, const QString& aText, int aMinWidth) {
    const QPoint place = aButton->pos();
    aButton->resize(aMinWidth, aButton->height());
    SetButtonText(aButton, aText, aMinWidth);
    aButton->move(place);
}

void FitInputColumn(std::initializer_list<QLabel*> aCaptions, std::initializer_list<TPlacedInput> aInputs,
                    int aColumnLeft) {
    int column = aColumnLeft;
    for (const QLabel* caption : aCaptions)
        column = std::max(column, caption->x() + caption->sizeHint().width() + cCaptionGap);
    // Counted from DesignLeft, not from the present place, so repeated calls do not add up. With
    // the column at 120, a caption at 12 of width 130 needs 12 + 130 + 6 = 148, and each input
    // moves 28 to the right.
    for (const TPlacedInput& input : aInputs)
        input.Input->move(input.DesignLeft + column - aColumnLeft, input.Input->y());
}
