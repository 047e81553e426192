#pragma once

#include "Unit_DoubleClickGuard.h"
#include "Unit_FormSupport.h"
#include "Unit_HelpPdfImage.h"
#include "Unit_JsonModel.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QPushButton;
class TWizardStepFrame;

// The recognition the wizard finished: a new one when its id is empty.
using TWizardFinishedEvent = std::function<void(
    QObject* aSender, const TQuorvane2014CommunicationCommandReplicatorInfoRecord& aReplicatorInfoRecord)>;
// A new settings page of the kind aKind, owned by aOwner; nullptr when there is none.
using TGetDatasourceTypeStepFrameEvent =
    std::function<TWizardStepDataSourceSettingsFrame*(QObject* aSender, QWidget* aOwner, const QString& aKind)>;

// What the wizard reads and writes on the pages whose creators it is given. A page a creator makes is a
// TWizardStepFrame of the matching step that also implements the matching interface.
class IWizardStepDataSourceFieldsFrame {
public:
    virtual ~IWizardStepDataSourceFieldsFrame() = default;

    virtual TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray DatasourceFields() = 0;
    virtual void SetDatasourceFields(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) = 0;
    // Whether the fields may be stored; the page shows why not.
    virtual bool FieldsOK() = 0;
    // The area and country code of the recognition being made.
    virtual void SetOnGetAreaCode(TGetStringEvent aEvent) = 0;
    virtual void SetOnGetCountryCode(TGetStringEvent aEvent) = 0;
};

class IWizardStepClientNotificationFrame {
public:
    virtual ~IWizardStepClientNotificationFrame() = default;

    virtual TQuorvane2014CommunicationNotificationTemplateRecord NotificationTemplate() = 0;
    virtual void SetNotificationTemplate(const TQuorvane2014CommunicationNotificationTemplateRecord& aTemplate) = 0;
};

class IWizardStepScriptsFrame {
public:
    virtual ~IWizardStepScriptsFrame() = default;

    virtual TQuorvane2014CommunicationReplicatorScriptRecordArray Scripts() = 0;
    virtual void SetScripts(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts) = 0;
    // Opens the page's script of the file aXmlFile for editing; aSkipToKeys starts at its keystrokes.
    virtual void OpenScript(const QString& aXmlFile, bool aSkipToKeys) = 0;
};

// The fields page of a settings page's test read; aXmlFieldTypes is the preset's field names by kind, or none.
using TCreateFieldsFrameEvent = std::function<TWizardStepFrame*(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
    const TStringArrayArray& aRows, const QString& aDatasourceIdentifier, const TFieldTypesArray* aXmlFieldTypes)>;
using TCreateClientNotificationFrameEvent = std::function<TWizardStepFrame*(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
    bool aSingleFrameWizard)>;
using TCreateScriptsFrameEvent = std::function<TWizardStepFrame*(
    QWidget* aOwner, const QStringList& aEnabledScripts, const QStringList& aDisabledScripts,
    const QString& aPrimaryScript, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aXmlApplication,
    bool aSingleFrameWizard)>;

// The modal window in which the user creates a recognition or changes one part of an existing one. It holds the
// pages of the run, of which one is visible, appends the next page only when the user leaves the last one forward,
// drops every later page when an earlier choice changes, and builds one recognition record from what the pages
// hold. It talks to nothing but its owner: questions go out through its events, answers of asynchronous
// data-source requests come in through the response operations, and the finished record leaves through
// OnWizardFinished.
class TQuorvaneConfiguration2014WizardForm : public QDialog {
public:
    explicit TQuorvaneConfiguration2014WizardForm(QWidget* aParent = nullptr,
                                                  const QString& aApplicationsFolder = ApplicationsFolder());
    ~TQuorvaneConfiguration2014WizardForm() override;

    // ---- Operations of the owner ----
    // A run for a new recognition.
    void CreateReplicator();
    // A run that changes the part aUpdateType of aRecord.
    void UpdateReplicator(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType);
    // Returns when the user finished or cancelled; a finish arrives through OnWizardFinished first.
    void ShowModal();
    bool IsVisible() const { return isVisible(); }
    // Restored when minimised, then in front of the other windows.
    void BringToFront();
    // The window's and the buttons' captions in the current language; the pages keep theirs.
    void LanguageChanged();
    // Once a second, to every page of the list.
    void SecondTick();
    // The answer to a test read or info request, for the visible page when it waits for aRequestIdentifier;
    // aResult (none: nullptr) is valid during the call only.
    void DatasourceRequestDataResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult);
    void DatasourceRequestInfoResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult);

    // ---- Creators of the pages that the wizard does not make itself; without one its step is left out ----
    void SetFieldsFrameCreator(TCreateFieldsFrameEvent aCreator) { mCreateFieldsFrame = std::move(aCreator); }
    void SetClientNotificationFrameCreator(TCreateClientNotificationFrameEvent aCreator) {
        mCreateClientNotificationFrame = std::move(aCreator);
    }
    void SetScriptsFrameCreator(TCreateScriptsFrameEvent aCreator) { mCreateScriptsFrame = std::move(aCreator); }

    // ---- Events ----
    void SetOnDatasourceConfigurationStarted(TStringEvent aEvent) {
        mDatasourceConfigurationStartedEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestData(TDatasourceRequestDataCloudSyncEvent aEvent) {
        mDatasourceRequestDataEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestInfo(TDatasourceRequestInfoCloudSyncEvent aEvent) {
        mDatasourceRequestInfoEvent = std::move(aEvent);
    }
    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceSummary(TGetDatasourceSummaryEvent aEvent) {
        mGetDatasourceSummaryEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeBaseMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeBaseMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeCloudMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeCloudMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeCount(TGetIntegerEvent aEvent) { mGetDatasourceTypeCountEvent = std::move(aEvent); }
    void SetOnGetDatasourceTypeHiddenMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeHiddenMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeIdentifier(TIntegerToStringEvent aEvent) {
        mGetDatasourceTypeIdentifierEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeHeader(TStringToStringEvent aEvent) {
        mGetDatasourceTypeHeaderEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeLiveSearchMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeLiveSearchMethodEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeStepFrame(TGetDatasourceTypeStepFrameEvent aEvent) {
        mGetDatasourceTypeStepFrameEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeSubheader(TStringToStringEvent aEvent) {
        mGetDatasourceTypeSubheaderEvent = std::move(aEvent);
    }
    void SetOnGetScriptCount(TGetIntegerEvent aEvent) { mGetScriptCountEvent = std::move(aEvent); }
    void SetOnGetScriptFilename(TIntegerToStringEvent aEvent) { mGetScriptFilenameEvent = std::move(aEvent); }
    void SetOnGetScriptAvailabilityRecord(TGetScriptAvailabilityRecordEvent aEvent) {
        mGetScriptAvailabilityRecordEvent = std::move(aEvent);
    }
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void SetOnWizardFinished(TWizardFinishedEvent aEvent) { mWizardFinishedEvent = std::move(aEvent); }

protected:
    void closeEvent(QCloseEvent* aEvent) override;
    void changeEvent(QEvent* aEvent) override;
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;
    // Escape closes the window as Cancel does, through the close query.
    void reject() override;

private:
    enum TCloseQueryEnum { eCloseQueryNone, eCloseQueryNewRun, eCloseQueryUpdateRun };

    // ---- Runs (Unit_QuorvaneConfiguration2014WizardForm.cpp) ----
    void ResetWizard();
    void ShowVisibleStep();
    void UpdateBackButton();
    void UpdateNextButton();
    void Button_NextClick();
    void Button_BackClick();
    bool CloseQuery();
    void LayOutButtons();
    QString Translate(const QString& aText);
    quint16 FireGetCurrentLanguageIdEvent();

    // ---- Pages (Unit_QuorvaneConfiguration2014WizardForm.Steps.cpp) ----
    TWizardStepFrame* VisibleStepFrame() const;
    bool IsLastStep() const;
    // Wires the page, puts it in the page area and gives it the preset's and the recognition's values.
    void AddStepFrame(TWizardStepFrame* aStepFrame);
    void WireStepFrame(TWizardStepFrame* aStepFrame);
    // The preset's headers, base settings and default notification for the page.
    void ApplyPresetSettings(TWizardStepFrame* aStepFrame);
    void ApplyExistingSettings(TWizardStepFrame* aStepFrame);
    void CreateDatasourceSettingsFrame(const QString& aKind);
    void AddFieldsStep(TWizardStepDataSourceSettingsFrame* aSettingsFrame);
    void AddOptionsOrNotificationStep();
    void AddClientNotificationStep();
    // With the recognition's fields and settings, or with none.
    void AddScriptsStep(bool aWithRecognitionData);
    void AddSummaryStep();
    // The page that follows aStepFrame when it is the last.
    void AddSuccessor(TWizardStepFrame* aStepFrame);
    void DeleteStepsAfterVisible();

    // ---- Moving between pages (Unit_QuorvaneConfiguration2014WizardForm.Steps.cpp) ----
    void GoNext(bool aForce);
    void GoBack();
    // Stores what the page holds into the record; false when the page is not ready to be left forward.
    bool StoreStep(TWizardStepFrame* aStepFrame, bool aForce);
    void StoreApplicationChoice(const QString& aApplication);
    void StoreApplicationDatasourceChoice(const QString& aDatasourceId);
    void StoreSettingsStep(TWizardStepDataSourceSettingsFrame* aSettingsFrame);
    void StoreOptionsStep(TWizardStepFrame* aStepFrame);
    bool IsStepSkipped(TWizardStepFrame* aStepFrame);
    bool IsStepChanged(TWizardStepFrame* aStepFrame);
    void DiscardChangedSteps();
    void RebuildSettingsFromSteps();
    void DatasourceClear();
    bool IsLiveSearchMethod(const QString& aKind);

    // ---- Presets (Unit_QuorvaneConfiguration2014WizardForm.Steps.cpp) ----
    void ReadApplicationXml(const QString& aName);
    void DisposeApplicationRecord();
    // Whether a preset is in use and has a data source of the Id aId.
    bool HasApplicationDatasource(const QString& aId) const;
    // The chosen data source of the preset; an empty record when there is none.
    TQuorvane2014ConfigurationApplicationDatasourceRecord GetApplicationDatasourceRecord() const;
    // The preset file's name without ".xml"; empty without preset.
    QString ApplicationXmlName() const;

    // ---- Finishing (Unit_QuorvaneConfiguration2014WizardForm.Steps.cpp) ----
    void FinishWizard();
    void CompleteSettings();
    void DisableUnusedFields();
    // Tests aScript with the recognition's fields at their test values.
    bool FrameTestScript(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                         const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields);

    const QString mApplicationsFolder;
    QString mApplicationXmlFile;
    std::optional<TQuorvane2014ConfigurationApplicationRecord> mApplicationRecord;
    QString mApplicationDatasourceId;
    TQuorvane2014CommunicationCommandReplicatorInfoRecord mCurrentSettings;
    std::optional<TQuorvane2014CommunicationCommandReplicatorInfoRecord> mExistingSettings;
    std::vector<TWizardStepFrame*> mStepFrames;
    int mVisibleStep = 0;
    TCloseQueryEnum mCloseQuery = eCloseQueryNone;

    QWidget* mPanelMain;
    QWidget* mPanelBottom;
    QPushButton* mButtonBack;
    QPushButton* mButtonNext;
    QPushButton* mButtonCancel;
    TDoubleClickGuard* mDoubleClickGuard;

    TCreateFieldsFrameEvent mCreateFieldsFrame;
    TCreateClientNotificationFrameEvent mCreateClientNotificationFrame;
    TCreateScriptsFrameEvent mCreateScriptsFrame;

    TStringEvent mDatasourceConfigurationStartedEvent;
    TDatasourceRequestDataCloudSyncEvent mDatasourceRequestDataEvent;
    TDatasourceRequestInfoCloudSyncEvent mDatasourceRequestInfoEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TGetDatasourceSummaryEvent mGetDatasourceSummaryEvent;
    TStringToBooleanEvent mGetDatasourceTypeBaseMethodEvent;
    TStringToBooleanEvent mGetDatasourceTypeCloudMethodEvent;
    TGetIntegerEvent mGetDatasourceTypeCountEvent;
    TStringToBooleanEvent mGetDatasourceTypeHiddenMethodEvent;
    TIntegerToStringEvent mGetDatasourceTypeIdentifierEvent;
    TStringToStringEvent mGetDatasourceTypeHeaderEvent;
    TStringToBooleanEvent mGetDatasourceTypeLiveSearchMethodEvent;
    TGetDatasourceTypeStepFrameEvent mGetDatasourceTypeStepFrameEvent;
    TStringToStringEvent mGetDatasourceTypeSubheaderEvent;
    TGetIntegerEvent mGetScriptCountEvent;
    TIntegerToStringEvent mGetScriptFilenameEvent;
    TGetScriptAvailabilityRecordEvent mGetScriptAvailabilityRecordEvent;
    TStringEvent mLogEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
    TWizardFinishedEvent mWizardFinishedEvent;
};
