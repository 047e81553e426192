/*
 * Runs the wizard window: it starts a run, shows one page at a time, keeps the buttons in step
 * with that page and decides whether the window may close. A run begins with CreateReplicator or
 * UpdateReplicator, which clear the former run, fill mCurrentSettings, add the first page to
 * mStepFrames and call ShowVisibleStep; the owner then calls ShowModal. ShowVisibleStep sets the
 * Next button's mode, and Button_NextClick acts on that mode by moving on or finishing. Every way
 * out that the user has without finishing leads through closeEvent and CloseQuery, which for an
 * update compares mCurrentSettings with mExistingSettings.
 */
#include "Unit_QuorvaneConfiguration2014WizardForm.h"

#include "Unit_ApplicationPresets.h"
#include "Unit_DialogService.h"
#include "Unit_WizardFormPanels.h"
#include "Unit_WizardStepApplicationFrame.h"
#include "Unit_WizardStepFrame.h"
#include "Unit_WizardStepSummaryFrame.h"

#include <QCloseEvent>
#include <QPushButton>

namespace {

// Both the starting size and the minimum size, so the user can enlarge the window but not shrink
// it below this.
constexpr int cClientWidth = 758;
constexpr int cClientHeight = 540;

// The Next button's modes, kept in its tag.
enum TNextModeEnum { eNextModeNext, eNextModeFinish, eNextModeOK };
// The name of a dynamic property. UpdateNextButton writes it and Button_NextClick reads it back as
// an int, so both must use this constant.
const char* const cNextModeProperty = "Tag";

// The caption gradient colours of the system: the window's background while it is active and while it is not.
const QColor cActiveBackground(0xB9, 0xD1, 0xEA);
const QColor cInactiveBackground(0xD7, 0xE4, 0xF2);

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

TQuorvaneConfiguration2014WizardForm::TQuorvaneConfiguration2014WizardForm(QWidget* aParent,
                                                                           const QString& aApplicationsFolder)
    : QDialog(aParent), mApplicationsFolder(aApplicationsFolder), mPanelMain(new QWidget(this)),
      mPanelBottom(new QWidget(this)), mButtonBack(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Back"))),
      mButtonNext(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Next"))),
      mButtonCancel(MakeWizardButton(mPanelBottom, QStringLiteral("Button_Cancel"))),
      mDoubleClickGuard(new TDoubleClickGuard(this)) {
    // Members are initialised in the order the header declares them, so mPanelBottom must stay
    // declared before the three buttons that are created on it.
    setObjectName(QStringLiteral("QuorvaneConfiguration2014WizardForm"));
    // With CustomizeWindowHint the window gets only the title bar parts listed here, so there is
    // no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(PixelFont(QStringLiteral("Segoe UI"), 12));
    resize(cClientWidth, cClientHeight);
    setMinimumSize(cClientWidth, cClientHeight);
    QPalette background = palette();
    background.setColor(QPalette::Window, cActiveBackground);
    setPalette(background);
    setAutoFillBackground(true);

    SetUpWizardPanels(*this, mPanelMain, mPanelBottom);

    mButtonNext->setDefault(true);
    mButtonNext->setProperty(cNextModeProperty, eNextModeNext);
    connect(mButtonBack, &QPushButton::clicked, this, [this] { Button_BackClick(); });
    connect(mButtonNext, &QPushButton::clicked, this, [this] { Button_NextClick(); });
    // Cancel only asks the window to close, so it gets the same question as the title bar's close
    // button.
    connect(mButtonCancel, &QPushButton::clicked, this, [this] { close(); });

    mCurrentSettings = TQuorvane2014CommunicationCommandReplicatorInfoRecord();
    InitReplicatorInfoCommandRecord(mCurrentSettings);
    // No event can have been set yet at this point, so an owner that sets OnTranslate has to call
    // LanguageChanged again to get translated captions.
    LanguageChanged();
}

TQuorvaneConfiguration2014WizardForm::~TQuorvaneConfiguration2014WizardForm() {
    // Deletes the pages while the form's members still exist. Left to the QWidget destructor,
    // child widgets would go only after the record and the events were destroyed.
    ResetWizard();
}

// ---- Operations of the owner -------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::ShowModal() {
    CenterOnScreen(*this);
    TDialogService::ShowModal(*this);
}

void TQuorvaneConfiguration2014WizardForm::BringToFront() {
    // raise() and activateWindow() do not restore a minimised window, so that has to happen first.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
}

void TQuorvaneConfiguration2014WizardForm::LanguageChanged() {
    setWindowTitle(Translate(QStringLiteral("Application pop-up installation")));
    mButtonBack->setText(Translate(QStringLiteral("Back")));
    mButtonCancel->setText(Translate(QStringLiteral("Cancel")));
    mButtonNext->setText(Translate(QStringLiteral("Next")));
    LayOutButtons();
}

void TQuorvaneConfiguration2014WizardForm::SecondTick() {
    // A copy: a page's tick must not disturb the walk.
    const std::vector<TWizardStepFrame*> stepFrames = mStepFrames;
    for (TWizardStepFrame* stepFrame : stepFrames)
        stepFrame->SecondTick();
}

// Only the page on show gets the answer. Nothing is queued, so an answer that arrives when there
// is no visible page is dropped.
void TQuorvaneConfiguration2014WizardForm::DatasourceRequestDataResponse(const QString& aRequestIdentifier,
                                                                         const QString& aFailReason,
                                                                         const TJsonValue* aResult) {
    if (TWizardStepFrame* stepFrame = VisibleStepFrame())
        stepFrame->DeliverDatasourceRequestDataResponse(aRequestIdentifier, aFailReason, aResult);
}

void TQuorvaneConfiguration2014WizardForm::DatasourceRequestInfoResponse(const QString& aRequestIdentifier,
                                                                         const QString& aFailReason,
                                                                         const TJsonValue* aResult) {
    if (TWizardStepFrame* stepFrame = VisibleStepFrame())
        stepFrame->DeliverDatasourceRequestInfoResponse(aRequestIdentifier, aFailReason, aResult);
}

// ---- Runs --------------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::CreateReplicator() {
    ResetWizard();
    AddStepFrame(new TWizardStepApplicationFrame(mPanelMain, mApplicationsFolder));
    // ResetWizard leaves -1 here, and ShowVisibleStep shows the page whose index equals
    // mVisibleStep, so the index must be set before that call.
    mVisibleStep = 0;
    ShowVisibleStep();
    // ResetWizard does not touch mCloseQuery, so each kind of run sets its own value.
    mCloseQuery = eCloseQueryNewRun;
}

void TQuorvaneConfiguration2014WizardForm::UpdateReplicator(
    const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
    TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) {
    // Must come before the assignments below, because it replaces mCurrentSettings with an empty
    // record.
    ResetWizard();
    mCurrentSettings.ReplicatorId = aRecord.ReplicatorId;
    mCurrentSettings.ApplicationName = aRecord.ApplicationName;
    mCurrentSettings.Enabled = aRecord.Enabled;
    mCurrentSettings.AutoUpdateFlags = aRecord.AutoUpdateFlags;
    // The recognition's own flag: its test reads go where it is synchronised, and its options page shows it.
    mCurrentSettings.CloudSync = aRecord.CloudSync;
    mCurrentSettings.NumberSettings = CopyIdentifierValueArray(aRecord.NumberSettings);
    mCurrentSettings.NotificationTemplate = CopyNotificationTemplateRecord(aRecord.NotificationTemplate);
    mCurrentSettings.DatasourceType = aRecord.DatasourceType;
    mCurrentSettings.DatasourceFields = CopyDatasourceFieldArray(aRecord.DatasourceFields);
    mCurrentSettings.DatasourceSettings = CopyIdentifierValueArray(aRecord.DatasourceSettings);
    mCurrentSettings.Scripts = CopyScriptArray(aRecord.Scripts);
    mCurrentSettings.WizardSettings = CopyIdentifierValueArray(aRecord.WizardSettings);
    mCurrentSettings.UpdateType = aUpdateType;
    // The reference for CloseQuery, taken when the values of aRecord are all in and before any
    // page is added. What a page stores later therefore shows up as a difference.
    mExistingSettings = mCurrentSettings;

    // The preset is read before the switch, because the scripts page is created with
    // ApplicationXmlName() and AddStepFrame hands preset values to the page.
    const QString name = ApplicationNameFromXmlFile(
        GetIdentifierValue(mCurrentSettings.WizardSettings, QStringLiteral("xmlfile"), QString()).toString());
    if (!name.isEmpty()) {
        ReadApplicationXml(name);
        // The preset data source the recognition was made with, when the preset still has it.
        const QString datasourceId =
            GetIdentifierValue(mCurrentSettings.WizardSettings, QStringLiteral("xmldatasourceid"), QString())
                .toString();
        // When the preset no longer has this data source, mApplicationDatasourceId stays empty, as
        // ResetWizard left it.
        if (HasApplicationDatasource(datasourceId))
            mApplicationDatasourceId = datasourceId;
    }

    mVisibleStep = 0;
    switch (aUpdateType) {
    case eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification:
        if (mCreateClientNotificationFrame) {
            TWizardStepFrame* stepFrame =
                mCreateClientNotificationFrame(mPanelMain, mCurrentSettings.DatasourceFields, true);
            AddStepFrame(stepFrame);
            // The interface is not a base of TWizardStepFrame, hence the dynamic_cast; a page that
            // does not implement it is left as created. The template is set after AddStepFrame so
            // that the recognition's own template is put in last, after the preset's values.
            if (auto* notification = dynamic_cast<IWizardStepClientNotificationFrame*>(stepFrame))
                notification->SetNotificationTemplate(mCurrentSettings.NotificationTemplate);
        }
        break;
    case eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts:
        if (mCreateScriptsFrame) {
            // The script lists and the primary script are passed empty: an update takes its
            // scripts from the record, through SetScripts below.
            TWizardStepFrame* stepFrame =
                mCreateScriptsFrame(mPanelMain, {}, {}, QString(), mCurrentSettings.DatasourceFields,
                                    mCurrentSettings.DatasourceSettings, ApplicationXmlName(), true);
            AddStepFrame(stepFrame);
            if (auto* scripts = dynamic_cast<IWizardStepScriptsFrame*>(stepFrame))
                scripts->SetScripts(mCurrentSettings.Scripts);
        }
        break;
    // Any other part is changed from the settings page of the recognition's data source type
    // onwards.
    default:
        CreateDatasourceSettingsFrame(mCurrentSettings.DatasourceType);
        break;
    }
    ShowVisibleStep();
    mCloseQuery = eCloseQueryUpdateRun;
}

// Returns the form to a state without preset, pages or reference record. The pages are deleted at
// once, not later, so this must not be called from within a page's own event handler. Afterwards
// mVisibleStep is -1, and a caller that starts a run has to set it.
void TQuorvaneConfiguration2014WizardForm::ResetWizard() {
    DisposeApplicationRecord();
    mApplicationDatasourceId.clear();
    mCurrentSettings = TQuorvane2014CommunicationCommandReplicatorInfoRecord();
    InitReplicatorInfoCommandRecord(mCurrentSettings);
    mExistingSettings.reset();
    for (TWizardStepFrame* stepFrame : mStepFrames)
        delete stepFrame;
    mStepFrames.clear();
    mVisibleStep = -1;
}

// ---- Showing -----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::ShowVisibleStep() {
    for (std::size_t index = 0; index < mStepFrames.size(); ++index)
        mStepFrames[index]->setVisible(static_cast<int>(index) == mVisibleStep);
    TWizardStepFrame* stepFrame = VisibleStepFrame();
    // The summary is filled each time the page is shown, so it reflects changes made after the
    // user went back and came forward again.
    if (auto* summaryFrame = dynamic_cast<TWizardStepSummaryFrame*>(stepFrame))
        summaryFrame->ShowSummary(
            mCurrentSettings.ApplicationName,
            mGetDatasourceSummaryEvent
                ? mGetDatasourceSummaryEvent(this, mCurrentSettings.DatasourceType, mCurrentSettings.DatasourceSettings)
                : QString(),
            mCurrentSettings.Scripts);
    mDoubleClickGuard->PageShown(stepFrame);
    if (stepFrame != nullptr)
        stepFrame->InitializeFocus();
    // The buttons are updated before Next may get the focus below, since a disabled button does
    // not accept it.
    UpdateBackButton();
    UpdateNextButton();
    // A settings page that asks nothing leaves Enter to Next.
    if (auto* settingsFrame = dynamic_cast<TWizardStepDataSourceSettingsFrame*>(stepFrame);
        settingsFrame != nullptr && settingsFrame->FirstInput() == nullptr)
        mButtonNext->setFocus(Qt::TabFocusReason);
}

void TQuorvaneConfiguration2014WizardForm::UpdateBackButton() {
    // False for the first page (0) and also for no page at all (-1).
    mButtonBack->setVisible(mVisibleStep > 0);
}

void TQuorvaneConfiguration2014WizardForm::UpdateNextButton() {
    TWizardStepFrame* stepFrame = VisibleStepFrame();
    mButtonNext->setVisible(stepFrame != nullptr && stepFrame->StepType() != eQuorvane2014ConfigurationStepApplication);
    // Tests isHidden() and not isVisible(): a run is set up before the window is shown, when
    // isVisible() is false for every child and the rest would be skipped. This return also covers
    // the case without a page, so stepFrame is not null below.
    if (mButtonNext->isHidden())
        return;
    mButtonNext->setEnabled(stepFrame->ReadyToProceed());
    TNextModeEnum mode = eNextModeNext;
    QString caption = QStringLiteral("Next");
    // Tested before the step type, so a page that is a wizard of its own gets OK even if it is
    // also a finish step. A scripts page that reports SingleFrameWizard(), for example, gets
    // eNextModeOK and the caption "OK".
    if (stepFrame->SingleFrameWizard()) {
        mode = eNextModeOK;
        caption = QStringLiteral("OK");
    } else if (stepFrame->StepType() == eQuorvane2014ConfigurationStepFinish) {
        mode = eNextModeFinish;
        caption = QStringLiteral("Finish");
    }
    // The click handler goes by this mode and not by the caption, which changes with the language.
    mButtonNext->setProperty(cNextModeProperty, mode);
    mButtonNext->setText(Translate(caption));
    // The caption may have changed, so the buttons are placed again.
    LayOutButtons();
}

void TQuorvaneConfiguration2014WizardForm::LayOutButtons() {
    LayOutWizardButtons(mPanelBottom, {mButtonCancel, mButtonNext, mButtonBack});
}

// ---- Buttons -----------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::Button_NextClick() {
    switch (mButtonNext->property(cNextModeProperty).toInt()) {
    case eNextModeNext:
        GoNext(false);
        break;
    case eNextModeFinish:
        FinishWizard();
        break;
    case eNextModeOK:
        // In this mode GoNext is not called, so the page's content has to be put into the record
        // here, before FinishWizard uses it.
        if (TWizardStepFrame* stepFrame = VisibleStepFrame()) {
            if (auto* scripts = dynamic_cast<IWizardStepScriptsFrame*>(stepFrame))
                mCurrentSettings.Scripts = scripts->Scripts();
            else if (auto* notification = dynamic_cast<IWizardStepClientNotificationFrame*>(stepFrame))
                mCurrentSettings.NotificationTemplate = notification->NotificationTemplate();
        }
        FinishWizard();
        break;
    }
}

void TQuorvaneConfiguration2014WizardForm::Button_BackClick() {
    GoBack();
}

// ---- Closing -----------------------------------------------------------------------------------------------

bool TQuorvaneConfiguration2014WizardForm::CloseQuery() {
    QString question;
    switch (mCloseQuery) {
    case eCloseQueryNone:
        return true;
    case eCloseQueryNewRun:
        // With only the first page in the list nothing would be lost: one page closes silently,
        // two or more bring up the question.
        if (mStepFrames.size() < 2)
            return true;
        question = QStringLiteral("The installation is not finished. Are you sure you want to exit?");
        break;
    // An update closes without a question only if all six compared parts equal the reference:
    // flags, number settings, notification template, data source fields, data source settings and
    // scripts. One difference, such as a stored script change, is enough to ask. Without a
    // reference record the question is asked as well.
    case eCloseQueryUpdateRun:
        // Only what the pages have stored counts.
        if (mExistingSettings && mCurrentSettings.AutoUpdateFlags == mExistingSettings->AutoUpdateFlags &&
            SameIdentifierValueArray(mCurrentSettings.NumberSettings, mExistingSettings->NumberSettings) &&
            SameNotificationTemplateRecord(mCurrentSettings.NotificationTemplate,
                                           mExistingSettings->NotificationTemplate) &&
            SameDatasourceFieldArray(mCurrentSettings.DatasourceFields, mExistingSettings->DatasourceFields) &&
            SameIdentifierValueArray(mCurrentSettings.DatasourceSettings, mExistingSettings->DatasourceSettings) &&
            SameScriptArray(mCurrentSettings.Scripts, mExistingSettings->Scripts))
            return true;
        question = QStringLiteral("You have not finished changing the settings. Are you sure you want to exit?");
        break;
    }
    // Only Yes lets the window close; any other result keeps it open.
    return TDialogService::ShowMessage(this, {eDialogConfirmation, windowTitle(), Translate(question),
                                              QMessageBox::Yes | QMessageBox::No}) == QMessageBox::Yes;
}

// Does not call the QDialog version, which would call reject() and so, through the override below,
// close() again.
void TQuorvaneConfiguration2014WizardForm::closeEvent(QCloseEvent* aEvent) {
    if (!CloseQuery()) {
        aEvent->ignore();
        return;
    }
    aEvent->accept();
    // Ends the modal state with a result. done() is called directly because reject() leads back to
    // close().
    done(QDialog::Rejected);
}

void TQuorvaneConfiguration2014WizardForm::reject() {
    // QDialog's own reject() ends the dialog without a close event, so CloseQuery would be
    // bypassed.
    close();
}

// ---- Window ------------------------------------------------------------------------------------------------

void TQuorvaneConfiguration2014WizardForm::changeEvent(QEvent* aEvent) {
    QDialog::changeEvent(aEvent);
    // setPalette() below causes a change event of its own, of another type, which ends here and so
    // does not repeat the work.
    if (aEvent->type() != QEvent::ActivationChange)
        return;
    QPalette background = palette();
    background.setColor(QPalette::Window, isActiveWindow() ? cActiveBackground : cInactiveBackground);
    setPalette(background);
}

// Follows size changes of the two panels. The panel already has its new size when the event
// arrives, so width() and height() can be used directly.
bool TQuorvaneConfiguration2014WizardForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aEvent->type() == QEvent::Resize) {
        if (aWatched == mPanelMain) {
            // The pages fill the page area.
            for (TWizardStepFrame* stepFrame : mStepFrames)
                stepFrame->setGeometry(0, 0, mPanelMain->width(), mPanelMain->height());
        } else if (aWatched == mPanelBottom) {
            LayOutButtons();
        }
    }
    // The event is only observed: the panel still gets it unless the base class filters it out.
    return QDialog::eventFilter(aWatched, aEvent);
}

// ---- Events ------------------------------------------------------------------------------------------------

QString TQuorvaneConfiguration2014WizardForm::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

quint16 TQuorvaneConfiguration2014WizardForm::FireGetCurrentLanguageIdEvent() {
    // Calling an empty std::function throws, so a fixed id is returned while the owner has set no
    // event.
    return mGetCurrentLanguageIdEvent ? mGetCurrentLanguageIdEvent(this) : quint16(9);
}
