/*
 * Builds three pairs of labels at fixed positions and fills them in two separate passes.
 * ApplyStaticLanguage writes the page caption and the headers, while ShowSummary writes the
 * values, passing each script through ScriptLine. The values are translated when ShowSummary runs,
 * so after a language change they keep their old wording until it is called again. The page holds
 * no copy of the data it shows, only the resulting label texts.
 */
#include "Unit_WizardStepSummaryFrame.h"

#include <QLabel>

namespace {

// The parent owns the label and deletes it with the page. With the default aHeaderPixels of 0 the
// label keeps the font it inherits, which is how values differ from headers.
QLabel* MakeLabel(QWidget* aParent, const QString& aName, const QPoint& aPosition, int aHeaderPixels = 0) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    // Names and summaries come from the cloud and from files: never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->move(aPosition);
    if (aHeaderPixels > 0)
        label->setFont(PixelFont(QStringLiteral("Segoe UI"), aHeaderPixels));
    return label;
}

// These labels are placed by hand and stand in no layout, so setText alone would leave the old
// size and cut off a longer text or translation.
void SetLabelText(QLabel* aLabel, const QString& aText) {
    aLabel->setText(aText);
    aLabel->adjustSize();
}

} // namespace

TWizardStepSummaryFrame::TWizardStepSummaryFrame(QWidget* aOwner)
    : TWizardStepFrame(aOwner),
      mLabelApplicationHeader(MakeLabel(this, QStringLiteral("Label_ApplicationHeader"), QPoint(28, 46), 15)),
      mLabelApplicationValue(MakeLabel(this, QStringLiteral("Label_ApplicationValue"), QPoint(52, 72))),
      mLabelRecognitionHeader(MakeLabel(this, QStringLiteral("Label_RecognitionHeader"), QPoint(28, 103), 15)),
      mLabelRecognitionValue(MakeLabel(this, QStringLiteral("Label_RecognitionValue"), QPoint(52, 129))),
      mLabelScriptsHeader(MakeLabel(this, QStringLiteral("Label_ScriptsHeader"), QPoint(28, 160), 15)),
      mLabelScriptsValue(MakeLabel(this, QStringLiteral("Label_ScriptsValue"), QPoint(55, 185))) {
    // Unlike the other values this one gets a fixed box, because wrapping needs a known width. The
    // top alignment is needed as well, since a QLabel centres its text vertically by default and a
    // short list would float in the middle.
    mLabelScriptsValue->setGeometry(55, 185, 681, 144);
    mLabelScriptsValue->setWordWrap(true);
    mLabelScriptsValue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TWizardStepSummaryFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Summary")));
    SetLabelText(mLabelApplicationHeader, FireTranslateEvent(QStringLiteral("Application")));
    SetLabelText(mLabelRecognitionHeader, FireTranslateEvent(QStringLiteral("Recognition")));
    SetLabelText(mLabelScriptsHeader, FireTranslateEvent(QStringLiteral("Scripts")));
}

// Replaces whatever an earlier call showed, so it can be called each time the page is entered. The
// scripts are set with plain setText, since SetLabelText would resize their fixed box.
void TWizardStepSummaryFrame::ShowSummary(const QString& aApplicationName, const QString& aDatasourceSummary,
                                          const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts) {
    SetLabelText(mLabelApplicationValue, aApplicationName.isEmpty()
                                             ? FireTranslateEvent(QStringLiteral("Custom application"))
                                             : aApplicationName);
    SetLabelText(mLabelRecognitionValue, aDatasourceSummary);
    if (aScripts.empty()) {
        mLabelScriptsValue->setText(FireTranslateEvent(QStringLiteral("No scripts defined")));
        return;
    }
    QString lines;
    for (const TQuorvane2014CommunicationReplicatorScriptRecord& script : aScripts)
        lines += ScriptLine(script) + u'\n';
    mLabelScriptsValue->setText(lines);
}

// Joins name, action and keystroke count into one line. A script "Lookup" that finds "crm.exe"
// with caption "Customers" and has 2 keystrokes gives, untranslated, "Lookup: Perform an action in
// application crm.exe with caption Customers [+ 2 keystrokes]".
QString TWizardStepSummaryFrame::ScriptLine(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    QString line = aScript.Name + QStringLiteral(": ");
    const QString action = FireTranslateEvent(QStringLiteral("Perform an action in application"));
    const QString withCaption = FireTranslateEvent(QStringLiteral("with caption"));
    switch (aScript.ScriptType) {
    // Path and caption are each optional, and the wording names just those that are filled. With
    // both empty, nothing follows the name and its colon.
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
        if (!aScript.ApplicationExePath.isEmpty() && !aScript.ApplicationCaption.isEmpty())
            line += action + u' ' + aScript.ApplicationExePath + u' ' + withCaption + u' ' + aScript.ApplicationCaption;
        else if (!aScript.ApplicationExePath.isEmpty())
            line += action + u' ' + aScript.ApplicationExePath;
        else if (!aScript.ApplicationCaption.isEmpty())
            line += action + u' ' + withCaption + u' ' + aScript.ApplicationCaption;
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication:
        line += FireTranslateEvent(QStringLiteral("Open application")) + u' ' + aScript.ApplicationExePath;
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage:
        line += FireTranslateEvent(QStringLiteral("Open webpage")) + u' ' + aScript.WebPage;
        break;
    // These types add no action text. They are listed instead of using a default, so that a
    // compiler can warn when a new script type is not handled here.
    case eQuorvane2014CommunicationReplicatorScriptTypeServerCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeNone:
        break;
    }
    // The count is added whatever the script type, so even a type without action text shows that
    // it sends keys.
    if (!aScript.KeyStrokes.empty())
        line += QStringLiteral(" [+ ") + QString::number(aScript.KeyStrokes.size()) + u' ' +
                FireTranslateEvent(QStringLiteral("keystrokes")) + u']';
    return line;
}
