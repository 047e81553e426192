#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QLineEdit;

// Adsolut: the client id and secret of an application the user registered with the vendor; Connect runs the OAuth
// flow through the vendor's identity service, with the client's credentials also as Basic authentication.
class TWizardStepDataSourceSettingsAdsolutFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsAdsolutFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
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
    QLabel* mLabelClientId;
    QLineEdit* mEditClientId;
    QLabel* mLabelClientSecret;
    QLineEdit* mEditClientSecret;
};
