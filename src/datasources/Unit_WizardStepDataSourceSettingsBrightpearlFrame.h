#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;
class QLineEdit;

// Brightpearl: an application reference, a token and an account, and the data centre that serves the account, which
// the user picks from the list the data source names ("Domains", asked for as soon as the page is set up).
class TWizardStepDataSourceSettingsBrightpearlFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsBrightpearlFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                  const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void Initialize() override;
    // A page left while it waited lost the answer: shown again without domains, it asks again.
    void InitializeFocus() override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    // Fills the list from the "Result" array of aInfoResult; false when the answer has no such array or an element
    // of it is no name, the list then holding the names before it.
    bool FillDomains(const TJsonValue* aInfoResult);

    // The stored domain, selected when the list arrives.
    QString mSettingDomain;

    QLabel* mLabelReference;
    QLineEdit* mEditReference;
    QLabel* mLabelToken;
    QLineEdit* mEditToken;
    QLabel* mLabelAccount;
    QLineEdit* mEditAccount;
    QLabel* mLabelDomain;
    QComboBox* mComboBoxDomain;
};
