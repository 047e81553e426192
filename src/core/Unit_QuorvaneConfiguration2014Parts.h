#pragma once

#include "Unit_FormSupport.h"
#include "Unit_Quorvane2014CommunicationApi.h"
#include "Unit_QuorvaneConfiguration2014DatasourcePool.h"
#include "Unit_QuorvaneConfiguration2014Support.h"
#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_ScriptManager.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;
class TCompanionLibrary;
class TJsonValue;

// What the controller asks of the windows and services it owns but that are built apart from it: the
// configuration window, the recognition wizard, the data-source pool and the script catalogue. Each is reached only
// through the operations below; a part that a build does not have yet is absent and the controller goes on without it.

// Posted by the configuration window's sign-out action to the controller's message window.
constexpr int WM_SIGN_OUT = 4024;
// Posted to the controller's message window when a local test read or info request could not be sent.
constexpr int WM_REQUEST_DATA_FAILED = 4424;
constexpr int WM_REQUEST_INFO_FAILED = 4425;

// The configuration window's questions to the controller.
struct TQuorvaneConfiguration2014ConfigurationFormEvents {
    TNotifyEvent OnSelvorReset;
    TGetCurrentLanguageIdEvent OnGetCurrentLanguageId;
    TGetDatasourceSummaryEvent OnGetDatasourceSummary;
    TStringToBooleanEvent OnGetDatasourceTypeLiveSearchMethod;
    TGetSelvorStateEvent OnGetSelvorState;
    TGetDateTimeEvent OnGetSelvorTimeDifference;
    TGetIntegerEvent OnGetReplicatorCount;
    TIntegerToStringEvent OnGetReplicatorId;
    TStringToReplicatorInfoRecordEvent OnGetReplicatorInfoRecord;
    TGetStringEvent OnGetSigninResultBetaVersions;
    TGetStringEvent OnGetSigninResultCurrentVersion;
    TGetStringEvent OnGetSigninResultCurrentVersionUpdateLink;
    TGetStringEvent OnGetSigninResultEmail;
    TGetStringEvent OnGetSigninResultTenantName;
    TGetStringEvent OnGetSigninResultUserName;
    TOpenLocationInfoFormEvent OnOpenLocationInfoForm;
    TOpenReplicatorNameFormEvent OnOpenReplicatorNameForm;
    TOpenSynchronizationInfoFormEvent OnOpenSynchronizationInfoForm;
    TOpenWizardFormRecognitionEvent OnOpenWizardFormRecognition;
    TStringEvent OnReplicatorDelete;
    TStringBooleanEvent OnReplicatorEnable;
    TStringEvent OnReplicatorSynchronize;
    TStringIntegerBooleanEvent OnScriptEnable;
    TLangIdEvent OnSetCurrentLanguageId;
    TReplicatorInfoRecordEvent OnSetReplicatorInfoRecord;
    TStringToStringEvent OnTranslate;
    TGetDWordEvent OnGetZARNState;
    TGetStringEvent OnGetZARNSignedInAs;
    TGetZARNIntegrationProgressInfoRecordEvent OnGetIntegrationState;
    TOpenWizardFormScriptEvent OnOpenWizardFormScript;
    // The client application and the tool's own update.
    TGetBooleanEvent OnGetClientInstalled;
    TNotifyEvent OnRunClient;
    TNotifyEvent OnInstallClient;
    TGetStringEvent OnGetInstalledProgramVersion;
    TNotifyEvent OnUpdateApplication;
};

// The configuration window: hidden until signed in, hidden again at sign-out; closing it ends the application.
class IQuorvaneConfiguration2014ConfigurationForm {
public:
    virtual ~IQuorvaneConfiguration2014ConfigurationForm() = default;

    virtual void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) = 0;
    // The window that receives WM_SIGN_OUT; nullptr when it is gone.
    virtual void SetMessageHandler(QObject* aMessageHandler) = 0;
    // Once, after the events are set.
    virtual void Initialize() = 0;
    virtual void SetVisible(bool aVisible) = 0;
    // Restored when minimised, then in front of the other windows.
    virtual void BringToFront() = 0;
    virtual void LanguageChanged() = 0;
    virtual void StateSignedIn() = 0;
    virtual void StateSignedOut() = 0;
    virtual void ZARNStartGracePeriod() = 0;
    virtual void SecondTick() = 0;
    virtual void RepaintOpenClient() = 0;
    virtual void RepaintReplicators() = 0;
    // aScriptIndex -1: the recognition itself, no script.
    virtual void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) = 0;
    virtual void SelvorStateChanged() = 0;
    // Shown with the recognition while it is selected: why its synchronisation could not start.
    virtual void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) = 0;
    virtual QString SelectedReplicatorId() const = 0;
    virtual int SelectedScriptIndex() const = 0;
    // The local service: its state, that it is alive, and a recognition's synchronisation it reported.
    virtual void ZARNStateChanged() = 0;
    virtual void ZARNMessageReceived() = 0;
    virtual void IntegrationStateChanged(const QString& aIntegrationGuid) = 0;
};

// The recognition wizard's questions to the controller.
struct TQuorvaneConfiguration2014WizardFormEvents {
    TGetCurrentLanguageIdEvent OnGetCurrentLanguageId;
    TGetDatasourceSummaryEvent OnGetDatasourceSummary;
    TStringEvent OnLog;
    TStringToStringEvent OnTranslate;
    TWizardFinishedEvent OnWizardFinished;
    TDatasourceRequestDataCloudSyncEvent OnDatasourceRequestData;
    TDatasourceRequestInfoCloudSyncEvent OnDatasourceRequestInfo;
    TStringToBooleanEvent OnGetDatasourceTypeCloudMethod;
    // The pool's kinds: how many, by index, and what each is.
    TGetIntegerEvent OnGetDatasourceTypeCount;
    TIntegerToStringEvent OnGetDatasourceTypeIdentifier;
    TStringToStringEvent OnGetDatasourceTypeHeader;
    TStringToStringEvent OnGetDatasourceTypeSubheader;
    TStringToBooleanEvent OnGetDatasourceTypeBaseMethod;
    TStringToBooleanEvent OnGetDatasourceTypeHiddenMethod;
    TStringToBooleanEvent OnGetDatasourceTypeLiveSearchMethod;
    TGetDatasourceTypeStepFrameEvent OnGetDatasourceTypeStepFrame;
    // Fail with an exception that carries the reason; the page that asked shows it.
    TGetCrmDataEvent OnGetCrmData;
    TPostCrmDataEvent OnPostCrmData;
    TTestScriptEvent OnTestScript;
    TStringEvent OnDatasourceConfigurationStarted;
    // The catalogue of predefined scripts.
    TGetIntegerEvent OnGetScriptCount;
    TIntegerToStringEvent OnGetScriptFilename;
    TGetScriptAvailabilityRecordEvent OnGetScriptAvailabilityRecord;
};

class IQuorvaneConfiguration2014WizardForm {
public:
    virtual ~IQuorvaneConfiguration2014WizardForm() = default;

    virtual void SetEvents(const TQuorvaneConfiguration2014WizardFormEvents& aEvents) = 0;
    virtual void LanguageChanged() = 0;
    virtual void SecondTick() = 0;
    virtual bool IsVisible() const = 0;
    virtual void BringToFront() = 0;
    // Prepares the pages for a new recognition, or for changing aRecord where aUpdateType says.
    virtual void CreateReplicator() = 0;
    virtual void UpdateReplicator(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
                                  TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) = 0;
    // Returns when the user finished or cancelled; a finish arrives through OnWizardFinished first.
    virtual void ShowModal() = 0;
    // The answer to a test read or info request; aResult (none: nullptr) is valid during the call only.
    virtual void DatasourceRequestDataResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                               const TJsonValue* aResult) = 0;
    virtual void DatasourceRequestInfoResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                               const TJsonValue* aResult) = 0;
};

// Where the controller's outside world comes from. Empty members take the program's own: the companion library
// beside the program, the sign-in address of the installation settings, the system clock, the program's configuration
// window, wizard, pool and script catalogue.
struct TQuorvaneConfiguration2014Parts {
    const TCompanionLibrary* Library = nullptr;
    QString SignInApi;
    // The integration back-end's and the web configurator's addresses; empty: the installation settings'.
    QString CrmApi;
    QString WebConfigurator;
    QString WebConfiguratorPartner;
    // UTC now, in days since 1899-12-30.
    std::function<double()> UtcNow;
    // The folder of the programs and scripts beside the tool; empty: the program's own.
    QString ProgramFolder;
    // Starts a program elevated, with an argument vector; empty: through pkexec.
    std::function<int(const QString& aProgram, const QStringList& aArguments)> RunElevated;
    std::function<std::unique_ptr<IQuorvaneConfiguration2014ConfigurationForm>()> CreateConfigurationForm;
    std::function<std::unique_ptr<IQuorvaneConfiguration2014DatasourcePool>()> CreateDatasourcePool;
    std::function<std::unique_ptr<IScriptManager>()> CreateScriptManager;
    std::function<std::unique_ptr<IQuorvaneConfiguration2014WizardForm>()> CreateWizardForm;
};
