#pragma once

#include "Unit_WizardStepScriptFrame.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TKeyPressPanel;

// The step of the scripts that bring a running application to the front: found by part of its program path, part
// of its window caption or both, optionally started when it does not run. Both texts can be taken from a list of
// the running applications.
class TWizardStepScriptFindApplicationFrame : public TWizardStepScriptSettingsFrame {
public:
    TWizardStepScriptFindApplicationFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QString& aScriptsFolder = ScriptsFolder());

    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() override;
    void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepScriptFindApplication;
    }
    // The name, its text selected, so that what is typed replaces it.
    void InitializeFocus() override;

private:
    void UpdateSearchControls();
    void RestoreDefaults();
    void ChooseFromActiveApplications();

    QString mBaseSearchCaption;
    QString mBaseSearchExe;

    QCheckBox* mCheckBoxApplicationExePath;
    QLineEdit* mEditApplicationExePath;
    QPushButton* mButtonApplicationExePathBrowse;
    QCheckBox* mCheckBoxStartWhenNotActive;
    QLabel* mLabelStartWhenNotActive;
    QCheckBox* mCheckBoxApplicationCaption;
    QLineEdit* mEditApplicationCaption;
    QPushButton* mButtonChooseFromAListOfActiveApplications;
    TKeyPressPanel* mActionResetDefaults;
};
