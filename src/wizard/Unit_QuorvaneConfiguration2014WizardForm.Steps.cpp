/*
 * Runs the chain of wizard pages and gathers their answers in mCurrentSettings. mStepFrames holds
 * the pages made so far and mVisibleStep the index of the current one. GoNext stores the current
 * page and, at the end of the chain, lets AddSuccessor make the next page from what was just
 * stored; GoBack walks back over pages that already exist. When an earlier page has changed, the
 * pages after it are deleted and the record is rebuilt from those that remain. A preset read from
 * XML can supply texts and values and have pages skipped. FinishWizard completes the record and
 * hands it to the finished event.
 */
#include "Unit_QuorvaneConfiguration2014WizardForm.h"

#include "Unit_ApplicationPresets.h"
#include "Unit_DialogService.h"
#include "Unit_SystemHelpers.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepDataSourceInformationFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"
#include "Unit_WizardStepDataSourceTypeFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

#include <QFileInfo>
#include <QPushButton>
#include <QWindow>

#include <algorithm>

namespace {

using TRecognitionFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;
using TSettings = TQuorvane2014CommunicationIdentifierValueRecordArray;

// Marks a preset entry that has no data source: the information page takes the place of the
// settings page, and this value is stored as the type.
const QString cNoDatasource = QStringLiteral("none");

// A page's question answered by the wizard's event of the same name, or by aFallback while that is not assigned.
template <class TEvent, class TResult> auto Relay(QObject* aWizard, const TEvent& aEvent, TResult aFallback) {
    // The event is captured by reference, so a handler assigned after the page was wired is still
    // used; the referenced member must therefore outlive the page's handler. The page's own sender
    // argument is dropped and the wizard is passed in its place.
    return [aWizard, &aEvent, aFallback](QObject*, const auto&... aArguments) -> TResult {
        return aEvent ? aEvent(aWizard, aArguments...) : aFallback;
    };
}

// aText holds "$(" + aLabel + ")", ignoring case.
bool UsesLabel(const QString& aText, const QString& aLabel) {
    // The closing bracket is part of the search: for the label Name, "$(Name)" matches but
    // "$(Name2)" does not.
    return aText.contains(QStringLiteral("$(") + aLabel + u')', Qt::CaseInsensitive);
}

// Looks in the places of a script that can hold a placeholder: program path, arguments, web page,
// macro parameters and the extra values of keystrokes. The first hit ends the search.
bool ScriptUsesLabel(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript, const QString& aLabel) {
    if (UsesLabel(aScript.ApplicationExePath, aLabel) || UsesLabel(aScript.ApplicationArguments, aLabel) ||
        UsesLabel(aScript.WebPage, aLabel))
        return true;
    if (std::any_of(aScript.CSDParams.begin(), aScript.CSDParams.end(),
                    [&aLabel](const auto& aParam) { return UsesLabel(aParam.Value.toString(), aLabel); }))
        return true;
    return std::any_of(aScript.KeyStrokes.begin(), aScript.KeyStrokes.end(),
                       [&aLabel](const auto& aKeystroke) { return UsesLabel(aKeystroke.ExtraValue, aLabel); });
}

bool ContainsIgnoringCase(const QStringList& aList, const QString& aText) {
    return aList.contains(aText, Qt::CaseInsensitive);
}

} // namespace

// ---- The list of pages -------------------------------------------------------------------------------------

TWizardStepFrame* TQuorvaneConfiguration2014WizardForm::VisibleStepFrame() const {
    // Callers get null for an index outside the list, for example when no page has been made, and
    // have to test for it.
    if (mVisibleStep < 0 || mVisibleStep >= static_cast<int>(mStepFrames.size()))
        return nullptr;
    return mStepFrames[mVisibleStep];
}

bool TQuorvaneConfiguration2014WizardForm::IsLastStep() const {
    return mVisibleStep == static_cast<int>(mStepFrames.size()) - 1;
}

// Takes a page into the chain without showing it. A null page is ignored, so a creator that
// returns nothing leaves the chain as it was and GoNext stays on the current page.
void TQuorvaneConfiguration2014WizardForm::AddStepFrame(TWizardStepFrame* aStepFrame) {
    if (aStepFrame == nullptr)
        return;
    mStepFrames.push_back(aStepFrame);
    aStepFrame->hide();
    if (aStepFrame->parentWidget() != mPanelMain)
        aStepFrame->setParent(mPanelMain);
    // Wiring comes before Initialize, so the page can already ask for translations, counts and the
    // like while it sets itself up.
    WireStepFrame(aStepFrame);
    aStepFrame->lower();
    aStepFrame->Initialize();
    aStepFrame->setGeometry(0, 0, mPanelMain->width(), mPanelMain->height());
    // Preset values go in first, so that the values of an existing recognition, applied next,
    // replace them.
    ApplyPresetSettings(aStepFrame);
    ApplyExistingSettings(aStepFrame);
}

// Connects a page's questions and notices to the wizard. The handlers capture the wizard itself,
// so a page must not call them once the wizard is gone.
void TQuorvaneConfiguration2014WizardForm::WireStepFrame(TWizardStepFrame* aStepFrame) {
    aStepFrame->SetOnCommandNext([this](QObject*, bool aForce) { GoNext(aForce); });
    aStepFrame->SetOnDatasourceRequestData(
        [this](QObject*, const QString& aKind, const QString& aRequestId, const TSettings& aSettings, int aCount) {
            // CloudSync is read when the request is made, not when the page is wired, so a later
            // change on the options page reaches the requests of earlier pages.
            if (mDatasourceRequestDataEvent)
                mDatasourceRequestDataEvent(this, aKind, aRequestId, aSettings, aCount, mCurrentSettings.CloudSync);
        });
    aStepFrame->SetOnDatasourceRequestInfo([this](QObject*, const QString& aKind, const QString& aRequestId,
                                                  const TSettings& aSettings, const QString& aInfo) {
        if (mDatasourceRequestInfoEvent)
            mDatasourceRequestInfoEvent(this, aKind, aRequestId, aSettings, aInfo, mCurrentSettings.CloudSync);
    });
    // The three data source questions read the preset in force at the time of the call. Without a
    // preset they answer 0 or an empty string.
    aStepFrame->SetOnGetApplicationDatasourceCount(
        [this](QObject*) { return mApplicationRecord ? static_cast<int>(mApplicationRecord->Datasources.size()) : 0; });
    aStepFrame->SetOnGetApplicationDatasourceDescription([this](QObject*, const QString& aId) {
        if (!mApplicationRecord)
            return QString();
        const auto& datasources = mApplicationRecord->Datasources;
        const auto datasource = std::find_if(datasources.begin(), datasources.end(),
                                             [&aId](const auto& aDatasource) { return aDatasource.Id == aId; });
        return datasource == datasources.end() ? QString() : datasource->Description;
    });
    aStepFrame->SetOnGetApplicationDatasourceId([this](QObject*, int aIndex) {
        // The page supplies the index, so it is checked here: with two data sources 0 and 1 are
        // valid, and -1 or 2 gives an empty id.
        if (!mApplicationRecord || aIndex < 0 || aIndex >= static_cast<int>(mApplicationRecord->Datasources.size()))
            return QString();
        return mApplicationRecord->Datasources[aIndex].Id;
    });
    aStepFrame->SetOnGetApplicationDatasourceHelpPdf([this](QObject*) {
        return mApplicationXmlFile.isEmpty() ? QString() : ApplicationHelpPdf(mApplicationsFolder, mApplicationXmlFile);
    });
    aStepFrame->SetOnGetCurrentLanguageId([this](QObject*) { return FireGetCurrentLanguageIdEvent(); });
    aStepFrame->SetOnGetDatasourceTypeBaseMethod(Relay(this, mGetDatasourceTypeBaseMethodEvent, false));
    aStepFrame->SetOnGetDatasourceTypeCloudMethod(Relay(this, mGetDatasourceTypeCloudMethodEvent, false));
    aStepFrame->SetOnGetDatasourceTypeCount(Relay(this, mGetDatasourceTypeCountEvent, 0));
    aStepFrame->SetOnGetDatasourceTypeHiddenMethod(Relay(this, mGetDatasourceTypeHiddenMethodEvent, false));
    aStepFrame->SetOnGetDatasourceTypeIdentifier(Relay(this, mGetDatasourceTypeIdentifierEvent, QString()));
    aStepFrame->SetOnGetDatasourceTypeHeader(Relay(this, mGetDatasourceTypeHeaderEvent, QString()));
    aStepFrame->SetOnGetDatasourceTypeSubheader(Relay(this, mGetDatasourceTypeSubheaderEvent, QString()));
    aStepFrame->SetOnGetScriptCount(Relay(this, mGetScriptCountEvent, 0));
    aStepFrame->SetOnGetScriptFilename(Relay(this, mGetScriptFilenameEvent, QString()));
    // Relay is not used here because the fallback is a record that has to be initialised first.
    aStepFrame->SetOnGetScriptAvailabilityRecord([this](QObject*, const QString& aFilename) {
        TScriptAvailabilityRecord record;
        InitScriptAvailabilityRecord(record);
        return mGetScriptAvailabilityRecordEvent ? mGetScriptAvailabilityRecordEvent(this, aFilename) : record;
    });
    aStepFrame->SetOnLog([this](QObject*, const QString& aText) {
        if (mLogEvent)
            mLogEvent(this, aText);
    });
    aStepFrame->SetOnShowWizardForm([this](QObject*, bool aShow) {
        // Through the window, not the dialog: hiding the dialog would end its modal run.
        if (QWindow* window = windowHandle())
            window->setVisible(aShow);
    });
    aStepFrame->SetOnStateChanged([this](QObject*) {
        UpdateBackButton();
        UpdateNextButton();
    });
    // Tests take the way through FrameTestScript, which adds the test values of the stored fields
    // before the event is fired.
    aStepFrame->SetOnTestScript(
        [this](QObject*, const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
               const TRecognitionFields& aFields) { return FrameTestScript(aScript, aFields); });
    aStepFrame->SetOnTranslate([this](QObject*, const QString& aText) { return Translate(aText); });
}

// Gives a new page what the preset's chosen data source holds for it: header texts matching the
// page's step type, base settings for a settings page and a default notification for a
// notification page. Without a preset the page is left alone.
void TQuorvaneConfiguration2014WizardForm::ApplyPresetSettings(TWizardStepFrame* aStepFrame) {
    if (!mApplicationRecord)
        return;
    const TQuorvane2014ConfigurationApplicationDatasourceRecord datasource = GetApplicationDatasourceRecord();
    for (const TStepHeaderRecord& header : datasource.StepHeaders)
        if (header.Step == aStepFrame->StepType())
            aStepFrame->SetPageHeader(header.Header);
    for (const TStepHeaderRecord& subHeader : datasource.StepSubHeaders)
        if (subHeader.Step == aStepFrame->StepType())
            aStepFrame->SetPageSubHeader(subHeader.Header);
    if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStepFrame))
        settingsFrame->SetDatasourceSettings(datasource.BaseSettings);
    auto* notificationFrame = dynamic_cast<IWizardStepClientNotificationFrame*>(aStepFrame);
    // Looks in the stored fields, not in a page, so the fields page must have been stored before
    // the notification page is made. GoNext keeps that order.
    const auto hasField = [this](const QString& aLabel) {
        return std::any_of(
            mCurrentSettings.DatasourceFields.begin(), mCurrentSettings.DatasourceFields.end(),
            [&aLabel](const auto& aField) { return aField.FieldLabel.compare(aLabel, Qt::CaseInsensitive) == 0; });
    };
    // The default text is used when the fields it requires are there, compared without regard to
    // case. An empty list of required fields passes, because all_of is true for an empty range.
    if (notificationFrame != nullptr && !datasource.DefaultClientNotification.isEmpty() &&
        std::all_of(datasource.DefaultClientNotificationRequiredFields.begin(),
                    datasource.DefaultClientNotificationRequiredFields.end(), hasField)) {
        TQuorvane2014CommunicationNotificationTemplateRecord notification;
        // The first line becomes the header and the rest the body: "Call", "$(Name)", "$(City)"
        // gives the header "Call" and two body lines. A single line leaves the body empty.
        notification.Header = datasource.DefaultClientNotification.first();
        notification.Body = datasource.DefaultClientNotification.mid(1);
        notificationFrame->SetNotificationTemplate(notification);
    }
}

// Shows the values of an existing recognition on a new page. The page is probed for each kind it
// may be, as the notification, fields and scripts pages are known here just by their interfaces.
void TQuorvaneConfiguration2014WizardForm::ApplyExistingSettings(TWizardStepFrame* aStepFrame) {
    auto* scriptsFrame = dynamic_cast<IWizardStepScriptsFrame*>(aStepFrame);
    // An empty ReplicatorId means there is no existing recognition to show. The one thing left to
    // do is to open the script the preset names, if this is the scripts page.
    if (mCurrentSettings.ReplicatorId.isEmpty()) {
        const QString openScript = GetApplicationDatasourceRecord().OpenScript;
        if (mApplicationRecord && scriptsFrame != nullptr && !openScript.isEmpty())
            scriptsFrame->OpenScript(openScript, GetApplicationDatasourceRecord().OpenScriptKeys);
        return;
    }
    if (auto* notificationFrame = dynamic_cast<IWizardStepClientNotificationFrame*>(aStepFrame))
        notificationFrame->SetNotificationTemplate(mCurrentSettings.NotificationTemplate);
    // An empty list is not applied. It is empty after RebuildSettingsFromSteps has cleared it, and
    // the page then keeps the fields it was created with.
    if (auto* fieldsFrame = dynamic_cast<IWizardStepDataSourceFieldsFrame*>(aStepFrame);
        fieldsFrame != nullptr && !mCurrentSettings.DatasourceFields.empty())
        fieldsFrame->SetDatasourceFields(mCurrentSettings.DatasourceFields);
    if (auto* optionsFrame = dynamic_cast<TWizardStepDataSourceOptionsFrame*>(aStepFrame)) {
        optionsFrame->SetSynchronization(mCurrentSettings.AutoUpdateFlags);
        optionsFrame->SetAreaCode(
            GetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("AreaCode"), QString()).toString());
        optionsFrame->SetCountryCode(
            GetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("CountryCode"), QString()).toString());
        optionsFrame->SetCloudSync(mCurrentSettings.CloudSync);
    }
    if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStepFrame))
        settingsFrame->SetDatasourceSettings(mCurrentSettings.DatasourceSettings);
    if (scriptsFrame != nullptr)
        scriptsFrame->SetScripts(mCurrentSettings.Scripts);
}

// Asks the outside for the settings page that belongs to a kind. Without a handler or a page for
// it, nothing is added and no start is reported.
void TQuorvaneConfiguration2014WizardForm::CreateDatasourceSettingsFrame(const QString& aKind) {
    TWizardStepDataSourceSettingsFrame* settingsFrame =
        mGetDatasourceTypeStepFrameEvent ? mGetDatasourceTypeStepFrameEvent(this, mPanelMain, aKind) : nullptr;
    if (settingsFrame == nullptr)
        return;
    // The clear handler is set and the start is reported before AddStepFrame, hence before the
    // page's Initialize runs.
    settingsFrame->SetOnDatasourceClear([this](QObject*) { DatasourceClear(); });
    if (mDatasourceConfigurationStartedEvent)
        mDatasourceConfigurationStartedEvent(this, aKind);
    AddStepFrame(settingsFrame);
}

// ---- Successors: a step whose page cannot be made yet is left out, and the step after it follows ---------

void TQuorvaneConfiguration2014WizardForm::AddSuccessor(TWizardStepFrame* aStepFrame) {
    // Chooses by the type of the page just stored, so the cases may rely on what StoreStep has
    // written. The summary falls under default and gets no successor.
    switch (aStepFrame->StepType()) {
    case eQuorvane2014ConfigurationStepApplication:
        // A preset without data source is read as a custom run would be: the kind is asked for.
        if (!mApplicationRecord || mApplicationRecord->Datasources.empty())
            AddStepFrame(new TWizardStepDataSourceTypeFrame(mPanelMain));
        else if (mApplicationRecord->Datasources.size() >= 2)
            AddStepFrame(new TWizardStepApplicationDataSourceFrame(mPanelMain, mApplicationsFolder));
        else if (mApplicationRecord->Datasources.front().DatasourceType == cNoDatasource)
            AddStepFrame(new TWizardStepDataSourceInformationFrame(mPanelMain, mApplicationsFolder));
        else
            CreateDatasourceSettingsFrame(mApplicationRecord->Datasources.front().DatasourceType);
        break;
    case eQuorvane2014ConfigurationStepApplicationDatasource:
        // StoreStep has just set mApplicationDatasourceId, so the record looked up here is that of
        // the data source the user picked.
        if (GetApplicationDatasourceRecord().DatasourceType == cNoDatasource)
            AddStepFrame(new TWizardStepDataSourceInformationFrame(mPanelMain, mApplicationsFolder));
        else
            CreateDatasourceSettingsFrame(GetApplicationDatasourceRecord().DatasourceType);
        break;
    case eQuorvane2014ConfigurationStepDatasourceType:
        // The chosen type is taken straight from the page: StoreStep writes nothing for this step,
        // and the type enters the record when the settings page is stored.
        if (auto* typeFrame = dynamic_cast<TWizardStepDataSourceTypeFrame*>(aStepFrame))
            CreateDatasourceSettingsFrame(typeFrame->SelectedDatasourceType());
        break;
    case eQuorvane2014ConfigurationStepDatasourceSettings:
        if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStepFrame))
            AddFieldsStep(settingsFrame);
        break;
    case eQuorvane2014ConfigurationStepDatasourceFields:
        AddOptionsOrNotificationStep();
        break;
    case eQuorvane2014ConfigurationStepDatasourceInformation:
        // There are no recognition fields on this path, so the scripts page is made without them.
        AddScriptsStep(false);
        break;
    case eQuorvane2014ConfigurationStepDatasourceOptions:
        AddClientNotificationStep();
        break;
    case eQuorvane2014ConfigurationStepClientNotification:
        AddScriptsStep(true);
        break;
    case eQuorvane2014ConfigurationStepScripts:
        AddSummaryStep();
        break;
    default:
        break;
    }
}

// Makes the fields page from the preview that the settings page has read. Without a creator the
// step is left out and the chain goes on with the options.
void TQuorvaneConfiguration2014WizardForm::AddFieldsStep(TWizardStepDataSourceSettingsFrame* aSettingsFrame) {
    if (!mCreateFieldsFrame) {
        AddOptionsOrNotificationStep();
        return;
    }
    const TQuorvane2014ConfigurationApplicationDatasourceRecord datasource = GetApplicationDatasourceRecord();
    // The pointer refers to the local copy of the preset's data source. It is good until this
    // method returns, so the page has to copy the field types if it needs them later. Null tells
    // it that there is no preset.
    TWizardStepFrame* stepFrame = mCreateFieldsFrame(
        mPanelMain, aSettingsFrame->PreviewFields(), aSettingsFrame->PreviewRows(),
        aSettingsFrame->DatasourceIdentifier(), mApplicationRecord ? &datasource.FieldTypes : nullptr);
    if (auto* fieldsFrame = dynamic_cast<IWizardStepDataSourceFieldsFrame*>(stepFrame)) {
        // The stored area code goes first and the system's is the fallback. It is looked up on
        // each question, so a code entered later on the options page counts when the user returns
        // to the fields. The country code below works the same way.
        fieldsFrame->SetOnGetAreaCode([this](QObject*) {
            const QString areaCode =
                GetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("AreaCode"), QString()).toString();
            return areaCode.isEmpty() ? ReadTelephonyAreaCode() : areaCode;
        });
        fieldsFrame->SetOnGetCountryCode([this](QObject*) {
            const QString countryCode =
                GetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("CountryCode"), QString())
                    .toString();
            return countryCode.isEmpty() ? GetDefaultCountryCode() : countryCode;
        });
    }
    AddStepFrame(stepFrame);
}

// Needs the DatasourceType that StoreSettingsStep has written. A live search kind gets no options
// page, so its update flag is set here to "never" instead of by StoreOptionsStep.
void TQuorvaneConfiguration2014WizardForm::AddOptionsOrNotificationStep() {
    if (IsLiveSearchMethod(mCurrentSettings.DatasourceType)) {
        mCurrentSettings.AutoUpdateFlags = QStringLiteral("never");
        AddClientNotificationStep();
        return;
    }
    AddStepFrame(new TWizardStepDataSourceOptionsFrame(mPanelMain, mCurrentSettings.DatasourceType));
}

void TQuorvaneConfiguration2014WizardForm::AddClientNotificationStep() {
    // Where no creator is assigned, the chain moves on to the scripts.
    if (!mCreateClientNotificationFrame) {
        AddScriptsStep(true);
        return;
    }
    // The fields are handed over as they stand now. If they change later, IsStepChanged notices it
    // on the fields page and this page is made anew.
    AddStepFrame(mCreateClientNotificationFrame(mPanelMain, mCurrentSettings.DatasourceFields, false));
}

// Makes the scripts page with the preset's enabled, disabled and primary scripts. Without a preset
// GetApplicationDatasourceRecord gives an initialised record, so the call needs no case of its
// own.
void TQuorvaneConfiguration2014WizardForm::AddScriptsStep(bool aWithRecognitionData) {
    if (!mCreateScriptsFrame) {
        AddSummaryStep();
        return;
    }
    const TQuorvane2014ConfigurationApplicationDatasourceRecord datasource = GetApplicationDatasourceRecord();
    AddStepFrame(mCreateScriptsFrame(
        mPanelMain, datasource.EnabledScripts, datasource.DisabledScripts, datasource.PrimaryScript,
        aWithRecognitionData ? mCurrentSettings.DatasourceFields : TRecognitionFields(),
        aWithRecognitionData ? mCurrentSettings.DatasourceSettings : TSettings(), ApplicationXmlName(), false));
}

void TQuorvaneConfiguration2014WizardForm::AddSummaryStep() {
    // Filled each time it is shown: the pages before it may have changed the record since.
    AddStepFrame(new TWizardStepSummaryFrame(mPanelMain));
}

// Removes pages from the back until the visible one is last: with mVisibleStep 2 and five pages,
// those at 4 and 3 go. Deleting a widget also takes it out of its parent panel.
void TQuorvaneConfiguration2014WizardForm::DeleteStepsAfterVisible() {
    while (static_cast<int>(mStepFrames.size()) > mVisibleStep + 1) {
        delete mStepFrames.back();
        mStepFrames.pop_back();
    }
}

// ---- Moving between pages ----------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::GoNext(bool aForce) {
    // The first round deals with the page the user sees; further rounds deal with skipped pages
    // passed on the way. The loop ends at a page to be shown or where no next page exists.
    for (bool shown = true;; shown = false) {
        // This must come before StoreStep: the change is found by comparing the page with the
        // record, and storing makes the two equal.
        DiscardChangedSteps();
        TWizardStepFrame* stepFrame = VisibleStepFrame();
        if (stepFrame == nullptr)
            return;
        // Asked after the discard, which may have just made the visible page the last one again.
        const bool last = IsLastStep();
        // StoreStep stands first so that it also runs for a page in the middle of the chain; with
        // the operands swapped such a page would not be stored. A successor is made just for a
        // stored last page, so existing pages are not made twice.
        if (StoreStep(stepFrame, aForce) && last)
            AddSuccessor(stepFrame);
        if (mVisibleStep + 1 >= static_cast<int>(mStepFrames.size())) {
            // A skipped page that cannot be left yet (its test read runs or failed, its fields are refused) is
            // shown: the user sees why, and what is clicked next reaches the page the run stands on.
            if (!shown)
                ShowVisibleStep();
            return;
        }
        ++mVisibleStep;
        if (!IsStepSkipped(VisibleStepFrame())) {
            ShowVisibleStep();
            return;
        }
        // A skipped page is stored and gets its successor like any other.
        aForce = false;
    }
}

// Returns to the nearest earlier page that is not skipped. The options are stored on leaving
// because pages before them use the values: data requests read CloudSync, and the fields page asks
// for the area and country codes.
void TQuorvaneConfiguration2014WizardForm::GoBack() {
    for (;;) {
        TWizardStepFrame* stepFrame = VisibleStepFrame();
        if (stepFrame != nullptr && stepFrame->StepType() == eQuorvane2014ConfigurationStepDatasourceOptions)
            StoreOptionsStep(stepFrame);
        if (mVisibleStep <= 0)
            return;
        --mVisibleStep;
        // The first page is shown even if it is marked as skipped, as there is nothing before it.
        // From index 3 with 2 and 1 skipped, the user lands on 0.
        if (!IsStepSkipped(VisibleStepFrame()) || mVisibleStep == 0) {
            ShowVisibleStep();
            return;
        }
    }
}

// Copies a page's answers into the record and returns false when the page cannot be left yet, in
// which case GoNext makes no successor. Step types without a case have nothing to store and return
// true.
bool TQuorvaneConfiguration2014WizardForm::StoreStep(TWizardStepFrame* aStepFrame, bool aForce) {
    switch (aStepFrame->StepType()) {
    case eQuorvane2014ConfigurationStepApplication:
        if (auto* applicationFrame = dynamic_cast<TWizardStepApplicationFrame*>(aStepFrame))
            StoreApplicationChoice(applicationFrame->SelectedApplication());
        return true;
    case eQuorvane2014ConfigurationStepApplicationDatasource:
        if (auto* datasourceFrame = dynamic_cast<TWizardStepApplicationDataSourceFrame*>(aStepFrame))
            StoreApplicationDatasourceChoice(datasourceFrame->DatasourceId());
        return true;
    case eQuorvane2014ConfigurationStepDatasourceSettings: {
        auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStepFrame);
        // aForce passes over FinishConfiguration, so the settings are stored as they stand. GoNext
        // resets it after the first page, and skipped pages further on are checked as usual.
        if (settingsFrame == nullptr || (!aForce && !settingsFrame->FinishConfiguration()))
            return false;
        StoreSettingsStep(settingsFrame);
        return true;
    }
    case eQuorvane2014ConfigurationStepDatasourceFields: {
        auto* fieldsFrame = dynamic_cast<IWizardStepDataSourceFieldsFrame*>(aStepFrame);
        // For a live search kind the fields are stored even when FieldsOK refuses them. Its fields
        // page is skipped, so the user would not be there to correct them.
        if (fieldsFrame == nullptr ||
            (!fieldsFrame->FieldsOK() && !IsLiveSearchMethod(mCurrentSettings.DatasourceType)))
            return false;
        mCurrentSettings.DatasourceFields = fieldsFrame->DatasourceFields();
        return true;
    }
    case eQuorvane2014ConfigurationStepDatasourceInformation:
        // Settings left from a data source chosen earlier must not stay beside the type "none".
        mCurrentSettings.DatasourceType = cNoDatasource;
        mCurrentSettings.DatasourceSettings.clear();
        return true;
    case eQuorvane2014ConfigurationStepDatasourceOptions:
        StoreOptionsStep(aStepFrame);
        return true;
    case eQuorvane2014ConfigurationStepClientNotification:
        if (auto* notificationFrame = dynamic_cast<IWizardStepClientNotificationFrame*>(aStepFrame))
            mCurrentSettings.NotificationTemplate = notificationFrame->NotificationTemplate();
        return true;
    case eQuorvane2014ConfigurationStepScripts:
        if (auto* scriptsFrame = dynamic_cast<IWizardStepScriptsFrame*>(aStepFrame))
            mCurrentSettings.Scripts = scriptsFrame->Scripts();
        return true;
    default:
        return true;
    }
}

// Reads the chosen preset anew and records it. An empty name stands for a custom run and drops the
// preset.
void TQuorvaneConfiguration2014WizardForm::StoreApplicationChoice(const QString& aApplication) {
    // The same application picked again keeps the data source chosen for it, while the preset still has it.
    const bool unchanged = mApplicationRecord && mApplicationRecord->DisplayName == aApplication;
    // Saved before the reading, which selects the first data source. With "a" and "b" in the
    // preset and "b" chosen, reading sets "a" and the check below puts "b" back.
    const QString datasourceId = mApplicationDatasourceId;
    mApplicationXmlFile = aApplication;
    if (aApplication.isEmpty())
        DisposeApplicationRecord();
    else
        ReadApplicationXml(aApplication);
    if (unchanged && HasApplicationDatasource(datasourceId))
        mApplicationDatasourceId = datasourceId;
    // Without a preset the name stays empty; CompleteSettings puts the translated "Custom
    // application" there at the end.
    mCurrentSettings.ApplicationName = mApplicationRecord ? mApplicationRecord->DisplayName : QString();
    // Written last, because reading replaces mApplicationXmlFile by the file's path, or empties it
    // when the preset could not be read.
    SetIdentifierValue(mCurrentSettings.WizardSettings, QStringLiteral("xmlfile"), mApplicationXmlFile);
}

void TQuorvaneConfiguration2014WizardForm::StoreApplicationDatasourceChoice(const QString& aDatasourceId) {
    mApplicationDatasourceId = aDatasourceId;
    SetIdentifierValue(mCurrentSettings.WizardSettings, QStringLiteral("xmldatasourceid"), aDatasourceId);
}

void TQuorvaneConfiguration2014WizardForm::StoreSettingsStep(TWizardStepDataSourceSettingsFrame* aSettingsFrame) {
    mCurrentSettings.DatasourceType = aSettingsFrame->DatasourceIdentifier();
    mCurrentSettings.DatasourceSettings = aSettingsFrame->DatasourceSettings();
}

void TQuorvaneConfiguration2014WizardForm::StoreOptionsStep(TWizardStepFrame* aStepFrame) {
    auto* optionsFrame = dynamic_cast<TWizardStepDataSourceOptionsFrame*>(aStepFrame);
    if (optionsFrame == nullptr)
        return;
    mCurrentSettings.AutoUpdateFlags = optionsFrame->Synchronization();
    mCurrentSettings.CloudSync = optionsFrame->CloudSync();
    SetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("AreaCode"), optionsFrame->AreaCode());
    SetIdentifierValue(mCurrentSettings.NumberSettings, QStringLiteral("CountryCode"), optionsFrame->CountryCode());
}

// Decides whether GoNext and GoBack pass over a page. The order of the tests matters: the summary
// is exempt before anything else, and the live search rule holds with or without a preset.
bool TQuorvaneConfiguration2014WizardForm::IsStepSkipped(TWizardStepFrame* aStepFrame) {
    if (aStepFrame == nullptr)
        return false;
    const TQuorvane2014ConfigurationStepEnum step = aStepFrame->StepType();
    // The summary is where a run ends: it is always shown.
    if (step == eQuorvane2014ConfigurationStepFinish)
        return false;
    if (step == eQuorvane2014ConfigurationStepDatasourceFields && IsLiveSearchMethod(mCurrentSettings.DatasourceType))
        return true;
    if (!mApplicationRecord)
        return false;
    const TQuorvane2014ConfigurationApplicationDatasourceRecord datasource = GetApplicationDatasourceRecord();
    // With the type "none" the application, its data source, the information and the scripts
    // remain candidates; other steps are skipped here. The remaining ones can still be skipped by
    // the preset's own list below.
    if (datasource.DatasourceType == cNoDatasource && step != eQuorvane2014ConfigurationStepApplication &&
        step != eQuorvane2014ConfigurationStepApplicationDatasource &&
        step != eQuorvane2014ConfigurationStepDatasourceInformation && step != eQuorvane2014ConfigurationStepScripts)
        return true;
    return std::find(datasource.SkipSteps.begin(), datasource.SkipSteps.end(), step) != datasource.SkipSteps.end();
}

// Compares a page with what was stored from it. The options, notification and scripts pages have
// no test here and count as unchanged, so editing them keeps the pages that follow.
bool TQuorvaneConfiguration2014WizardForm::IsStepChanged(TWizardStepFrame* aStepFrame) {
    // An empty name stands for the custom run on both sides, so choosing it without a preset is no
    // change.
    if (auto* applicationFrame = dynamic_cast<TWizardStepApplicationFrame*>(aStepFrame))
        return applicationFrame->SelectedApplication() !=
               (mApplicationRecord ? mApplicationRecord->DisplayName : QString());
    if (auto* datasourceFrame = dynamic_cast<TWizardStepApplicationDataSourceFrame*>(aStepFrame))
        return datasourceFrame->DatasourceId() != mApplicationDatasourceId;
    if (auto* typeFrame = dynamic_cast<TWizardStepDataSourceTypeFrame*>(aStepFrame))
        return typeFrame->SelectedDatasourceType() != mCurrentSettings.DatasourceType;
    if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(aStepFrame))
        return !SameIdentifierValueArray(settingsFrame->DatasourceSettings(), mCurrentSettings.DatasourceSettings);
    if (auto* fieldsFrame = dynamic_cast<IWizardStepDataSourceFieldsFrame*>(aStepFrame))
        return !SameDatasourceFieldArray(fieldsFrame->DatasourceFields(), mCurrentSettings.DatasourceFields);
    return false;
}

void TQuorvaneConfiguration2014WizardForm::DiscardChangedSteps() {
    TWizardStepFrame* stepFrame = VisibleStepFrame();
    // If the visible page is the last, there is nothing after it to discard, whatever has changed.
    if (stepFrame == nullptr || IsLastStep() || !IsStepChanged(stepFrame))
        return;
    // Deleting first matters: the rebuild goes through the remaining pages, and those based on the
    // old choice must not put their values back.
    DeleteStepsAfterVisible();
    RebuildSettingsFromSteps();
}

// Brings the record back to what the remaining pages say. A fields page is not read here: if one
// is left it is the visible page, and GoNext stores it right after the discard.
void TQuorvaneConfiguration2014WizardForm::RebuildSettingsFromSteps() {
    if (mExistingSettings) {
        // What the later pages made goes; what the recognition is and how it is synchronised stays, and so do its
        // notification and scripts as they stand (the recognition's own, or what the user has stored since), which
        // the pages made anew show.
        mCurrentSettings.DatasourceFields.clear();
        mCurrentSettings.DatasourceSettings.clear();
    } else {
        // In a new run nothing has to be kept, so the record starts from its initial values.
        mCurrentSettings = TQuorvane2014CommunicationCommandReplicatorInfoRecord();
        InitReplicatorInfoCommandRecord(mCurrentSettings);
    }
    // Pages are visited in chain order. The application has to come before its data source, as
    // storing the application selects the preset's first data source.
    for (TWizardStepFrame* stepFrame : mStepFrames) {
        if (auto* applicationFrame = dynamic_cast<TWizardStepApplicationFrame*>(stepFrame))
            StoreApplicationChoice(applicationFrame->SelectedApplication());
        // Reading the preset again chose its first data source: the page says which one the user chose.
        else if (auto* datasourceFrame = dynamic_cast<TWizardStepApplicationDataSourceFrame*>(stepFrame))
            StoreApplicationDatasourceChoice(datasourceFrame->DatasourceId());
        else if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(stepFrame))
            StoreSettingsStep(settingsFrame);
    }
}

// Called by the settings page when its data source is cleared. What was derived from that source
// goes, both in the record and as pages after the visible one; the application's name and the
// options stay.
void TQuorvaneConfiguration2014WizardForm::DatasourceClear() {
    InitNotificationTemplateRecord(mCurrentSettings.NotificationTemplate);
    mCurrentSettings.DatasourceFields.clear();
    mCurrentSettings.DatasourceSettings.clear();
    mCurrentSettings.Scripts.clear();
    DeleteStepsAfterVisible();
}

// Without a handler no kind counts as live search, and the options and fields steps are kept.
bool TQuorvaneConfiguration2014WizardForm::IsLiveSearchMethod(const QString& aKind) {
    return mGetDatasourceTypeLiveSearchMethodEvent && mGetDatasourceTypeLiveSearchMethodEvent(this, aKind);
}

// ---- Presets -----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::ReadApplicationXml(const QString& aName) {
    QString path;
    TQuorvane2014ConfigurationApplicationRecord record;
    // The leading :: selects the free function, since this method has the same name. It reports by
    // its return value; the path and the record are used just when the reading succeeded.
    switch (::ReadApplicationXml(mApplicationsFolder, aName, FireGetCurrentLanguageIdEvent(), path, record)) {
    case eApplicationXmlRead:
        mApplicationXmlFile = path;
        // The first data source is selected as the default. A preset without any leaves the id as
        // it was, which then finds no match in GetApplicationDatasourceRecord.
        mApplicationRecord = std::move(record);
        if (!mApplicationRecord->Datasources.empty())
            mApplicationDatasourceId = mApplicationRecord->Datasources.front().Id;
        break;
    case eApplicationXmlMissing:
        // A preset gone since the list was made: the run goes on as a custom one, not with an earlier preset.
        DisposeApplicationRecord();
        break;
    case eApplicationXmlUnreadable:
        DisposeApplicationRecord();
        TDialogService::ShowMessage(
            this, {eDialogError, windowTitle(), Translate(QStringLiteral("Unable to read the application xml file"))});
        break;
    }
}

// The data source id is not reset. It does no harm to lookups, as both of them test for the record
// first.
void TQuorvaneConfiguration2014WizardForm::DisposeApplicationRecord() {
    mApplicationRecord.reset();
    mApplicationXmlFile.clear();
}

bool TQuorvaneConfiguration2014WizardForm::HasApplicationDatasource(const QString& aId) const {
    return mApplicationRecord &&
           std::any_of(mApplicationRecord->Datasources.begin(), mApplicationRecord->Datasources.end(),
                       [&aId](const auto& aDatasource) { return aDatasource.Id == aId; });
}

// Returns a copy, so a caller's changes do not reach the preset. With no preset or no matching id
// it returns an initialised record, and callers can read its lists and texts without a test of
// their own.
TQuorvane2014ConfigurationApplicationDatasourceRecord
TQuorvaneConfiguration2014WizardForm::GetApplicationDatasourceRecord() const {
    if (mApplicationRecord) {
        for (const auto& datasource : mApplicationRecord->Datasources)
            if (datasource.Id == mApplicationDatasourceId)
                return datasource;
    }
    TQuorvane2014ConfigurationApplicationDatasourceRecord empty;
    InitApplicationDatasourceRecord(empty);
    return empty;
}

// Gives the bare name for the scripts page: a path ending in "Sales.XML" becomes "Sales". The
// ending is four characters long, and an empty path gives an empty name.
QString TQuorvaneConfiguration2014WizardForm::ApplicationXmlName() const {
    QString name = QFileInfo(mApplicationXmlFile).fileName();
    if (name.endsWith(QStringLiteral(".xml"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

// ---- Finishing ---------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::FinishWizard() {
    // Disabled before the event is fired, so a second click during the handler cannot finish the
    // run again.
    mButtonNext->setEnabled(false);
    CompleteSettings();
    if (mWizardFinishedEvent) {
        // The handler gets a copy of the completed record, independent of mCurrentSettings.
        const TQuorvane2014CommunicationCommandReplicatorInfoRecord record = mCurrentSettings;
        mWizardFinishedEvent(this, record);
    }
    mCloseQuery = eCloseQueryNone;
    done(QDialog::Accepted);
}

void TQuorvaneConfiguration2014WizardForm::CompleteSettings() {
    // Must run before the notification is emptied below for a scripts edit, or a field used just
    // in the notification would be sent disabled.
    DisableUnusedFields();
    if (mCurrentSettings.ApplicationName.isEmpty())
        mCurrentSettings.ApplicationName = Translate(QStringLiteral("Custom application"));
    for (TQuorvane2014CommunicationReplicatorScriptRecord& script : mCurrentSettings.Scripts) {
        // The two CSD script types are sent with the recognition and call fields switched on, the
        // others with them off. The field lists themselves go out empty in either case.
        const bool macro = script.ScriptType == eQuorvane2014CommunicationReplicatorScriptTypeServerCSD ||
                           script.ScriptType == eQuorvane2014CommunicationReplicatorScriptTypeCSD;
        script.IncludeRecognitionFields = macro;
        script.IncludeCallFields = macro;
        script.RecognitionFields.clear();
        script.CallFields.clear();
    }
    if (mCurrentSettings.UpdateType == eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts) {
        // A scripts edit sends the scripts and the fields they use, nothing else of the recognition.
        mCurrentSettings.ApplicationName.clear();
        mCurrentSettings.AutoUpdateFlags.clear();
        mCurrentSettings.NumberSettings.clear();
        InitNotificationTemplateRecord(mCurrentSettings.NotificationTemplate);
        mCurrentSettings.DatasourceType.clear();
        mCurrentSettings.DatasourceSettings.clear();
        mCurrentSettings.WizardSettings.clear();
        mCurrentSettings.Enabled = true;
    }
}

// Works out afresh for each field whether it may be disabled, whatever its flag was before. A
// field starts as a candidate by its type; use in the notification, in a script or in another
// field's definition then clears the flag. Later searches run just while the field is still a
// candidate.
void TQuorvaneConfiguration2014WizardForm::DisableUnusedFields() {
    const auto& notification = mCurrentSettings.NotificationTemplate;
    for (TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& field : mCurrentSettings.DatasourceFields) {
        const QString& label = field.FieldLabel;
        // Phone-number and name fields and virtual columns are always sent enabled.
        field.Disabled = field.FieldType != QStringLiteral("Phone number") &&
                         field.FieldType != QStringLiteral("Name") && field.FieldDefinition.isEmpty();
        if (field.Disabled) {
            const bool usedByNotification =
                UsesLabel(notification.Header, label) ||
                std::any_of(notification.Body.begin(), notification.Body.end(),
                            [&label](const QString& aLine) { return UsesLabel(aLine, label); });
            const bool usedByScript = std::any_of(
                mCurrentSettings.Scripts.begin(), mCurrentSettings.Scripts.end(), [this, &label](const auto& aScript) {
                    // A direct placeholder settles the matter before the script's XML is asked
                    // about.
                    if (ScriptUsesLabel(aScript, label))
                        return true;
                    if (aScript.XmlFile.isEmpty())
                        return false;
                    QString filename = aScript.XmlFile;
                    // The event expects the name without its ending: "dial.xml" becomes "dial". A
                    // name without ".xml" is passed unchanged.
                    const qsizetype xml = filename.indexOf(QStringLiteral(".xml"));
                    if (xml >= 0)
                        filename.remove(xml, 4);
                    TScriptAvailabilityRecord availability;
                    // The initialised record stands in when no handler is assigned.
                    InitScriptAvailabilityRecord(availability);
                    if (mGetScriptAvailabilityRecordEvent)
                        availability = mGetScriptAvailabilityRecordEvent(this, filename);
                    return ContainsIgnoringCase(availability.RequiredRecognitionFields, label) ||
                           ContainsIgnoringCase(availability.OptionalRecognitionFields, label);
                });
            field.Disabled = !usedByNotification && !usedByScript;
        }
        if (field.Disabled) {
            // Definitions can use a label in three ways. The LEFT and RIGHT forms are searched up
            // to the comma because an argument follows: for City, "$LEFT(City," is found in
            // "$LEFT(City,3)". The case must match here, unlike in UsesLabel.
            const QStringList uses = {QStringLiteral("$(") + label + u')', QStringLiteral("$LEFT(") + label + u',',
                                      QStringLiteral("$RIGHT(") + label + u','};
            // The field itself is among those searched, but a candidate has an empty definition
            // and so cannot count as its own user.
            field.Disabled =
                std::none_of(mCurrentSettings.DatasourceFields.begin(), mCurrentSettings.DatasourceFields.end(),
                             [&uses](const auto& aOther) {
                                 return std::any_of(uses.begin(), uses.end(), [&aOther](const QString& aUse) {
                                     return aOther.FieldDefinition.contains(aUse, Qt::CaseSensitive);
                                 });
                             });
        }
    }
}

// Runs a test for a page with the stored fields' test values as recognition data. It works on a
// copy, so the page's script is unchanged; the fields the page passes go on to the event
// separately. Without a handler the test counts as failed.
bool TQuorvaneConfiguration2014WizardForm::FrameTestScript(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScript, const TRecognitionFields& aFields) {
    TQuorvane2014CommunicationReplicatorScriptRecord script = CopyScriptRecord(aScript);
    // Emptied first, so that values which came with the script do not mix with the present test
    // values.
    script.RecognitionFields.clear();
    for (const auto& field : mCurrentSettings.DatasourceFields)
        SetIdentifierValue(script.RecognitionFields, field.FieldLabel, field.DefaultTestValue);
    return mTestScriptEvent && mTestScriptEvent(this, script, aFields);
}
