#include "Unit_CallFieldValuesForm.h"

#include "Unit_FormSupport.h"
#include "Unit_Quorvane2014CommunicationApi.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

constexpr int cClientWidth = 508;
constexpr int cLabelLeft = 8;
constexpr int cEditLeft = 120;
constexpr int cEditWidth = 382;
constexpr int cEditHeight = 21;
constexpr int cFirstRowTop = 12;
constexpr int cRowHeight = 27;
// Below the last row: the room for the buttons.
constexpr int cBottomRoom = 39;

// The edits, in the order of the call-field identifiers they hold.
const char* const cEditNames[] = {"Edit_CallerNumber",     "Edit_CallerNumberName", "Edit_DeviceNumber",
                                  "Edit_DeviceNumberName", "Edit_DdiNumber",        "Edit_DdiNumberName",
                                  "Edit_CallRecordingId"};

} // namespace

TCallFieldValuesForm::TCallFieldValuesForm() : TSmallDialog(cClientWidth, 243) {
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    for (int row = 0; row < cRowCount; ++row) {
        auto* label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        label->move(cLabelLeft, cFirstRowTop + row * cRowHeight);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(cEditNames[row]));
        edit->setGeometry(cEditLeft, cFirstRowTop + row * cRowHeight - 3, cEditWidth, cEditHeight);
        mRows[row] = {label, edit};
    }
    SetVisibleFields(true, true, true, true, true, true, true);
}

void TCallFieldValuesForm::Initialize() {
    TranslateCaptions(QStringLiteral("Enter the call field values to test the script with"));
    int labelWidth = 0;
    for (int row = 0; row < cRowCount; ++row) {
        mRows[row].Label->setText(Translate(CallFieldIdentifiers().at(row)));
        mRows[row].Label->adjustSize();
        labelWidth = std::max(labelWidth, mRows[row].Label->width());
    }
    // A translated label longer than the room before the edits widens the window and moves the edits.
    const int editLeft = std::max(cEditLeft, cLabelLeft + labelWidth + 8);
    SetClientWidth(editLeft + cEditWidth + (cClientWidth - cEditLeft - cEditWidth));
    for (const TRow& row : mRows)
        row.Edit->move(editLeft, row.Edit->y());
}

void TCallFieldValuesForm::SetVisibleFields(bool aCallerNumber, bool aCallerNumberName, bool aDeviceNumber,
                                            bool aDeviceNumberName, bool aDdiNumber, bool aDdiNumberName,
                                            bool aCallRecordingId) {
    const bool chosen[cRowCount] = {aCallerNumber, aCallerNumberName, aDeviceNumber,   aDeviceNumberName,
                                    aDdiNumber,    aDdiNumberName,    aCallRecordingId};
    int top = cFirstRowTop;
    for (int row = 0; row < cRowCount; ++row) {
        mRows[row].Label->setVisible(chosen[row]);
        mRows[row].Edit->setVisible(chosen[row]);
        if (!chosen[row])
            continue;
        mRows[row].Label->move(cLabelLeft, top);
        mRows[row].Edit->move(mRows[row].Edit->x(), top - 3);
        top += cRowHeight;
    }
    SetClientHeight(top + cBottomRoom);
}

QString TCallFieldValuesForm::CallerNumber() const {
    return mRows[0].Edit->text();
}

void TCallFieldValuesForm::SetCallerNumber(const QString& aValue) {
    mRows[0].Edit->setText(aValue);
}

QString TCallFieldValuesForm::CallerNumberName() const {
    return mRows[1].Edit->text();
}

void TCallFieldValuesForm::SetCallerNumberName(const QString& aValue) {
    mRows[1].Edit->setText(aValue);
}

QString TCallFieldValuesForm::DeviceNumber() const {
    return mRows[2].Edit->text();
}

void TCallFieldValuesForm::SetDeviceNumber(const QString& aValue) {
    mRows[2].Edit->setText(aValue);
}

QString TCallFieldValuesForm::DeviceNumberName() const {
    return mRows[3].Edit->text();
}

void TCallFieldValuesForm::SetDeviceNumberName(const QString& aValue) {
    mRows[3].Edit->setText(aValue);
}

QString TCallFieldValuesForm::DdiNumber() const {
    return mRows[4].Edit->text();
}

void TCallFieldValuesForm::SetDdiNumber(const QString& aValue) {
    mRows[4].Edit->setText(aValue);
}

QString TCallFieldValuesForm::DdiNumberName() const {
    return mRows[5].Edit->text();
}

void TCallFieldValuesForm::SetDdiNumberName(const QString& aValue) {
    mRows[5].Edit->setText(aValue);
}

QString TCallFieldValuesForm::CallRecordingId() const {
    return mRows[6].Edit->text();
}

void TCallFieldValuesForm::SetCallRecordingId(const QString& aValue) {
    mRows[6].Edit->setText(aValue);
}
