#include "Unit_QuorvaneConfiguration2014LocationInfoForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TQuorvaneConfiguration2014LocationInfoForm::TQuorvaneConfiguration2014LocationInfoForm()
    : TSmallDialog(374, 121), mLabelAreaCode(new QLabel(this)), mEditAreaCode(new QLineEdit(this)),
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
    EditCountryCodeChange();
}

void TQuorvaneConfiguration2014LocationInfoForm::Initialize() {
    TranslateCaptions(QStringLiteral("Enter the import number settings"));
    mLabelAreaCode->setText(Translate(QStringLiteral("Database area code")));
    mLabelCountryCode->setText(Translate(QStringLiteral("Database country code")));
    mEditCountryCode->setPlaceholderText(Translate(QStringLiteral("Required field")));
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
