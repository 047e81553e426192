#include "Unit_DatasourceSettingsControls.h"

#include "Unit_FormSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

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
    return list;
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
    for (const TPlacedInput& input : aInputs)
        input.Input->move(input.DesignLeft + column - aColumnLeft, input.Input->y());
}
