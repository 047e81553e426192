#pragma once

#include "Unit_HelpPdfImage.h"
#include "Unit_WizardStepFrame.h"

#include <QStringList>

#include <vector>

class QLabel;

// aText with its first "$Application" replaced by aHeader; a second one stays.
QString ReplaceFirstApplication(const QString& aText, const QString& aHeader);

enum TDataSourceSettingsFrameStateEnum {
    eDataSourceSettingsFrameStateIdle,
    eDataSourceSettingsFrameStateWaitingForInfo,
    eDataSourceSettingsFrameStateWaitingForData
};

// One string list per sample row.
using TStringArrayArray = std::vector<QStringList>;

// The base of every data-source settings page: the wizard step in which the user enters how one data-source kind
// is reached. It owns the page's state (idle, waiting for an info or a data answer), the state line with its dot
// animation, the test read that Next starts and whose sample fields and rows the wizard builds its fields step
// from, the info request some pages send, the header naming the kind, and the help icon. A member page adds its
// controls and the settings it writes and reads back.
class TWizardStepDataSourceSettingsFrame : public TWizardStepFrame {
public:
    TWizardStepDataSourceSettingsFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                       const QString& aDatasourceHeader);

    QString DatasourceIdentifier() const { return mDatasourceIdentifier; }
    TDataSourceSettingsFrameStateEnum State() const { return mState; }
    void SetState(TDataSourceSettingsFrameStateEnum aState) { mState = aState; }
    // Copies of the fields and rows of the last successful test read.
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray PreviewFields() const;
    TStringArrayArray PreviewRows() const;
    // The page's data source was replaced: the wizard forgets what it built from the old one.
    void SetOnDatasourceClear(TNotifyEvent aEvent) { mDatasourceClearEvent = std::move(aEvent); }
    // Where the keyboard goes when the page is shown: the first input in tab order that is still empty, else the
    // first input; nullptr on a page without inputs.
    QWidget* FirstInput() const;

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    void SetHeaderCaption(const QString& aCaption) override;
    TQuorvane2014ConfigurationStepEnum StepType() const override {
        return eQuorvane2014ConfigurationStepDatasourceSettings;
    }
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    // Starts the test read when no request is pending; always false: the page moves the wizard on itself when
    // the test read succeeds.
    bool FinishConfiguration() override;
    void Initialize() override;
    // Focuses FirstInput, its text selected, so that typing starts there.
    void InitializeFocus() override;
    void SecondTick() override;

    // ---- New operations, in slot order ----
    // A test read of GetPreviewRowCount rows with the page's settings.
    virtual void StartDatasourceCheck();
    // Asks the data source for the list named aInfo.
    virtual void RequestDatasourceInfo(const QString& aInfo);
    // The help PDF in the program's "applications" folder when the preset names none.
    virtual QString GetDefaultHelpPdf() const { return QString(); }
    virtual int GetPreviewRowCount() const { return 50; }
    // Settings that a successful test read returned.
    virtual void ApplyReturnedSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
        Q_UNUSED(aSettings)
    }
    virtual QString GetDataReadText();
    virtual int GetStateLabelTop() const;
    virtual TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const { return {}; }
    virtual void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
        Q_UNUSED(aValue)
    }

protected:
    // Moves the state line to aLeft, aTop and shows aText there.
    void ShowStateTextAt(const QString& aText, bool aAnimated, int aLeft, int aTop);
    // Moves the state line, its text as it is.
    void MoveStateText(int aLeft, int aTop);
    // The animated, translated "Checking $Application" with the kind's header, at left 12 and aTop: what a member page
    // shows below its inputs while its test read runs.
    void ShowCheckingTextAt(int aTop);
    // An animated text gains a dot every second, up to four, and starts again.
    void SetStateText(const QString& aText, bool aAnimated);
    void ClearPreviewFields() { mPreviewFields.clear(); }
    void ClearPreviewRows() { mPreviewRows.clear(); }
    void FireDatasourceClearEvent();

    void resizeEvent(QResizeEvent* aEvent) override;
    // A page left while it waits forgets the request: its answer can no longer reach it, and Next on the page
    // must start a new one.
    void hideEvent(QHideEvent* aEvent) override;

    const QString mDatasourceIdentifier;
    const QString mDatasourceHeader;
    TDataSourceSettingsFrameStateEnum mState = eDataSourceSettingsFrameStateIdle;
    // The last info asked for.
    QString mWaitingForInfo;

private:
    void ShowError(const QString& aText);

    QString mStateLabel;
    // -1: the state text is static; 0 to 4: the dots shown behind it.
    int mStateLabelDots = -1;
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray mPreviewFields;
    TStringArrayArray mPreviewRows;
    TNotifyEvent mDatasourceClearEvent;

    QLabel* mLabelState;
    THelpPdfImage* mImageHelpPdf;
};
