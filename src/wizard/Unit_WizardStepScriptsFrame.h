#pragma once

#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_ScriptDefinitionFile.h"
#include "Unit_WizardStepFrame.h"

#include <QEvent>
#include <QStringList>

class QCommandLinkButton;
class QLabel;

// Posted by the scripts page to itself after a script was deleted: the list is shown again only then, since the
// delete image that was clicked is among the controls the rebuild destroys.
constexpr QEvent::Type WM_SCRIPT_DELETED = static_cast<QEvent::Type>(4324);

// Where a script names a recognition field the recognition lacks.
enum TScriptProblemPlace {
    eScriptProblemNone,
    eScriptProblemParameters,
    eScriptProblemApplicationArguments,
    eScriptProblemWebPage,
    eScriptProblemKeys
};

struct TScriptProblem {
    TScriptProblemPlace Place = eScriptProblemNone;
    QString FieldName;
};

// The first placeholder "$(" + name + ")" of aScript that names none of aFields' labels (ignoring case): in the
// parameters, arguments or web page its kind uses, else in a keystroke's value. A keystroke whose value is exactly
// a known field's placeholder is valid.
TScriptProblem FindScriptProblem(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                                 const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields);

// The scripts the recognition runs when a caller is recognised, one command-link button each with a delete image
// beside it. A button edits its script in the script wizard, "Add a new script" makes a new one there. With an
// application preset the page starts with the preset's predefined scripts.
class TWizardStepScriptsFrame : public TWizardStepFrame, public IWizardStepScriptsFrame {
public:
    static constexpr int cMaxScripts = 4;

    // aEnabledScripts and aDisabledScripts are script file names of aScriptsFolder, loaded by Initialize;
    // aXmlApplication is the preset's name, written into each of them.
    TWizardStepScriptsFrame(QWidget* aOwner, const QStringList& aEnabledScripts, const QStringList& aDisabledScripts,
                            const QString& aPrimaryScript,
                            const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
                            const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                            const QString& aXmlApplication, bool aSingleFrameWizard,
                            const QString& aScriptsFolder = ScriptsFolder());

    TQuorvane2014CommunicationReplicatorScriptRecordArray Scripts() override;
    void SetScripts(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts) override;
    void OpenScript(const QString& aXmlFile, bool aSkipToKeys) override;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    bool ReadyToProceed() const override;
    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepScripts; }
    void SetPageSubHeader(const QString& aText) override;
    void Initialize() override;

protected:
    bool event(QEvent* aEvent) override;

private:
    // Appends the scripts of aFiles as read from their files; a file that holds no script is said and left out.
    void LoadPresetScripts(QStringList& aFiles, bool aEnabled);
    void Rebuild();
    void ShowSubheader();
    // The translated text of aProblem; empty when there is none.
    QString ProblemText(const TScriptProblem& aProblem);
    void Button_AddScriptClick();
    void ScriptClick(int aTag);
    void ScriptDeleteClick(int aTag);
    // Edits aScript in the script wizard; true when the user finished it. A script opened at once (aOpening) is
    // finished with "Next", while the recognition wizard is hidden.
    bool EditScript(TQuorvane2014CommunicationReplicatorScriptRecord& aScript, bool aSkipToKeys, bool aOpening);

    const QString mScriptsFolder;
    const QString mXmlApplication;
    TQuorvane2014CommunicationReplicatorScriptRecordArray mScripts;
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mDatasourceFields;
    const TQuorvane2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
    QStringList mEnabledScripts;
    QStringList mDisabledScripts;
    const QString mPrimaryScript;
    QString mPageSubheader;

    QLabel* mLabelSubheader;
    QWidget* mPanelScripts;
    QCommandLinkButton* mButtonAddScript;
    QCommandLinkButton* mButtonSkip;
};
