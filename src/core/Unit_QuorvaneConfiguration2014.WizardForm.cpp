/*
 * Puts the recognition wizard behind the interface the controller works with and delays making its
 * window until a run needs it. CreateReplicator, UpdateReplicator and ShowModal go through Make,
 * which builds the window once, connects the stored events and keeps it for later runs. The other
 * calls reach the window if it exists and are dropped otherwise. SetEvents has to come before the
 * first run, because Make copies the events into the window.
 */
#include "Unit_QuorvaneConfiguration2014.Private.h"

#include "Unit_QuorvaneConfiguration2014WizardForm.h"
#include "Unit_WizardStepClientNotificationFrame.h"
#include "Unit_WizardStepDataSourceFieldsFrame.h"
#include "Unit_WizardStepScriptsFrame.h"

namespace {

// The program's recognition wizard behind the controller's view of it. The window is made when a run is prepared:
// until then nothing is shown, no page waits for an answer and there is nothing to translate or tick.
class TWizardFormAdapter : public IQuorvaneConfiguration2014WizardForm {
public:
    // Stored here and handed over in Make; a window that already exists does not get later
    // changes.
    void SetEvents(const TQuorvaneConfiguration2014WizardFormEvents& aEvents) override { mEvents = aEvents; }
    void LanguageChanged() override {
        // Nothing is remembered for a window that does not exist yet, because Make calls
        // LanguageChanged on the new one.
        if (mForm)
            mForm->LanguageChanged();
    }
    void SecondTick() override {
        if (mForm)
            mForm->SecondTick();
    }
    // Without a window the answer is false, and asking does not create one.
    bool IsVisible() const override { return mForm && mForm->IsVisible(); }
    void BringToFront() override {
        if (mForm)
            mForm->BringToFront();
    }
    // The first of these calls creates the window, and later ones reuse it, so a run may start on
    // a window that has already served another.
    void CreateReplicator() override { Make().CreateReplicator(); }
    void UpdateReplicator(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override {
        Make().UpdateReplicator(aRecord, aUpdateType);
    }
    void ShowModal() override { Make().ShowModal(); }
    void DatasourceRequestDataResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult) override {
        // An answer belongs to a request made by a wizard page, so without a window there is no
        // page to receive it and it can be dropped.
        if (mForm)
            mForm->DatasourceRequestDataResponse(aRequestIdentifier, aFailReason, aResult);
    }
    void DatasourceRequestInfoResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult) override {
        if (mForm)
            mForm->DatasourceRequestInfoResponse(aRequestIdentifier, aFailReason, aResult);
    }

private:
    TQuorvaneConfiguration2014WizardForm& Make() {
        // Returning early keeps the events from being connected twice and gives later runs the
        // same window.
        if (mForm)
            return *mForm;
        mForm = std::make_unique<TQuorvaneConfiguration2014WizardForm>();
        // The events are connected before any caller gets the window, so its first page can
        // already ask for texts, kinds and scripts.
        mForm->SetOnDatasourceRequestData(mEvents.OnDatasourceRequestData);
        mForm->SetOnDatasourceRequestInfo(mEvents.OnDatasourceRequestInfo);
        mForm->SetOnGetCurrentLanguageId(mEvents.OnGetCurrentLanguageId);
        mForm->SetOnGetDatasourceSummary(mEvents.OnGetDatasourceSummary);
        mForm->SetOnGetDatasourceTypeBaseMethod(mEvents.OnGetDatasourceTypeBaseMethod);
        mForm->SetOnGetDatasourceTypeCloudMethod(mEvents.OnGetDatasourceTypeCloudMethod);
        mForm->SetOnGetDatasourceTypeCount(mEvents.OnGetDatasourceTypeCount);
        mForm->SetOnGetDatasourceTypeHiddenMethod(mEvents.OnGetDatasourceTypeHiddenMethod);
        mForm->SetOnGetDatasourceTypeIdentifier(mEvents.OnGetDatasourceTypeIdentifier);
        mForm->SetOnGetDatasourceTypeHeader(mEvents.OnGetDatasourceTypeHeader);
        mForm->SetOnGetDatasourceTypeLiveSearchMethod(mEvents.OnGetDatasourceTypeLiveSearchMethod);
        mForm->SetOnGetDatasourceTypeStepFrame(mEvents.OnGetDatasourceTypeStepFrame);
        mForm->SetOnGetDatasourceTypeSubheader(mEvents.OnGetDatasourceTypeSubheader);
        mForm->SetOnLog(mEvents.OnLog);
        mForm->SetOnTranslate(mEvents.OnTranslate);
        mForm->SetOnWizardFinished(mEvents.OnWizardFinished);
        mForm->SetOnTestScript(mEvents.OnTestScript);
        mForm->SetOnDatasourceConfigurationStarted(mEvents.OnDatasourceConfigurationStarted);
        mForm->SetOnGetScriptCount(mEvents.OnGetScriptCount);
        mForm->SetOnGetScriptFilename(mEvents.OnGetScriptFilename);
        mForm->SetOnGetScriptAvailabilityRecord(mEvents.OnGetScriptAvailabilityRecord);
        // The creators build the concrete step frames and return them as TWizardStepFrame. The
        // adapter keeps no pointer to a frame; the wizard's aOwner is passed to its constructor.
        mForm->SetFieldsFrameCreator([](QWidget* aOwner, const auto& aFields, const TStringArrayArray& aRows,
                                        const QString& aDatasourceIdentifier,
                                        const TFieldTypesArray* aXmlFieldTypes) -> TWizardStepFrame* {
            return new TWizardStepDataSourceFieldsFrame(aOwner, aFields, aRows, aDatasourceIdentifier, aXmlFieldTypes);
        });
        mForm->SetClientNotificationFrameCreator(
            [](QWidget* aOwner, const auto& aFields, bool aSingleFrameWizard) -> TWizardStepFrame* {
                return new TWizardStepClientNotificationFrame(aOwner, aFields, aSingleFrameWizard);
            });
        // The argument order has to match the constructor: the enabled and disabled lists have the
        // same type, so swapping them would still compile.
        mForm->SetScriptsFrameCreator([](QWidget* aOwner, const QStringList& aEnabled, const QStringList& aDisabled,
                                         const QString& aPrimary, const auto& aFields, const auto& aSettings,
                                         const QString& aXmlApplication, bool aSingle) -> TWizardStepFrame* {
            return new TWizardStepScriptsFrame(aOwner, aEnabled, aDisabled, aPrimary, aFields, aSettings,
                                               aXmlApplication, aSingle);
        });
        // The new window missed the language changes of the time before it existed. This comes
        // after OnTranslate is set, since the texts are fetched through it.
        mForm->LanguageChanged();
        return *mForm;
    }

    // A copy of the controller's handlers, so the caller's own structure may go out of scope
    // before the window is made.
    TQuorvaneConfiguration2014WizardFormEvents mEvents;
    std::unique_ptr<TQuorvaneConfiguration2014WizardForm> mForm;
};

} // namespace

namespace QuorvaneConfiguration2014Private {

// Keeps the adapter class private to this unit. The controller calls it when its parts bring no
// factory for a wizard, and it costs no window yet.
std::unique_ptr<IQuorvaneConfiguration2014WizardForm> CreateProgramWizardForm() {
    return std::make_unique<TWizardFormAdapter>();
}

} // namespace QuorvaneConfiguration2014Private
