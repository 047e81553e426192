#pragma once

#include "Unit_WizardStepFrame.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The number settings with which the data source's phone numbers are normalised, how often the recognition is
// synchronised, and, for kinds the cloud can read, whether the cloud synchronises it.
class TWizardStepDataSourceOptionsFrame : public TWizardStepFrame {
public:
    TWizardStepDataSourceOptionsFrame(QWidget* aOwner, const QString& aDatasourceType);

    QString AreaCode() const;
    void SetAreaCode(const QString& aValue);
    QString CountryCode() const;
    void SetCountryCode(const QString& aValue);
    // The value stored in the recognition's AutoUpdateFlags: empty, "hour", "day" or "week".
    QString Synchronization() const;
    // Selects the entry of aValue; an unknown value selects "day".
    void SetSynchronization(const QString& aValue);
    // Only a shown box can be ticked.
    bool CloudSync() const;
    void SetCloudSync(bool aValue);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceOptions;
    }
    void Initialize() override;
    void InitializeFocus() override;

private:
    void EditCountryCodeChange();
    void LayOutControls();

    const QString mDatasourceType;
    QLabel* mLabelAreaCode;
    QLineEdit* mEditAreaCode;
    QLabel* mLabelCountryCode;
    QLineEdit* mEditCountryCode;
    QLabel* mLabelCountryCodeRequired;
    QLabel* mLabelSynchronizationHeader;
    QComboBox* mComboBoxSynchronization;
    QCheckBox* mCheckBoxCloudSync;
};
