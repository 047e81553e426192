#pragma once

#include "Unit_WizardStepScriptFieldListsFrame.h"

class QPushButton;

// The step of the scripts that start a program (or open a document) with arguments, into which field markers are
// clicked from the two lists.
class TWizardStepScriptOpenApplicationFrame : public TWizardStepScriptFieldListsFrame {
public:
    TWizardStepScriptOpenApplicationFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QString& aScriptsFolder = ScriptsFolder());

    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() override;
    void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepScriptOpenApplication;
    }

protected:
    void RestoreDefaults() override;

private:
    QString mBaseLink;
    QString mBaseArguments;

    QPushButton* mButtonLinkBrowse;
    QLabel* mLabelArguments;
    QLineEdit* mEditArguments;
};
