/*
 * Shows two lists of fields and inserts a marker for the clicked entry into a line edit: "$(...)"
 * from the recognition fields, "#(...)" from the call fields. SetMarkerEdit has to name that edit
 * before an entry can be clicked. Because a click takes the focus away, eventFilter saves the
 * edit's selection and InsertMarker restores it, so the marker replaces what was selected.
 * Initialize fills the lists, and LayOutLists fits them between their captions and the
 * automatic-execution box whenever the page, the texts or the position change.
 */
#include "Unit_WizardStepScriptFieldListsFrame.h"

#include "Unit_KeyPressPanel.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

namespace {

constexpr int cRecognitionLeft = 20;
// The left list ends at 20 + 350 = 370, which leaves 18 pixels between the lists.
constexpr int cCallFieldsLeft = 388;
constexpr int cListWidth = 350;
constexpr int cListHeight = 150;
constexpr int cMinListHeight = 60;
// The application-name call field is offered only to a recognition's script.
constexpr int cApplicationNameCallField = 9;

} // namespace

TWizardStepScriptFieldListsFrame::TWizardStepScriptFieldListsFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QString& aScriptsFolder)
    : TWizardStepScriptSettingsFrame(aOwner, aDatasourceFields, aScriptsFolder), mLabelLink(new QLabel(this)),
      mEditLink(new QLineEdit(this)),
      mActionResetDefaults(CreateLinkPanel(this, QString(), clWhite, clHotLight, QPoint(20, 444), 0,
                                           [this](QObject*) { RestoreDefaults(); })),
      mLabelRecognitionFields(new QLabel(this)), mListBoxRecognitionFields(new QListWidget(this)),
      mLabelCallFields(new QLabel(this)), mListBoxCallFields(new QListWidget(this)) {
    mLabelLink->setObjectName(QStringLiteral("Label_Link"));
    mLabelLink->setTextFormat(Qt::PlainText);
    mEditLink->setObjectName(QStringLiteral("Edit_Link"));
    connect(mEditLink, &QLineEdit::textChanged, this, [this] { FireStateChangedEvent(); });
    mActionResetDefaults->setObjectName(QStringLiteral("Action_ResetDefaults"));
    mActionResetDefaults->hide();
    mLabelRecognitionFields->setObjectName(QStringLiteral("Label_RecognitionFields"));
    mLabelRecognitionFields->setTextFormat(Qt::PlainText);
    mListBoxRecognitionFields->setObjectName(QStringLiteral("ListBox_RecognitionFields"));
    mListBoxRecognitionFields->resize(cListWidth, cListHeight);
    // The captions above the lists wrap at the lists' width.
    mLabelRecognitionFields->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    mLabelCallFields->setObjectName(QStringLiteral("Label_CallFields"));
    mLabelCallFields->setTextFormat(Qt::PlainText);
    mListBoxCallFields->setObjectName(QStringLiteral("ListBox_CallFields"));
    mListBoxCallFields->resize(cListWidth, cListHeight);
    mLabelCallFields->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    connect(mListBoxRecognitionFields, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        // The entry's text is the field label itself, so it can go straight into the marker.
        InsertMarker(QStringLiteral("$(") + aItem->text() + QLatin1Char(')'));
        mListBoxRecognitionFields->clearSelection();
    });
    connect(mListBoxCallFields, &QListWidget::itemClicked, this, [this](QListWidgetItem* aItem) {
        // The call fields are listed in translated form, so the marker takes the identifier by row
        // and not the text of the entry. That keeps the markers independent of the interface
        // language.
        const int index = mListBoxCallFields->row(aItem);
        if (index >= 0 && index < CallFieldIdentifiers().size())
            InsertMarker(QStringLiteral("#(") + CallFieldIdentifiers().at(index) + QLatin1Char(')'));
        mListBoxCallFields->clearSelection();
    });
    // Laying out touches both labels, both lists and the link, so this comes after all of them are
    // set up.
    PlaceLists(0, false);
}

void TWizardStepScriptFieldListsFrame::AdjustLayout() {
    TWizardStepScriptSettingsFrame::AdjustLayout();
    LayOutLists();
}

// Clearing the lists first lets this run again without doubling the entries. A call-field script
// shows only the call fields, which then move to the left column.
void TWizardStepScriptFieldListsFrame::Initialize() {
    TWizardStepScriptSettingsFrame::Initialize();
    mListBoxRecognitionFields->clear();
    for (const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& field : mDatasourceFields)
        mListBoxRecognitionFields->addItem(field.FieldLabel);
    mLabelRecognitionFields->setVisible(!mCallfieldScript);
    mListBoxRecognitionFields->setVisible(!mCallfieldScript);
    const int callFieldsLeft = mCallfieldScript ? cRecognitionLeft : cCallFieldsLeft;
    // This position also serves as a flag: LayOutLists reads the label's x to tell which column
    // the call fields are in.
    mLabelCallFields->move(callFieldsLeft, mLabelCallFields->y());
    mListBoxCallFields->move(callFieldsLeft, mListBoxCallFields->y());
    mListBoxCallFields->clear();
    const QStringList& callFields = CallFieldIdentifiers();
    for (int index = 0; index < callFields.size(); ++index)
        if (index != cApplicationNameCallField || !mCallfieldScript)
            mListBoxCallFields->addItem(FireTranslateEvent(callFields.at(index)));
    // A predefined script's bracketed hint is selected, so that typing replaces it.
    mEditLink->setFocus();
    // For "run [name]" open is 4 and close is 9, so 9 - 4 + 1 = 6 characters are selected,
    // brackets included. Without a closing bracket the selection runs to the end of the text;
    // without an opening one nothing is selected.
    const int open = static_cast<int>(mEditLink->text().indexOf(QLatin1Char('[')));
    const int close = static_cast<int>(mEditLink->text().indexOf(QLatin1Char(']'), open));
    if (open >= 0)
        mEditLink->setSelection(open, (close < 0 ? mEditLink->text().size() - 1 : close) - open + 1);
}

void TWizardStepScriptFieldListsFrame::SetListTexts(const QString& aRecognitionFields, const QString& aCallFields,
                                                    const QString& aRestore) {
    mLabelRecognitionFields->setText(aRecognitionFields);
    mLabelCallFields->setText(aCallFields);
    SetLinkCaption(mActionResetDefaults, aRestore);
    LayOutLists();
}

void TWizardStepScriptFieldListsFrame::PlaceLists(int aTop, bool aRestorable) {
    mListsTop = aTop;
    // The link's visibility is set before the layout, which reserves room for the link only when
    // it is not hidden.
    mActionResetDefaults->setVisible(aRestorable);
    LayOutLists();
}

void TWizardStepScriptFieldListsFrame::LayOutLists() {
    // A caption too long for its list wraps and the lists move down below it; the lists then end above the restore
    // link and the automatic-execution box.
    FitTextWidth(mLabelRecognitionFields, cListWidth);
    FitTextWidth(mLabelCallFields, cListWidth);
    // Both captions get the height of the taller one; with their bottom alignment a short caption
    // still sits directly above its list.
    const int captionHeight = std::max(mLabelRecognitionFields->height(), mLabelCallFields->height());
    mLabelRecognitionFields->setGeometry(cRecognitionLeft, mListsTop, mLabelRecognitionFields->width(), captionHeight);
    mLabelCallFields->setGeometry(mLabelCallFields->x() == cRecognitionLeft ? cRecognitionLeft : cCallFieldsLeft,
                                  mListsTop, mLabelCallFields->width(), captionHeight);
    // The lists start at least 19 pixels below the captions' top. A caption 13 pixels high keeps
    // that distance, while a wrapped one of 30 pixels moves the lists to 32.
    const int listTop = mListsTop + std::max(19, captionHeight + 2);
    // isHidden tells whether the link itself was hidden, so it also works while the whole page is
    // not on screen yet; isVisible would be false then.
    const int linkRoom = mActionResetDefaults->isHidden() ? 0 : mActionResetDefaults->height() + 5;
    // With the box at 400, lists starting at 250 and a link 15 pixels high, 400 - 6 - 20 - 250 =
    // 124 is left. More room is capped at 150, and the lists never shrink below 60, even where the
    // page is too low for that.
    const int listHeight = std::clamp(mCheckBoxAutoExecute->y() - 6 - linkRoom - listTop, cMinListHeight, cListHeight);
    mListBoxRecognitionFields->setGeometry(cRecognitionLeft, listTop, cListWidth, listHeight);
    mListBoxCallFields->setGeometry(mLabelCallFields->x(), listTop, cListWidth, listHeight);
    // QRect's bottom is the last row inside the rectangle, hence the + 1; the 5 is the gap already
    // counted in linkRoom.
    mActionResetDefaults->move(20, mListBoxRecognitionFields->geometry().bottom() + 1 + 5);
}

// ---- Markers -----------------------------------------------------------------------------------------------

void TWizardStepScriptFieldListsFrame::SetMarkerEdit(QLineEdit* aEdit) {
    // An edit set earlier keeps its event filter, but eventFilter ignores it because it compares
    // with the current one.
    mMarkerEdit = aEdit;
    mMarkerEdit->installEventFilter(this);
}

bool TWizardStepScriptFieldListsFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    // The edit drops its selection when the focus leaves it: the selection is kept for the lists first.
    if (aWatched == mMarkerEdit && aEvent->type() == QEvent::FocusOut) {
        // Without a selection the length is 0, and InsertMarker then leaves the caret where it is.
        // The event is passed on, so the edit still handles its loss of focus.
        mSavedSelectionStart = mMarkerEdit->selectionStart();
        mSavedSelectionLength = static_cast<int>(mMarkerEdit->selectedText().size());
    }
    return TWizardStepScriptSettingsFrame::eventFilter(aWatched, aEvent);
}

void TWizardStepScriptFieldListsFrame::InsertMarker(const QString& aMarker) {
    // The edit keeps its caret without the focus, but not its selection.
    if (!mMarkerEdit->hasFocus() && mSavedSelectionLength > 0)
        mMarkerEdit->setSelection(mSavedSelectionStart, mSavedSelectionLength);
    // The saved range is used once; after the insertion it would no longer fit the text.
    mSavedSelectionLength = 0;
    // insert replaces the selection, or adds at the caret if there is none: "a [b] c" with "[b]"
    // selected becomes "a $(Name) c". The focus then returns to the edit, so that typing goes on
    // behind the marker.
    mMarkerEdit->insert(aMarker);
    mMarkerEdit->setFocus();
}
