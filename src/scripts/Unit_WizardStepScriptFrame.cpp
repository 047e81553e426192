/*
 * Holds what the steps of the script wizard share: their own copies of the script and the
 * datasource fields, and for the settings pages the name, the help, the automatic-execution box
 * and the enable button. A page's SetScriptRecord copies the record, then calls ShowCommonFields
 * and ReadDefinitionFile and places its controls from NameTop; its ScriptRecord calls
 * TakeCommonFields before it hands out a copy. The enabled state lives in mScriptEnabled until
 * then. New texts end in AdjustLayout, which wraps the box text and places the bottom controls.
 */
#include "Unit_WizardStepScriptFrame.h"

#include "Unit_DialogService.h"
#include "Unit_XmlDefinitionFile.h"

#include <QCheckBox>
#include <QDir>
#include <QDomDocument>
#include <QDomElement>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>

namespace {

// The page height for which the fixed positions in AdjustLayout hold; any other height shifts them
// by the difference.
constexpr int cDesignHeight = 498;
constexpr int cNameEditLeft = 167;
constexpr int cNameEditWidth = 571;
constexpr int cBrowseWidth = 75;
constexpr int cAutoExecuteLeft = 20;
constexpr int cRightMargin = 12;

// aText broken at blanks into the lines that aBox shows within aWidth; a single line when it fits.
QString WrapCheckBoxText(const QCheckBox* aBox, const QString& aText, int aWidth) {
    QStyleOptionButton option;
    option.initFrom(aBox);
    // initFrom takes over the box's present size, so the width to be tested replaces it before the
    // style is asked how much remains beside the check mark.
    option.rect.setWidth(aWidth);
    const int room = aBox->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, aBox).width();
    const QFontMetrics metrics(aBox->font());
    QStringList lines;
    for (const QString& word : aText.split(u' ')) {
        // Each word joins the last line while it fits. A word wider than the room gets a line of
        // its own unbroken, and an empty text gives one empty line.
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + u' ' + word) <= room)
            lines.back() += u' ' + word;
        else
            lines << word;
    }
    return lines.join(u'\n');
}

} // namespace

// The field copy and the flag drawn from it are const, so a page cannot change between a
// call-field script and a recognition's script after construction.
TWizardStepScriptFrame::TWizardStepScriptFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields)
    : TWizardStepFrame(aOwner), mDatasourceFields(CopyDatasourceFieldArray(aDatasourceFields)),
      mCallfieldScript(aDatasourceFields.empty()) {
    InitScriptRecord(mScriptRecord);
}

// ---- Settings of a script kind -----------------------------------------------------------------------------

TWizardStepScriptSettingsFrame::TWizardStepScriptSettingsFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QString& aScriptsFolder)
    : TWizardStepScriptFrame(aOwner, aDatasourceFields), mLabelSubHeaderHelp(new QLabel(this)),
      mLabelScriptName(new QLabel(this)), mEditScriptName(new QLineEdit(this)),
      mCheckBoxAutoExecute(new QCheckBox(this)), mButtonDisable(new QPushButton(this)), mLabelDisable(new QLabel(this)),
      mScriptsFolder(aScriptsFolder) {
    mLabelSubHeaderHelp->setObjectName(QStringLiteral("Label_SubHeaderHelp"));
    mLabelSubHeaderHelp->setTextFormat(Qt::PlainText);
    mLabelSubHeaderHelp->setWordWrap(true);
    mLabelSubHeaderHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabelSubHeaderHelp->setGeometry(20, 42, 718, 54);
    mLabelSubHeaderHelp->hide();
    mLabelScriptName->setObjectName(QStringLiteral("Label_ScriptName"));
    mLabelScriptName->setTextFormat(Qt::PlainText);
    mEditScriptName->setObjectName(QStringLiteral("Edit_ScriptName"));
    mEditScriptName->resize(cNameEditWidth, 21);
    connect(mEditScriptName, &QLineEdit::textChanged, this, [this] { FireStateChangedEvent(); });
    // NameTop reads the help label's position and hidden state, so both are set above.
    PlaceName(NameTop());
    mCheckBoxAutoExecute->setObjectName(QStringLiteral("CheckBox_AutoExecute"));
    mButtonDisable->setObjectName(QStringLiteral("Button_Disable"));
    mButtonDisable->resize(75, 25);
    connect(mButtonDisable, &QPushButton::clicked, this, [this] { ButtonDisableClick(); });
    mLabelDisable->setObjectName(QStringLiteral("Label_Disable"));
    mLabelDisable->setTextFormat(Qt::PlainText);
    // In a constructor this runs this class's own version, not an override. The
    // automatic-execution text is still empty here; ApplyStaticLanguage supplies it.
    AdjustLayout();
}

void TWizardStepScriptSettingsFrame::ApplyStaticLanguage() {
    TWizardStepScriptFrame::ApplyStaticLanguage();
    mLabelScriptName->setText(FireTranslateEvent(QStringLiteral("Script name")));
    mLabelScriptName->adjustSize();
    // Kept unwrapped beside the box, whose own text may hold line breaks. ShowEnabledState leads
    // on to AdjustLayout, which puts it on the box.
    mAutoExecuteText = mCallfieldScript ? FireTranslateEvent(QStringLiteral("Automatically execute this action"))
                                        : LinkedAutoExecuteText();
    ShowEnabledState();
}

bool TWizardStepScriptSettingsFrame::ReadyToProceed() const {
    return !mEditScriptName->text().trimmed().isEmpty();
}

QString TWizardStepScriptSettingsFrame::LinkedAutoExecuteText() {
    return FireTranslateEvent(QStringLiteral("Automatically execute this action when there is a single match")) +
           QStringLiteral(" (") + FireTranslateEvent(QStringLiteral("may require a client update")) +
           QStringLiteral(")");
}

void TWizardStepScriptSettingsFrame::AdjustLayout() {
    // The box and the button keep their distance from the bottom edge. A box text too long for the page wraps, and
    // the box grows upwards, its last line where the one line stands.
    const int shift = height() - cDesignHeight;
    // Wrapping starts from the stored text each time, so lines broken for a narrow page join again
    // on a wider one. A page 750 wide leaves 750 - 20 - 12 = 718 for the box.
    mCheckBoxAutoExecute->setText(
        WrapCheckBoxText(mCheckBoxAutoExecute, mAutoExecuteText, width() - cAutoExecuteLeft - cRightMargin));
    mCheckBoxAutoExecute->adjustSize();
    const int extraLines = static_cast<int>(mCheckBoxAutoExecute->text().count(u'\n'));
    // On a page 598 high the shift is 100; two lines with a line spacing of 15 then put the box at
    // 447 + 100 - 15 = 532.
    mCheckBoxAutoExecute->move(cAutoExecuteLeft,
                               447 + shift - extraLines * mCheckBoxAutoExecute->fontMetrics().lineSpacing());
    mButtonDisable->move(20, 470 + shift);
    // The label follows the button's right edge, so the button must have its final width by now.
    // At 75 wide its right() is 94 and the label starts at 100.
    mLabelDisable->move(mButtonDisable->geometry().right() + 6, 475 + shift);
}

// ---- Common fields -----------------------------------------------------------------------------------------

void TWizardStepScriptSettingsFrame::ShowCommonFields() {
    // The suggested name stands in the edit like a typed one, so TakeCommonFields stores it in the
    // record.
    mEditScriptName->setText(mScriptRecord.Name.isEmpty() ? FireTranslateEvent(QStringLiteral("My Custom Script"))
                                                          : mScriptRecord.Name);
    // isHidden tells whether the box itself was hidden; isVisible would also be false while the
    // page is not yet on screen.
    mCheckBoxAutoExecute->setChecked(!mCheckBoxAutoExecute->isHidden() && mScriptRecord.AutoExecute);
    mScriptEnabled = mScriptRecord.Enabled;
    ShowEnabledState();
}

// Writes three fields and leaves the rest of the record as SetScriptRecord brought it.
void TWizardStepScriptSettingsFrame::TakeCommonFields() {
    mScriptRecord.Name = mEditScriptName->text();
    mScriptRecord.Enabled = mScriptEnabled;
    mScriptRecord.AutoExecute = !mCheckBoxAutoExecute->isHidden() && mCheckBoxAutoExecute->isChecked();
}

void TWizardStepScriptSettingsFrame::ReadDefinitionFile(QDomDocument& aDocument, QDomElement& aRoot) {
    // Help left from an earlier script must not stay when the new one has no file or no help.
    mLabelSubHeaderHelp->hide();
    aRoot = QDomElement();
    if (mScriptRecord.XmlFile.isEmpty() ||
        !ReadScriptDefinitionFile(mScriptRecord.XmlFile, aDocument, aRoot, mScriptsFolder))
        return;
    const QDomElement help = aRoot.firstChildElement(QStringLiteral("help"));
    // The root stays set, so the page can still read its own elements from a file without help.
    if (help.isNull())
        return;
    mLabelSubHeaderHelp->setText(ReadXmlTranslatedText(help, FireGetCurrentLanguageIdEvent()));
    mLabelSubHeaderHelp->show();
}

// With the help hidden the name stands at 42 + 12 = 54; with the help, 54 high, it stands at 95 +
// 1 + 12 = 108.
int TWizardStepScriptSettingsFrame::NameTop() const {
    return (mLabelSubHeaderHelp->isHidden() ? mLabelSubHeaderHelp->y() : mLabelSubHeaderHelp->geometry().bottom() + 1) +
           12;
}

void TWizardStepScriptSettingsFrame::PlaceName(int aTop) {
    mLabelScriptName->move(12, aTop);
    mEditScriptName->move(cNameEditLeft, aTop - 3);
}

void TWizardStepScriptSettingsFrame::BrowseForProgram(QLineEdit* aEdit) {
    QFileDialog dialog(this);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({FireTranslateEvent(QStringLiteral("Applications")) + QStringLiteral(" (*.exe *.cmd *.com)"),
                           FireTranslateEvent(QStringLiteral("All files")) + QStringLiteral(" (*)")});
    // A cancelled dialog leaves the edit alone. Qt returns paths with forward slashes, which are
    // turned into the system's separators.
    if (TDialogService::ShowModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        aEdit->setText(QDir::toNativeSeparators(dialog.selectedFiles().constFirst()));
}

// The button needs its final caption and the edit its final left edge before this call. With a
// size hint of 96 and aRight 738 the button starts at 642, and an edit at 30 becomes 642 - 6 - 30
// = 606 wide.
void TWizardStepScriptSettingsFrame::PlaceBrowseButton(QLineEdit* aEdit, QPushButton* aButton, int aRight) {
    aButton->setGeometry(aRight - std::max(cBrowseWidth, aButton->sizeHint().width()), aButton->y(),
                         std::max(cBrowseWidth, aButton->sizeHint().width()), aButton->height());
    aEdit->resize(aButton->x() - 6 - aEdit->x(), aEdit->height());
}

// ---- Enabled state -----------------------------------------------------------------------------------------

void TWizardStepScriptSettingsFrame::ShowEnabledState() {
    // The button names what a click will do, the label beside it the present state.
    mButtonDisable->setText(FireTranslateEvent(mScriptEnabled ? QStringLiteral("Disable") : QStringLiteral("Enable")));
    mLabelDisable->setText(FireTranslateEvent(mScriptEnabled ? QStringLiteral("This action is currently enabled")
                                                             : QStringLiteral("This action is currently disabled")));
    mLabelDisable->adjustSize();
    // A longer translation widens the button and moves the line beside it.
    mButtonDisable->resize(std::max(75, mButtonDisable->sizeHint().width()), 25);
    AdjustLayout();
}

// The record takes the new state at the next TakeCommonFields.
void TWizardStepScriptSettingsFrame::ButtonDisableClick() {
    mScriptEnabled = !mScriptEnabled;
    ShowEnabledState();
}
