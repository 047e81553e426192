/*
 * Edits the web address of a script that opens a page. SetScriptRecord shows the record's address
 * or the default search, decides whether there is an address to restore, and places the rows;
 * ScriptRecord writes the edit back and returns a copy. The address edit is also the one that
 * takes the field markers, so a marker becomes part of the address text.
 */
#include "Unit_WizardStepScriptOpenWebpageFrame.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>

TWizardStepScriptOpenWebpageFrame::TWizardStepScriptOpenWebpageFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QString& aScriptsFolder)
    : TWizardStepScriptFieldListsFrame(aOwner, aDatasourceFields, aScriptsFolder) {
    mEditLink->resize(571, 21);
    SetMarkerEdit(mEditLink);
}

QString TWizardStepScriptOpenWebpageFrame::DefaultWebpage() {
    return QStringLiteral("https://www.google.com/search?q=");
}

void TWizardStepScriptOpenWebpageFrame::ApplyStaticLanguage() {
    TWizardStepScriptFieldListsFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Enter the webpage you want to open")));
    mLabelLink->setText(FireTranslateEvent(QStringLiteral("Webpage")));
    mLabelLink->adjustSize();
    SetListTexts(FireTranslateEvent(QStringLiteral("Click on a recognition field to add it to the webpage")),
                 FireTranslateEvent(QStringLiteral("Click on a call field to add it to the webpage")),
                 FireTranslateEvent(QStringLiteral("Restore the default webpage")));
}

// The sentence and the remark are translated separately and joined as "sentence (remark)", so the
// brackets and the space are not part of either translation.
QString TWizardStepScriptOpenWebpageFrame::LinkedAutoExecuteText() {
    return FireTranslateEvent(QStringLiteral(
               "Automatically execute this action when the phone number has a single match in this CRM")) +
           QStringLiteral(" (") + FireTranslateEvent(QStringLiteral("may require a client update")) +
           QStringLiteral(")");
}

TQuorvane2014CommunicationReplicatorScriptRecord TWizardStepScriptOpenWebpageFrame::ScriptRecord() {
    TakeCommonFields();
    mScriptRecord.WebPage = mEditLink->text();
    return CopyScriptRecord(mScriptRecord);
}

void TWizardStepScriptOpenWebpageFrame::SetScriptRecord(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    ShowCommonFields();
    // The default stands in for an empty address in the edit only; ScriptRecord then returns
    // whatever the edit shows.
    mEditLink->setText(mScriptRecord.WebPage.isEmpty() ? DefaultWebpage() : mScriptRecord.WebPage);

    // A file with an address: the address the script came with is the one to restore.
    mBaseWebpage.clear();
    QDomDocument document;
    QDomElement root;
    ReadDefinitionFile(document, root);
    // The element only decides whether a restore is possible; its own text is not used. The text
    // comes from the record, so an empty WebPage leaves the base empty and PlaceLists gets false.
    if (!root.isNull() && !root.firstChildElement(QStringLiteral("webpage")).isNull())
        mBaseWebpage = mScriptRecord.WebPage;

    const int top = NameTop();
    PlaceName(top);
    mLabelLink->move(12, top + 33);
    mEditLink->move(167, top + 30);
    PlaceLists(top + 77, !mBaseWebpage.isEmpty());
}

void TWizardStepScriptOpenWebpageFrame::RestoreDefaults() {
    mEditLink->setText(mBaseWebpage);
}
