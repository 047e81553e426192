#pragma once

#include "Unit_WizardStepScriptFrame.h"

#include <vector>

class QLabel;
class QScrollArea;

// The step of the macro scripts (and of web pages fixed by their file with macro parameters): the script's name and
// one control per parameter that the predefined file declares.
class TWizardStepScriptCSDParamsFrame : public TWizardStepScriptSettingsFrame {
public:
    TWizardStepScriptCSDParamsFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
        const QString& aScriptsFolder = ScriptsFolder());

    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() override;
    void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) override;

    // aText with every "@(" + setting + ")" (any case) replaced by the recognition's value of that setting.
    QString ReplaceSettingPlaceholders(const QString& aText) const;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepScriptCSDParams;
    }

private:
    // One control of a parameter, with the index of its definition.
    struct TParameterControl {
        QWidget* Control;
        int Definition;
    };

    // Reads the parameter definitions from the script's file; false when the script has no file to read.
    bool ReadParameterDefinitions();
    void BuildParameterControls();
    // The text of a parameter's value as the page shows it: settings filled in.
    QString ParameterText(const QVariant& aValue) const;
    QVariant ParameterValue(const TParameterControl& aControl) const;

    const TQuorvane2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
    // The definitions come from the script's file: without it, the stored values stay as they are.
    bool mDefinitionsRead = false;
    std::vector<TParameterControl> mParameterControls;

    QLabel* mLabelParameters;
    QScrollArea* mPanelArguments;
};
