#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QLineEdit;
class QPushButton;

// The Office Manager: tenant and user API GUIDs, the tenant's domain, and the custom fields that hold phone numbers,
// which the data source can name itself ("PhoneFields", Auto-detect).
class TWizardStepDataSourceSettingsTheOfficeManagerFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsTheOfficeManagerFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                       const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void SettingEditChanged();

    QLabel* mLabelTenantApiGuid;
    QLineEdit* mEditTenantApiGuid;
    QLabel* mLabelUserApiGuid;
    QLineEdit* mEditUserApiGuid;
    QLabel* mLabelDomain;
    QLineEdit* mEditDomain;
    QLabel* mLabelCustomPhoneFields;
    QLineEdit* mEditCustomPhoneFields;
    QPushButton* mButtonGetDefaultCustomPhoneFields;
};
