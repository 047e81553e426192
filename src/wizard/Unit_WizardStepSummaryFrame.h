#pragma once

#include "Unit_WizardStepFrame.h"

class QLabel;

// The last page of a recognition run: the application, the data source and the scripts, read-only. The wizard's
// Next button reads "Finish" on it.
class TWizardStepSummaryFrame : public TWizardStepFrame {
public:
    explicit TWizardStepSummaryFrame(QWidget* aOwner);

    // An empty aApplicationName shows "Custom application"; aDatasourceSummary is shown as given.
    void ShowSummary(const QString& aApplicationName, const QString& aDatasourceSummary,
                     const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepFinish; }

private:
    QString ScriptLine(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);

    QLabel* mLabelApplicationHeader;
    QLabel* mLabelApplicationValue;
    QLabel* mLabelRecognitionHeader;
    QLabel* mLabelRecognitionValue;
    QLabel* mLabelScriptsHeader;
    QLabel* mLabelScriptsValue;
};
