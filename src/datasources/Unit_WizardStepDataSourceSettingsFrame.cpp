/*
 * Runs the request cycle that the settings pages share. StartDatasourceCheck and
 * RequestDatasourceInfo enter a waiting state, take a new request identifier and fire an event
 * with the page's current settings. The matching response method returns the page to idle. A good
 * data answer replaces the preview, hands returned settings to the page and fires the Next event,
 * while a failed one empties the preview and shows the reason. Hiding the page during a wait
 * abandons the request.
 */
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include "Unit_Quorvane2014CommunicationJson.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <optional>

QString ReplaceFirstApplication(const QString& aText, const QString& aHeader) {
    static const QString placeholder = QStringLiteral("$Application");
    QString text = aText;
    // The replacement works by position because QString's replace by text would change every
    // occurrence. A text without the placeholder gives -1 and comes back unchanged.
    const qsizetype at = text.indexOf(placeholder);
    if (at >= 0)
        text.replace(at, placeholder.size(), aHeader);
    return text;
}

namespace {

// Holds a parsed answer apart from the page's members, so that an answer found malformed halfway
// through never leaves a half-filled preview.
struct TPreview {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray Fields;
    TStringArrayArray Rows;
};

// The fields and rows of a test read's result; none when either member is missing or not an array of the
// expected elements.
std::optional<TPreview> ReadPreview(const TJsonValue& aResult) {
    const TJsonValue* fields = aResult.Find(QStringLiteral("DatasourceFields"));
    const TJsonValue* rows = aResult.Find(QStringLiteral("DatasourceRows"));
    if (fields == nullptr || !fields->IsArray() || rows == nullptr || !rows->IsArray())
        return std::nullopt;
    TPreview preview;
    for (const TJsonValue& element : fields->Items()) {
        // One element of the wrong kind rejects the whole answer, not just that field. Empty
        // arrays pass, so a source without rows still counts as a successful read.
        if (!element.IsObject())
            return std::nullopt;
        TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
        field.FieldLabel = ReadJsonString(element, QStringLiteral("FieldLabel"), QString());
        field.Identifier = ReadJsonString(element, QStringLiteral("Identifier"), QString());
        field.FieldType = ReadJsonString(element, QStringLiteral("FieldType"), QString());
        preview.Fields.push_back(std::move(field));
    }
    for (const TJsonValue& element : rows->Items()) {
        if (!element.IsArray())
            return std::nullopt;
        QStringList row;
        // Cells of whatever JSON type become text here. A row keeps as many cells as the answer
        // gave it; its length is not compared with the number of fields.
        for (const TJsonValue& cell : element.Items())
            row.append(JsonElementText(cell));
        preview.Rows.push_back(std::move(row));
    }
    return preview;
}

} // namespace

// ---- Creation ----------------------------------------------------------------------------------------------

TWizardStepDataSourceSettingsFrame::TWizardStepDataSourceSettingsFrame(QWidget* aOwner,
                                                                       const QString& aDatasourceIdentifier,
                                                                       const QString& aDatasourceHeader)
    : TWizardStepFrame(aOwner), mDatasourceIdentifier(aDatasourceIdentifier), mDatasourceHeader(aDatasourceHeader),
      mLabelState(new QLabel(this)), mImageHelpPdf(new THelpPdfImage(this, 104, 21)) {
    mLabelState->setObjectName(QStringLiteral("Label_State"));
    // Fail reasons come from the cloud and the local service: never read as markup.
    mLabelState->setTextFormat(Qt::PlainText);
    mLabelState->setWordWrap(true);
    mLabelState->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mLabelState->setGeometry(12, 440, 725, 55);
    mImageHelpPdf->SetOnTranslate(ForwardTranslate());
    mImageHelpPdf->setToolTip(QStringLiteral("Open CRM help"));
    SetStateText(QString(), false);
}

// ---- Previews ----------------------------------------------------------------------------------------------

TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray
TWizardStepDataSourceSettingsFrame::PreviewFields() const {
    return CopyDatasourceFieldArray(mPreviewFields);
}

TStringArrayArray TWizardStepDataSourceSettingsFrame::PreviewRows() const {
    return mPreviewRows;
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    // Goes through the virtual SetHeaderCaption, so the help icon moves along when a translation
    // changes the length of the header.
    SetHeaderCaption(ReplaceFirstApplication(
        FireTranslateEvent(QStringLiteral("Configure the $Application connection")), mDatasourceHeader));
    mImageHelpPdf->setToolTip(FireTranslateEvent(QStringLiteral("Open CRM help")));
}

void TWizardStepDataSourceSettingsFrame::SetHeaderCaption(const QString& aCaption) {
    TWizardStepFrame::SetHeaderCaption(aCaption);
    // Must follow the base call, so that the width belongs to the new caption. A header 200 pixels
    // wide puts the icon at 222; its height on the page stays as it was.
    mImageHelpPdf->move(GetHeaderWidth() + 22, mImageHelpPdf->y());
}

void TWizardStepDataSourceSettingsFrame::DatasourceRequestDataResponse(const QString& aFailReason,
                                                                       const TJsonValue* aDataResult) {
    // Set before anything is fired, so that handlers of the events below find the page idle. It
    // also matters to hideEvent, which would otherwise treat a page hidden by the Next event as
    // still waiting and wipe its state text.
    mState = eDataSourceSettingsFrameStateIdle;
    if (!aFailReason.isEmpty()) {
        ClearPreviewFields();
        ClearPreviewRows();
        // A fail reason is shown as received, whereas ShowError passes its text through the
        // translation.
        SetStateText(aFailReason, false);
        FireStateChangedEvent();
        return;
    }
    // A missing result is treated like a malformed one: both give no preview and end in ShowError.
    const std::optional<TPreview> preview =
        aDataResult != nullptr ? ReadPreview(*aDataResult) : std::optional<TPreview>();
    if (!preview) {
        ShowError(QStringLiteral("An error occurred while executing this request"));
        return;
    }
    mPreviewFields = preview->Fields;
    mPreviewRows = preview->Rows;
    // Returned settings are applied before the events, so that a handler asking for
    // DatasourceSettings gets the updated values.
    ApplyReturnedSettings(ReadIdentifierValueArray(ReadJsonObject(*aDataResult, QStringLiteral("DatasourceSettings"))));
    SetStateText(GetDataReadText(), false);
    FireStateChangedEvent();
    // Comes last because the wizard moves on from here and needs the preview and the settings in
    // place.
    FireCommandNextEvent(true);
}

// Expects the untranslated text. The preview is emptied so that samples of an earlier read cannot
// pass for the result of this one. The state is left alone; the caller has already set it to idle.
void TWizardStepDataSourceSettingsFrame::ShowError(const QString& aText) {
    ClearPreviewFields();
    ClearPreviewRows();
    SetStateText(FireTranslateEvent(aText), false);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                       const TJsonValue* aInfoResult) {
    Q_UNUSED(aFailReason)
    Q_UNUSED(aInfoResult)
    mState = eDataSourceSettingsFrameStateIdle;
    // The base only ends the wait and leaves the state line as it is. A page that asks for info
    // must override this method to use the answer or show the fail reason.
    FireStateChangedEvent();
}

bool TWizardStepDataSourceSettingsFrame::FinishConfiguration() {
    if (mState == eDataSourceSettingsFrameStateIdle)
        StartDatasourceCheck();
    return false;
}

void TWizardStepDataSourceSettingsFrame::Initialize() {
    TWizardStepFrame::Initialize();
    const QString helpPdf = FireGetApplicationDatasourceHelpPdfEvent();
    // Chosen here because a virtual call made in this class's constructor would not reach a member
    // page's GetDefaultHelpPdf.
    mImageHelpPdf->SetHelpPdf(helpPdf.isEmpty() ? GetDefaultHelpPdf() : helpPdf);
}

QWidget* TWizardStepDataSourceSettingsFrame::FirstInput() const {
    QWidget* first = nullptr;
    // The focus chain is a ring through the whole window, so the walk ends when it returns to this
    // page, and widgets outside the page are filtered out. Visibility is tested relative to the
    // page, which also works before the page itself is shown.
    for (QWidget* widget = nextInFocusChain(); widget != this; widget = widget->nextInFocusChain()) {
        if (!isAncestorOf(widget) || !widget->isVisibleTo(this) || !widget->isEnabled() ||
            (widget->focusPolicy() & Qt::TabFocus) == 0)
            continue;
        bool empty = false;
        if (const auto* edit = qobject_cast<const QLineEdit*>(widget)) {
            if (edit->isReadOnly())
                continue;
            empty = edit->text().isEmpty();
        } else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            // A list counts as empty when nothing is selected, or when it is editable and its text
            // is blank.
            empty = list->currentIndex() < 0 || (list->isEditable() && list->currentText().isEmpty());
        } else if (const auto* text = qobject_cast<const QPlainTextEdit*>(widget)) {
            if (text->isReadOnly())
                continue;
            empty = text->toPlainText().isEmpty();
        } else if (qobject_cast<const QAbstractSpinBox*>(widget) == nullptr) {
            // Buttons, check boxes and other widgets are no inputs here. A spin box passes this
            // test but never counts as empty, so it is returned only as the fallback.
            continue;
        }
        if (empty)
            return widget;
        // Remembers the first filled input while the search for an empty one goes on. With a
        // filled edit followed by an unselected list, the list wins; with both filled, the edit
        // does.
        if (first == nullptr)
            first = widget;
    }
    return first;
}

void TWizardStepDataSourceSettingsFrame::InitializeFocus() {
    QWidget* input = FirstInput();
    if (input == nullptr)
        return;
    input->setFocus(Qt::TabFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(input))
        edit->selectAll();
}

void TWizardStepDataSourceSettingsFrame::SecondTick() {
    if (mStateLabelDots < 0)
        return;
    // The count runs 0, 1, 2, 3, 4 and then (4 + 1) % 5 = 0, the bare text again. The label is
    // rebuilt from mStateLabel each time, so dots never pile up.
    mStateLabelDots = (mStateLabelDots + 1) % 5;
    mLabelState->setText(mStateLabel + QString(mStateLabelDots, u'.'));
}

// ---- New operations ----------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsFrame::StartDatasourceCheck() {
    // The state changes before the event fires, so an answer arriving during the event is not
    // overwritten by a late switch to waiting.
    mState = eDataSourceSettingsFrameStateWaitingForData;
    SetAsyncRequestIdentifier(NewRequestIdentifier());
    FireDatasourceRequestDataEvent(mDatasourceIdentifier, AsyncRequestIdentifier(), DatasourceSettings(),
                                   GetPreviewRowCount());
}

void TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(const QString& aInfo) {
    mState = eDataSourceSettingsFrameStateWaitingForInfo;
    // Stays set after the base has handled the answer, so it tells what was last asked, not
    // whether a request is pending; mState tells that.
    mWaitingForInfo = aInfo;
    SetAsyncRequestIdentifier(NewRequestIdentifier());
    FireDatasourceRequestInfoEvent(mDatasourceIdentifier, AsyncRequestIdentifier(), DatasourceSettings(), aInfo);
}

QString TWizardStepDataSourceSettingsFrame::GetDataReadText() {
    return FireTranslateEvent(QStringLiteral("Data read successfully"));
}

int TWizardStepDataSourceSettingsFrame::GetStateLabelTop() const {
    return mLabelState->y();
}

// ---- For member pages --------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsFrame::ShowStateTextAt(const QString& aText, bool aAnimated, int aLeft, int aTop) {
    MoveStateText(aLeft, aTop);
    SetStateText(aText, aAnimated);
}

void TWizardStepDataSourceSettingsFrame::MoveStateText(int aLeft, int aTop) {
    mLabelState->move(aLeft, aTop);
}

void TWizardStepDataSourceSettingsFrame::ShowCheckingTextAt(int aTop) {
    ShowStateTextAt(
        ReplaceFirstApplication(FireTranslateEvent(QStringLiteral("Checking $Application")), mDatasourceHeader), true,
        12, aTop);
}

void TWizardStepDataSourceSettingsFrame::SetStateText(const QString& aText, bool aAnimated) {
    mStateLabel = aText;
    // Each new text restarts or stops the animation, so the static text of an answer also ends the
    // dots of the check before it.
    mStateLabelDots = aAnimated ? 0 : -1;
    mLabelState->setText(aText);
}

void TWizardStepDataSourceSettingsFrame::FireDatasourceClearEvent() {
    if (mDatasourceClearEvent)
        mDatasourceClearEvent(this);
}

// ---- Events ------------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsFrame::resizeEvent(QResizeEvent* aEvent) {
    // At left 12, a page 758 wide gives 758 - 12 - 21 = 725, the width set in the constructor.
    TWizardStepFrame::resizeEvent(aEvent);
    // Anchored left, top and right.
    mLabelState->resize(width() - mLabelState->x() - 21, mLabelState->height());
}

void TWizardStepDataSourceSettingsFrame::hideEvent(QHideEvent* aEvent) {
    TWizardStepFrame::hideEvent(aEvent);
    // A minimised wizard still shows the page.
    if (aEvent->spontaneous() || mState == eDataSourceSettingsFrameStateIdle)
        return;
    // Only the request and its text are dropped; the preview of an earlier successful read stays.
    SetAsyncRequestIdentifier(QString());
    mState = eDataSourceSettingsFrameStateIdle;
    SetStateText(QString(), false);
}
