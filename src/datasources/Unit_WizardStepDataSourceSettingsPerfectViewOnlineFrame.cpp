/*
 * Gets its settings from an XML credentials file rather than from typed fields. A click on the
 * button and a stored path both lead to ReadCredentialsFile, which fills the members that
 * DatasourceSettings hands out. That method returns no result: ReadyToProceed, which looks for the
 * three required values, tells whether the file was usable. After a click a usable file moves the
 * wizard on, and another one gets a message.
 */
#include "Unit_WizardStepDataSourceSettingsPerfectViewOnlineFrame.h"

#include "Unit_DatasourceSettingsControls.h"
#include "Unit_DialogService.h"
#include "Unit_FileDescriptor.h"

#include <QDomDocument>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>

namespace {

// A credentials file is a few hundred bytes; anything much larger is not one.
constexpr qint64 cMaxCredentialsFileSize = qint64(1) << 20;
// The button ends at 46 + 25 = 71, so the state text starts just below it.
constexpr int cStateTop = 75;

} // namespace

TWizardStepDataSourceSettingsPerfectViewOnlineFrame::TWizardStepDataSourceSettingsPerfectViewOnlineFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonChooseFile(MakeButton(this, QStringLiteral("Button_ChooseFile"), QRect(12, 46, 128, 25))),
      mLabelFileName(MakeCaption(this, QStringLiteral("Label_FileName"), 146, 51)) {
    mButtonChooseFile->setText(QStringLiteral("Choose file"));
    SetCaption(mLabelFileName, QStringLiteral("No file selected"));
    mLabelFileName->setEnabled(false);
    connect(mButtonChooseFile, &QPushButton::clicked, this, [this] { Button_ChooseFileClick(); });
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::ApplyStaticLanguage() {
    // In place of the common texts: this page asks for a file, not for a connection.
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Choose the import file containing the contact information")));
    SetButtonTextAtLeft(mButtonChooseFile, FireTranslateEvent(QStringLiteral("Choose file")), 128);
    // Must follow the button's new text, since it reads the button's geometry. With the
    // constructor's rectangle right() is 12 + 128 - 1 = 139, and 139 + 7 = 146 is the label's
    // first position.
    mLabelFileName->move(mButtonChooseFile->geometry().right() + 7, mLabelFileName->y());
    SetCaption(mLabelFileName, FireTranslateEvent(QStringLiteral("No file selected")));
}

// The two URLs are not required, so a file without them still counts as usable.
bool TWizardStepDataSourceSettingsPerfectViewOnlineFrame::ReadyToProceed() const {
    return !mApiKey.isEmpty() && !mDatabaseId.isEmpty() && !mUserId.isEmpty();
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowCheckingTextAt(cStateTop);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsPerfectViewOnlineFrame::DatasourceSettings() const {
    // All six entries are returned even when they are empty; SetDatasourceSettings reads back the
    // file name alone.
    return {{QStringLiteral("filename"), mFileName},
            {QStringLiteral("apikey"), mApiKey},
            {QStringLiteral("databaseid"), mDatabaseId},
            {QStringLiteral("userid"), mUserId},
            {QStringLiteral("ApplicationUrl"), mApplicationUrl},
            {QStringLiteral("ApiUrl"), mApiUrl}};
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mFileName = GetIdentifierValue(aValue, QStringLiteral("filename"), QString()).toString();
    SetCaption(mLabelFileName, mFileName);
    // Comes before the state event, so that whoever asks ReadyToProceed in response sees the
    // values of this file.
    ReadCredentialsFile();
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::Button_ChooseFileClick() {
    QFileDialog dialog(window());
    dialog.setObjectName(QStringLiteral("OpenDialog_TextFile"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Xml files (*.xml)"));
    // A cancelled dialog returns before anything is cleared, so the earlier file and its
    // credentials stay in force.
    if (TDialogService::ShowModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Fired once a new file is certain and before its path and credentials replace the old ones.
    FireDatasourceClearEvent();
    mFileName = dialog.selectedFiles().constFirst();
    SetCaption(mLabelFileName, mFileName);
    ReadCredentialsFile();
    // A file that exists but lacks one of the three values gets the "not valid" text, just like
    // one that is not XML. The existence test merely chooses between the two messages.
    if (ReadyToProceed())
        FireCommandNextEvent(false);
    else if (QFileInfo::exists(mFileName))
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Selected file is not a valid PerfectView Online xml file")),
                        false, 12, cStateTop);
    else
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to find the selected file")), false, 12, cStateTop);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsPerfectViewOnlineFrame::ReadCredentialsFile() {
    // Cleared before the first possible return, so that an unreadable file leaves ReadyToProceed
    // false instead of keeping the credentials of the previous one.
    mApiKey.clear();
    mDatabaseId.clear();
    mUserId.clear();
    // Read on the main thread: only a small regular file, so that no FIFO or device can hold the program.
    QByteArray content;
    QDomDocument document;
    // The order matters: content is parsed only after it was read within the limit of 1 << 20 =
    // 1048576 bytes.
    if (!ReadRegularFile(mFileName, cMaxCredentialsFileSize, content) || !document.setContent(content))
        return;
    const QDomElement credentials = document.documentElement();
    // The comparison is case-sensitive: a root named "credentials" is refused, although the
    // document is well-formed XML.
    if (credentials.tagName() != QStringLiteral("Credentials"))
        return;
    // A missing child gives a null element whose text is empty. A file without UserId thus ends
    // with an empty mUserId, and ReadyToProceed turns it down.
    const auto text = [&credentials](const QString& aName) { return credentials.firstChildElement(aName).text(); };
    mApiKey = text(QStringLiteral("ApiKey"));
    mDatabaseId = text(QStringLiteral("DatabaseId"));
    mUserId = text(QStringLiteral("UserId"));
    mApplicationUrl = text(QStringLiteral("ApplicationUrl"));
    mApiUrl = text(QStringLiteral("ApiUrl"));
}
