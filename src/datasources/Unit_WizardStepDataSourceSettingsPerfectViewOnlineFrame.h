#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// PerfectView Online: the user chooses the small XML file of credentials that the service hands out, and the page
// reads it at once; with the user's credentials in it the wizard goes on by itself.
class TWizardStepDataSourceSettingsPerfectViewOnlineFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsPerfectViewOnlineFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                        const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    // Takes only the file's path: the credentials are read from the file as it is now.
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void Button_ChooseFileClick();
    void ReadCredentialsFile();

    QString mFileName;
    QString mApiKey;
    QString mDatabaseId;
    QString mUserId;
    QString mApplicationUrl;
    QString mApiUrl;

    QPushButton* mButtonChooseFile;
    QLabel* mLabelFileName;
};
