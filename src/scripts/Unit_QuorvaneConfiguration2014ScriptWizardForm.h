#pragma once

#include "Unit_FormSupport.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "Unit_ScriptDefinitionFile.h"

#include <QDialog>

#include <functional>
#include <vector>

class QLabel;
class QPushButton;
class TWizardStepFrame;
class TWizardStepScriptFrame;

// The modal dialog in which one script is made or edited, step by step: its kind or a predefined script, the page
// of that kind, then for the kinds that type keys the keystrokes. Steps are added as the user goes forward and
// dropped when an earlier choice changes. The dialog stores nothing: after a result of 1 (OK) its creator reads
// ScriptRecord.
class TQuorvaneConfiguration2014ScriptWizardForm : public QDialog {
public:
    // The current UTC time, as days since 1899-12-30.
    using TClock = std::function<double()>;

    explicit TQuorvaneConfiguration2014ScriptWizardForm(QWidget* aOwner = nullptr,
                                                        const QString& aScriptsFolder = ScriptsFolder(),
                                                        TClock aUtcNow = CurrentUtcTime);
    ~TQuorvaneConfiguration2014ScriptWizardForm() override;

    static double CurrentUtcTime();

    // The window's caption and the buttons in the current language.
    void ApplyStaticLanguage();

    // A new script of no recognition; the modal result (1: OK).
    int CreateScript();
    // A new script of a recognition with these fields and settings.
    int CreateScript(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
                     const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings);
    // Edits aScriptRecord on the step of its kind, or with aSkipToKeys on its keystrokes only.
    int UpdateScript(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
                     const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings,
                     const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord, bool aSkipToKeys);
    // The same for a script without a recognition.
    int UpdateScript(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord);

    // The finished script; a macro script takes the call fields.
    TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord();
    // The finishing button reads "Next".
    void SetAlwaysNext(bool aAlwaysNext);

    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    void SetOnGetScriptCount(TGetIntegerEvent aEvent) { mGetScriptCountEvent = std::move(aEvent); }
    void SetOnGetScriptFilename(TIntegerToStringEvent aEvent) { mGetScriptFilenameEvent = std::move(aEvent); }
    void SetOnGetScriptAvailabilityRecord(TGetScriptAvailabilityRecordEvent aEvent) {
        mGetScriptAvailabilityRecordEvent = std::move(aEvent);
    }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    // ---- Steps ----
    TWizardStepFrame* VisibleStepFrame() const;
    bool IsLastStep() const;
    // Appends, wires, fills (a script step with the working record) and initialises the step.
    void AddStepFrame(TWizardStepFrame* aStepFrame);
    void AddStepForScriptType();
    void AddKeystrokesStep();
    void DropStepsAfter(int aIndex);
    void ClearSteps();
    void ShowVisibleStep();
    void RefreshButtons();
    void UpdateNextButton();
    void LayOutButtons();
    int RunModal();

    // ---- Moving on ----
    void ButtonNextClick();
    void ButtonBackClick();
    void GoNext();
    void ApplyScriptTypeChoice();
    // The values of the find-application, open-application or web page step that the working record takes.
    void TakeStepFields(TWizardStepScriptFrame* aStepFrame);
    void FinishScript();
    void ButtonTestScriptClick();
    // "%(" + field type + ")" becomes the marker of the recognition's first field of that type; other types vanish.
    QString ResolveFieldTypePlaceholders(const QString& aText) const;

    QString Translate(const QString& aText);
    quint16 FireGetCurrentLanguageIdEvent();

    const QString mScriptsFolder;
    const TClock mUtcNow;
    TQuorvane2014CommunicationReplicatorScriptRecord mScriptRecord;
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mDatasourceFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray mDatasourceSettings;
    std::vector<TWizardStepFrame*> mStepFrames;
    int mVisibleStep = 0;
    bool mAlwaysNext = false;

    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TGetIntegerEvent mGetScriptCountEvent;
    TIntegerToStringEvent mGetScriptFilenameEvent;
    TGetScriptAvailabilityRecordEvent mGetScriptAvailabilityRecordEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;

    QWidget* mPanelMain;
    QWidget* mPanelBottom;
    QPushButton* mButtonTestScript;
    QLabel* mLabelTestScriptResult;
    QPushButton* mButtonBack;
    QPushButton* mButtonNext;
    QPushButton* mButtonCancel;
};
