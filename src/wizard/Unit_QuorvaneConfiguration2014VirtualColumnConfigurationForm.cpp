/*
 * Lays out a dialog in which the user names a column, types its definition and picks its type, and
 * gives these back through getters. The constructor places the controls at fixed positions;
 * Initialize then adds the translated captions and fills the type list, so it has to run before
 * SetColumnType can have an effect. The focus filter and the list's click handler share the
 * remembered selection, which lets a clicked label land where the user was last typing. Changes to
 * the definition text decide whether OK is enabled.
 */
#include "Unit_QuorvaneConfiguration2014VirtualColumnConfigurationForm.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr int cClientWidth = 450;
constexpr int cClientHeight = 375;
constexpr int cLeft = 12;
// Leaves the left margin free on the right as well: 450 - 2 * 12 = 426.
constexpr int cControlWidth = cClientWidth - 2 * cLeft;

QLabel* MakeLabel(QWidget* aParent, const QString& aName, int aTop) {
    auto* label = new QLabel(aParent);
    label->setObjectName(aName);
    label->setTextFormat(Qt::PlainText);
    // Word wrap is also what gives the label a height that depends on its width, which Initialize
    // asks for.
    label->setWordWrap(true);
    label->setGeometry(cLeft, aTop, cControlWidth, 17);
    return label;
}

QLineEdit* MakeEdit(QWidget* aParent, const QString& aName, int aTop) {
    auto* edit = new QLineEdit(aParent);
    edit->setObjectName(aName);
    edit->setGeometry(cLeft, aTop, cControlWidth, 23);
    return edit;
}

} // namespace

TQuorvaneConfiguration2014VirtualColumnConfigurationForm::TQuorvaneConfiguration2014VirtualColumnConfigurationForm()
    : TSmallDialog(cClientWidth, cClientHeight), mLabelName(MakeLabel(this, QStringLiteral("Label_Name"), 12)),
      mEditName(MakeEdit(this, QStringLiteral("Edit_Name"), 30)),
      mLabelDefinition(MakeLabel(this, QStringLiteral("Label_Definition"), 62)),
      mEditDefinition(MakeEdit(this, QStringLiteral("Edit_Definition"), 80)),
      mLabelType(MakeLabel(this, QStringLiteral("Label_Type"), 112)), mComboBoxType(new QComboBox(this)),
      mLabelRecognitionFields(MakeLabel(this, QStringLiteral("Label_RecognitionFields"), 162)),
      mListBoxRecognitionFields(new QListWidget(this)) {
    setObjectName(QStringLiteral("QuorvaneConfiguration2014VirtualColumnConfigurationForm"));
    mEditName->setText(QStringLiteral("My Column Name"));
    mComboBoxType->setObjectName(QStringLiteral("ComboBox_Type"));
    mComboBoxType->setGeometry(cLeft, 130, 200, 23);
    mListBoxRecognitionFields->setObjectName(QStringLiteral("ListBox_RecognitionFields"));
    mListBoxRecognitionFields->setGeometry(cLeft, 198, cControlWidth, 126);
    connect(mListBoxRecognitionFields, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* aItem) { ListBox_RecognitionFieldsClick(aItem); });
    connect(mEditDefinition, &QLineEdit::textChanged, this, [this] { Edit_DefinitionChange(); });
    // A filter sees the event before the edit does, so the selection is still there to be read.
    mEditDefinition->installEventFilter(this);
    // The definition is still empty and has sent no textChanged, so OK is disabled by this direct
    // call.
    Edit_DefinitionChange();
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::Initialize() {
    TranslateCaptions(QStringLiteral("Configure your column"));
    mLabelName->setText(Translate(QStringLiteral("Column name")));
    mLabelDefinition->setText(Translate(QStringLiteral("Column definition")));
    mLabelType->setText(Translate(QStringLiteral("Column type")));
    mLabelRecognitionFields->setText(
        Translate(QStringLiteral("Click on a recognition field to add it to the column definition")));
    // A longer text takes a second line above the list.
    mLabelRecognitionFields->setFixedHeight(mLabelRecognitionFields->heightForWidth(cControlWidth));
    // Emptying the box first keeps a second call from listing the types twice.
    mComboBoxType->clear();
    for (const QString& name : DatasourceFieldTypeNames())
        mComboBoxType->addItem(Translate(name));
    // The enum value serves as the index, so DatasourceFieldTypeNames must list the names in enum
    // order.
    mComboBoxType->setCurrentIndex(eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
    Edit_DefinitionChange();
}

QString TQuorvaneConfiguration2014VirtualColumnConfigurationForm::ColumnCaption() const {
    return mEditName->text();
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::SetColumnCaption(const QString& aCaption) {
    mEditName->setText(aCaption);
}

QString TQuorvaneConfiguration2014VirtualColumnConfigurationForm::ColumnDefinition() const {
    return mEditDefinition->text();
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::SetColumnDefinition(const QString& aDefinition) {
    mEditDefinition->setText(aDefinition);
}

TQuorvane2014CommunicationDatasourceFieldTypeEnum
TQuorvaneConfiguration2014VirtualColumnConfigurationForm::ColumnType() const {
    // The index is -1 while the box is empty, as it is before Initialize; that gives the custom
    // field type.
    const int index = mComboBoxType->currentIndex();
    if (index < 0 || index > eQuorvane2014CommunicationDatasourceFieldTypeCustomField)
        return eQuorvane2014CommunicationDatasourceFieldTypeCustomField;
    return static_cast<TQuorvane2014CommunicationDatasourceFieldTypeEnum>(index);
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::SetColumnType(
    TQuorvane2014CommunicationDatasourceFieldTypeEnum aType) {
    // A value without an entry leaves the current choice as it is. Before Initialize the count is
    // 0, so no type is accepted.
    if (aType >= 0 && aType < mComboBoxType->count())
        mComboBoxType->setCurrentIndex(aType);
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::SetDatasourceFieldLabels(const QString& aCommaText) {
    mListBoxRecognitionFields->clear();
    mListBoxRecognitionFields->addItems(CommaTextToStrings(aCommaText));
}

bool TQuorvaneConfiguration2014VirtualColumnConfigurationForm::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The edit drops its selection when it loses the focus; the list's click still replaces it.
    if (aWatched == mEditDefinition && aEvent->type() == QEvent::FocusOut) {
        // Without a selection the caret counts as a selection of length 0. With the "B" of "A B"
        // selected, start is 2 and length 1.
        mDefinitionSelectionStart =
            mEditDefinition->hasSelectedText() ? mEditDefinition->selectionStart() : mEditDefinition->cursorPosition();
        mDefinitionSelectionLength = mEditDefinition->hasSelectedText() ? mEditDefinition->selectionLength() : 0;
    }
    // The event is passed on after being noted, so the edit still handles its loss of focus.
    return TSmallDialog::eventFilter(aWatched, aEvent);
}

void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::ListBox_RecognitionFieldsClick(QListWidgetItem* aItem) {
    if (aItem == nullptr)
        return;
    // While the edit has the focus its own selection is current. A start of -1 means it has not
    // lost the focus yet, and the text goes in at the present caret.
    if (!mEditDefinition->hasFocus() && mDefinitionSelectionStart >= 0) {
        mEditDefinition->setCursorPosition(mDefinitionSelectionStart);
        if (mDefinitionSelectionLength > 0)
            mEditDefinition->setSelection(mDefinitionSelectionStart, mDefinitionSelectionLength);
    }
    // insert() replaces selected text: "A B" with "B" selected and a click on Name becomes "A
    // $(Name)".
    mEditDefinition->insert(QStringLiteral("$(") + aItem->text() + u')');
    // The list serves as a row of buttons, so no entry stays marked after the click.
    mListBoxRecognitionFields->clearSelection();
    mListBoxRecognitionFields->setCurrentItem(nullptr);
    mEditDefinition->setFocus();
}

// Blanks alone count as empty: "  " keeps OK disabled, "$(Name)" enables it.
void TQuorvaneConfiguration2014VirtualColumnConfigurationForm::Edit_DefinitionChange() {
    // A column without a definition would be an ordinary field that cannot be deleted.
    ButtonOK()->setEnabled(!mEditDefinition->text().trimmed().isEmpty());
}
