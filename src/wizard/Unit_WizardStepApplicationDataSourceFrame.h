#pragma once

#include "Unit_HelpPdfImage.h"
#include "Unit_WizardStepFrame.h"

class TCommandLinkPanel;

// The choice between the data sources of an application preset that offers two or more: one large button each,
// captioned with the data source's id and described by its description. A click moves on at once.
class TWizardStepApplicationDataSourceFrame : public TWizardStepFrame {
public:
    explicit TWizardStepApplicationDataSourceFrame(QWidget* aOwner,
                                                   const QString& aApplicationsFolder = ApplicationsFolder());

    // The id of the chosen preset data source; empty until one is chosen.
    QString DatasourceId() const { return mDatasourceId; }

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return !mDatasourceId.isEmpty(); }
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepApplicationDatasource;
    }
    void Initialize() override;

private:
    QString mDatasourceId;

    THelpPdfImage* mImageHelpPdf;
    TCommandLinkPanel* mPanelDatasources;
};
