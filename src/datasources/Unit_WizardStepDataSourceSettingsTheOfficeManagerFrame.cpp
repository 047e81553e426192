/*
 * Edits the four settings of one data source and can ask that source for the fourth, the custom
 * phone fields. A text change in an edit runs SettingEditChanged, which reports the new state and
 * enables the detection button under the same condition as going on. A click on that button sends
 * a request whose answer arrives in DatasourceRequestInfoResponse, matched through
 * mWaitingForInfo. A good answer is written into the edit, from where DatasourceSettings reads it
 * like typed text; the edits are the only store of the values.
 */
#include "Unit_WizardStepDataSourceSettingsTheOfficeManagerFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Both names the request and is compared with mWaitingForInfo when an answer arrives, so the two
// uses must keep the same text.
const QString cPhoneFields = QStringLiteral("PhoneFields");
constexpr int cInputLeft = 144;
// Six pixels past the custom phone fields edit, which ends at 144 + 313 = 457; with its width of
// 75 the button ends at 538, level with the 394 wide edits above (144 + 394).
constexpr int cButtonLeft = 463;
// Six pixels below the button, the lowest control of the page (129 + 24 = 153).
constexpr int cStateTop = 159;

} // namespace

TWizardStepDataSourceSettingsTheOfficeManagerFrame::TWizardStepDataSourceSettingsTheOfficeManagerFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelTenantApiGuid(MakeCaption(this, QStringLiteral("Label_TenantApiGuid"), 12, 51)),
      mEditTenantApiGuid(
          MakeSettingEdit(this, QStringLiteral("Edit_TenantApiGuid"), QRect(cInputLeft, 48, 394, 21), true)),
      mLabelUserApiGuid(MakeCaption(this, QStringLiteral("Label_UserApiGuid"), 12, 78)),
      mEditUserApiGuid(MakeSettingEdit(this, QStringLiteral("Edit_UserApiGuid"), QRect(cInputLeft, 75, 394, 21), true)),
      mLabelDomain(MakeCaption(this, QStringLiteral("Label_Domain"), 12, 105)),
      mEditDomain(MakeSettingEdit(this, QStringLiteral("Edit_Domain"), QRect(cInputLeft, 102, 394, 21))),
      mLabelCustomPhoneFields(MakeCaption(this, QStringLiteral("Label_CustomPhoneFields"), 12, 132)),
      mEditCustomPhoneFields(
          MakeSettingEdit(this, QStringLiteral("Edit_CustomPhoneFields"), QRect(cInputLeft, 129, 313, 21))),
      mButtonGetDefaultCustomPhoneFields(
          MakeButton(this, QStringLiteral("Button_GetDefaultCustomPhoneFields"), QRect(cButtonLeft, 129, 75, 24))) {
    mEditDomain->setPlaceholderText(QStringLiteral("<domain>.theofficemanager.com"));
    mEditCustomPhoneFields->setPlaceholderText(QStringLiteral("eg: f200,f812"));
    mButtonGetDefaultCustomPhoneFields->setEnabled(false);
    for (QLineEdit* edit : {mEditTenantApiGuid, mEditUserApiGuid, mEditDomain, mEditCustomPhoneFields})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    connect(mButtonGetDefaultCustomPhoneFields, &QPushButton::clicked, this,
            [this] { RequestDatasourceInfo(cPhoneFields); });
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetCaption(mLabelTenantApiGuid, QStringLiteral("Tenant API GUID"));
    SetCaption(mLabelUserApiGuid, QStringLiteral("User API GUID"));
    SetCaption(mLabelDomain, FireTranslateEvent(QStringLiteral("Domain")));
    SetCaption(mLabelCustomPhoneFields,
               FireTranslateEvent(QStringLiteral("Custom phone fields")) + QStringLiteral(" *"));
    // The left edges passed are the constants and not the current positions, so each change of
    // language starts from the same figures.
    FitInputColumn({mLabelTenantApiGuid, mLabelUserApiGuid, mLabelDomain, mLabelCustomPhoneFields},
                   {{mEditTenantApiGuid, cInputLeft},
                    {mEditUserApiGuid, cInputLeft},
                    {mEditDomain, cInputLeft},
                    {mEditCustomPhoneFields, cInputLeft},
                    {mButtonGetDefaultCustomPhoneFields, cButtonLeft}},
                   cInputLeft);
    SetButtonTextAtLeft(mButtonGetDefaultCustomPhoneFields, QStringLiteral("Auto-detect"), 75);
}

bool TWizardStepDataSourceSettingsTheOfficeManagerFrame::ReadyToProceed() const {
    // The custom phone fields may stay empty. Text is not trimmed, so a single space counts as
    // filled in.
    return !mEditTenantApiGuid->text().isEmpty() && !mEditUserApiGuid->text().isEmpty() &&
           !mEditDomain->text().isEmpty();
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::SettingEditChanged() {
    FireStateChangedEvent();
    mButtonGetDefaultCustomPhoneFields->setEnabled(ReadyToProceed());
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                                       const TJsonValue* aInfoResult) {
    // The answer does not name its request, so mWaitingForInfo has to tell; an answer to another
    // request goes only to the base class.
    if (mWaitingForInfo == cPhoneFields) {
        const TJsonValue* fields = aInfoResult != nullptr ? aInfoResult->Find(QStringLiteral("Result")) : nullptr;
        // A failed detection keeps what the user typed and says why.
        if (!aFailReason.isEmpty()) {
            ShowStateTextAt(aFailReason, false, 12, cStateTop);
        } else if (fields == nullptr || !fields->IsString()) {
            // Reached without a fail reason when the result is null, has no "Result" or holds
            // something other than a string there.
            ShowStateTextAt(FireTranslateEvent(QStringLiteral("An error occurred while executing this request")), false,
                            12, cStateTop);
        } else {
            SetStateText(QString(), false);
            // Replaces what was typed; a text that differs emits textChanged and so runs
            // SettingEditChanged.
            mEditCustomPhoneFields->setText(fields->Text());
        }
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(cStateTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsTheOfficeManagerFrame::DatasourceSettings() const {
    return {{QStringLiteral("TenantApiGuid"), mEditTenantApiGuid->text()},
            {QStringLiteral("UserApiGuid"), mEditUserApiGuid->text()},
            {QStringLiteral("Domain"), mEditDomain->text()},
            {QStringLiteral("CustomPhoneFields"), mEditCustomPhoneFields->text()}};
}

void TWizardStepDataSourceSettingsTheOfficeManagerFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mEditTenantApiGuid->setText(GetIdentifierValue(aValue, QStringLiteral("TenantApiGuid"), QString()).toString());
    mEditUserApiGuid->setText(GetIdentifierValue(aValue, QStringLiteral("UserApiGuid"), QString()).toString());
    mEditDomain->setText(GetIdentifierValue(aValue, QStringLiteral("Domain"), QString()).toString());
    mEditCustomPhoneFields->setText(
        GetIdentifierValue(aValue, QStringLiteral("CustomPhoneFields"), QString()).toString());
    // setText emits textChanged only for a text that differs, so loading the same values again
    // would report nothing without this call. Filling an empty page with four values runs
    // SettingEditChanged five times, the first three with the settings only partly loaded.
    SettingEditChanged();
}
