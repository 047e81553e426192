/*
 * Shows the fields of a data source as columns that can be edited, with sample values below each
 * name and kind. The field records, the preview rows and the column widgets are three lists
 * matched by position, so a change to one has to be made in the others. What the user edits lives
 * in the widgets until TakeBackColumns copies it into the records; BuildFieldColumns then destroys
 * the widgets and creates them anew from the records. Adding, changing or deleting a virtual
 * column follows that path: take back, alter records and rows, evaluate where needed, rebuild.
 * FieldsOK checks the names and kinds shown and puts the reason for a refusal in a label.
 */
#include "Unit_WizardStepDataSourceFieldsFrame.h"

#include "Unit_DialogService.h"
#include "Unit_QuorvaneConfiguration2014VirtualColumnConfigurationForm.h"
#include "Unit_ResourceImages.h"
#include "Unit_VirtualColumnEvaluation.h"
#include "unit_NumberWizard2015.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// The distance from one column's left edge to the next, gap included: the controls are 150 - 5 =
// 145 wide, and column 2 starts at 300.
constexpr int cColumnWidth = 150;
constexpr int cColumnGap = 5;
constexpr int cControlHeight = 21;
constexpr int cIconButtonSize = 20;
// Measured from the bottom of the inner panel to the top of the button, so a button 20 high leaves
// 8 pixels free below it.
constexpr int cIconButtonsAboveBottom = 28;
constexpr int cAddButtonOffset = 15;
constexpr int cMargin = 12;
constexpr int cFieldsTop = 52;
constexpr int cStopReasonWidth = 420;

// A small picture button: the keyboard reaches it, Enter and Space click it; its frame shows focus (solid) and a
// mouse over it (dotted).
class TColumnIconButton : public QAbstractButton {
public:
    // aImage names the resource image shown.
    TColumnIconButton(QWidget* aParent, const QString& aName, const QString& aImage, const QColor& aBackground,
                      const QColor& aFrame, const QColor& aActiveFrame)
        : QAbstractButton(aParent), mImage(ResourceImage(aImage)), mBackground(aBackground), mFrame(aFrame),
          mActiveFrame(aActiveFrame) {
        setObjectName(aName);
        setFocusPolicy(Qt::StrongFocus);
        // With this attribute Qt repaints the button when the mouse enters or leaves; without it
        // the dotted frame could appear late or stay behind.
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The half pixel puts a pen of width 1 on the middle of the edge pixels: in a button of 20
        // by 20 the frame runs from 0.5 to 19.5 and is not cut off at the right and bottom.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.fillRect(rect(), mBackground);
        // Focus is tested first, so a focused button keeps its solid frame under the mouse. An
        // invalid mFrame means no frame at rest, which the add button uses.
        if (hasFocus())
            painter.setPen(QPen(mActiveFrame, 1));
        else if (underMouse())
            painter.setPen(QPen(mActiveFrame, 1, Qt::DotLine));
        else
            painter.setPen(mFrame.isValid() ? QPen(mFrame, 1) : QPen(Qt::NoPen));
        painter.drawRect(frame);
        painter.drawPixmap((width() - mImage.width()) / 2, (height() - mImage.height()) / 2, mImage);
    }

    void keyPressEvent(QKeyEvent* aEvent) override {
        // QAbstractButton reacts to Space by itself but not to Enter, so both Enter keys are
        // handled here and the rest is passed on.
        if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter) {
            click();
            return;
        }
        QAbstractButton::keyPressEvent(aEvent);
    }

private:
    const QPixmap mImage;
    const QColor mBackground;
    const QColor mFrame;
    const QColor mActiveFrame;
};

// The kind names as the page's choice shows them, in kind order.
QStringList KindCaptions() {
    QStringList captions = DatasourceFieldTypeNames();
    // Changes the caption alone. The records get their kind from FieldTypeToName, so this text
    // does not reach them, and the list's order must stay as it is because the choice's index is
    // cast to the kind.
    captions[eQuorvane2014CommunicationDatasourceFieldTypeURI] = QStringLiteral("URI");
    return captions;
}

} // namespace

TListBoxNoScroll::TListBoxNoScroll(QWidget* aParent) : QListWidget(aParent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
}

// ---- Creation ----------------------------------------------------------------------------------------------

TWizardStepDataSourceFieldsFrame::TWizardStepDataSourceFieldsFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields,
    const TStringArrayArray& aRows, const QString& aDatasourceIdentifier, const TFieldTypesArray* aXmlFieldTypes)
    : TWizardStepFrame(aOwner), mDatasourceIdentifier(aDatasourceIdentifier), mPreviewRows(aRows),
      mLabelStopReason(new QLabel(this)), mPanelFields(new QWidget(this)), mPanelFieldsInner(new QWidget(mPanelFields)),
      mScrollBarFields(new QScrollBar(Qt::Horizontal, mPanelFields)) {
    mLabelStopReason->setObjectName(QStringLiteral("Label_StopReason"));
    mLabelStopReason->setTextFormat(Qt::PlainText);
    mLabelStopReason->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette red = mLabelStopReason->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    mLabelStopReason->setPalette(red);
    mPanelFields->setObjectName(QStringLiteral("Panel_Fields"));
    mPanelFieldsInner->setObjectName(QStringLiteral("Panel_FieldsInner"));
    mScrollBarFields->setObjectName(QStringLiteral("ScrollBar_Fields"));
    mScrollBarFields->setSingleStep(cColumnWidth);
    // The bar's value is the number of pixels hidden at the left, so the inner panel moves the
    // opposite way.
    connect(mScrollBarFields, &QScrollBar::valueChanged, this,
            [this](int aPosition) { mPanelFieldsInner->move(-aPosition, 0); });
    // There are no columns yet, so this just sizes the panels; BuildFieldColumns below lays out
    // the columns within them.
    AdjustLayout();

    // The order matters: the preset looks fields up by the labels assigned here, and building the
    // columns reads the kinds that the preset has set.
    AssignFields(aFields);
    if (aXmlFieldTypes != nullptr)
        ApplyPresetFieldTypes(*aXmlFieldTypes);
    BuildFieldColumns();
}

// Replaces the records but keeps the preview rows, which are matched to the new fields by
// position. The columns on screen still show the old fields until BuildFieldColumns runs.
void TWizardStepDataSourceFieldsFrame::AssignFields(
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
    mDatasourceFields = aFields;
    // Rows are made longer but not cut: with 5 fields, a row of 3 values gets two empty ones. The
    // indexing of the first row below relies on this.
    for (QStringList& row : mPreviewRows)
        while (row.size() < static_cast<qsizetype>(mDatasourceFields.size()))
            row.append(QString());
    for (int field = 0; field < static_cast<int>(mDatasourceFields.size()); ++field)
        if (IsVirtualColumn(field))
            EvaluateColumn(field);
    // Runs after the virtual columns are evaluated, so that their test values are the computed
    // ones. A test value that came with aFields is overwritten.
    for (int field = 0; field < static_cast<int>(mDatasourceFields.size()); ++field)
        mDatasourceFields[field].DefaultTestValue = mPreviewRows.empty() ? QString() : mPreviewRows.front()[field];
}

// The position of a name list within aXmlFieldTypes is the kind: a label found in list 2 gets the
// name of kind 2. The first list with the label wins, and a field in none of them keeps its type.
void TWizardStepDataSourceFieldsFrame::ApplyPresetFieldTypes(const TFieldTypesArray& aXmlFieldTypes) {
    for (auto& field : mDatasourceFields) {
        const auto kind =
            std::find_if(aXmlFieldTypes.begin(), aXmlFieldTypes.end(), [&field](const QStringList& aNames) {
                return aNames.contains(field.FieldLabel, Qt::CaseSensitive);
            });
        if (kind != aXmlFieldTypes.end())
            field.FieldType = FieldTypeToName(
                static_cast<TQuorvane2014CommunicationDatasourceFieldTypeEnum>(kind - aXmlFieldTypes.begin()));
    }
}

// ---- The fields ------------------------------------------------------------------------------------------

TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray TWizardStepDataSourceFieldsFrame::DatasourceFields() {
    // Edits stay in the widgets until now, so the records have to be brought up to date before
    // they are handed out.
    TakeBackColumns();
    return mDatasourceFields;
}

void TWizardStepDataSourceFieldsFrame::SetDatasourceFields(
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
    // The columns are deliberately not taken back first: the names and kinds on screen belong to
    // the old fields and would be written onto others.
    AssignFields(aFields);
    BuildFieldColumns();
}

// Matches columns and records by position, so it must run before a record is added or removed. It
// also stores a kind that ShownFieldType had guessed, which from then on counts as chosen.
void TWizardStepDataSourceFieldsFrame::TakeBackColumns() {
    for (std::size_t field = 0; field < mColumns.size() && field < mDatasourceFields.size(); ++field) {
        // The editor keeps showing the ")" until the columns are rebuilt; just the record loses
        // it.
        mDatasourceFields[field].FieldLabel = mColumns[field].Edit->text().remove(u')');
        const int kind = mColumns[field].Kind->currentIndex();
        // An index outside the kinds, such as -1 when nothing is selected, is stored as a custom
        // field.
        mDatasourceFields[field].FieldType =
            FieldTypeToName(kind >= 0 && kind <= eQuorvane2014CommunicationDatasourceFieldTypeCustomField
                                ? static_cast<TQuorvane2014CommunicationDatasourceFieldTypeEnum>(kind)
                                : eQuorvane2014CommunicationDatasourceFieldTypeCustomField);
    }
}

bool TWizardStepDataSourceFieldsFrame::FieldsOK() {
    // Reading the fields also takes the columns back, so the check sees what is on screen and the
    // records are updated even when it fails.
    const auto fields = DatasourceFields();
    QString reason;
    // The first rule broken gives the reason: empty name, then missing phone number, then
    // duplicate. An empty field list has no empty name but fails the second rule.
    if (std::any_of(fields.begin(), fields.end(), [](const auto& aField) { return aField.FieldLabel.isEmpty(); })) {
        reason = FireTranslateEvent(QStringLiteral("Fieldnames may not be empty"));
    } else if (std::none_of(fields.begin(), fields.end(),
                            [](const auto& aField) { return aField.FieldType == QStringLiteral("Phone number"); })) {
        reason = FireTranslateEvent(QStringLiteral("At least one field must be a phone number"));
    } else {
        // Each pair is compared once. The break leaves the inner loop, and the reason, no longer
        // empty, ends the outer one.
        for (std::size_t first = 0; first < fields.size() && reason.isEmpty(); ++first) {
            for (std::size_t second = first + 1; second < fields.size(); ++second) {
                // Names that differ in case alone count as equal, so "Phone" and "phone" are
                // refused.
                if (fields[first].FieldLabel.compare(fields[second].FieldLabel, Qt::CaseInsensitive) == 0) {
                    reason =
                        FireTranslateEvent(QStringLiteral("Fieldnames must be unique. $Field exists more than once"));
                    // The placeholder is replaced after translation, so a translator can put it
                    // anywhere; a text without it is shown as it is. The 6 is the length of
                    // "$Field".
                    const qsizetype at = reason.indexOf(QStringLiteral("$Field"));
                    if (at >= 0)
                        reason.replace(at, 6, fields[first].FieldLabel.toLower());
                    break;
                }
            }
        }
    }
    // Set on success too, where the empty reason clears an earlier message.
    mLabelStopReason->setText(reason);
    return reason.isEmpty();
}

// ---- Overrides -------------------------------------------------------------------------------------------

void TWizardStepDataSourceFieldsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Configure the recognition fields")));
}

void TWizardStepDataSourceFieldsFrame::AdjustLayout() {
    mLabelStopReason->setGeometry(width() - cMargin - cStopReasonWidth, 18, cStopReasonWidth, 20);
    mPanelFields->setGeometry(cMargin, cFieldsTop, std::max(0, width() - 2 * cMargin),
                              std::max(0, height() - cFieldsTop - cMargin));
    // The columns come first, because LayOutScrollBar reads the inner panel's width that
    // LayOutColumns sets.
    LayOutColumns();
    LayOutScrollBar();
}

void TWizardStepDataSourceFieldsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // The constructor builds the columns before the area code and country code handlers can be
    // set. Building them again here formats the numbers with the handlers' codes, and taking back
    // first keeps the user's edits.
    TakeBackColumns();
    BuildFieldColumns();
}

void TWizardStepDataSourceFieldsFrame::InitializeFocus() {
    TWizardStepFrame::InitializeFocus();
    // Refreshes the columns in the same way as Initialize, so the captions and numbers are also
    // renewed when the focus is set.
    TakeBackColumns();
    BuildFieldColumns();
}

// ---- Columns ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceFieldsFrame::BuildFieldColumns() {
    // Destroys the children at once, the add button included, so this must not run inside a signal
    // of one of them. The pointers in mColumns dangle afterwards, hence the clear.
    qDeleteAll(mPanelFieldsInner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    mColumns.clear();
    const QStringList kindCaptions = KindCaptions();
    const int count = static_cast<int>(mDatasourceFields.size());
    for (int field = 0; field < count; ++field) {
        const QString index = QString::number(field);
        TFieldColumn column;
        column.Edit = new QLineEdit(mDatasourceFields[field].FieldLabel, mPanelFieldsInner);
        column.Edit->setObjectName(QStringLiteral("Edit_Field") + index);
        connect(column.Edit, &QLineEdit::textChanged, this, [this] { FireStateChangedEvent(); });
        column.Kind = new QComboBox(mPanelFieldsInner);
        column.Kind->setObjectName(QStringLiteral("ComboBox_FieldType") + index);
        for (const QString& caption : kindCaptions)
            column.Kind->addItem(FireTranslateEvent(caption));
        // Selected before the signal below is connected: its handler would call FillPreviewColumn
        // for a column that is not yet in mColumns.
        column.Kind->setCurrentIndex(ShownFieldType(field));
        // The captured index stays right because the columns are rebuilt whenever a field is added
        // or deleted. Choosing another kind refills the preview, as numbers may change their form.
        connect(column.Kind, &QComboBox::currentIndexChanged, this, [this, field] {
            FillPreviewColumn(field);
            FireStateChangedEvent();
        });
        column.Preview = new TListBoxNoScroll(mPanelFieldsInner);
        column.Preview->setObjectName(QStringLiteral("ListBox_Preview") + index);
        if (IsVirtualColumn(field)) {
            // The columns are rebuilt after the action, so the button must not be destroyed within its own click.
            column.Delete = new TColumnIconButton(mPanelFieldsInner, QStringLiteral("Button_DeleteColumn") + index,
                                                  QStringLiteral("DELETE_16X16"), Qt::white, QColor(0xC0, 0xC0, 0xC0), Qt::black);
            connect(column.Delete, &QAbstractButton::clicked, this, [this, field] {
                QMetaObject::invokeMethod(
                    this, [this, field] { DeleteVirtualColumn(field); }, Qt::QueuedConnection);
            });
            column.Change = new TColumnIconButton(mPanelFieldsInner, QStringLiteral("Button_ConfigureColumn") + index,
                                                  QStringLiteral("CONFIGURE_16X16"), Qt::white, QColor(0xC0, 0xC0, 0xC0), Qt::black);
            connect(column.Change, &QAbstractButton::clicked, this, [this, field] {
                QMetaObject::invokeMethod(
                    this, [this, field] { EditVirtualColumn(field); }, Qt::QueuedConnection);
            });
        }
        // The column must be in the list before its preview is filled, since FillPreviewColumn
        // finds the widgets through mColumns.
        mColumns.push_back(column);
        FillPreviewColumn(field);
    }
    auto* add = new TColumnIconButton(mPanelFieldsInner, QStringLiteral("Button_AddColumn"), QStringLiteral("ADD_16X16"),
                                      palette().color(QPalette::Window), QColor(), Qt::gray);
    connect(add, &QAbstractButton::clicked, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { AddVirtualColumn(); }, Qt::QueuedConnection);
    });
    // Stands right of the last column: with 3 columns at 150 * 3 + 15 = 465.
    add->setGeometry(cColumnWidth * count + cAddButtonOffset, cAddButtonOffset, cIconButtonSize, cIconButtonSize);
    // Qt does not show children that are added to a parent already visible, so after a rebuild
    // each needs an explicit show.
    for (QWidget* control : mPanelFieldsInner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->show();
    LayOutColumns();
    LayOutScrollBar();
}

void TWizardStepDataSourceFieldsFrame::LayOutColumns() {
    // Room for the scroll bar is kept free even while it is hidden, so the column height does not
    // depend on whether it shows.
    const int height = std::max(0, mPanelFields->height() - mScrollBarFields->sizeHint().height());
    // The extra 50 holds the add button, which takes 15 + 20 = 35 of it. Three columns make a
    // width of 500.
    mPanelFieldsInner->resize(cColumnWidth * static_cast<int>(mColumns.size()) + 50, height);
    const int width = cColumnWidth - cColumnGap;
    for (std::size_t field = 0; field < mColumns.size(); ++field) {
        const TFieldColumn& column = mColumns[field];
        const int left = cColumnWidth * static_cast<int>(field);
        column.Edit->setGeometry(left, 0, width, cControlHeight);
        column.Kind->setGeometry(left, cControlHeight + 3, width, cControlHeight);
        // Name and kind each take 21 pixels plus 3 of space, so the list begins at 48 and fills
        // the rest of the height.
        const int previewTop = 2 * (cControlHeight + 3);
        column.Preview->setGeometry(left, previewTop, width, std::max(0, height - previewTop));
        for (auto [button, offset] : {std::pair{column.Delete, 40}, std::pair{column.Change, 90}}) {
            if (button == nullptr)
                continue;
            button->setGeometry(left + offset, height - cIconButtonsAboveBottom, cIconButtonSize, cIconButtonSize);
            // The buttons lie on top of the lower part of the preview list, which would otherwise
            // cover them when it was created later or raised.
            button->raise();
        }
    }
}

void TWizardStepDataSourceFieldsFrame::LayOutScrollBar() {
    const int visible = mPanelFields->width();
    const int inner = mPanelFieldsInner->width();
    if (inner <= visible) {
        mScrollBarFields->hide();
        mScrollBarFields->setValue(0);
        // Moved explicitly, because setValue sends no signal when the value is 0 already.
        mPanelFieldsInner->move(0, 0);
        return;
    }
    const int barHeight = mScrollBarFields->sizeHint().height();
    mScrollBarFields->setGeometry(0, mPanelFields->height() - barHeight, visible, barHeight);
    mScrollBarFields->setPageStep(visible);
    // Five columns are 800 wide; with 600 visible the value runs from 0 to 200. Qt pulls a larger
    // old value back into the range, for instance after a column was deleted.
    mScrollBarFields->setRange(0, inner - visible);
    mScrollBarFields->show();
    // Needed when the value has not changed, as valueChanged then does not fire.
    mPanelFieldsInner->move(-mScrollBarFields->value(), 0);
}

// A stored kind wins. Without one the samples decide: a single filled value that does not look
// like a phone number makes it a custom field, and so does a column with no filled value. Empty
// samples are skipped, so two numbers and one blank still give a phone number.
TQuorvane2014CommunicationDatasourceFieldTypeEnum TWizardStepDataSourceFieldsFrame::ShownFieldType(int aField) const {
    if (!mDatasourceFields[aField].FieldType.isEmpty())
        return FieldTypeFromName(mDatasourceFields[aField].FieldType);
    bool anyValue = false;
    for (const QStringList& row : mPreviewRows) {
        const QString value = aField < row.size() ? row[aField] : QString();
        if (value.isEmpty())
            continue;
        if (!IsPhoneNumberLike(value))
            return eQuorvane2014CommunicationDatasourceFieldTypeCustomField;
        anyValue = true;
    }
    return anyValue ? eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber
                    : eQuorvane2014CommunicationDatasourceFieldTypeCustomField;
}

void TWizardStepDataSourceFieldsFrame::FillPreviewColumn(int aField) {
    // The codes are fetched on each fill, before a number is formatted, so that the preview
    // follows what the handlers return at that time.
    DefaultAreaCode = FireGetAreaCodeEvent();
    DefaultCountryCode = FireGetCountryCodeEvent();
    TListBoxNoScroll* preview = mColumns[aField].Preview;
    preview->clear();
    const bool phoneNumber =
        mColumns[aField].Kind->currentIndex() == eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber;
    // Every row adds one item, even an empty one, so that a line shows the same sample row in all
    // columns.
    for (const QStringList& row : mPreviewRows) {
        if (aField >= row.size()) {
            preview->addItem(QString());
            continue;
        }
        const QString& value = row[aField];
        // Values of up to 5 characters are shown unchanged, even in a phone number column. For
        // longer ones, a formatted result of at least 6 characters gets the "+" and a shorter one
        // is shown without it.
        if (phoneNumber && value.size() > 5) {
            // A number that cannot be put in international form shows as an empty line.
            const QString international = FormatPreviewNumber(value);
            preview->addItem(international.size() < 6 ? international : u'+' + international);
        } else {
            preview->addItem(value);
        }
    }
}

// Computes from the records as they are, so the definition has to be stored before the call. The
// existing columns do not show the result until they are filled again.
void TWizardStepDataSourceFieldsFrame::EvaluateColumn(int aField) {
    for (QStringList& row : mPreviewRows) {
        // Makes sure the entry exists before it is assigned; a row of 2 values gets two more for
        // column 3.
        while (row.size() <= aField)
            row.append(QString());
        row[aField] = EvaluateVirtualColumn(mDatasourceFields, aField, row);
    }
    mDatasourceFields[aField].DefaultTestValue = mPreviewRows.empty() ? QString() : mPreviewRows.front()[aField];
}

// ---- Virtual columns -------------------------------------------------------------------------------------

bool TWizardStepDataSourceFieldsFrame::ShowColumnDialog(
    TQuorvaneConfiguration2014VirtualColumnConfigurationForm& aDialog) {
    // Virtual columns are left out, so the dialog is not given one as a source for another. The
    // labels come from the records, which is why callers take the columns back first.
    QStringList labels;
    for (int field = 0; field < static_cast<int>(mDatasourceFields.size()); ++field)
        if (!IsVirtualColumn(field))
            labels.append(mDatasourceFields[field].FieldLabel);
    aDialog.SetDatasourceFieldLabels(StringsToCommaText(labels));
    return TDialogService::ShowModal(aDialog) == QDialog::Accepted;
}

void TWizardStepDataSourceFieldsFrame::AddVirtualColumn() {
    // Keeps names and kinds edited so far, both for the labels in the dialog and for the rebuild
    // at the end. After a cancel the columns are left standing.
    TakeBackColumns();
    TQuorvaneConfiguration2014VirtualColumnConfigurationForm dialog;
    dialog.SetOnTranslate(ForwardTranslate());
    dialog.Initialize();
    if (!ShowColumnDialog(dialog))
        return;
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = dialog.ColumnCaption();
    // IsVirtualColumn goes by FieldDefinition, not by this identifier.
    field.Identifier = QStringLiteral("-1");
    field.FieldType = FieldTypeToName(dialog.ColumnType());
    field.FieldDefinition = dialog.ColumnDefinition();
    const int index = static_cast<int>(mDatasourceFields.size());
    mDatasourceFields.push_back(field);
    // Gives each row an entry for the new field at the same index: with 3 fields before, the entry
    // goes to index 3, and values beyond that move one to the right.
    for (QStringList& row : mPreviewRows) {
        while (row.size() < index)
            row.append(QString());
        row.insert(index, QString());
    }
    EvaluateColumn(index);
    BuildFieldColumns();
}

void TWizardStepDataSourceFieldsFrame::EditVirtualColumn(int aField) {
    // The call arrives through the event queue, after the click has returned, so the index is
    // checked against the fields as they are now.
    if (aField < 0 || aField >= static_cast<int>(mDatasourceFields.size()))
        return;
    TakeBackColumns();
    TQuorvaneConfiguration2014VirtualColumnConfigurationForm dialog;
    dialog.SetOnTranslate(ForwardTranslate());
    dialog.Initialize();
    // The dialog starts from the record, which taking back has just filled with the name and kind
    // on screen.
    dialog.SetColumnCaption(mDatasourceFields[aField].FieldLabel);
    dialog.SetColumnType(FieldTypeFromName(mDatasourceFields[aField].FieldType));
    dialog.SetColumnDefinition(mDatasourceFields[aField].FieldDefinition);
    if (!ShowColumnDialog(dialog))
        return;
    mDatasourceFields[aField].FieldLabel = dialog.ColumnCaption();
    mDatasourceFields[aField].FieldType = FieldTypeToName(dialog.ColumnType());
    mDatasourceFields[aField].FieldDefinition = dialog.ColumnDefinition();
    EvaluateColumn(aField);
    BuildFieldColumns();
}

void TWizardStepDataSourceFieldsFrame::DeleteVirtualColumn(int aField) {
    if (aField < 0 || aField >= static_cast<int>(mDatasourceFields.size()))
        return;
    // Must come before the erase. With 4 fields and field 2 deleted, the old field 3 moves to
    // index 2 and would otherwise be given the name and kind of the deleted column.
    TakeBackColumns();
    mDatasourceFields.erase(mDatasourceFields.begin() + aField);
    // Removes the same index from the rows, so that entry i still belongs to field i. A row too
    // short to have the entry is left alone.
    for (QStringList& row : mPreviewRows)
        if (aField < row.size())
            row.removeAt(aField);
    BuildFieldColumns();
}

QString TWizardStepDataSourceFieldsFrame::FireGetAreaCodeEvent() {
    // Without a handler the code is empty, as it is while the constructor builds the columns.
    return mGetAreaCodeEvent ? mGetAreaCodeEvent(this) : QString();
}

QString TWizardStepDataSourceFieldsFrame::FireGetCountryCodeEvent() {
    return mGetCountryCodeEvent ? mGetCountryCodeEvent(this) : QString();
}
