#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QLineEdit;

// NeoCRM: the tenant environment and the client id and secret of an application registered with the vendor; Connect
// runs the OAuth flow through the tenant's login host on the vendor's domain.
class TWizardStepDataSourceSettingsNeoCRMFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsNeoCRMFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                             const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    QString AuthorizationUrl(const QString& aState) const override;
    TOAuthTokenRequest TokenRequest(const QString& aCode) const override;
    bool ConnectAllowed() const override;

private:
    // "https://login-TENANT." + the vendor's domain + "/auc/oauth2" from the tenant edit's text of this moment, trimmed
    // ("login." without a tenant); empty when the tenant is no plain host name.
    QString OAuthBase() const;

    QLabel* mLabelTenantEnvironment;
    QLineEdit* mEditTenantEnvironment;
    QLabel* mLabelClientId;
    QLineEdit* mEditClientId;
    QLabel* mLabelClientSecret;
    QLineEdit* mEditClientSecret;
};
