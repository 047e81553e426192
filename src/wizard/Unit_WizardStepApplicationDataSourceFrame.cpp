/*
 * Offers the data sources of a preset as one button each and remembers the id of the one clicked.
 * Initialize asks for the count, ids and descriptions through the Fire events and tags each button
 * with its index. A click turns that tag back into an id and then fires the next command.
 */
#include "Unit_WizardStepApplicationDataSourceFrame.h"

#include "Unit_CommandLinkPanel.h"

TWizardStepApplicationDataSourceFrame::TWizardStepApplicationDataSourceFrame(QWidget* aOwner,
                                                                             const QString& aApplicationsFolder)
    : TWizardStepFrame(aOwner), mImageHelpPdf(new THelpPdfImage(this, 104, 21, aApplicationsFolder)),
      mPanelDatasources(new TCommandLinkPanel(this, QStringLiteral("Panel_Datasources"), 3, 39, 734)) {
    mImageHelpPdf->SetOnTranslate(ForwardTranslate());
    mImageHelpPdf->setToolTip(QStringLiteral("Open CRM help"));
    mPanelDatasources->SetOnChoice([this](int aTag) {
        // ReadyToProceed is false while the id is empty, so the id has to be stored before the
        // command goes out.
        mDatasourceId = FireGetApplicationDatasourceIdEvent(aTag);
        FireCommandNextEvent(false);
    });
}

void TWizardStepApplicationDataSourceFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(
        FireTranslateEvent(QStringLiteral("Choose how you want to link to this application's recognition")));
    mImageHelpPdf->setToolTip(FireTranslateEvent(QStringLiteral("Open CRM help")));
    // Placed once: a preset's own header for this page leaves the icon here.
    mImageHelpPdf->move(GetHeaderWidth() + 22, mImageHelpPdf->y());
}

void TWizardStepApplicationDataSourceFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // The indexes used as tags start again at 0, so the buttons of an earlier visit have to go
    // first.
    mPanelDatasources->Clear();
    const int count = FireGetApplicationDatasourceCountEvent();
    for (int index = 0; index < count; ++index) {
        const QString id = FireGetApplicationDatasourceIdEvent(index);
        mPanelDatasources->AddButton(index, id, FireGetApplicationDatasourceDescriptionEvent(id));
    }
    mImageHelpPdf->SetHelpPdf(FireGetApplicationDatasourceHelpPdfEvent());
}
