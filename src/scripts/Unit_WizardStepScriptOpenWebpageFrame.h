#pragma once

#include "Unit_WizardStepScriptFieldListsFrame.h"

// The step of the scripts that open a web address, into which field markers are clicked from the two lists.
class TWizardStepScriptOpenWebpageFrame : public TWizardStepScriptFieldListsFrame {
public:
    TWizardStepScriptOpenWebpageFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QString& aScriptsFolder = ScriptsFolder());

    // The address a new script opens: a web search with an empty query.
    static QString DefaultWebpage();

    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() override;
    void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepScriptOpenWebpage;
    }

protected:
    void RestoreDefaults() override;
    QString LinkedAutoExecuteText() override;

private:
    QString mBaseWebpage;
};
