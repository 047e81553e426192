/*
 * Page that keeps a list of scripts and lets the user add, edit and delete them through a separate
 * wizard dialog. Initialize loads the preset files into mScripts, and Rebuild turns that list into
 * rows of buttons whose tags are indices into it. Every change of mScripts therefore has to be
 * followed by Rebuild. Rebuild destroys the row buttons at once, so a click on a row is queued and
 * a deletion posts an event, which lets the button finish its own signal first. Each row also
 * shows whether its script names a recognition field that does not exist.
 */
#include "Unit_WizardStepScriptsFrame.h"

#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"
#include "Unit_ResourceImages.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QLabel>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace {

constexpr int cMargin = 12;
constexpr int cPanelTop = 61;
constexpr int cPanelWidth = 734;
// Distance from one row to the next; one pixel more than the button's height, which leaves a gap
// between rows.
constexpr int cScriptHeight = 58;
constexpr int cButtonHeight = 57;
const QColor cNavy(0x00, 0x00, 0x80);

QCommandLinkButton* MakeCommandLink(QWidget* aParent, const QString& aName) {
    auto* button = new QCommandLinkButton(aParent);
    button->setObjectName(aName);
    return button;
}

// A button's caption shows "&" itself instead of taking it for an accelerator.
QString CaptionText(QString aText) {
    // Turns "Save & close" into "Save && close", which the button paints with a single "&".
    return aText.replace(u'&', QStringLiteral("&&"));
}

// The name between the first "$(" and the first ")" after it; none when the text holds no such pair.
std::optional<QString> RemainingPlaceholder(const QString& aText) {
    const qsizetype open = aText.indexOf(QStringLiteral("$("));
    if (open < 0)
        return std::nullopt;
    // The search starts behind "$(", so an earlier ")" is not taken as the end. In "Call $(Name)
    // now" the positions are 5 and 11, and the four characters from 7 on give "Name". The text
    // "$()" yields an empty name, which still counts as found.
    const qsizetype close = aText.indexOf(u')', open + 2);
    if (close < 0)
        return std::nullopt;
    return aText.mid(open + 2, close - open - 2);
}

// The first text of aTexts with a remaining placeholder gives the problem at aPlace.
std::optional<TScriptProblem> FirstProblem(const QStringList& aTexts, TScriptProblemPlace aPlace) {
    for (const QString& text : aTexts)
        if (const std::optional<QString> name = RemainingPlaceholder(text))
            return TScriptProblem{aPlace, *name};
    return std::nullopt;
}

} // namespace

// Finds placeholders that match no field: it works on copies of the script's texts, removes the
// placeholder of every known field from them, and reports the first one left over. The script
// itself is not changed.
TScriptProblem FindScriptProblem(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript,
                                 const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
    QStringList parameters;
    for (const auto& parameter : aScript.CSDParams)
        parameters.append(parameter.Value.toString());
    QString arguments = aScript.ApplicationArguments;
    QString webPage = aScript.WebPage;
    QStringList keys;
    for (const auto& keystroke : aScript.KeyStrokes)
        keys.append(keystroke.ExtraValue);
    for (const auto& field : aFields) {
        // Compared without regard to case, so a field labelled "Name" also covers "$(name)".
        const QString placeholder = QStringLiteral("$(") + field.FieldLabel + u')';
        for (QString& parameter : parameters)
            parameter.remove(placeholder, Qt::CaseInsensitive);
        arguments.remove(placeholder, Qt::CaseInsensitive);
        webPage.remove(placeholder, Qt::CaseInsensitive);
        for (QString& key : keys)
            if (key.compare(placeholder, Qt::CaseInsensitive) == 0)
                key.clear();
    }

    std::optional<TScriptProblem> problem;
    // Only the texts that belong to the script's type count; for instance, a web page left in a
    // script that opens an application is not examined.
    switch (aScript.ScriptType) {
    case eQuorvane2014CommunicationReplicatorScriptTypeServerCSD:
    case eQuorvane2014CommunicationReplicatorScriptTypeCSD:
        problem = FirstProblem(parameters, eScriptProblemParameters);
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication:
        problem = FirstProblem({arguments}, eScriptProblemApplicationArguments);
        break;
    case eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage:
        problem = FirstProblem({webPage}, eScriptProblemWebPage);
        break;
    // These types have no text of their own to examine here, so only the keys below can give a
    // problem.
    case eQuorvane2014CommunicationReplicatorScriptTypeFindApplication:
    case eQuorvane2014CommunicationReplicatorScriptTypeNone:
        break;
    }
    // Keys are examined for every type, but a problem already found in the type's own text takes
    // precedence, as only one is reported.
    if (!problem)
        problem = FirstProblem(keys, eScriptProblemKeys);
    return problem.value_or(TScriptProblem());
}

// ---- Creation ----------------------------------------------------------------------------------------------

TWizardStepScriptsFrame::TWizardStepScriptsFrame(
    QWidget* aOwner, const QStringList& aEnabledScripts, const QStringList& aDisabledScripts,
    const QString& aPrimaryScript,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aDatasourceSettings, const QString& aXmlApplication,
    bool aSingleFrameWizard, const QString& aScriptsFolder)
    : TWizardStepFrame(aOwner), mScriptsFolder(aScriptsFolder), mXmlApplication(aXmlApplication),
      mDatasourceFields(CopyDatasourceFieldArray(aDatasourceFields)),
      mDatasourceSettings(CopyIdentifierValueArray(aDatasourceSettings)), mEnabledScripts(aEnabledScripts),
      mDisabledScripts(aDisabledScripts), mPrimaryScript(aPrimaryScript), mLabelSubheader(new QLabel(this)),
      mPanelScripts(new QWidget(this)), mButtonAddScript(MakeCommandLink(this, QStringLiteral("Button_AddScript"))),
      mButtonSkip(MakeCommandLink(this, QStringLiteral("Button_Skip"))) {
    SetSingleFrameWizard(aSingleFrameWizard);
    mLabelSubheader->setObjectName(QStringLiteral("Label_Subheader"));
    // A preset's sub-header is shown as written.
    mLabelSubheader->setTextFormat(Qt::PlainText);
    mLabelSubheader->setFont(PixelFont(QStringLiteral("Segoe UI"), 11));
    QPalette navy = mLabelSubheader->palette();
    navy.setColor(QPalette::WindowText, cNavy);
    mLabelSubheader->setPalette(navy);
    mLabelSubheader->move(cMargin, 39);
    mPanelScripts->setObjectName(QStringLiteral("Panel_Scripts"));
    // The height stays 0 until Rebuild sets it from the number of scripts.
    mPanelScripts->setGeometry(cMargin, cPanelTop, cPanelWidth, 0);
    connect(mButtonAddScript, &QCommandLinkButton::clicked, this, [this] { Button_AddScriptClick(); });
    connect(mButtonSkip, &QCommandLinkButton::clicked, this, [this] { FireCommandNextEvent(false); });
    // Places the buttons under the still empty panel; Rebuild repeats this whenever the panel's
    // height changes.
    AdjustLayout();
}

// ---- The page's scripts ------------------------------------------------------------------------------------

TQuorvane2014CommunicationReplicatorScriptRecordArray TWizardStepScriptsFrame::Scripts() {
    return CopyScriptArray(mScripts);
}

void TWizardStepScriptsFrame::SetScripts(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts) {
    mScripts = CopyScriptArray(aScripts);
    Rebuild();
}

// Appends the scripts of aFiles to mScripts without showing them; the caller has to call Rebuild
// afterwards.
void TWizardStepScriptsFrame::LoadPresetScripts(QStringList& aFiles, bool aEnabled) {
    for (const QString& file : aFiles) {
        TQuorvane2014CommunicationReplicatorScriptRecord script;
        LoadScriptRecordFromXml(file, FireGetCurrentLanguageIdEvent(), script, mScriptsFolder);
        // Set after loading, so that the page's own value replaces whatever the load left in the
        // record.
        script.XmlApplication = mXmlApplication;
        // A record without a type after loading is taken as a failed load. The user is told, the
        // file is left out, and the remaining files are still loaded.
        if (script.ScriptType == eQuorvane2014CommunicationReplicatorScriptTypeNone) {
            TDialogService::ShowMessage(
                this, {eDialogError, window()->windowTitle(), QStringLiteral("Illegal or missing script file")});
            continue;
        }
        script.Enabled = aEnabled;
        // The names are compared as plain strings, so the primary script has to be spelled exactly
        // as in the list of files.
        script.Primary = file == mPrimaryScript;
        mScripts.push_back(std::move(script));
    }
    // The emptied list keeps a second Initialize from adding the same scripts again.
    aFiles.clear();
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepScriptsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Which actions do you want to perform?")));
    mButtonAddScript->setText(FireTranslateEvent(QStringLiteral("Add a new script")));
    mButtonAddScript->setDescription(
        FireTranslateEvent(QStringLiteral("Choose from a list of predefined scripts or create a custom script")));
    mButtonSkip->setText(FireTranslateEvent(QStringLiteral("Do not configure an action right now")));
}

void TWizardStepScriptsFrame::AdjustLayout() {
    // Never negative, even when the page is narrower than its two margins.
    const int width = std::max(0, this->width() - 2 * cMargin);
    mLabelSubheader->resize(width, mLabelSubheader->sizeHint().height());
    // QRect::bottom is the last row inside the rectangle, so 1 is added. With two scripts the
    // panel covers 61 to 176, this button starts at 177 and the skip button at 234. The panel
    // therefore has to have its final height before this runs.
    mButtonAddScript->setGeometry(cMargin, mPanelScripts->geometry().bottom() + 1, width, cButtonHeight);
    mButtonSkip->setGeometry(cMargin, mButtonAddScript->geometry().bottom() + 1, width, cButtonHeight);
}

bool TWizardStepScriptsFrame::ReadyToProceed() const {
    // An empty list holds the user back only when the wizard has several pages; there the skip
    // button offers the way on.
    return !mScripts.empty() || SingleFrameWizard();
}

void TWizardStepScriptsFrame::SetPageSubHeader(const QString& aText) {
    // Kept untranslated, because ShowSubheader translates it afresh each time the list is rebuilt.
    mPageSubheader = aText;
    ShowSubheader();
}

void TWizardStepScriptsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // Enabled scripts are loaded first and so stand above the disabled ones.
    LoadPresetScripts(mEnabledScripts, true);
    LoadPresetScripts(mDisabledScripts, false);
    Rebuild();
}

bool TWizardStepScriptsFrame::event(QEvent* aEvent) {
    // Posted by ScriptDeleteClick, so the rows are renewed only after the delete button's click
    // has been fully handled.
    if (aEvent->type() == WM_SCRIPT_DELETED) {
        Rebuild();
        return true;
    }
    return TWizardStepFrame::event(aEvent);
}

// ---- Showing the list --------------------------------------------------------------------------------------

void TWizardStepScriptsFrame::ShowSubheader() {
    QString text;
    // A sub-header given to the page wins over the built-in texts, which depend on the kind of
    // wizard and on whether the list is empty. The choice can thus change with each added or
    // deleted script.
    if (!mPageSubheader.isEmpty())
        text = FireTranslateEvent(mPageSubheader);
    else if (SingleFrameWizard())
        text = FireTranslateEvent(QStringLiteral("You can add one or more scripts. Click OK when finished."));
    else if (mScripts.empty())
        text = FireTranslateEvent(QStringLiteral("You can add one or more scripts."));
    else
        text = FireTranslateEvent(QStringLiteral("You can add one or more scripts. Click Next when finished."));
    mLabelSubheader->setText(text);
    mLabelSubheader->resize(mLabelSubheader->width(), mLabelSubheader->sizeHint().height());
}

// Gives the text shown under a script, such as "Unknown recognition field in webpage: City". The
// result is empty without a problem, and Rebuild uses just that to tell the two cases apart.
QString TWizardStepScriptsFrame::ProblemText(const TScriptProblem& aProblem) {
    QString message;
    switch (aProblem.Place) {
    case eScriptProblemNone:
        return QString();
    case eScriptProblemParameters:
        message = FireTranslateEvent(QStringLiteral("Unknown recognition field in script parameters"));
        break;
    case eScriptProblemApplicationArguments:
        message = FireTranslateEvent(QStringLiteral("Unknown recognition field in application arguments"));
        break;
    case eScriptProblemWebPage:
        message = FireTranslateEvent(QStringLiteral("Unknown recognition field in webpage"));
        break;
    case eScriptProblemKeys:
        message = FireTranslateEvent(QStringLiteral("Unknown recognition field in keys"));
        break;
    }
    return message + QStringLiteral(": ") + aProblem.FieldName;
}

// Renews everything that depends on mScripts. The rows are created from scratch instead of being
// adjusted, because their names, positions and click handlers all hold the script's index.
void TWizardStepScriptsFrame::Rebuild() {
    ShowSubheader();
    // Deletes the old rows immediately, so this must not run inside a signal of one of these
    // buttons.
    qDeleteAll(mPanelScripts->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const int count = static_cast<int>(mScripts.size());
    // The height has to be set before AdjustLayout, which hangs the lower buttons on the panel's
    // bottom edge.
    mPanelScripts->resize(mPanelScripts->width(), count * cScriptHeight);
    AdjustLayout();
    mButtonAddScript->setEnabled(count < cMaxScripts);
    mButtonSkip->setVisible(count == 0 && !SingleFrameWizard());

    const int panelWidth = mPanelScripts->width();
    const QPixmap deleteImage = ResourceImage(QStringLiteral("DELETE_16X16"));
    for (int i = 0; i < count; ++i) {
        const TQuorvane2014CommunicationReplicatorScriptRecord& script = mScripts[i];
        auto* button = new QCommandLinkButton(mPanelScripts);
        button->setObjectName(QStringLiteral("Script") + QString::number(i));
        // The right 30 pixels stay free for the delete button: in a panel of 734 the script button
        // ends at 704 and the delete button starts at 711.
        button->setGeometry(0, i * cScriptHeight, std::max(0, panelWidth - 30), cButtonHeight);
        button->setText(CaptionText(script.Name));
        const QString problem = ProblemText(FindScriptProblem(script, mDatasourceFields));
        button->setIcon(DrawScriptImage(!problem.isEmpty()));
        // An unknown field is shown even for a disabled script, whose note about being disabled
        // then gives way to it.
        if (!problem.isEmpty())
            button->setDescription(problem);
        else if (script.Enabled)
            button->setDescription(script.SubHeader);
        else
            button->setDescription(FireTranslateEvent(QStringLiteral("This action has been disabled")));
        // Queued: the edit ends in a rebuild, which destroys this button.
        connect(
            button, &QCommandLinkButton::clicked, this, [this, i] { ScriptClick(i); }, Qt::QueuedConnection);
        // A child created under a parent that is already visible stays hidden until it is shown
        // explicitly.
        button->show();

        auto* deleteButton = new QToolButton(mPanelScripts);
        deleteButton->setObjectName(QStringLiteral("ScriptDelete") + QString::number(i));
        deleteButton->setAutoRaise(true);
        deleteButton->setIcon(deleteImage);
        deleteButton->setIconSize(QSize(16, 16));
        // The offset of 22 roughly centres the 16-pixel button in its row; the second row's button
        // lies at 58 + 22 = 80.
        deleteButton->setGeometry(panelWidth - 23, i * cScriptHeight + 22, 16, 16);
        deleteButton->setToolTip(FireTranslateEvent(QStringLiteral("Remove this script")));
        // Connected directly, because the handler leaves the rows alone and only posts an event
        // for the rebuild.
        connect(deleteButton, &QToolButton::clicked, this, [this, i] { ScriptDeleteClick(i); });
        deleteButton->show();
    }
}

// ---- Adding, editing and deleting --------------------------------------------------------------------------

void TWizardStepScriptsFrame::Button_AddScriptClick() {
    TQuorvaneConfiguration2014ScriptWizardForm scriptWizard(window(), mScriptsFolder);
    scriptWizard.SetOnGetScriptCount(ForwardGetScriptCount());
    scriptWizard.SetOnGetScriptFilename(ForwardGetScriptFilename());
    scriptWizard.SetOnGetScriptAvailabilityRecord(ForwardGetScriptAvailabilityRecord());
    scriptWizard.SetOnGetCurrentLanguageId(ForwardGetCurrentLanguageId());
    scriptWizard.SetOnTestScript(ForwardTestScript());
    // The translation handler has to be in place before ApplyStaticLanguage puts the dialog's
    // texts in.
    scriptWizard.SetOnTranslate(ForwardTranslate());
    scriptWizard.ApplyStaticLanguage();
    // A cancelled dialog adds nothing, though the rows are still rebuilt below.
    if (scriptWizard.CreateScript(mDatasourceFields, mDatasourceSettings) == QDialog::Accepted)
        mScripts.push_back(scriptWizard.ScriptRecord());
    Rebuild();
    // The first script makes the page ready, so the change has to be reported.
    FireStateChangedEvent();
}

// Runs the dialog on aScript and replaces it only when the dialog is accepted, so cancelling keeps
// the old record. The rows are not touched here; both callers rebuild them. With aOpening the
// wizard form is hidden while the dialog is open.
bool TWizardStepScriptsFrame::EditScript(TQuorvane2014CommunicationReplicatorScriptRecord& aScript, bool aSkipToKeys,
                                         bool aOpening) {
    TQuorvaneConfiguration2014ScriptWizardForm scriptWizard(window(), mScriptsFolder);
    scriptWizard.SetOnGetCurrentLanguageId(ForwardGetCurrentLanguageId());
    scriptWizard.SetOnTestScript(ForwardTestScript());
    scriptWizard.SetOnTranslate(ForwardTranslate());
    scriptWizard.ApplyStaticLanguage();
    scriptWizard.SetAlwaysNext(aOpening);
    if (aOpening)
        FireShowWizardFormEvent(false);
    const bool finished =
        scriptWizard.UpdateScript(mDatasourceFields, mDatasourceSettings, aScript, aSkipToKeys) == QDialog::Accepted;
    if (finished)
        aScript = scriptWizard.ScriptRecord();
    // Undoes the hiding above after acceptance and cancellation alike, so the two calls have to
    // stay paired.
    if (aOpening)
        FireShowWizardFormEvent(true);
    return finished;
}

void TWizardStepScriptsFrame::ScriptClick(int aTag) {
    // The click arrives queued, so the list may have become shorter in the meantime.
    if (aTag >= static_cast<int>(mScripts.size()))
        return;
    EditScript(mScripts[aTag], false, false);
    Rebuild();
}

void TWizardStepScriptsFrame::OpenScript(const QString& aXmlFile, bool aSkipToKeys) {
    // Searched from the end, so with several scripts from the same file the one added last is
    // opened: of A, B, A it is the third.
    const auto script = std::find_if(mScripts.rbegin(), mScripts.rend(),
                                     [&aXmlFile](const auto& aScript) { return aScript.XmlFile == aXmlFile; });
    if (script == mScripts.rend())
        return;
    // The reference points into mScripts, so the list must not be changed while the dialog runs.
    EditScript(*script, aSkipToKeys, true);
    Rebuild();
}

void TWizardStepScriptsFrame::ScriptDeleteClick(int aTag) {
    const TDialogMessage question{eDialogWarning, window()->windowTitle(),
                                  FireTranslateEvent(QStringLiteral(
                                      "Are you sure you want to delete this script? This action cannot be reversed.")),
                                  QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
    // "No" is the preselected answer. The index is checked after the question, since events are
    // handled while the message is open and the list can change.
    if (TDialogService::ShowMessage(this, question) != QMessageBox::Yes || aTag >= static_cast<int>(mScripts.size()))
        return;
    // Later scripts move up by one, so the indices held by the rows are renewed by the rebuild
    // that follows.
    mScripts.erase(mScripts.begin() + aTag);
    FireStateChangedEvent();
    // The rebuild would destroy the button whose click is being handled, so it waits for the event
    // loop. The event queue takes ownership of the event and deletes it.
    QCoreApplication::postEvent(this, new QEvent(WM_SCRIPT_DELETED));
}
