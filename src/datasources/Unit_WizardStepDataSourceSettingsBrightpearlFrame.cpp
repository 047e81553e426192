/*
 * Settings page with three text inputs and a list of domains that is not known in advance but
 * requested from the data source. Initialize sends the request, DatasourceRequestInfoResponse
 * receives the answer, and FillDomains turns it into list items. The stored domain waits in
 * mSettingDomain until that answer arrives, because there is nothing to select before.
 * ReadyToProceed needs the three texts and a selected domain, so the page stays incomplete until
 * the list has been filled.
 */
#include "Unit_WizardStepDataSourceSettingsBrightpearlFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Serves both as the name of the request and as the mark by which its answer is recognised in
// mWaitingForInfo.
const QString cDomains = QStringLiteral("Domains");
constexpr int cInputLeft = 104;
// The list ends at 129 + 21 = 150, so the state line starts 9 pixels below it.
constexpr int cStateTop = 159;

} // namespace

TWizardStepDataSourceSettingsBrightpearlFrame::TWizardStepDataSourceSettingsBrightpearlFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelReference(MakeCaption(this, QStringLiteral("Label_Reference"), 12, 51)),
      mEditReference(MakeSettingEdit(this, QStringLiteral("Edit_Reference"), QRect(cInputLeft, 48, 313, 21))),
      mLabelToken(MakeCaption(this, QStringLiteral("Label_Token"), 12, 78)),
      mEditToken(MakeSettingEdit(this, QStringLiteral("Edit_Token"), QRect(cInputLeft, 75, 313, 21), true)),
      mLabelAccount(MakeCaption(this, QStringLiteral("Label_Account"), 12, 105)),
      mEditAccount(MakeSettingEdit(this, QStringLiteral("Edit_Account"), QRect(cInputLeft, 102, 313, 21))),
      mLabelDomain(MakeCaption(this, QStringLiteral("Label_Domain"), 12, 132)),
      mComboBoxDomain(MakeDropDownList(this, QStringLiteral("ComboBox_Domain"), QRect(cInputLeft, 129, 313, 21))) {
    // The list is not connected: readiness depends on whether a domain is selected, not on which
    // one, and the user can change the choice but not clear it.
    for (QLineEdit* edit : {mEditReference, mEditToken, mEditAccount})
        connect(edit, &QLineEdit::textChanged, this, [this] { FireStateChangedEvent(); });
}

void TWizardStepDataSourceSettingsBrightpearlFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetCaption(mLabelReference, QStringLiteral("Reference"));
    SetCaption(mLabelToken, FireTranslateEvent(QStringLiteral("Token")));
    SetCaption(mLabelAccount, QStringLiteral("Account"));
    SetCaption(mLabelDomain, QStringLiteral("Domain"));
    // Fitted after the captions are set, since it is the new texts that have to fit beside the
    // inputs.
    FitInputColumn({mLabelReference, mLabelToken, mLabelAccount, mLabelDomain},
                   {{mEditReference, cInputLeft},
                    {mEditToken, cInputLeft},
                    {mEditAccount, cInputLeft},
                    {mComboBoxDomain, cInputLeft}},
                   cInputLeft);
}

bool TWizardStepDataSourceSettingsBrightpearlFrame::ReadyToProceed() const {
    return !mEditReference->text().isEmpty() && !mEditToken->text().isEmpty() && !mEditAccount->text().isEmpty() &&
           mComboBoxDomain->currentIndex() >= 0;
}

void TWizardStepDataSourceSettingsBrightpearlFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                                  const TJsonValue* aInfoResult) {
    // An answer to another request leaves the list alone and goes straight to the base class.
    if (mWaitingForInfo == cDomains) {
        // Clearing, adding and selecting would each signal a change of index; the blocker keeps
        // these quiet until the block ends, before the base class handles the answer.
        const QSignalBlocker blocker(mComboBoxDomain);
        // Emptied first, so that a repeated request replaces the names instead of adding them a
        // second time.
        mComboBoxDomain->clear();
        // Without its domains the page cannot be finished: the user is told why.
        if (!aFailReason.isEmpty())
            ShowStateTextAt(aFailReason, false, 12, cStateTop);
        else if (!FillDomains(aInfoResult))
            ShowStateTextAt(FireTranslateEvent(QStringLiteral("An error occurred while executing this request")), false,
                            12, cStateTop);
        // With the names A, B and C, a stored B selects index 1, while a stored b or an unknown
        // name falls back to index 0. An empty list gives -1, which keeps ReadyToProceed false.
        const int stored = mComboBoxDomain->findText(mSettingDomain, Qt::MatchExactly | Qt::MatchCaseSensitive);
        mComboBoxDomain->setCurrentIndex(stored >= 0 ? stored : (mComboBoxDomain->count() > 0 ? 0 : -1));
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

bool TWizardStepDataSourceSettingsBrightpearlFrame::FillDomains(const TJsonValue* aInfoResult) {
    // A null aInfoResult is treated like an answer without the array.
    const TJsonValue* domains = aInfoResult != nullptr ? aInfoResult->Find(QStringLiteral("Result")) : nullptr;
    if (domains == nullptr || !domains->IsArray())
        return false;
    for (const TJsonValue& domain : domains->Items()) {
        // A number is accepted as a name and shown by its text.
        if (!domain.IsString() && !domain.IsNumber())
            return false;
        mComboBoxDomain->addItem(domain.Text());
    }
    return true;
}

void TWizardStepDataSourceSettingsBrightpearlFrame::Initialize() {
    TWizardStepDataSourceSettingsFrame::Initialize();
    RequestDatasourceInfo(cDomains);
}

// Asks only when the frame is idle and the list is empty, so a running request is not doubled and
// a filled list keeps the user's choice.
void TWizardStepDataSourceSettingsBrightpearlFrame::InitializeFocus() {
    TWizardStepDataSourceSettingsFrame::InitializeFocus();
    if (mState == eDataSourceSettingsFrameStateIdle && mComboBoxDomain->count() == 0)
        RequestDatasourceInfo(cDomains);
}

void TWizardStepDataSourceSettingsBrightpearlFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(cStateTop);
}

// Domain is sent as the name shown in the list, the same text that findText later looks up;
// without a selection it is empty.
TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsBrightpearlFrame::DatasourceSettings() const {
    return {
        {QStringLiteral("AppReference"), mEditReference->text()},
        {QStringLiteral("AppToken"), mEditToken->text()},
        {QStringLiteral("Account"), mEditAccount->text()},
        {QStringLiteral("Domain"), mComboBoxDomain->currentIndex() >= 0 ? mComboBoxDomain->currentText() : QString()}};
}

void TWizardStepDataSourceSettingsBrightpearlFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditReference->setText(GetIdentifierValue(aValue, QStringLiteral("AppReference"), QString()).toString());
    mEditToken->setText(GetIdentifierValue(aValue, QStringLiteral("AppToken"), QString()).toString());
    mEditAccount->setText(GetIdentifierValue(aValue, QStringLiteral("Account"), QString()).toString());
    // Only remembered here: the selection is made when the answer to the domains request is
    // handled, so the settings have to be set before that.
    mSettingDomain = GetIdentifierValue(aValue, QStringLiteral("Domain"), QString()).toString();
    FireStateChangedEvent();
}
