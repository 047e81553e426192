/*
 * Edits the program and the arguments of a script that starts an application. SetScriptRecord
 * copies the record in, fills the edits from it, reads the script's definition file for the texts
 * to restore, and then places the rows from top to bottom. ScriptRecord goes the other way, taking
 * the edits back into the kept record and returning a copy. Both let the base class handle the
 * common fields before they touch the two edits of this step.
 */
#include "Unit_WizardStepScriptOpenApplicationFrame.h"

#include "Unit_DesktopApplications.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The program a script without one starts: the desktop's text editor, as the same script starts Notepad on Windows.
QString DefaultProgram() {
    return DefaultApplicationProgram(QStringLiteral("text/plain"));
}

constexpr int cEditLeft = 167;
constexpr int cEditWidth = 571;

} // namespace

TWizardStepScriptOpenApplicationFrame::TWizardStepScriptOpenApplicationFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QString& aScriptsFolder)
    : TWizardStepScriptFieldListsFrame(aOwner, aDatasourceFields, aScriptsFolder),
      mButtonLinkBrowse(new QPushButton(this)), mLabelArguments(new QLabel(this)), mEditArguments(new QLineEdit(this)) {
    mEditLink->resize(cEditWidth, 21);
    mButtonLinkBrowse->setObjectName(QStringLiteral("Button_LinkBrowse"));
    mButtonLinkBrowse->resize(0, 23);
    mEditLink->move(cEditLeft, 0);
    PlaceBrowseButton(mEditLink, mButtonLinkBrowse, cEditLeft + cEditWidth);
    connect(mButtonLinkBrowse, &QPushButton::clicked, this, [this] { BrowseForProgram(mEditLink); });
    mLabelArguments->setObjectName(QStringLiteral("Label_Arguments"));
    mLabelArguments->setTextFormat(Qt::PlainText);
    mEditArguments->setObjectName(QStringLiteral("Edit_Arguments"));
    mEditArguments->resize(cEditWidth, 21);
    // The arguments edit is the one registered for markers, not the program edit, in line with the
    // list hints set in ApplyStaticLanguage.
    SetMarkerEdit(mEditArguments);
}

void TWizardStepScriptOpenApplicationFrame::ApplyStaticLanguage() {
    TWizardStepScriptFieldListsFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Configure the application you want to start")));
    mLabelLink->setText(FireTranslateEvent(QStringLiteral("Program")));
    mLabelLink->adjustSize();
    mButtonLinkBrowse->setText(FireTranslateEvent(QStringLiteral("Browse")));
    // The caption has just changed, and with it the width the button may need, so it is placed
    // again with the same right limit of 167 + 571 = 738.
    PlaceBrowseButton(mEditLink, mButtonLinkBrowse, cEditLeft + cEditWidth);
    mLabelArguments->setText(FireTranslateEvent(QStringLiteral("Arguments")));
    mLabelArguments->adjustSize();
    SetListTexts(FireTranslateEvent(QStringLiteral("Click on a recognition field to add it to the arguments")),
                 FireTranslateEvent(QStringLiteral("Click on a call field to add it to the arguments")),
                 FireTranslateEvent(QStringLiteral("Restore the default program and arguments")));
}

TQuorvane2014CommunicationReplicatorScriptRecord TWizardStepScriptOpenApplicationFrame::ScriptRecord() {
    // The record is updated in place, so values that this step doesn't show stay as
    // SetScriptRecord received them.
    TakeCommonFields();
    mScriptRecord.ApplicationExePath = mEditLink->text();
    mScriptRecord.ApplicationArguments = mEditArguments->text();
    return CopyScriptRecord(mScriptRecord);
}

void TWizardStepScriptOpenApplicationFrame::SetScriptRecord(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    ShowCommonFields();
    // An empty path is replaced in the edit only, but ScriptRecord reads the edit, so a script
    // that came without a program leaves with the one shown here.
    mEditLink->setText(mScriptRecord.ApplicationExePath.isEmpty() ? DefaultProgram()
                                                                  : mScriptRecord.ApplicationExePath);
    mEditArguments->setText(mScriptRecord.ApplicationArguments);

    // The file's own texts, markers and hints as they stand, for the restore link.
    mBaseLink.clear();
    // Both texts are emptied first because the step can be filled again, and a definition that
    // yields no root must not leave those of the previous script.
    mBaseArguments.clear();
    QDomDocument document;
    QDomElement root;
    ReadDefinitionFile(document, root);
    if (!root.isNull()) {
        // A missing element gives an empty text, so either base can be empty while the other is
        // set.
        mBaseLink = root.firstChildElement(QStringLiteral("openlink")).text();
        mBaseArguments = root.firstChildElement(QStringLiteral("openarguments")).text();
    }

    const int top = NameTop();
    PlaceName(top);
    mLabelLink->move(12, top + 33);
    mEditLink->move(cEditLeft, top + 30);
    // The button is 23 high and the edit 21, so it starts one pixel higher to share the edit's
    // middle line.
    mButtonLinkBrowse->move(mButtonLinkBrowse->x(), top + 29);
    PlaceBrowseButton(mEditLink, mButtonLinkBrowse, cEditLeft + cEditWidth);
    mLabelArguments->move(12, top + 66);
    mEditArguments->move(cEditLeft, top + 63);
    // One text is enough to offer the restore.
    PlaceLists(top + 110, !mBaseLink.isEmpty() || !mBaseArguments.isEmpty());
}

void TWizardStepScriptOpenApplicationFrame::RestoreDefaults() {
    // With only arguments in the definition, the program falls back to the default; with only a
    // program, the arguments are emptied.
    mEditLink->setText(mBaseLink.isEmpty() ? DefaultProgram() : mBaseLink);
    mEditArguments->setText(mBaseArguments);
}
