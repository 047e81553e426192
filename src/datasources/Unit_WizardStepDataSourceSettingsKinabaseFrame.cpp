/*
 * Lets the user enter an app id and a secret, fetch the collections they give access to, and pick
 * one. The button sends an info request named cCollections; the answer comes back through
 * DatasourceRequestInfoResponse, which rebuilds the combo box and mCollections together, so that a
 * row's index finds its slug. mChosenCollection outlives each rebuild and carries the stored or
 * picked slug into the next list. Changes to the edits or the selection fire the state changed
 * event, and ReadyToProceed judges the page by what it holds at that moment.
 */
#include "Unit_WizardStepDataSourceSettingsKinabaseFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Names the request and is compared with mWaitingForInfo when an answer arrives, so both uses must
// keep the same text.
const QString cCollections = QStringLiteral("Collections");
constexpr int cInputLeft = 104;
constexpr int cButtonLeft = 423;
constexpr int cButtonWidth = 150;
constexpr int cStateTop = 150;

} // namespace

TWizardStepDataSourceSettingsKinabaseFrame::TWizardStepDataSourceSettingsKinabaseFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mLabelAppId(MakeCaption(this, QStringLiteral("Label_AppId"), 12, 51)),
      mEditAppId(MakeSettingEdit(this, QStringLiteral("Edit_AppId"), QRect(cInputLeft, 48, 313, 21))),
      mLabelSecret(MakeCaption(this, QStringLiteral("Label_Secret"), 12, 78)),
      mEditSecret(MakeSettingEdit(this, QStringLiteral("Edit_Secret"), QRect(cInputLeft, 75, 313, 21), true)),
      mLabelCollection(MakeCaption(this, QStringLiteral("Label_Collection"), 12, 105)),
      mComboBoxCollections(
          MakeDropDownList(this, QStringLiteral("ComboBox_Collections"), QRect(cInputLeft, 102, 313, 21))),
      mButtonGetAvailableCollections(MakeButton(this, QStringLiteral("Button_GetAvailableCollections"),
                                                QRect(cButtonLeft, 100, cButtonWidth, 25))) {
    // Both edits start empty; SettingEditChanged enables the button once each holds more than
    // blanks.
    mButtonGetAvailableCollections->setEnabled(false);
    for (QLineEdit* edit : {mEditAppId, mEditSecret})
        connect(edit, &QLineEdit::textChanged, this, [this] { SettingEditChanged(); });
    // Qt emits this signal for changes made by code too, which is why refilling the list blocks
    // it.
    connect(mComboBoxCollections, &QComboBox::currentIndexChanged, this, [this] { ComboBox_CollectionsChange(); });
    connect(mButtonGetAvailableCollections, &QPushButton::clicked, this,
            [this] { RequestDatasourceInfo(cCollections); });
}

void TWizardStepDataSourceSettingsKinabaseFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetCaption(mLabelAppId, QStringLiteral("App ID"));
    SetCaption(mLabelSecret, FireTranslateEvent(QStringLiteral("Secret")));
    SetCaption(mLabelCollection, FireTranslateEvent(QStringLiteral("Collection")));
    // Comes after the captions are set, because their widths depend on the language.
    FitInputColumn({mLabelAppId, mLabelSecret, mLabelCollection},
                   {{mEditAppId, cInputLeft},
                    {mEditSecret, cInputLeft},
                    {mComboBoxCollections, cInputLeft},
                    {mButtonGetAvailableCollections, cButtonLeft}},
                   cInputLeft);
    SetButtonTextAtLeft(mButtonGetAvailableCollections, FireTranslateEvent(QStringLiteral("Get available collections")),
                        cButtonWidth);
}

// SelectedCollection stays empty until a list has arrived, so stored settings alone do not make
// the page ready.
bool TWizardStepDataSourceSettingsKinabaseFrame::ReadyToProceed() const {
    return !mEditAppId->text().isEmpty() && !mEditSecret->text().isEmpty() && !SelectedCollection().isEmpty();
}

void TWizardStepDataSourceSettingsKinabaseFrame::SettingEditChanged() {
    FireStateChangedEvent();
    mButtonGetAvailableCollections->setEnabled(!mEditAppId->text().trimmed().isEmpty() &&
                                               !mEditSecret->text().trimmed().isEmpty());
}

// An empty selection leaves mChosenCollection as it was, so emptying the list does not forget the
// collection to look for next time.
void TWizardStepDataSourceSettingsKinabaseFrame::ComboBox_CollectionsChange() {
    const QString selected = SelectedCollection();
    if (!selected.isEmpty())
        mChosenCollection = selected;
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsKinabaseFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                               const TJsonValue* aInfoResult) {
    if (mWaitingForInfo == cCollections) {
        {
            // Without the blocker, the first item added to the empty box would become current and
            // ComboBox_CollectionsChange would overwrite mChosenCollection with the first slug
            // before it is searched for below.
            const QSignalBlocker blocker(mComboBoxCollections);
            // Both lists are emptied before the outcome is looked at, so a failed request leaves
            // no collection selected.
            mComboBoxCollections->clear();
            mCollections.clear();
            if (!aFailReason.isEmpty()) {
                ShowStateTextAt(aFailReason, false, 12, cStateTop);
            } else if (aInfoResult == nullptr) {
                ShowStateTextAt(FireTranslateEvent(QStringLiteral("An error occurred while executing this request")),
                                false, 12, cStateTop);
            } else {
                FillCollections(*aInfoResult);
                // The stored or chosen collection stays chosen when the new list has it.
                const qsizetype chosen = mChosenCollection.isEmpty() ? -1 : mCollections.indexOf(mChosenCollection);
                // With slugs a, b, c and b remembered, row 1 is selected; with an unlisted slug
                // remembered, row 0 is. That fallback does not change mChosenCollection, so a
                // later list holding the remembered slug selects it again.
                if (mComboBoxCollections->count() > 0)
                    mComboBoxCollections->setCurrentIndex(chosen >= 0 ? static_cast<int>(chosen) : 0);
            }
        }
        // Stands in for the blocked signals: the selection may have changed, and with it
        // ReadyToProceed.
        FireStateChangedEvent();
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
}

void TWizardStepDataSourceSettingsKinabaseFrame::FillCollections(const TJsonValue& aInfoResult) {
    const TJsonValue* collections = aInfoResult.Find(QStringLiteral("Result"));
    if (collections == nullptr || !collections->IsArray())
        return;
    for (const TJsonValue& collection : collections->Items()) {
        if (!collection.IsObject())
            return;
        QString caption = ReadJsonString(collection, QStringLiteral("Caption"), QString());
        const TJsonValue* count = collection.Find(QStringLiteral("Count"));
        // A caption "Clients" with a count of 12 is listed as "Clients (12 items)"; without a
        // numeric count the caption stands alone.
        if (count != nullptr && count->IsNumber())
            caption += QStringLiteral(" (") + count->Text() + QStringLiteral(" items)");
        // One slug goes in for each row added, even an empty one, since SelectedCollection looks
        // slugs up by row number.
        mCollections.append(ReadJsonString(collection, QStringLiteral("Slug"), QString()));
        mComboBoxCollections->addItem(caption);
    }
}

// The index is -1 when nothing is selected; the upper bound guards against a row without a slug.
QString TWizardStepDataSourceSettingsKinabaseFrame::SelectedCollection() const {
    const int index = mComboBoxCollections->currentIndex();
    return index >= 0 && index < mCollections.size() ? mCollections.at(index) : QString();
}

void TWizardStepDataSourceSettingsKinabaseFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(159);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsKinabaseFrame::DatasourceSettings() const {
    return {{QStringLiteral("AppID"), mEditAppId->text()},
            {QStringLiteral("Secret"), mEditSecret->text()},
            {QStringLiteral("SelectedCollection"), SelectedCollection()}};
}

void TWizardStepDataSourceSettingsKinabaseFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // Only remembered here: the combo box is filled and the slug selected when the next list
    // arrives.
    mChosenCollection = GetIdentifierValue(aValue, QStringLiteral("SelectedCollection"), QString()).toString();
    mEditAppId->setText(GetIdentifierValue(aValue, QStringLiteral("AppID"), QString()).toString());
    mEditSecret->setText(GetIdentifierValue(aValue, QStringLiteral("Secret"), QString()).toString());
    // QLineEdit emits no textChanged when the new text equals the old, so the button and the state
    // are brought up to date explicitly.
    SettingEditChanged();
}
