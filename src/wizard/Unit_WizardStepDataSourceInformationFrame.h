#pragma once

#include "Unit_HelpPdfImage.h"
#include "Unit_WizardStepFrame.h"

class QLabel;

// Stands for every data-source page when the chosen preset data source reads no data ("none"): it shows only the
// header and sub-header the preset gives it, and the preset's help.
class TWizardStepDataSourceInformationFrame : public TWizardStepFrame {
public:
    explicit TWizardStepDataSourceInformationFrame(QWidget* aOwner,
                                                   const QString& aApplicationsFolder = ApplicationsFolder());

    // ---- Overrides, in slot order ----
    void SetHeaderCaption(const QString& aCaption) override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceInformation;
    }
    void SetPageSubHeader(const QString& aText) override;
    void Initialize() override;

private:
    QLabel* mLabelSubheader;
    THelpPdfImage* mImageHelpPdf;
};
