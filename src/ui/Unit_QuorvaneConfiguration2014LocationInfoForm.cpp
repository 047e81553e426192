/*
 * Builds a two-field dialog whose OK button follows the country code field. The constructor places
 * the controls at fixed positions, and Initialize then fills in the captions and lays the fields
 * out again to fit them. Until Initialize has run, both labels are empty. The getters return the
 * edit text as typed, with no trimming and no check for digits.
 */
#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int cClientWidth = 374;
constexpr int cMargin = 12;
constexpr int cGap = 8;
constexpr int cEditLeft = 180;
constexpr int cMinEditWidth = 120;

} // namespace

TQuorvaneConfiguration2014LocationInfoForm::TQuorvaneConfiguration2014LocationInfoForm()
    : TSmallDialog(cClientWidth, 121), mLabelAreaCode(new QLabel(this)), mEditAreaCode(new QLineEdit(this)),
      mLabelCountryCode(new QLabel(this)), mEditCountryCode(new QLineEdit(this)) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014LocationInfoForm"));
    mLabelAreaCode->setObjectName(QStringLiteral("Label_AreaCode"));
    mLabelAreaCode->setGeometry(12, 14, 160, 21);
    mEditAreaCode->setObjectName(QStringLiteral("Edit_AreaCode"));
    mEditAreaCode->setGeometry(180, 12, 182, 23);
    mLabelCountryCode->setObjectName(QStringLiteral("Label_CountryCode"));
    mLabelCountryCode->setGeometry(12, 45, 160, 21);
    mEditCountryCode->setObjectName(QStringLiteral("Edit_CountryCode"));
    mEditCountryCode->setGeometry(180, 43, 182, 23);
    connect(mEditCountryCode, &QLineEdit::textChanged, this, [this] { EditCountryCodeChange(); });
    // The field starts empty and no change signal has fired yet, so this call gives OK its
    // disabled starting state.
    EditCountryCodeChange();
}

void TQuorvaneConfiguration2014LocationInfoForm::Initialize() {
    TranslateCaptions(QStringLiteral("Enter the import number settings"));
    mLabelAreaCode->setText(Translate(QStringLiteral("Database area code")));
    mLabelCountryCode->setText(Translate(QStringLiteral("Database country code")));
    mEditCountryCode->setPlaceholderText(Translate(QStringLiteral("Required field")));
    LayOutFields();
}

void TQuorvaneConfiguration2014LocationInfoForm::LayOutFields() {
    // The edits start after the longer caption; the dialog grows when they would get too narrow.
    int labels = 0;
    for (QLabel* label : {mLabelAreaCode, mLabelCountryCode}) {
        label->resize(label->sizeHint().width(), label->height());
        labels = std::max(labels, label->width());
    }
    // Captions up to 160 wide keep the edits at 180, as 12 + 160 + 8 = 180. A caption of 260 moves
    // them to 280 and asks for a width of 280 + 120 + 12 = 412, which leaves the edits their
    // minimum of 120.
    const int left = std::max(cEditLeft, cMargin + labels + cGap);
    SetClientWidth(std::max(cClientWidth, left + cMinEditWidth + cMargin));
    // width() is read after SetClientWidth, so the edits end at the right margin of the grown
    // dialog.
    for (QLineEdit* edit : {mEditAreaCode, mEditCountryCode})
        edit->setGeometry(left, edit->y(), width() - cMargin - left, edit->height());
}

QString TQuorvaneConfiguration2014LocationInfoForm::AreaCode() const {
    return mEditAreaCode->text();
}

void TQuorvaneConfiguration2014LocationInfoForm::SetAreaCode(const QString& aAreaCode) {
    mEditAreaCode->setText(aAreaCode);
}

QString TQuorvaneConfiguration2014LocationInfoForm::CountryCode() const {
    return mEditCountryCode->text();
}

void TQuorvaneConfiguration2014LocationInfoForm::SetCountryCode(const QString& aCountryCode) {
    mEditCountryCode->setText(aCountryCode);
}

void TQuorvaneConfiguration2014LocationInfoForm::EditCountryCodeChange() {
    ButtonOK()->setEnabled(!mEditCountryCode->text().isEmpty());
}
