/*
 * Lets the user choose how a script finds a running application: by part of its program path, by
 * part of its visible name, or by both. SetScriptRecord copies a script in, fills the controls,
 * reads the default search texts from the script's definition file and places the controls below
 * the help. ScriptRecord takes the controls back into that copy and returns a copy of it. In the
 * record an empty search text stands for an unticked box. Changes of the boxes and edits run
 * through one handler, which updates what is enabled and fires the state event.
 */
#include "Unit_WizardStepScriptFindApplicationFrame.h"

#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"
#include "Unit_RunningApplicationsForm.h"

#include <QCheckBox>
#include <QDomDocument>
#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {

constexpr int cBoxLeft = 12;
constexpr int cEditLeft = 30;
constexpr int cRight = 738;

QCheckBox* MakeCheckBox(QWidget* aParent, const QString& aName) {
    auto* checkBox = new QCheckBox(aParent);
    checkBox->setObjectName(aName);
    return checkBox;
}

QLineEdit* MakeEdit(QWidget* aParent, const QString& aName, int aWidth) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->resize(aWidth, 21);
    return edit;
}

} // namespace

TWizardStepScriptFindApplicationFrame::TWizardStepScriptFindApplicationFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QString& aScriptsFolder)
    : TWizardStepScriptSettingsFrame(aOwner, aDatasourceFields, aScriptsFolder),
      mCheckBoxApplicationExePath(MakeCheckBox(this, QStringLiteral("CheckBox_ApplicationExePath"))),
      mEditApplicationExePath(MakeEdit(this, QStringLiteral("Edit_ApplicationExePath"), cRight - cEditLeft)),
      mButtonApplicationExePathBrowse(new QPushButton(this)),
      mCheckBoxStartWhenNotActive(MakeCheckBox(this, QStringLiteral("CheckBox_StartWhenNotActive"))),
      mLabelStartWhenNotActive(new QLabel(this)),
      mCheckBoxApplicationCaption(MakeCheckBox(this, QStringLiteral("CheckBox_ApplicationCaption"))),
      mEditApplicationCaption(MakeEdit(this, QStringLiteral("Edit_ApplicationCaption"), cRight - cEditLeft)),
      mButtonChooseFromAListOfActiveApplications(new QPushButton(this)),
      mActionResetDefaults(CreateLinkPanel(this, QString(), clWhite, clHotLight, QPoint(20, 444), 0,
                                           [this](QObject*) { RestoreDefaults(); })) {
    mButtonApplicationExePathBrowse->setObjectName(QStringLiteral("Button_ApplicationExePathBrowse"));
    // The width 0 is a placeholder: PlaceBrowseButton works out the width from the caption and
    // keeps the height of 23.
    mButtonApplicationExePathBrowse->resize(0, 23);
    // The edit needs its left edge before PlaceBrowseButton, which derives the edit's width from
    // it.
    mEditApplicationExePath->move(cEditLeft, 0);
    PlaceBrowseButton(mEditApplicationExePath, mButtonApplicationExePathBrowse, cRight);
    mLabelStartWhenNotActive->setObjectName(QStringLiteral("Label_StartWhenNotActive"));
    mLabelStartWhenNotActive->setTextFormat(Qt::PlainText);
    mButtonChooseFromAListOfActiveApplications->setObjectName(
        QStringLiteral("Button_ChooseFromAListOfActiveApplications"));
    mButtonChooseFromAListOfActiveApplications->resize(240, 25);
    mActionResetDefaults->setObjectName(QStringLiteral("Action_ResetDefaults"));
    // Stays hidden until SetScriptRecord finds at least one default text in the definition file.
    mActionResetDefaults->hide();

    // The signals fire for changes made by code as well, so SetScriptRecord, RestoreDefaults and
    // the application list also come through here.
    const auto changed = [this] {
        UpdateSearchControls();
        FireStateChangedEvent();
    };
    for (QCheckBox* checkBox : {mCheckBoxApplicationExePath, mCheckBoxStartWhenNotActive, mCheckBoxApplicationCaption})
        connect(checkBox, &QCheckBox::toggled, this, changed);
    for (QLineEdit* edit : {mEditApplicationExePath, mEditApplicationCaption})
        connect(edit, &QLineEdit::textChanged, this, changed);
    connect(mButtonApplicationExePathBrowse, &QPushButton::clicked, this,
            [this] { BrowseForProgram(mEditApplicationExePath); });
    connect(mButtonChooseFromAListOfActiveApplications, &QPushButton::clicked, this,
            [this] { ChooseFromActiveApplications(); });
    // No signal has fired yet, so the controls of the two unticked boxes are disabled here.
    UpdateSearchControls();
}

void TWizardStepScriptFindApplicationFrame::ApplyStaticLanguage() {
    TWizardStepScriptSettingsFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Choose how the script can find the application")));
    mCheckBoxApplicationExePath->setText(FireTranslateEvent(
        QStringLiteral("Search all running applications and match on a part of the application path")));
    mCheckBoxApplicationExePath->adjustSize();
    mButtonApplicationExePathBrowse->setText(FireTranslateEvent(QStringLiteral("Browse")));
    // The width depends on the caption just set, so the button is placed again and the edit gives
    // up what a longer translation needs.
    PlaceBrowseButton(mEditApplicationExePath, mButtonApplicationExePathBrowse, cRight);
    mLabelStartWhenNotActive->setText(
        FireTranslateEvent(QStringLiteral("Start the application if it is not active (full path required)")));
    mLabelStartWhenNotActive->adjustSize();
    mCheckBoxApplicationCaption->setText(FireTranslateEvent(
        QStringLiteral("Search all running applications and match on a part of the visible application name")));
    mCheckBoxApplicationCaption->adjustSize();
    mButtonChooseFromAListOfActiveApplications->setText(
        FireTranslateEvent(QStringLiteral("Choose from a list of active applications")));
    // 240 is the least width; a longer translation widens the button to its size hint.
    mButtonChooseFromAListOfActiveApplications->resize(
        std::max(240, mButtonChooseFromAListOfActiveApplications->sizeHint().width()),
        mButtonChooseFromAListOfActiveApplications->height());
    SetLinkCaption(mActionResetDefaults, FireTranslateEvent(QStringLiteral("Restore the default search parameters")));
}

// Besides the name that the base class asks for, at least one search must be both ticked and
// filled with more than blanks. A ticked but blank path does not hold the page back when the
// caption search is filled.
bool TWizardStepScriptFindApplicationFrame::ReadyToProceed() const {
    const bool caption =
        mCheckBoxApplicationCaption->isChecked() && !mEditApplicationCaption->text().trimmed().isEmpty();
    const bool path = mCheckBoxApplicationExePath->isChecked() && !mEditApplicationExePath->text().trimmed().isEmpty();
    return TWizardStepScriptSettingsFrame::ReadyToProceed() && (caption || path);
}

void TWizardStepScriptFindApplicationFrame::InitializeFocus() {
    mEditScriptName->setFocus(Qt::TabFocusReason);
    mEditScriptName->selectAll();
}

// Starting the application needs its path, so the start box and its label follow the path box. The
// start box keeps its tick while disabled; ScriptRecord leaves that tick out of the record.
void TWizardStepScriptFindApplicationFrame::UpdateSearchControls() {
    const bool path = mCheckBoxApplicationExePath->isChecked();
    // The list type is spelled out because the pointers are of different widget classes, from
    // which no common type can be deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{mEditApplicationExePath, mButtonApplicationExePathBrowse,
                                                            mCheckBoxStartWhenNotActive, mLabelStartWhenNotActive})
        control->setEnabled(path);
    mEditApplicationCaption->setEnabled(mCheckBoxApplicationCaption->isChecked());
}

// ---- Script ------------------------------------------------------------------------------------------------

TQuorvane2014CommunicationReplicatorScriptRecord TWizardStepScriptFindApplicationFrame::ScriptRecord() {
    TakeCommonFields();
    const bool caption = mCheckBoxApplicationCaption->isChecked();
    const bool path = mCheckBoxApplicationExePath->isChecked();
    // An unticked search is stored as an empty text, while the edit keeps what was typed, so
    // ticking the box again brings it back.
    mScriptRecord.ApplicationCaption = caption ? mEditApplicationCaption->text() : QString();
    mScriptRecord.ApplicationExePath = path ? mEditApplicationExePath->text() : QString();
    mScriptRecord.ApplicationStartWhenNotActive = path && mCheckBoxStartWhenNotActive->isChecked();
    return CopyScriptRecord(mScriptRecord);
}

void TWizardStepScriptFindApplicationFrame::SetScriptRecord(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    // The copy comes first: ShowCommonFields and ReadDefinitionFile both work on mScriptRecord,
    // not on the argument.
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    ShowCommonFields();
    mEditApplicationExePath->setText(mScriptRecord.ApplicationExePath);
    mCheckBoxStartWhenNotActive->setChecked(mScriptRecord.ApplicationStartWhenNotActive);
    // The record has no flag of its own for a search, so the box is ticked when its text is not
    // empty.
    mCheckBoxApplicationExePath->setChecked(!mScriptRecord.ApplicationExePath.isEmpty());
    mEditApplicationCaption->setText(mScriptRecord.ApplicationCaption);
    mCheckBoxApplicationCaption->setChecked(!mScriptRecord.ApplicationCaption.isEmpty());

    // The file's own search texts, markers as they stand, for the restore link.
    mBaseSearchCaption.clear();
    mBaseSearchExe.clear();
    QDomDocument document;
    QDomElement root;
    // This also shows or hides the help label, from which NameTop works out its result, so it must
    // run before the controls are placed.
    ReadDefinitionFile(document, root);
    // Without a readable file the root is null, both default texts stay empty and the restore link
    // is hidden below. An element that the file lacks gives an empty text too.
    if (!root.isNull()) {
        mBaseSearchCaption = root.firstChildElement(QStringLiteral("searchcaption")).text();
        mBaseSearchExe = root.firstChildElement(QStringLiteral("searchexe")).text();
    }

    // Everything below hangs on the name's top, so all of it moves down together when the help is
    // shown.
    const int top = NameTop();
    PlaceName(top);
    mCheckBoxApplicationExePath->move(cBoxLeft, top + 40);
    mEditApplicationExePath->move(cEditLeft, top + 63);
    // The button is 23 high and the edit 21, so starting one pixel higher centres them on each
    // other. Its x is settled by the next call.
    mButtonApplicationExePathBrowse->move(mButtonApplicationExePathBrowse->x(), top + 62);
    PlaceBrowseButton(mEditApplicationExePath, mButtonApplicationExePathBrowse, cRight);
    mCheckBoxStartWhenNotActive->move(cEditLeft, top + 87);
    mLabelStartWhenNotActive->move(cEditLeft + 18, top + 88);
    mCheckBoxApplicationCaption->move(cBoxLeft, top + 126);
    mEditApplicationCaption->move(cEditLeft, top + 149);
    mButtonChooseFromAListOfActiveApplications->move(cEditLeft, top + 190);
    // bottom() is the last row inside the button, so 1 leads to the first row below it and 5 is
    // the gap.
    mActionResetDefaults->move(20, mButtonChooseFromAListOfActiveApplications->geometry().bottom() + 1 + 5);
    mActionResetDefaults->setVisible(!mBaseSearchCaption.isEmpty() || !mBaseSearchExe.isEmpty());
}

// Both texts are replaced, so one that the file does not give is cleared. The ticks of the boxes
// stay as they are.
void TWizardStepScriptFindApplicationFrame::RestoreDefaults() {
    mEditApplicationCaption->setText(mBaseSearchCaption);
    mEditApplicationExePath->setText(mBaseSearchExe);
}

void TWizardStepScriptFindApplicationFrame::ChooseFromActiveApplications() {
    TRunningApplicationsForm form;
    form.SetOnTranslate(ForwardTranslate());
    form.Initialize();
    // A cancelled list leaves boxes and texts untouched. An accepted one ticks both searches, so
    // that both chosen texts reach the record.
    if (TDialogService::ShowModal(form) == QDialog::Accepted) {
        mCheckBoxApplicationExePath->setChecked(true);
        mCheckBoxApplicationCaption->setChecked(true);
        mEditApplicationCaption->setText(form.SelectedApplicationCaption());
        mEditApplicationExePath->setText(form.SelectedApplicationExePath());
    }
    // Fired after a cancelled list as well, and once more after the events that the changed
    // controls raised themselves.
    FireStateChangedEvent();
}
