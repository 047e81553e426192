#pragma once

#include "Unit_FormSupport.h"
#include "Unit_JsonModel.h"
#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QFrame>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class TKeyPressPanel;

// Identifiers of asynchronous requests: the millisecond tick count as unsigned decimal text, raised above the last
// identifier handed out when the count has not moved on (two requests in one tick, a count that wrapped), so an
// answer to an older request never passes for the answer to a newer one.
class TRequestIdentifierSource {
public:
    explicit TRequestIdentifierSource(std::function<quint32()> aTickCount);

    QString NewRequestIdentifier();

private:
    std::function<quint32()> mTickCount;
    std::optional<quint64> mLast;
};

// The program's one source on the system's tick count, shared by every page.
std::shared_ptr<TRequestIdentifierSource> SystemRequestIdentifierSource();

// The base of every page a wizard shows. A page asks everything it needs from outside through its events, which
// its wizard assigns, and takes answers to its asynchronous requests through the virtual operations the wizard
// calls. Every event is optional: unassigned, it gives the fallback its firer names, so a page works untranslated
// and without catalogue data outside a wizard.
class TWizardStepFrame : public QFrame {
public:
    explicit TWizardStepFrame(QWidget* aOwner);

    // The one outstanding asynchronous request of the page; empty when none is.
    QString AsyncRequestIdentifier() const { return mAsyncRequestIdentifier; }
    void SetAsyncRequestIdentifier(const QString& aIdentifier) { mAsyncRequestIdentifier = aIdentifier; }
    // The page is the only page of a one-page edit run.
    bool SingleFrameWizard() const { return mSingleFrameWizard; }
    void SetSingleFrameWizard(bool aSingleFrameWizard) { mSingleFrameWizard = aSingleFrameWizard; }

    void SetOnCommandNext(TBooleanEvent aEvent) { mCommandNextEvent = std::move(aEvent); }
    void SetOnDatasourceRequestData(TDatasourceRequestDataEvent aEvent) {
        mDatasourceRequestDataEvent = std::move(aEvent);
    }
    void SetOnDatasourceRequestInfo(TDatasourceRequestInfoEvent aEvent) {
        mDatasourceRequestInfoEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceCount(TGetIntegerEvent aEvent) {
        mGetApplicationDatasourceCountEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceDescription(TStringToStringEvent aEvent) {
        mGetApplicationDatasourceDescriptionEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceId(TIntegerToStringEvent aEvent) {
        mGetApplicationDatasourceIdEvent = std::move(aEvent);
    }
    void SetOnGetApplicationDatasourceHelpPdf(TGetStringEvent aEvent) {
        mGetApplicationDatasourceHelpPdfEvent = std::move(aEvent);
    }
    void SetOnGetCurrentLanguageId(TGetCurrentLanguageIdEvent aEvent) {
        mGetCurrentLanguageIdEvent = std::move(aEvent);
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
    void SetOnGetDatasourceTypeSubheader(TStringToStringEvent aEvent) {
        mGetDatasourceTypeSubheaderEvent = std::move(aEvent);
    }
    void SetOnGetScriptCount(TGetIntegerEvent aEvent) { mGetScriptCountEvent = std::move(aEvent); }
    void SetOnGetScriptFilename(TIntegerToStringEvent aEvent) { mGetScriptFilenameEvent = std::move(aEvent); }
    void SetOnGetScriptAvailabilityRecord(TGetScriptAvailabilityRecordEvent aEvent) {
        mGetScriptAvailabilityRecordEvent = std::move(aEvent);
    }
    void SetOnLog(TStringEvent aEvent) { mLogEvent = std::move(aEvent); }
    void SetOnShowWizardForm(TBooleanEvent aEvent) { mShowWizardFormEvent = std::move(aEvent); }
    void SetOnStateChanged(TNotifyEvent aEvent) { mStateChangedEvent = std::move(aEvent); }
    void SetOnTestScript(TTestScriptEvent aEvent) { mTestScriptEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    // Where NewRequestIdentifier takes its identifiers from; the program's shared source unless set.
    void SetRequestIdentifierSource(std::shared_ptr<TRequestIdentifierSource> aSource) {
        mRequestIdentifierSource = std::move(aSource);
    }

    // An answer to an asynchronous request, for the page the wizard shows: taken only when aRequestId is not empty
    // and is the page's outstanding request, and the request then counts as answered unless the page started a new
    // one meanwhile. True when the page took it.
    bool DeliverDatasourceRequestDataResponse(const QString& aRequestId, const QString& aFailReason,
                                              const TJsonValue* aDataResult);
    bool DeliverDatasourceRequestInfoResponse(const QString& aRequestId, const QString& aFailReason,
                                              const TJsonValue* aInfoResult);

    // ---- The operations a wizard calls on every page, in their slot order ----

    // Puts the translated captions on the page's controls.
    virtual void ApplyStaticLanguage() {}
    // Re-arranges the page after a size change.
    virtual void AdjustLayout() {}
    virtual void SetHeaderCaption(const QString& aCaption);
    // Whether the wizard may enable its Next button.
    virtual bool ReadyToProceed() const { return true; }
    // The page's kind; never the undefined step.
    virtual TQuorvane2014ConfigurationStepEnum StepType() const = 0;
    virtual void SetPageHeader(const QString& aText) { SetHeaderCaption(aText); }
    // Only pages with a sub-header show it.
    virtual void SetPageSubHeader(const QString& aText) { Q_UNUSED(aText) }
    // The answers to the page's data and info requests; nullptr when an answer carries no result object.
    virtual void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult);
    virtual void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult);
    // Whether the wizard may leave the page forward.
    virtual bool FinishConfiguration() { return true; }
    // Once, after the wizard has wired the page's events.
    virtual void Initialize();
    // Each time the page becomes the visible one.
    virtual void InitializeFocus() {}
    // Once a second, visible or not.
    virtual void SecondTick() {}

protected:
    void FireCommandNextEvent(bool aFlag);
    void FireDatasourceRequestDataEvent(const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                                        const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                        int aCount);
    void FireDatasourceRequestInfoEvent(const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                                        const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings,
                                        const QString& aInfo);
    int FireGetApplicationDatasourceCountEvent();
    QString FireGetApplicationDatasourceDescriptionEvent(const QString& aDatasourceId);
    QString FireGetApplicationDatasourceIdEvent(int aIndex);
    QString FireGetApplicationDatasourceHelpPdfEvent();
    // English (9) when unassigned.
    quint16 FireGetCurrentLanguageIdEvent();
    bool FireGetDatasourceTypeBaseMethodEvent(const QString& aIdentifier);
    bool FireGetDatasourceTypeCloudMethodEvent(const QString& aIdentifier);
    int FireGetDatasourceTypeCountEvent();
    bool FireGetDatasourceTypeHiddenMethodEvent(const QString& aIdentifier);
    QString FireGetDatasourceTypeIdentifierEvent(int aIndex);
    QString FireGetDatasourceTypeHeaderEvent(const QString& aIdentifier);
    QString FireGetDatasourceTypeSubheaderEvent(const QString& aIdentifier);
    int FireGetScriptCountEvent();
    QString FireGetScriptFilenameEvent(int aIndex);
    // An empty record when unassigned.
    TScriptAvailabilityRecord FireGetScriptAvailabilityRecordEvent(const QString& aFilename);
    void FireLogEvent(const QString& aText);
    void FireShowWizardFormEvent(bool aFlag);
    void FireStateChangedEvent();
    // Hands on a copy of the script; false when unassigned.
    bool FireTestScriptEvent(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                             const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields);
    // The text itself when unassigned.
    QString FireTranslateEvent(const QString& aText);

    // Handlers for the events of a dialog the page opens, so that its questions go up through the page's own.
    TGetIntegerEvent ForwardGetScriptCount();
    TIntegerToStringEvent ForwardGetScriptFilename();
    TGetScriptAvailabilityRecordEvent ForwardGetScriptAvailabilityRecord();
    TGetCurrentLanguageIdEvent ForwardGetCurrentLanguageId();
    TTestScriptEvent ForwardTestScript();
    TStringToStringEvent ForwardTranslate();

    // A new identifier for an asynchronous request.
    QString NewRequestIdentifier();
    // The current width of the header in pixels.
    int GetHeaderWidth() const;
    // A link at aPosition on aParent (Windows colour values) that runs aOnClick on a click, Enter or Space.
    TKeyPressPanel* CreateLinkPanel(QWidget* aParent, const QString& aCaption, quint32 aBackColor, quint32 aFontColor,
                                    const QPoint& aPosition, int aTag, TNotifyEvent aOnClick);

    void resizeEvent(QResizeEvent* aEvent) override;

    QLabel* mLabelHeader;

private:
    bool Deliver(const QString& aRequestId, const std::function<void()>& aAnswer);

    QString mAsyncRequestIdentifier;
    bool mSingleFrameWizard = false;
    std::shared_ptr<TRequestIdentifierSource> mRequestIdentifierSource;

    TBooleanEvent mCommandNextEvent;
    TDatasourceRequestDataEvent mDatasourceRequestDataEvent;
    TDatasourceRequestInfoEvent mDatasourceRequestInfoEvent;
    TGetIntegerEvent mGetApplicationDatasourceCountEvent;
    TStringToStringEvent mGetApplicationDatasourceDescriptionEvent;
    TIntegerToStringEvent mGetApplicationDatasourceIdEvent;
    TGetStringEvent mGetApplicationDatasourceHelpPdfEvent;
    TGetCurrentLanguageIdEvent mGetCurrentLanguageIdEvent;
    TStringToBooleanEvent mGetDatasourceTypeBaseMethodEvent;
    TStringToBooleanEvent mGetDatasourceTypeCloudMethodEvent;
    TGetIntegerEvent mGetDatasourceTypeCountEvent;
    TStringToBooleanEvent mGetDatasourceTypeHiddenMethodEvent;
    TIntegerToStringEvent mGetDatasourceTypeIdentifierEvent;
    TStringToStringEvent mGetDatasourceTypeHeaderEvent;
    TStringToStringEvent mGetDatasourceTypeSubheaderEvent;
    TGetIntegerEvent mGetScriptCountEvent;
    TIntegerToStringEvent mGetScriptFilenameEvent;
    TGetScriptAvailabilityRecordEvent mGetScriptAvailabilityRecordEvent;
    TStringEvent mLogEvent;
    TBooleanEvent mShowWizardFormEvent;
    TNotifyEvent mStateChangedEvent;
    TTestScriptEvent mTestScriptEvent;
    TStringToStringEvent mTranslateEvent;
};
