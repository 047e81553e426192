#pragma once

#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

class QLineEdit;

// ServiceNow: the user's instance on the vendor's domain, the table to read and the client id and secret of an
// application registered on that instance; Connect runs the OAuth flow against the instance.
class TWizardStepDataSourceSettingsServiceNowFrame : public TWizardStepDataSourceSettingsOAuthFrame {
public:
    TWizardStepDataSourceSettingsServiceNowFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                 const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

    // The instance address from the Domain edit: lower case and trimmed, "https://" put in front and one trailing "/"
    // removed, the vendor's instance suffix appended when it does not end with it. Empty when the edit is empty or the
    // address is not "https://" + a plain host name + the suffix, so that nothing goes to another host.
    QString GetInstanceUrl() const;

protected:
    QString AuthorizationUrl(const QString& aState) const override;
    TOAuthTokenRequest TokenRequest(const QString& aCode) const override;
    bool ConnectAllowed() const override;

private:
    QLabel* mLabelDomain;
    QLineEdit* mEditDomain;
    QLabel* mLabelTableName;
    QLineEdit* mEditTableName;
    QLabel* mLabelClientId;
    QLineEdit* mEditClientId;
    QLabel* mLabelClientSecret;
    QLineEdit* mEditClientSecret;
};
