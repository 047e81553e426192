#pragma once

#include "Unit_WizardStepFrame.h"

#include <QStringList>

class QComboBox;
class QCommandLinkButton;
class QLabel;

// The first step of a new script: one of the three kinds made from scratch, or one of the predefined scripts that
// fit the recognition. One click chooses and moves on.
class TWizardStepScriptTypeFrame : public TWizardStepFrame {
public:
    explicit TWizardStepScriptTypeFrame(
        QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields = {});

    // The kind chosen; None when a predefined script was chosen.
    TQuorvane2014CommunicationReplicatorScriptTypeEnum ScriptType() const { return mScriptType; }
    // The chosen predefined script's file name; empty for an own kind.
    QString ScriptXml() const { return mScriptXml; }

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    TQuorvane2014ConfigurationStepEnum StepType() const override { return eQuorvane2014ConfigurationStepScriptType; }
    void Initialize() override;

private:
    // Whether the predefined script of aAvailability can work with the page's recognition fields.
    bool Offered(const TScriptAvailabilityRecord& aAvailability) const;
    void ChooseKind(TQuorvane2014CommunicationReplicatorScriptTypeEnum aScriptType);
    void ComboBoxExistingScriptChange(int aIndex);

    TQuorvane2014CommunicationReplicatorScriptTypeEnum mScriptType = eQuorvane2014CommunicationReplicatorScriptTypeNone;
    QString mScriptXml;
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mDatasourceFields;
    QStringList mComboBoxExistingScriptFilenames;

    QLabel* mLabelNewScript;
    QCommandLinkButton* mButtonFindApplication;
    QCommandLinkButton* mButtonOpenApplication;
    QCommandLinkButton* mButtonOpenWebpage;
    QLabel* mLabelExistingScript;
    QComboBox* mComboBoxExistingScript;
};
