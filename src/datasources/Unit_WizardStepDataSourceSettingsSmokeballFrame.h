#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QComboBox;
class QLineEdit;

// Smokeball: the host URL and the vendor's region; Connect runs the OAuth flow with this integrator's own public
// client at the region's authorization host.
class TWizardStepDataSourceSettingsSmokeballFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsSmokeballFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    QString AuthorizationUrl(const QString& aState) const override;
    TOAuthTokenRequest TokenRequest(const QString& aCode) const override;
    bool ConnectAllowed() const override { return true; }

private:
    // The authorization host of the selected region.
    QString AuthorizationHost() const;

    QLabel* mLabelHostUrl;
    QLineEdit* mEditHostUrl;
    QLabel* mLabelRegion;
    QComboBox* mComboBoxRegion;
};
