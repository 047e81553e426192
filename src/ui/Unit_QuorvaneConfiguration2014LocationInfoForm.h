#pragma once

#include "Unit_SmallDialog.h"

class QLabel;
class QLineEdit;

// Asks a recognition's database area code and country code; OK needs a country code.
class TQuorvaneConfiguration2014LocationInfoForm : public TSmallDialog {
public:
    TQuorvaneConfiguration2014LocationInfoForm();

    void Initialize();

    QString AreaCode() const;
    void SetAreaCode(const QString& aAreaCode);
    QString CountryCode() const;
    void SetCountryCode(const QString& aCountryCode);

private:
    void LayOutFields();

    void EditCountryCodeChange();

    QLabel* mLabelAreaCode;
    QLineEdit* mEditAreaCode;
    QLabel* mLabelCountryCode;
    QLineEdit* mEditCountryCode;
};
