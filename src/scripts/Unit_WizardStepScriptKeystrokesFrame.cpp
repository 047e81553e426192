/*
 * Edits a script's list of keystrokes, pauses and field markers, drawn as key boxes with a
 * blinking cursor between them. The virtual keyboard and the menus of the extra keys end in
 * InsertKeystroke, which changes mScriptRecord at the cursor, redraws and moves the cursor on. No
 * cursor index is stored: DrawKeystrokes rebuilds mPressedKeySpacePositions, with one place before
 * the first box and one after each box, and GetCursorIndex looks up the place where the cursor
 * image stands. A change of the list must therefore be followed by a redraw before the cursor
 * moves to a new place.
 */
#include "Unit_WizardStepScriptKeystrokesFrame.h"

#include "Unit_KeyPressPanel.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_Shell.h"

#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QTimer>

#include <algorithm>
#include <cstdlib>

namespace {

// The system's own codes of the extra keys.
constexpr quint32 cPauseKey = 184;
constexpr quint32 cRecognitionFieldKey = 185;
constexpr quint32 cCallFieldKey = 193;

// Also the colour of the cursor in its off phase, which makes it vanish against the image.
const QColor cPageColor(Qt::white);
const QColor cCursorColor(0, 0, 0x80);
constexpr int cRowHeight = 24;
constexpr int cHitRowHeight = 22;
constexpr int cCursorHeight = 20;
// Where the keyboard, the extra keys and the group box stand below a header of one line.
constexpr int cKeyboardTop = 80;
constexpr int cExtraKeysTop = 282;
constexpr int cGroupBoxTop = 348;
// The group box's distance to the page's right and bottom edges.
constexpr int cGroupBoxRightMargin = 12;
constexpr int cGroupBoxBottomMargin = 25;

// The application-name call field is offered only to a recognition's script.
constexpr int cApplicationNameCallField = 9;

// Each text is both the menu caption and the value stored in the keystroke, so it is not
// translated.
const char* const cSleepItems[] = {"10ms", "50ms", "100ms", "250ms", "500ms", "1000ms"};

// A menu caption shown as it is: an ampersand makes no hot key.
QString PlainMenuCaption(const QString& aText) {
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    QString caption = aText;
    return caption.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// The name inside aPrefix + name + ")", or the whole text when it is not of that form.
QString MarkerName(const QString& aText, const QString& aPrefix) {
    // For "$(Phone)" and the prefix "$(" the size is 8, so mid(2, 8 - 2 - 1) yields "Phone".
    if (aText.startsWith(aPrefix) && aText.endsWith(QLatin1Char(')')) && aText.size() > aPrefix.size())
        return aText.mid(aPrefix.size(), aText.size() - aPrefix.size() - 1);
    return aText;
}

// The switch -NAME or /NAME among the program's arguments, the name ignoring case.
bool HasSwitch(const QStringList& aArguments, const QString& aName) {
    // The first argument is the program itself and is skipped; the minimum keeps the start within
    // an empty list.
    return std::any_of(aArguments.begin() + std::min<qsizetype>(1, aArguments.size()), aArguments.end(),
                       [&aName](const QString& aArgument) {
                           // One sign is cut off and the rest must match as a whole: "-savescript"
                           // counts, "--SaveScript" does not.
                           return (aArgument.startsWith(QLatin1Char('-')) || aArgument.startsWith(QLatin1Char('/'))) &&
                                  aArgument.mid(1).compare(aName, Qt::CaseInsensitive) == 0;
                       });
}

} // namespace

// The image, the cursor and the focus panel take the group box as their parent. Members are
// initialized in the order of their declaration, so the group box must stay declared before them.
TWizardStepScriptKeystrokesFrame::TWizardStepScriptKeystrokesFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    const QStringList& aArguments)
    : TWizardStepScriptFrame(aOwner, aDatasourceFields), mVirtualKeyboardFrame(new TVirtualKeyboardFrame(this)),
      mLabelSubHeader(new QLabel(this)), mGroupBoxPressedKeys(new QGroupBox(this)),
      mImagePressedKeys(new QLabel(mGroupBoxPressedKeys)), mImageCursor(new QLabel(mGroupBoxPressedKeys)),
      mPanelActionFocus(new QWidget(mGroupBoxPressedKeys)), mTimerCursor(new QTimer(this)),
      mLabelSaveScript(CreateLinkPanel(this, QStringLiteral("Save script"), clWhite, clHotLight, QPoint(), 0,
                                       [this](QObject*) { SaveScript(); })),
      mPopupMenuSleep(new QMenu(this)), mPopupMenuCallFields(new QMenu(this)),
      mPopupMenuRecognitionFields(new QMenu(this)) {
    mLabelSubHeader->setObjectName(QStringLiteral("Label_SubHeader"));
    mLabelSubHeader->setTextFormat(Qt::PlainText);
    mLabelSubHeader->move(28, 43);

    mVirtualKeyboardFrame->move(12, cKeyboardTop);
    // A click on the keyboard must not take the focus from the panel that stands for the keystroke
    // list.
    mVirtualKeyboardFrame->setFocusPolicy(Qt::NoFocus);
    mVirtualKeyboardFrame->SetOnKeyCommand([this](QObject*, quint64 aValue) { KeyboardKeyCommand(aValue); });
    AddExtraKeys();

    mGroupBoxPressedKeys->setObjectName(QStringLiteral("GroupBox_PressedKeys"));
    mGroupBoxPressedKeys->setGeometry(12, cGroupBoxTop, 734, 125);
    mImagePressedKeys->setObjectName(QStringLiteral("Image_PressedKeys"));
    mImagePressedKeys->setGeometry(2, 16, 730, 106);
    // A QLabel has no click signal, so the mouse events are caught in eventFilter.
    mImagePressedKeys->installEventFilter(this);
    mImageCursor->setObjectName(QStringLiteral("Image_Cursor"));
    mImageCursor->resize(1, cCursorHeight);
    mPanelActionFocus->setObjectName(QStringLiteral("Panel_ActionFocus"));
    // A panel of one pixel holds the keyboard focus for the drawn list; FormKeyUp and the blinking
    // cursor both ask whether it has it.
    mPanelActionFocus->setGeometry(0, 0, 1, 1);
    mPanelActionFocus->setFocusPolicy(Qt::StrongFocus);
    // AdjustLayout compares with this size and redraws the list when it differs.
    mGroupBoxSize = mGroupBoxPressedKeys->size();

    mLabelSaveScript->setObjectName(QStringLiteral("Label_SaveScript"));
    mLabelSaveScript->setVisible(HasSwitch(aArguments, QStringLiteral("SaveScript")));

    mPopupMenuSleep->setObjectName(QStringLiteral("PopupMenu_Sleep"));
    for (const char* item : cSleepItems) {
        const QString length = QString::fromLatin1(item);
        // The caption is captured by value, as the action is triggered long after the loop has
        // ended.
        connect(mPopupMenuSleep->addAction(length), &QAction::triggered, this, [this, length] {
            InsertKeystroke({0, cPauseKey, length});
        });
    }
    mPopupMenuCallFields->setObjectName(QStringLiteral("PopupMenu_CallFields"));
    mPopupMenuRecognitionFields->setObjectName(QStringLiteral("PopupMenu_RecognitionFields"));

    connect(mTimerCursor, &QTimer::timeout, this, [this] { TimerCursorTimer(); });
    // The cursor changes phase every 500 ms, so a full blink takes a second.
    mTimerCursor->start(500);
    // Drawing fills the list of cursor places, without which MoveCursorTo(0) would have no entry
    // to read.
    DrawKeystrokes();
    MoveCursorTo(0);
}

// ---- Script ------------------------------------------------------------------------------------------------

TQuorvane2014CommunicationReplicatorScriptRecord TWizardStepScriptKeystrokesFrame::ScriptRecord() {
    // Nothing has to be collected from controls, because each edit goes straight into
    // mScriptRecord.
    return CopyScriptRecord(mScriptRecord);
}

void TWizardStepScriptKeystrokesFrame::SetScriptRecord(
    const TQuorvane2014CommunicationReplicatorScriptRecord& aScriptRecord) {
    mScriptRecord = CopyScriptRecord(aScriptRecord);
    DrawKeystrokes();
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepScriptKeystrokesFrame::ApplyStaticLanguage() {
    TWizardStepScriptFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(
        QStringLiteral("Configure which actions need to be performed after the application is activated")));
    mLabelSubHeader->setText(
        FireTranslateEvent(QStringLiteral("Use the virtual keyboard below to specify the required actions")));
    mLabelSubHeader->adjustSize();
    // The indexes follow the order in which AddExtraKeys creates the keys; the third exists only
    // for a script with recognition fields.
    mVirtualKeyboardExtraKeys[0]->SetKeyCaption(FireTranslateEvent(QStringLiteral("Pause")));
    mVirtualKeyboardExtraKeys[1]->SetKeyCaption(FireTranslateEvent(QStringLiteral("Call field")));
    if (mVirtualKeyboardExtraKeys.size() > 2)
        mVirtualKeyboardExtraKeys[2]->SetKeyCaption(FireTranslateEvent(QStringLiteral("Recognition field")));
    mGroupBoxPressedKeys->setTitle(FireTranslateEvent(QStringLiteral("The actions you have configured so far")));
    SetLinkCaption(mLabelSaveScript, FireTranslateEvent(QStringLiteral("Save script")));
    // The new texts can change the height of the headers and the width of the link, so the layout
    // comes last.
    AdjustLayout();
}

void TWizardStepScriptKeystrokesFrame::AdjustLayout() {
    // A header too long for the page wraps and the sub-header follows it; when the sub-header then needs the room,
    // the keyboard, its extra keys and the group box move down by as much.
    FitTextWidth(mLabelHeader, width() - 2 * mLabelHeader->x());
    // The sub-header stands at 43, or three pixels below the header when that reaches further
    // down.
    mLabelSubHeader->move(mLabelSubHeader->x(), std::max(43, mLabelHeader->geometry().bottom() + 1 + 3));
    // A sub-header that ends at 80 needs 83 with its gap, three more than the keyboard's top, so
    // everything below moves by 3.
    const int shift = std::max(0, mLabelSubHeader->geometry().bottom() + 1 + 3 - cKeyboardTop);
    mVirtualKeyboardFrame->move(mVirtualKeyboardFrame->x(), cKeyboardTop + shift);
    for (TVirtualKeyboardKey* key : mVirtualKeyboardExtraKeys)
        key->move(key->x(), cExtraKeysTop + shift);
    mGroupBoxPressedKeys->move(mGroupBoxPressedKeys->x(), cGroupBoxTop + shift);
    // The group box follows the page on every side; the save link stays in the bottom right corner.
    mGroupBoxPressedKeys->resize(std::max(0, width() - mGroupBoxPressedKeys->x() - cGroupBoxRightMargin),
                                 std::max(0, height() - mGroupBoxPressedKeys->y() - cGroupBoxBottomMargin));
    mLabelSaveScript->move(width() - cGroupBoxRightMargin - mLabelSaveScript->width(),
                           height() - mLabelSaveScript->height() - 4);
    // A mere move needs no redraw: the image, the cursor and the stored places are all relative to
    // the group box.
    if (mGroupBoxPressedKeys->size() == mGroupBoxSize)
        return;
    mGroupBoxSize = mGroupBoxPressedKeys->size();
    // The image keeps 2 pixels at either side, 16 above and 3 below: a box of 734 by 125 gives 730
    // by 106. It stays at least one pixel in size, since an empty pixmap cannot be painted on.
    mImagePressedKeys->resize(std::max(1, mGroupBoxSize.width() - 4), std::max(1, mGroupBoxSize.height() - 19));
    DrawKeystrokes();
    // Another width can wrap the boxes differently, so the old position no longer tells which
    // entry was meant and the cursor returns to the start.
    if (GetCursorIndex() != 0 || mImageCursor->pos() != mPressedKeySpacePositions.front())
        MoveCursorTo(0);
}

void TWizardStepScriptKeystrokesFrame::Initialize() {
    TWizardStepScriptFrame::Initialize();
    // Emptied first, so that a repeated call does not double the items.
    mPopupMenuCallFields->clear();
    const QStringList& callFields = CallFieldIdentifiers();
    for (int index = 0; index < callFields.size(); ++index) {
        if (index == cApplicationNameCallField && mCallfieldScript)
            continue;
        // The marker carries the untranslated identifier, which keeps the stored script
        // independent of the language; the caption is translated here and KeystrokeText translates
        // the name for display.
        const QString marker = QStringLiteral("#(") + callFields.at(index) + QLatin1Char(')');
        connect(mPopupMenuCallFields->addAction(PlainMenuCaption(FireTranslateEvent(callFields.at(index)))),
                &QAction::triggered, this, [this, marker] {
                    InsertKeystroke({0, cCallFieldKey, marker});
                });
    }
}

// ---- Keys --------------------------------------------------------------------------------------------------

void TWizardStepScriptKeystrokesFrame::AddExtraKeys() {
    struct TExtraKey {
        quint32 VirtualKey;
        QRect Bounds;
    };
    // ApplyStaticLanguage captions these keys by index, so their order matters. Each starts two
    // pixels after the one before: 14 + 30 + 2 = 46 and 46 + 94 + 2 = 142.
    std::vector<TExtraKey> keys = {{cPauseKey, QRect(14, cExtraKeysTop, 30, 30)},
                                   {cCallFieldKey, QRect(46, cExtraKeysTop, 94, 30)}};
    if (!mCallfieldScript)
        keys.push_back({cRecognitionFieldKey, QRect(142, cExtraKeysTop, 94, 30)});
    for (const TExtraKey& extra : keys) {
        auto* key = new TVirtualKeyboardKey(this);
        key->setGeometry(extra.Bounds);
        key->SetSpecialKey(true);
        key->SetVirtualKey(extra.VirtualKey);
        // The cast holds because this handler is set on keys of this type alone.
        key->SetOnKeyPressed([this](QObject* aSender) { ExtraKeyPressed(static_cast<TVirtualKeyboardKey*>(aSender)); });
        mVirtualKeyboardExtraKeys.push_back(key);
    }
}

void TWizardStepScriptKeystrokesFrame::KeyboardKeyCommand(quint64 aValue) {
    // The keyboard hands on four modifier codes at most: they fit the record's 32 bits.
    InsertKeystroke({static_cast<quint32>(aValue >> 8), static_cast<quint32>(aValue & 0xFF), QString()});
    // With the focus back on the panel, the arrow and delete keys work right after a click on the
    // keyboard.
    mPanelActionFocus->setFocus();
}

void TWizardStepScriptKeystrokesFrame::ExtraKeyPressed(TVirtualKeyboardKey* aKey) {
    // The pause menu is the default; the two field keys replace it.
    QMenu* menu = mPopupMenuSleep;
    if (aKey->VirtualKey() == cCallFieldKey) {
        menu = mPopupMenuCallFields;
    } else if (aKey->VirtualKey() == cRecognitionFieldKey) {
        RebuildRecognitionFieldsMenu();
        menu = mPopupMenuRecognitionFields;
    }
    // popup returns at once, so the key is shown released while the menu is still open, and the
    // keystroke is inserted later by the chosen action.
    menu->popup(QCursor::pos());
    aKey->SetClicked(false);
}

void TWizardStepScriptKeystrokesFrame::RebuildRecognitionFieldsMenu() {
    mPopupMenuRecognitionFields->clear();
    for (const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& field : mDatasourceFields) {
        // The marker keeps the label as it is; the doubled ampersands are for the caption alone.
        const QString marker = QStringLiteral("$(") + field.FieldLabel + QLatin1Char(')');
        connect(mPopupMenuRecognitionFields->addAction(PlainMenuCaption(field.FieldLabel)), &QAction::triggered, this,
                [this, marker] {
                    InsertKeystroke({0, cRecognitionFieldKey, marker});
                });
    }
}

void TWizardStepScriptKeystrokesFrame::FormKeyUp(int aKey, Qt::KeyboardModifiers aShift) {
    Q_UNUSED(aShift)
    if (!mPanelActionFocus->hasFocus())
        return;
    // The cursor counts the keystrokes before it: 0 is in front of the first, count is behind the
    // last.
    const int index = GetCursorIndex();
    const int count = static_cast<int>(mScriptRecord.KeyStrokes.size());
    switch (aKey) {
    case Qt::Key_Backspace:
        if (index >= 1) {
            // The cursor moves before the deletion, while the old places are still valid. The
            // place at index - 1 depends only on the keystrokes before it, so the redraw leaves it
            // where the cursor now stands.
            MoveCursorTo(index - 1);
            DeleteKeystroke(index - 1);
            DrawKeystrokes();
        }
        break;
    case Qt::Key_Left:
        if (index >= 1)
            MoveCursorTo(index - 1);
        break;
    case Qt::Key_Right:
        if (index < count)
            MoveCursorTo(index + 1);
        break;
    case Qt::Key_Delete:
        if (index < count) {
            // The keystroke behind the cursor goes. The cursor's own place depends on those before
            // it, so it needs no move.
            DeleteKeystroke(index);
            DrawKeystrokes();
        }
        break;
    default:
        break;
    }
}

// ---- Keystroke list ----------------------------------------------------------------------------------------

void TWizardStepScriptKeystrokesFrame::InsertKeystroke(
    const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke) {
    const int index = GetCursorIndex();
    mScriptRecord.KeyStrokes.insert(mScriptRecord.KeyStrokes.begin() + index, aKeystroke);
    // The place after the new keystroke exists only once the list is redrawn. In an empty list the
    // index is 0, the redraw yields two places and the cursor goes to the second.
    DrawKeystrokes();
    MoveCursorTo(index + 1);
}

void TWizardStepScriptKeystrokesFrame::DeleteKeystroke(int aIndex) {
    // aIndex must name an existing keystroke, and the caller redraws, since the places still count
    // the deleted one.
    mScriptRecord.KeyStrokes.erase(mScriptRecord.KeyStrokes.begin() + aIndex);
}

// Entry 0 is also the answer when the cursor stands on none of the places, so the search starts at
// 1.
int TWizardStepScriptKeystrokesFrame::GetCursorIndex() const {
    for (int entry = 1; entry < static_cast<int>(mPressedKeySpacePositions.size()); ++entry)
        if (mPressedKeySpacePositions[entry] == mImageCursor->pos())
            return entry;
    return 0;
}

void TWizardStepScriptKeystrokesFrame::MoveCursorTo(int aEntry) {
    // aEntry runs from 0 to the number of keystrokes, that is one more value than there are
    // keystrokes.
    mImageCursor->move(mPressedKeySpacePositions[aEntry]);
}

bool TWizardStepScriptKeystrokesFrame::IsKnownRecognitionField(const QString& aExtraValue) const {
    // The whole marker is compared, so a value without the "$(" and ")" around the label is not
    // known, while a difference in case does not matter.
    return std::any_of(mDatasourceFields.begin(), mDatasourceFields.end(), [&aExtraValue](const auto& aField) {
        return aExtraValue.compare(QStringLiteral("$(") + aField.FieldLabel + QLatin1Char(')'), Qt::CaseInsensitive) ==
               0;
    });
}

QString TWizardStepScriptKeystrokesFrame::KeystrokeText(
    const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aKeystroke) {
    QString text = ModifiersText(aKeystroke.Modifiers);
    // The plus sign joins modifiers to the key and is left out when there are none.
    if (!text.isEmpty())
        text += QStringLiteral(" + ");
    text += VirtualKeyName(aKeystroke.VirtualKey, mVirtualKeyboardFrame->KeyboardType());
    switch (aKeystroke.VirtualKey) {
    case cPauseKey:
        text += QLatin1Char(' ') + aKeystroke.ExtraValue;
        break;
    case cRecognitionFieldKey:
        text += QLatin1Char(' ') + MarkerName(aKeystroke.ExtraValue, QStringLiteral("$("));
        break;
    // Call field names are translated for display; recognition labels above are shown as they
    // stand.
    case cCallFieldKey:
        text += QLatin1Char(' ') + FireTranslateEvent(MarkerName(aKeystroke.ExtraValue, QStringLiteral("#(")));
        break;
    default:
        break;
    }
    return text;
}

void TWizardStepScriptKeystrokesFrame::DrawKeystrokes() {
    // The boxes are drawn in the image's own coordinates, but the cursor is a child of the group
    // box, so its places need this offset.
    const QPoint image = mImagePressedKeys->pos();
    QPixmap bitmap(mImagePressedKeys->size());
    bitmap.fill(cPageColor);
    QPainter canvas(&bitmap);
    canvas.setFont(font());
    mPressedKeySpacePositions.clear();
    // This place exists even without keystrokes, so the list is never empty after a drawing.
    mPressedKeySpacePositions.push_back(image + QPoint(4, 8));
    int x = 7;
    int y = 7;
    for (const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& keystroke : mScriptRecord.KeyStrokes) {
        const QString text = KeystrokeText(keystroke);
        const int width = canvas.fontMetrics().horizontalAdvance(text);
        // In an image 730 wide a text of 80 still fits at x = 631, as 80 + 631 + 19 = 730; at 632
        // it starts the next row.
        if (bitmap.width() < width + x + 19) {
            y += cRowHeight;
            x = 7;
        }
        DrawKeyBox(canvas, QRect(x, y, width + 14, 22), IdleKeyBoxColors(false));
        const bool unknownField =
            keystroke.VirtualKey == cRecognitionFieldKey && !IsKnownRecognitionField(keystroke.ExtraValue);
        // A recognition marker whose label is not among the datasource fields is drawn in red, the
        // other texts in white.
        canvas.setPen(unknownField ? QColor(Qt::red) : QColor(Qt::white));
        canvas.drawText(QRect(x + 7, y + 4, width + 1, 18), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        // For x = 7 and a text of 80 the box ends at 101, the cursor stands at 103 and the next
        // box starts at 106, so the cursor lies in the gap.
        mPressedKeySpacePositions.push_back(image + QPoint(x + width + 16, y + 1));
        x += width + 19;
    }
    // The painter must let go of the bitmap before the label takes it.
    canvas.end();
    mImagePressedKeys->setPixmap(bitmap);
}

void TWizardStepScriptKeystrokesFrame::ImagePressedKeysMouseUp(const QPoint& aPoint) {
    // A click above the first row keeps this start entry.
    int chosen = 0;
    if (aPoint.y() > 6) {
        const QPoint image = mImagePressedKeys->pos();
        const int row = (aPoint.y() - 7) / cHitRowHeight;
        int nearest = -1;
        for (int entry = 0; entry < static_cast<int>(mPressedKeySpacePositions.size()); ++entry) {
            const QPoint& position = mPressedKeySpacePositions[entry];
            // Both sides are reduced to a row number: a place in the second row lies at 32 in the
            // image and gives (32 - 8) / 22 = 1, and a click at 40 gives (40 - 7) / 22 = 1.
            if ((position.y() - image.y() - 8) / cHitRowHeight != row)
                continue;
            const int distance = std::abs(aPoint.x() - (position.x() - image.x()));
            // Within the row the nearest place wins; of two equally near ones the earlier is kept.
            if (nearest < 0 || distance < nearest) {
                nearest = distance;
                chosen = entry;
            }
        }
        // No place lies in the clicked row, as below the last box, so the cursor goes to the end.
        if (nearest < 0)
            chosen = static_cast<int>(mPressedKeySpacePositions.size()) - 1;
    }
    MoveCursorTo(chosen);
    mPanelActionFocus->setFocus();
}

bool TWizardStepScriptKeystrokesFrame::eventFilter(QObject* aWatched, QEvent* aEvent) {
    if (aWatched == mImagePressedKeys && aEvent->type() == QEvent::MouseButtonRelease) {
        ImagePressedKeysMouseUp(static_cast<QMouseEvent*>(aEvent)->position().toPoint());
        return true;
    }
    // The image takes the press, so that the release comes to it.
    if (aWatched == mImagePressedKeys && aEvent->type() == QEvent::MouseButtonPress)
        return true;
    // The other events of the image, and those of other objects, go on to the base class.
    return TWizardStepScriptFrame::eventFilter(aWatched, aEvent);
}

void TWizardStepScriptKeystrokesFrame::TimerCursorTimer() {
    mCursorOn = !mCursorOn;
    QPixmap line(1, cCursorHeight);
    // The cursor shows in its on phase, with at least one keystroke and the focus on the panel;
    // otherwise the line is painted in the page colour.
    line.fill(mCursorOn && !mScriptRecord.KeyStrokes.empty() && mPanelActionFocus->hasFocus() ? cCursorColor
                                                                                              : cPageColor);
    mImageCursor->setPixmap(line);
    // The cursor and the image are siblings, so the cursor must lie on top to be seen.
    mImageCursor->raise();
}

// ---- Saving ------------------------------------------------------------------------------------------------

void TWizardStepScriptKeystrokesFrame::SaveScript() {
    // Each step that fails ends the saving without a message; only a failure to open the finished
    // file is reported.
    const QString data = SpecialFolderPath(CSIDL_LOCAL_APPDATA);
    if (data.isEmpty())
        return;
    const QString folder = data + QStringLiteral("/Quorvane/SavedScripts");
    if (!QDir().mkpath(folder))
        return;
    // The tick count gives saves made at different moments different names.
    const QString path =
        folder + QStringLiteral("/Script") + QString::number(SystemTickCount()) + QStringLiteral(".txt");
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failed write
    // leaves no half-written script under this name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(ScriptRecordToJson(ScriptRecord()).toUtf8() + '\n');
    if (!file.commit())
        return;
    // Opened after the commit, because the file does not exist at its path before that.
    OpenOrShowFailure(this, path, FireTranslateEvent(QStringLiteral("Unable to open the file")));
}
