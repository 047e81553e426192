#pragma once

#include "Unit_ScriptDefinitionFile.h"
#include "Unit_WizardStepFrame.h"

class QCheckBox;
class QDomDocument;
class QDomElement;
class QLabel;
class QLineEdit;
class QPushButton;

// The system colour of links.
inline constexpr quint32 clHotLight = 0xFF00001A;

// A step of the script wizard: it shows and edits its own copy of the script.
class TWizardStepScriptFrame : public TWizardStepFrame {
public:
    TWizardStepScriptFrame(QWidget* aOwner,
                           const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields);

    // A copy of the page's script with what the page shows taken into it.
    virtual TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecord() = 0;
    virtual void SetScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) = 0;

protected:
    TQuorvane2014CommunicationReplicatorScriptRecord mScriptRecord;
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mDatasourceFields;
    // The page has no recognition fields: the script belongs to no recognition.
    const bool mCallfieldScript;
};

// The step of one script kind: the script's name, the help of its predefined file, whether it runs by itself, and
// the button that enables or disables it.
class TWizardStepScriptSettingsFrame : public TWizardStepScriptFrame {
public:
    TWizardStepScriptSettingsFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
        const QString& aScriptsFolder);

    void ApplyStaticLanguage() override;
    void AdjustLayout() override;
    // A script needs a name that is not blank.
    bool ReadyToProceed() const override;

protected:
    // The record's name, its automatic execution and its enabled state on the controls.
    void ShowCommonFields();
    // The name, the enabled state and the automatic execution (only while its box is shown) into the record.
    void TakeCommonFields();
    // Hides the help, then reads the record's predefined file, when it has one, and shows the file's help; aRoot
    // gets the file's root element for the page's own elements, null without a file.
    void ReadDefinitionFile(QDomDocument& aDocument, QDomElement& aRoot);
    // Where the name label stands: below the help when it is shown.
    int NameTop() const;
    // Puts the name label at aTop and its edit beside it.
    void PlaceName(int aTop);
    // Asks for a program file and puts the chosen one into aEdit.
    void BrowseForProgram(QLineEdit* aEdit);
    // Sizes the browse button aButton to its text, ending at aRight beside aEdit, and gives aEdit the room left of it.
    static void PlaceBrowseButton(QLineEdit* aEdit, QPushButton* aButton, int aRight);
    // The text of the automatic-execution box for a script of a recognition.
    virtual QString LinkedAutoExecuteText();

    QLabel* mLabelSubHeaderHelp;
    QLabel* mLabelScriptName;
    QLineEdit* mEditScriptName;
    QCheckBox* mCheckBoxAutoExecute;
    QPushButton* mButtonDisable;
    QLabel* mLabelDisable;
    bool mScriptEnabled = true;
    const QString mScriptsFolder;

private:
    QString mAutoExecuteText;

    void ShowEnabledState();
    void ButtonDisableClick();
};
