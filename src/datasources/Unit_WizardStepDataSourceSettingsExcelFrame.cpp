/*
 * Lets the user pick an Excel file and then one of its sheets. A chosen or stored file leads to a
 * request for the sheet list, and DatasourceRequestInfoResponse fills the drop-down list from the
 * answer. The names as received are kept in mSheetNames, parallel to the items of the box, so the
 * selected index leads back to the exact name. Whenever both are refilled or emptied, the box's
 * signals are blocked and a single state change is reported once they agree again.
 */
#include "Unit_WizardStepDataSourceSettingsExcelFrame.h"

#include "Unit_LocalPathChooser.h"
#include "Unit_NetworkPath.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// Names both the request and the entry looked up in its answer, so the two cannot drift apart.
const QString cSheetsInfo = QStringLiteral("Sheets");

} // namespace

TWizardStepDataSourceSettingsExcelFrame::TWizardStepDataSourceSettingsExcelFrame(QWidget* aOwner,
                                                                                 const QString& aDatasourceIdentifier,
                                                                                 const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonChooseFile(MakeChooseButton(this, QStringLiteral("Button_ChooseFile"), QStringLiteral("Choose file"))),
      mLabelFileName(MakePathLabel(this, QStringLiteral("Label_FileName"), QStringLiteral("No file selected"))),
      mLabelSheets(new QLabel(QStringLiteral("Choose the sheet containing the recognition info"), this)),
      mComboBoxSheets(new QComboBox(this)) {
    mLabelSheets->setObjectName(QStringLiteral("Label_Sheets"));
    mLabelSheets->move(12, 82);
    mLabelSheets->adjustSize();
    mComboBoxSheets->setObjectName(QStringLiteral("ComboBox_Sheets"));
    mComboBoxSheets->setGeometry(12, 100, 301, 21);
    // There is nothing to choose from until a sheet list has arrived.
    ShowSheetBox(false);
    QObject::connect(mButtonChooseFile, &QPushButton::clicked, this, [this] { Button_ChooseFileClick(); });
    // This signal also comes from changes made in code, which is why the methods that refill the
    // box block it.
    QObject::connect(mComboBoxSheets, &QComboBox::currentIndexChanged, this, [this] { FireStateChangedEvent(); });
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsExcelFrame::ApplyStaticLanguage() {
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Choose the excel file containing the contact information")));
    SetChooseCaption(mButtonChooseFile, mLabelFileName, FireTranslateEvent(QStringLiteral("Choose file")));
    mLabelFileName->setText(FireTranslateEvent(QStringLiteral("No file selected")));
}

bool TWizardStepDataSourceSettingsExcelFrame::ReadyToProceed() const {
    const int index = mComboBoxSheets->currentIndex();
    // A file alone is not enough: a sheet must be selected too. The index is compared with
    // mSheetNames because the settings take the name from there.
    return !mFileName.isEmpty() && index >= 0 && index < mSheetNames.size();
}

void TWizardStepDataSourceSettingsExcelFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                            const TJsonValue* aInfoResult) {
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
    // Must come before the state text is placed, since GetStateLabelTop depends on whether the box
    // is shown.
    ShowSheetBox(aFailReason.isEmpty());
    ShowStateTextAt(aFailReason, false, 12, GetStateLabelTop());
    {
        // Clearing, adding and selecting would each report a change while the box and mSheetNames
        // still differ. The block ends with this scope, before the one report below.
        const QSignalBlocker filling(mComboBoxSheets);
        mSheetNames.clear();
        mComboBoxSheets->clear();
        // A failure, a missing result, a missing entry and an entry that is no array all end the
        // same way: both lists stay empty and ReadyToProceed gives false.
        const TJsonValue* sheets =
            aFailReason.isEmpty() && aInfoResult != nullptr ? aInfoResult->Find(cSheetsInfo) : nullptr;
        if (sheets != nullptr && sheets->IsArray())
            for (const TJsonValue& sheet : sheets->Items()) {
                // Skipped for the names and the box alike, so their indices keep matching.
                if (!sheet.IsString())
                    continue;
                const QString name = sheet.Text();
                mSheetNames.append(name);
                // The user sees the name without its closing "$": "Sheet1$" is shown as "Sheet1",
                // while mSheetNames keeps "Sheet1$" for the settings.
                mComboBoxSheets->addItem(name.endsWith(u'$') ? name.chopped(1) : name);
            }
        // Filling selects the first item; only the stored sheet is chosen for the user.
        mComboBoxSheets->setCurrentIndex(-1);
        // The stored name is shortened like the items, and the match ignores case, so "SHEET1$"
        // finds "Sheet1". If the file has no such sheet, findText gives -1 and nothing is
        // selected.
        if (!mCurrentSettingSheet.isEmpty())
            mComboBoxSheets->setCurrentIndex(mComboBoxSheets->findText(
                mCurrentSettingSheet.endsWith(u'$') ? mCurrentSettingSheet.chopped(1) : mCurrentSettingSheet,
                Qt::MatchFixedString));
    }
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsExcelFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Checking file")), true, 12, GetStateLabelTop());
}

void TWizardStepDataSourceSettingsExcelFrame::RequestDatasourceInfo(const QString& aInfo) {
    TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(aInfo);
    if (aInfo == cSheetsInfo)
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Reading Excel file sheets")), true, 12, 75);
}

QString TWizardStepDataSourceSettingsExcelFrame::GetDataReadText() {
    return FireTranslateEvent(QStringLiteral("File read successfully"));
}

int TWizardStepDataSourceSettingsExcelFrame::GetStateLabelTop() const {
    // isHidden tells whether the box itself was hidden, whereas isVisible would also be false
    // while the whole page is not on screen. With the box shown, the text stands at 100 + 21 + 4 =
    // 125.
    if (!mComboBoxSheets->isHidden())
        return mComboBoxSheets->y() + mComboBoxSheets->height() + 4;
    return mButtonChooseFile->y() + mButtonChooseFile->height() + 4;
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsExcelFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("File"), mFileName);
    const int index = mComboBoxSheets->currentIndex();
    // The sheet is left out while the box is hidden or nothing is selected. Equal counts make sure
    // that the index means the same sheet in both lists.
    if (!mComboBoxSheets->isHidden() && index >= 0 && mComboBoxSheets->count() == mSheetNames.size())
        SetIdentifierValue(settings, QStringLiteral("Sheet"), mSheetNames[index]);
    return settings;
}

void TWizardStepDataSourceSettingsExcelFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mFileName = GetIdentifierValue(aValue, QStringLiteral("File"), QString()).toString();
    mLabelFileName->setText(mFileName);
    // Set before the request, because the answer's handler reads it to select the stored sheet. It
    // also stays when another file is chosen, so a sheet of the same name is selected there again.
    mCurrentSettingSheet = GetIdentifierValue(aValue, QStringLiteral("Sheet"), QString()).toString();
    if (!mFileName.isEmpty())
        RequestDatasourceInfo(cSheetsInfo);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsExcelFrame::resizeEvent(QResizeEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    PlacePathLabel(mButtonChooseFile, mLabelFileName);
}

// ---- Choosing the file -------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsExcelFrame::Button_ChooseFileClick() {
    const std::optional<QString> chosen =
        ChooseLocalFile(this, QStringLiteral("Excel files|*.xls;*.xlsx|All files|*.*"));
    // A cancelled dialog leaves the file, the sheets and the settings as they were.
    if (!chosen)
        return;
    FireDatasourceClearEvent();
    // The emptied sheet box would stand under the texts below until the new list arrives.
    ShowSheetBox(false);
    if (IsNetworkPath(*chosen)) {
        // An empty name stops everything that follows: no sheets are requested and Next stays
        // closed.
        mFileName.clear();
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to read files from the network")), false, 12, 82);
    } else {
        mFileName = *chosen;
        // As the box is hidden by now, this place is just below the button.
        ShowStateTextAt(QString(), false, 12, GetStateLabelTop());
    }
    ShowFileName();
    {
        // The old sheets belong to the previous file. They are dropped before the new request, so
        // that an answer always meets empty lists.
        const QSignalBlocker clearing(mComboBoxSheets);
        mSheetNames.clear();
        mComboBoxSheets->clear();
    }
    if (!mFileName.isEmpty())
        RequestDatasourceInfo(cSheetsInfo);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsExcelFrame::ShowFileName() {
    mLabelFileName->setText(mFileName.isEmpty() ? FireTranslateEvent(QStringLiteral("No file selected")) : mFileName);
}

// Label and box change together; GetStateLabelTop looks at the box alone.
void TWizardStepDataSourceSettingsExcelFrame::ShowSheetBox(bool aShown) {
    mLabelSheets->setVisible(aShown);
    mComboBoxSheets->setVisible(aShown);
}
