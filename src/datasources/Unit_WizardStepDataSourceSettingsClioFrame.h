#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QComboBox;
class QLineEdit;

// Clio: one of the vendor's four regions and the client id and secret of an application registered there; Connect
// runs the OAuth flow against that region, and only the refresh token is kept.
class TWizardStepDataSourceSettingsClioFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsClioFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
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
    // The selected region's base URL; empty when none is selected.
    QString RegionUrl() const;

    QLabel* mLabelDomain;
    QComboBox* mComboBoxDomain;
    QLabel* mLabelClientId;
    QLineEdit* mEditClientId;
    QLabel* mLabelClientSecret;
    QLineEdit* mEditClientSecret;
};
