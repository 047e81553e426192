#pragma once

#include "Unit_CurlHttpsClient.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <optional>

class QLineEdit;

// Reads the vendor's answer to a user-key exchange: an answer that names the authenticated user sets aUserKey to its
// key, trimmed. None when that key is not empty, else why there is none, as it follows "Unable to retrieve user key".
std::optional<QString> ReadUserKeyReply(const TCurlHttpsClient::TResult& aReply, QString& aUserKey);

// Redtail: the user signs in with the Redtail user name and password, which Next exchanges at the vendor for the
// user's key; only that key goes into the settings, and the user name and password go nowhere else.
class TWizardStepDataSourceSettingsRedtailFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsRedtailFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    // Exchanges the credentials for the user key, then starts the test read with it; always false, as the base's.
    bool FinishConfiguration() override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    // A stored key is not taken: the user signs in again.
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void SettingEditChanged();

    // The key of the last successful exchange with the credentials as they are typed now.
    QString mUserKey;

    QLabel* mLabelUsername;
    QLineEdit* mEditUsername;
    QLabel* mLabelPassword;
    QLineEdit* mEditPassword;
};
