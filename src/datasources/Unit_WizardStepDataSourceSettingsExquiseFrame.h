#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// The settings page of the folder into which the Exquise application exports its data: the user chooses the folder
// and the wizard goes on at once to the test read.
class TWizardStepDataSourceSettingsExquiseFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsExquiseFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return !mExquiseFolder.isEmpty(); }
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void Button_ChooseLocationClick();

    QString mExquiseFolder;

    QPushButton* mButtonChooseLocation;
    QLabel* mLabelLocation;
};
