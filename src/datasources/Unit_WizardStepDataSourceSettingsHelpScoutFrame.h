#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QLineEdit;

// HelpScout: the id and secret of an app the user registered with the vendor, whose redirect is the relay's; Connect
// runs the OAuth flow through the vendor's authorization host and exchanges the code at its API host.
class TWizardStepDataSourceSettingsHelpScoutFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsHelpScoutFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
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
    QLabel* mLabelAppId;
    QLineEdit* mEditAppId;
    QLabel* mLabelAppSecret;
    QLineEdit* mEditAppSecret;
};
