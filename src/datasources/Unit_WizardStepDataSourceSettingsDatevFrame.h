#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <array>

class QPushButton;

// Datev is read on the user's computer by the local service, so nothing is configured here: the page explains which
// account the service needs and opens the system's service console.
class TWizardStepDataSourceSettingsDatevFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsDatevFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return true; }
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override { return {}; }
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void Button_OpenServicesClick();
    // Longer texts push the steps and the button down, so nothing overlaps.
    void LayOutSteps();

    QLabel* mLabelMessage;
    QLabel* mLabelDatevHeader;
    std::array<QLabel*, 4> mLabelStepNumbers;
    std::array<QLabel*, 4> mLabelSteps;
    QLabel* mImageScreenshot;
    QPushButton* mButtonOpenServices;
};
