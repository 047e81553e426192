#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Kinabase: an app id and secret, and the collection to read, chosen from the list the data source names
// ("Collections").
class TWizardStepDataSourceSettingsKinabaseFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsKinabaseFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void SettingEditChanged();
    void ComboBox_CollectionsChange();
    // Adds the collections of the "Result" array of aInfoResult in order; stops at the first that cannot be read.
    void FillCollections(const TJsonValue& aInfoResult);
    // The slug of the selected collection; empty when none is.
    QString SelectedCollection() const;

    // The slugs of the listed collections, in the list's order.
    QStringList mCollections;
    // The stored collection, then the one the user chose: selected again when a new list holds it.
    QString mChosenCollection;

    QLabel* mLabelAppId;
    QLineEdit* mEditAppId;
    QLabel* mLabelSecret;
    QLineEdit* mEditSecret;
    QLabel* mLabelCollection;
    QComboBox* mComboBoxCollections;
    QPushButton* mButtonGetAvailableCollections;
};
