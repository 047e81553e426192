#pragma once

#include "Unit_FormSupport.h"
#include "Unit_Quorvane2014CommunicationApi.h"
#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTextEdit;
class TKeyPressPanel;

// What the configuration window takes from the system; empty members take the system's own.
struct TConfigurationFormSystem {
    // Milliseconds since the system started, as 32 bits that wrap after 49.7 days.
    std::function<quint32()> TickCount;
    // The local time now, in the local time zone (its offset gives UTC).
    std::function<QDateTime()> Now;
    // Where the manual and the updater lie beside the program.
    QString ProgramFolder;
    // Runs aProgram with aArguments with administrator rights, not waiting for it.
    std::function<void(const QString& aProgram, const QStringList& aArguments)> RunElevated;
};

// The tool's main window while the user is signed in: a menu of recognitions and unlinked scripts on the left, the
// selected item, or general information, on the right, and a bar with the state of the cloud connection and of the
// local service at the bottom. It keeps no recognition data: it asks its owner through the query events whenever
// it paints, and every user action leaves it through an event.
class TQuorvaneConfiguration2014ConfigurationForm : public QWidget {
public:
    // Posted to the message handler when the user signs out.
    static constexpr int cSignOutMessage = 4024;
    // The local service's state when it runs (the service states count 1 stopped to 7 paused, 0 unknown).
    static constexpr quint32 cServiceRunning = 4;

    explicit TQuorvaneConfiguration2014ConfigurationForm(TConfigurationFormSystem aSystem = {});
    ~TQuorvaneConfiguration2014ConfigurationForm() override;

    // Adds the bottom links of the menu; once, after the events are set.
    void Initialize();
    // Shows the window in front with general information selected.
    void StateSignedIn();
    void StateSignedOut();
    void LanguageChanged();
    // Rebuilds the menu from the owner's list and drops a selection that no longer exists.
    void RepaintReplicators();
    // A recognition (aScriptIndex -1), an unlinked script ("DefaultScripts" and its index) or, with an empty id,
    // general information.
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex);
    // The local service reported progress of that recognition.
    void IntegrationStateChanged(const QString& aIntegrationGuid);
    // Shown in the recognition's fail-reason line while that recognition is shown.
    void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage);
    void RepaintOpenClient();
    // The state bar.
    void SelvorStateChanged();
    void ZARNStateChanged();
    void ZARNMessageReceived();
    void ZARNStartGracePeriod();
    void SecondTick();

    QObject* MessageHandler() const { return mMessageHandler; }
    void SetMessageHandler(QObject* aMessageHandler) { mMessageHandler = aMessageHandler; }
    QString SelectedReplicatorId() const { return mSelectedReplicatorId; }
    int SelectedScriptIndex() const { return mSelectedScriptIndex; }

    void SetOnSelvorReset(TNotifyEvent aEvent) { mSelvorResetEvent = std::move(aEvent); }
    void SetOnGetClientInstalled(TGetBooleanEvent aEvent) { mGetClientInstalledEvent = std::move(aEvent); }
    void SetOnGetCurrentLanguageId(TGetLangIdEvent aEvent) { mGetCurrentLanguageIdEvent = std::move(aEvent); }
    void SetOnGetDatasourceSummary(TGetDatasourceSummaryEvent aEvent) {
        mGetDatasourceSummaryEvent = std::move(aEvent);
    }
    void SetOnGetDatasourceTypeLiveSearchMethod(TStringToBooleanEvent aEvent) {
        mGetDatasourceTypeLiveSearchMethodEvent = std::move(aEvent);
    }
    void SetOnGetSelvorState(TGetSelvorStateEvent aEvent) { mGetSelvorStateEvent = std::move(aEvent); }
    void SetOnGetSelvorTimeDifference(TGetDateTimeEvent aEvent) { mGetSelvorTimeDifferenceEvent = std::move(aEvent); }
    void SetOnGetInstalledProgramVersion(TGetStringEvent aEvent) {
        mGetInstalledProgramVersionEvent = std::move(aEvent);
    }
    void SetOnGetIntegrationState(TGetZARNIntegrationProgressInfoRecordEvent aEvent) {
        mGetIntegrationStateEvent = std::move(aEvent);
    }
    void SetOnGetReplicatorCount(TGetIntegerEvent aEvent) { mGetReplicatorCountEvent = std::move(aEvent); }
    void SetOnGetReplicatorId(TIntegerToStringEvent aEvent) { mGetReplicatorIdEvent = std::move(aEvent); }
    void SetOnGetReplicatorInfoRecord(TStringToReplicatorInfoRecordEvent aEvent) {
        mGetReplicatorInfoRecordEvent = std::move(aEvent);
    }
    void SetOnGetZARNSignedInAs(TGetStringEvent aEvent) { mGetZARNSignedInAsEvent = std::move(aEvent); }
    void SetOnGetZARNState(TGetDWordEvent aEvent) { mGetZARNStateEvent = std::move(aEvent); }
    void SetOnGetSigninResultBetaVersions(TGetStringEvent aEvent) {
        mGetSigninResultBetaVersionsEvent = std::move(aEvent);
    }
    void SetOnGetSigninResultCurrentVersion(TGetStringEvent aEvent) {
        mGetSigninResultCurrentVersionEvent = std::move(aEvent);
    }
    void SetOnGetSigninResultCurrentVersionUpdateLink(TGetStringEvent aEvent) {
        mGetSigninResultCurrentVersionUpdateLinkEvent = std::move(aEvent);
    }
    void SetOnGetSigninResultEmail(TGetStringEvent aEvent) { mGetSigninResultEmailEvent = std::move(aEvent); }
    void SetOnGetSigninResultTenantName(TGetStringEvent aEvent) { mGetSigninResultTenantNameEvent = std::move(aEvent); }
    void SetOnGetSigninResultUserName(TGetStringEvent aEvent) { mGetSigninResultUserNameEvent = std::move(aEvent); }
    void SetOnInstallClient(TNotifyEvent aEvent) { mInstallClientEvent = std::move(aEvent); }
    void SetOnOpenLocationInfoForm(TOpenLocationInfoFormEvent aEvent) {
        mOpenLocationInfoFormEvent = std::move(aEvent);
    }
    void SetOnOpenReplicatorNameForm(TOpenReplicatorNameFormEvent aEvent) {
        mOpenReplicatorNameFormEvent = std::move(aEvent);
    }
    void SetOnOpenSynchronizationInfoForm(TOpenSynchronizationInfoFormEvent aEvent) {
        mOpenSynchronizationInfoFormEvent = std::move(aEvent);
    }
    void SetOnOpenWizardFormRecognition(TOpenWizardFormRecognitionEvent aEvent) {
        mOpenWizardFormRecognitionEvent = std::move(aEvent);
    }
    void SetOnOpenWizardFormScript(TOpenWizardFormScriptEvent aEvent) {
        mOpenWizardFormScriptEvent = std::move(aEvent);
    }
    void SetOnReplicatorDelete(TStringEvent aEvent) { mReplicatorDeleteEvent = std::move(aEvent); }
    void SetOnReplicatorEnable(TStringBooleanEvent aEvent) { mReplicatorEnableEvent = std::move(aEvent); }
    void SetOnReplicatorSynchronize(TStringEvent aEvent) { mReplicatorSynchronizeEvent = std::move(aEvent); }
    void SetOnRunClient(TNotifyEvent aEvent) { mRunClientEvent = std::move(aEvent); }
    void SetOnScriptEnable(TStringIntegerBooleanEvent aEvent) { mScriptEnableEvent = std::move(aEvent); }
    void SetOnSetCurrentLanguageId(TLangIdEvent aEvent) { mSetCurrentLanguageIdEvent = std::move(aEvent); }
    void SetOnSetReplicatorInfoRecord(TReplicatorInfoRecordEvent aEvent) {
        mSetReplicatorInfoRecordEvent = std::move(aEvent);
    }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }
    void SetOnUpdateApplication(TNotifyEvent aEvent) { mUpdateApplicationEvent = std::move(aEvent); }

protected:
    void closeEvent(QCloseEvent* aEvent) override;

private:
    // One section of the recognition panel: header, "Configure" link and the line under them.
    struct TSection {
        QLabel* Header = nullptr;
        TKeyPressPanel* Configure = nullptr;
        QFrame* Bevel = nullptr;
        void MoveTo(int aTop) const;
        void SetVisible(bool aVisible) const;
    };

    // Building.
    void CreateMenu();
    void CreateHeader();
    void CreateGeneralInformationPanel();
    void CreateReplicatorPanel();
    void CreateUnlinkedScriptPanel();
    void CreateStateBar();
    TSection CreateSection(QWidget* aPanel, const QString& aHeaderName, TKeyPressPanel* aConfigure);
    TKeyPressPanel* CreateMenuLink(const QString& aName, const QPoint& aPosition, const std::function<void()>& aAction);
    TKeyPressPanel* CreatePanelLink(QWidget* aPanel, const QString& aName, const QPoint& aPosition,
                                    const std::function<void()>& aAction);
    TKeyPressPanel* CreateMenuEntry(QWidget* aParent, const QString& aName, int aTop);
    void SetLinkCaptionRightAligned(TKeyPressPanel* aLink, const QString& aCaption, int aRight);

    // Asking and telling the owner.
    QString Translate(const QString& aText);
    TQuorvane2014CommunicationEventReplicatorInfoRecord ReplicatorInfoRecord(const QString& aReplicatorId);
    QString ThisComputerName() const;
    double LocalNow() const;
    double UtcNow() const;

    // Menu and selection.
    void ShowGeneralInformation();
    void ShowReplicator(const QString& aReplicatorId);
    void ShowUnlinkedScript(int aScriptIndex);
    // Takes the item as the selection; true when it is another item than before.
    bool SetSelection(const QString& aReplicatorId, int aScriptIndex);
    void ShowPanel(QWidget* aPanel, int aTabHeaderTag);
    void RefreshTabHeader();
    // The look of the menu's entries from the selection, the keyboard focus and the mouse: of all, or of aEntry only.
    void RefreshMenuHighlight(TKeyPressPanel* aEntry = nullptr);
    void MenuEntryClick(TKeyPressPanel* aEntry);
    QString OpenClientCaption();
    void LayOutMenuLinks();

    // Recognition and script panels.
    void ShowReplicatorDetails();
    void AddTemplateLine(const QString& aText, bool aBold);
    int FillActionLines(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts, int aTop);
    void ShowSynchronizationState(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord);
    void ShowSynchronizationMessage();
    void ShowNextSynchronization(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord);
    QString FormatProgress(const QString& aText, const TZARNIntegrationProgressInfoRecord& aProgress);
    QString FormatTimeUntil(double aNextUpdate);
    QString FormatSynchronizedAge(double aSynchronizedTimeStamp);
    void ShowScriptDetails();
    void DeleteReplicatorClick();
    void DeleteScriptClick();

    // General information and state bar.
    void RefreshVersionInfo();
    void LayOutGeneralInformation();
    void RefreshZARNState();
    void ShowZARNState(const QString& aText, bool aRed, bool aEnabled, const QString& aButtonCaption, int aButtonTag);
    void ZARNStartClick();
    void ShowManual();
    void VisitWebsite();

    TConfigurationFormSystem mSystem;

    QPointer<QObject> mMessageHandler;
    QString mSelectedReplicatorId;
    int mSelectedScriptIndex = -1;
    // The error of the last "Synchronize now" of the selected recognition; empty when there is none to show.
    QString mSynchronizationMessage;
    TKeyPressPanel* mMenuGeneralInformation = nullptr;
    // Holds the entries of the recognitions and scripts.
    QWidget* mMenuEntries = nullptr;
    std::vector<TKeyPressPanel*> mMenuReplicatorPanels;
    std::vector<TKeyPressPanel*> mMenuCallFieldScriptPanels;
    // Tick counts of the start of the last grace period and of the last message; none until the first.
    std::optional<quint32> mZARNGraceTick;
    std::optional<quint32> mZARNLastMessageTick;
    TKeyPressPanel* mActionAddCallFieldScript = nullptr;
    TKeyPressPanel* mActionAddReplicator = nullptr;
    TKeyPressPanel* mActionOpenClient = nullptr;
    TKeyPressPanel* mActionOpenManual = nullptr;
    TKeyPressPanel* mActionVisitWebsite = nullptr;
    TKeyPressPanel* mActionSignOut = nullptr;
    TKeyPressPanel* mActionUpdate = nullptr;
    TKeyPressPanel* mActionReplicatorRename = nullptr;
    TKeyPressPanel* mActionReplicatorSourceInfo = nullptr;
    TKeyPressPanel* mActionReplicatorLocationInfo = nullptr;
    TKeyPressPanel* mActionReplicatorClientNotification = nullptr;
    TKeyPressPanel* mActionReplicatorScriptsInfo = nullptr;
    TKeyPressPanel* mActionReplicatorSynchronizationInfo = nullptr;
    TKeyPressPanel* mActionCallFieldScriptInfo = nullptr;

    TNotifyEvent mSelvorResetEvent;
    TGetBooleanEvent mGetClientInstalledEvent;
    TGetLangIdEvent mGetCurrentLanguageIdEvent;
    TGetDatasourceSummaryEvent mGetDatasourceSummaryEvent;
    TStringToBooleanEvent mGetDatasourceTypeLiveSearchMethodEvent;
    TGetSelvorStateEvent mGetSelvorStateEvent;
    TGetDateTimeEvent mGetSelvorTimeDifferenceEvent;
    TGetStringEvent mGetInstalledProgramVersionEvent;
    TGetZARNIntegrationProgressInfoRecordEvent mGetIntegrationStateEvent;
    TGetIntegerEvent mGetReplicatorCountEvent;
    TIntegerToStringEvent mGetReplicatorIdEvent;
    TStringToReplicatorInfoRecordEvent mGetReplicatorInfoRecordEvent;
    TGetStringEvent mGetZARNSignedInAsEvent;
    TGetDWordEvent mGetZARNStateEvent;
    TGetStringEvent mGetSigninResultBetaVersionsEvent;
    TGetStringEvent mGetSigninResultCurrentVersionEvent;
    TGetStringEvent mGetSigninResultCurrentVersionUpdateLinkEvent;
    TGetStringEvent mGetSigninResultEmailEvent;
    TGetStringEvent mGetSigninResultTenantNameEvent;
    TGetStringEvent mGetSigninResultUserNameEvent;
    TNotifyEvent mInstallClientEvent;
    TOpenLocationInfoFormEvent mOpenLocationInfoFormEvent;
    TOpenReplicatorNameFormEvent mOpenReplicatorNameFormEvent;
    TOpenSynchronizationInfoFormEvent mOpenSynchronizationInfoFormEvent;
    TOpenWizardFormRecognitionEvent mOpenWizardFormRecognitionEvent;
    TOpenWizardFormScriptEvent mOpenWizardFormScriptEvent;
    TStringEvent mReplicatorDeleteEvent;
    TStringBooleanEvent mReplicatorEnableEvent;
    TStringEvent mReplicatorSynchronizeEvent;
    TNotifyEvent mRunClientEvent;
    TStringIntegerBooleanEvent mScriptEnableEvent;
    TLangIdEvent mSetCurrentLanguageIdEvent;
    TReplicatorInfoRecordEvent mSetReplicatorInfoRecordEvent;
    TStringToStringEvent mTranslateEvent;
    TNotifyEvent mUpdateApplicationEvent;

    // Controls.
    QWidget* mPanelMenu = nullptr;
    QLabel* mImageAddReplicator = nullptr;
    QLabel* mImageAddCallFieldScript = nullptr;
    QLabel* mImageOpenManual = nullptr;
    QLabel* mImageVisitWebsite = nullptr;
    QLabel* mImageOpenClient = nullptr;
    QLabel* mLabelTabHeader = nullptr;
    QLabel* mLabelUserName = nullptr;
    QLabel* mLabelUserId = nullptr;
    QWidget* mPanelGeneralInformation = nullptr;
    QWidget* mPanelReplicatorSettings = nullptr;
    QWidget* mPanelUnlinkedScript = nullptr;

    QLabel* mLabelGeneralInformationApplication = nullptr;
    QLabel* mLabelGeneralInformationApplicationUpToDate = nullptr;
    QLabel* mLabelGeneralInformationCompany = nullptr;
    QLabel* mLabelGeneralInformationCompanyName = nullptr;
    QLabel* mImageGeneralInformationCompany = nullptr;
    QLabel* mImageGeneralInformationLanguage = nullptr;
    QComboBox* mComboBoxGeneralInformationLanguage = nullptr;

    TSection mSourceInfoSection;
    QLabel* mLabelReplicatorSourceInfo = nullptr;
    QLabel* mLabelReplicatorSourceInfoCannotModify = nullptr;
    TSection mLocationInfoSection;
    QLabel* mLabelReplicatorAreaCode = nullptr;
    QLabel* mLabelReplicatorAreaCodeValue = nullptr;
    QLabel* mLabelReplicatorCountryCode = nullptr;
    QLabel* mLabelReplicatorCountryCodeValue = nullptr;
    TSection mClientNotificationSection;
    QTextEdit* mRichEditReplicatorClientNotification = nullptr;
    TSection mActionSection;
    QWidget* mPanelReplicatorActionLines = nullptr;
    TSection mSynchronizationInfoSection;
    QLabel* mLabelReplicatorSynchronizationRecordsFound = nullptr;
    QLabel* mLabelReplicatorNextSynchronization = nullptr;
    QLabel* mLabelReplicatorFailReason = nullptr;
    QPushButton* mButtonReplicatorSynchronizeNow = nullptr;
    QPushButton* mBitBtnReplicatorDelete = nullptr;
    QPushButton* mButtonReplicatorEnable = nullptr;

    TSection mCallFieldScriptInfoSection;
    QPlainTextEdit* mMemoCallFieldScriptSettings = nullptr;
    QPushButton* mButtonScriptEnable = nullptr;
    QPushButton* mBitBtnCallFieldScriptDelete = nullptr;

    QFrame* mPanelZARNState = nullptr;
    QLabel* mLabelSelvorState = nullptr;
    QPushButton* mButtonSelvorReset = nullptr;
    QLabel* mLabelZARNState = nullptr;
    QPushButton* mButtonZARNStart = nullptr;
};
