/*
 * Lets the user edit the header and body of a call notification in two editors that show fields as
 * coloured names. RenderTemplate turns template lines into coloured runs, and ReadTemplate turns
 * the runs back into template lines by their colours. When the user changes a text,
 * NormalizeEditor reads the editor, renders the result again and puts the caret back. While
 * mNormalizing is set, changes made by the page itself do not start another such round. Rendering
 * and reading both rely on the translated captions from CallFieldCaptions.
 */
#include "Unit_WizardStepClientNotificationFrame.h"

#include "Unit_ResourceImages.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>

#include <algorithm>

namespace {

// The colours of the editors' runs; they are the only mark of what a run is.
const QColor cPlainTextColor(0xFF, 0xFF, 0xFF);
// RunKind compares these colours for exact equality. The two field colours must differ from each
// other and from the plain text colour, or a field would be read back as something else.
const QColor cRecognitionFieldColor(166, 202, 240);
const QColor cCallFieldColor(0x00, 0x80, 0x00);
const QColor cEditorColor(62, 62, 62);

constexpr int cSubHeaderLineHeight = 17;
constexpr int cHeaderPointSize = 16;
constexpr int cBodyPointSize = 11;
const QSize cBalloonSize(364, 277);

// The counterpart of RunKind: a new kind needs a colour of its own here and a test for it there.
// The switch has no default, so a compiler can warn about a kind left out.
QColor RunColor(TNotificationRunKind aKind) {
    switch (aKind) {
    case eNotificationRunRecognitionField:
        return cRecognitionFieldColor;
    case eNotificationRunCallField:
        return cCallFieldColor;
    case eNotificationRunText:
        break;
    }
    return cPlainTextColor;
}

// Whatever is not exactly one of the two field colours counts as text, also a format without a
// foreground, whose colour is black.
TNotificationRunKind RunKind(const QTextCharFormat& aFormat) {
    const QColor color = aFormat.foreground().color();
    if (color == cRecognitionFieldColor)
        return eNotificationRunRecognitionField;
    if (color == cCallFieldColor)
        return eNotificationRunCallField;
    return eNotificationRunText;
}

QTextCharFormat RunFormat(TNotificationRunKind aKind, int aPointSize) {
    QTextCharFormat format;
    format.setForeground(RunColor(aKind));
    format.setFontFamilies({QStringLiteral("Segoe UI")});
    format.setFontPointSize(aPointSize);
    return format;
}

QTextEdit* MakeEditor(QWidget* aParent, const QString& aName, const QRect& aBounds, int aPointSize) {
    auto* editor = new QTextEdit(aParent);
    editor->setObjectName(aName);
    editor->setGeometry(aBounds);
    editor->setFrameShape(QFrame::NoFrame);
    // Names go in as text: a paste brings no formatting, and a colour is only ever set by the page.
    editor->setAcceptRichText(false);
    // Every edit is shown again at once, which an undo step would only take back.
    editor->setUndoRedoEnabled(false);
    QPalette colours = editor->palette();
    colours.setColor(QPalette::Base, cEditorColor);
    colours.setColor(QPalette::Text, cPlainTextColor);
    editor->setPalette(colours);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPointSize(aPointSize);
    editor->document()->setDefaultFont(font);
    // Text typed into the still empty editor gets this format; the palette colour alone would not
    // be part of the character format.
    editor->setCurrentCharFormat(RunFormat(eNotificationRunText, aPointSize));
    return editor;
}

// A menu entry shows "&" itself instead of taking it for an accelerator.
QString MenuText(QString aText) {
    // "R&D" becomes "R&&D", which the menu shows as "R&D".
    return aText.replace(u'&', QStringLiteral("&&"));
}

} // namespace

TWizardStepClientNotificationFrame::TWizardStepClientNotificationFrame(
    QWidget* aOwner, const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields,
    bool aSingleFrameWizard)
    : TWizardStepFrame(aOwner), mLabelSubHeader(new QLabel(this)),
      mImageBalloonPreviewBig(MakeImage(this, QStringLiteral("Image_BalloonPreviewBig"), DrawNotificationBalloon(cBalloonSize, cEditorColor),
                                        QRect(QPoint(28, 62), cBalloonSize))),
      mRichEditNotificationTemplateHeader(MakeEditor(this, QStringLiteral("RichEdit_NotificationTemplateHeader"),
                                                     QRect(107, 71, 270, 40), cHeaderPointSize)),
      mRichEditNotificationTemplate(
          MakeEditor(this, QStringLiteral("RichEdit_NotificationTemplate"), QRect(107, 112, 270, 170), cBodyPointSize)),
      mLabel255CharacterLimitation(new QLabel(this)), mButtonAddField(new QPushButton(this)),
      mPopupMenuField(new QMenu(this)) {
    mLabelSubHeader->setObjectName(QStringLiteral("Label_SubHeader"));
    mLabelSubHeader->setTextFormat(Qt::PlainText);
    mLabelSubHeader->setWordWrap(true);
    mLabelSubHeader->setGeometry(28, 43, 702, cSubHeaderLineHeight);
    mRichEditNotificationTemplateHeader->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mRichEditNotificationTemplateHeader->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mLabel255CharacterLimitation->setObjectName(QStringLiteral("Label_255CharacterLimitation"));
    mLabel255CharacterLimitation->setTextFormat(Qt::PlainText);
    mLabel255CharacterLimitation->setFont(PixelFont(QStringLiteral("Segoe UI"), 9));
    mLabel255CharacterLimitation->setText(
        QStringLiteral("* Windows allows a maximum of 4 lines, and a maximum of 128 characters"));
    mLabel255CharacterLimitation->move(28, 339);
    mLabel255CharacterLimitation->adjustSize();
    mButtonAddField->setObjectName(QStringLiteral("Button_AddField"));
    mButtonAddField->setGeometry(28, 365, cBalloonSize.width(), 25);
    mPopupMenuField->setObjectName(QStringLiteral("PopupMenu_Field"));
    connect(mButtonAddField, &QPushButton::clicked, this, [this] { Button_AddFieldClick(); });
    // textChanged also fires for changes made by code, so each method that fills an editor has to
    // set mNormalizing first.
    for (QTextEdit* editor : {mRichEditNotificationTemplateHeader, mRichEditNotificationTemplate})
        connect(editor, &QTextEdit::textChanged, this, [this, editor] { NormalizeEditor(editor); });

    SetSingleFrameWizard(aSingleFrameWizard);
    for (const auto& field : aDatasourceFields) {
        // Both lists keep the order of the fields, so the same index means the same field. The
        // menu shows the labels as written, rendering works with the lowercase ones, and reading
        // uses the copy made by SortedByLength.
        mRecognitionFieldNames.append(field.FieldLabel);
        mRecognitionFieldNamesLowercase.append(field.FieldLabel.toLower());
    }
    mRecognitionFieldNamesSortedByLength = SortedByLength(mRecognitionFieldNames);
    const auto defaultTemplate =
        DefaultNotificationTemplate(aDatasourceFields, FireTranslateEvent(QStringLiteral("Incoming call")));
    mDefaultNotificationTemplateHeader = defaultTemplate.Header;
    mDefaultNotificationTemplateBody = defaultTemplate.Body;
}

// ---- The template ----------------------------------------------------------------------------------------

TQuorvane2014CommunicationNotificationTemplateRecord TWizardStepClientNotificationFrame::NotificationTemplate() {
    TQuorvane2014CommunicationNotificationTemplateRecord notification;
    // value(0) gives an empty string if there is no line at all. NormalizeEditor joins the header
    // into one line after an edit, so the first line is the whole header.
    notification.Header = ReadTemplate(mRichEditNotificationTemplateHeader).value(0);
    notification.Body = ReadTemplate(mRichEditNotificationTemplate);
    return notification;
}

void TWizardStepClientNotificationFrame::SetNotificationTemplate(
    const TQuorvane2014CommunicationNotificationTemplateRecord& aTemplate) {
    // The defaults stand in only when both parts are empty. A template with a body but no header
    // keeps its empty header.
    if (aTemplate.Header.isEmpty() && aTemplate.Body.isEmpty()) {
        RenderTemplate(mRichEditNotificationTemplateHeader, {mDefaultNotificationTemplateHeader});
        RenderTemplate(mRichEditNotificationTemplate, mDefaultNotificationTemplateBody);
        return;
    }
    RenderTemplate(mRichEditNotificationTemplateHeader, {aTemplate.Header});
    RenderTemplate(mRichEditNotificationTemplate, aTemplate.Body);
}

// ---- Overrides -------------------------------------------------------------------------------------------

void TWizardStepClientNotificationFrame::ApplyStaticLanguage() {
    TWizardStepFrame::ApplyStaticLanguage();
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Client call notification")));
    SetPageSubHeader(FireTranslateEvent(QStringLiteral(
        "Configure the information you want the client to show when a caller is recognized from this set")));
    mButtonAddField->setText(FireTranslateEvent(QStringLiteral("Add field")));
}

void TWizardStepClientNotificationFrame::SetPageSubHeader(const QString& aText) {
    mLabelSubHeader->setText(aText);
    // A sub-header that needs more lines moves the rest of the page down by them.
    const int height = std::max(cSubHeaderLineHeight, mLabelSubHeader->heightForWidth(mLabelSubHeader->width()));
    // The shift is measured against the present height, so repeated calls do not add up: going
    // from 17 to 34 moves the controls down by 17, and going back to 17 moves them up by 17.
    const int shift = height - mLabelSubHeader->height();
    mLabelSubHeader->resize(mLabelSubHeader->width(), height);
    for (QWidget* control :
         {static_cast<QWidget*>(mImageBalloonPreviewBig), static_cast<QWidget*>(mRichEditNotificationTemplateHeader),
          static_cast<QWidget*>(mRichEditNotificationTemplate), static_cast<QWidget*>(mLabel255CharacterLimitation),
          static_cast<QWidget*>(mButtonAddField)})
        control->move(control->x(), control->y() + shift);
}

void TWizardStepClientNotificationFrame::Initialize() {
    TWizardStepFrame::Initialize();
    // The page's events are wired now, so the default header can be given in the user's language.
    mDefaultNotificationTemplateHeader = FireTranslateEvent(QStringLiteral("Incoming call"));
    // This replaces whatever the editors hold, so SetNotificationTemplate has to be called after
    // Initialize for its template to stay.
    RenderTemplate(mRichEditNotificationTemplateHeader, {mDefaultNotificationTemplateHeader});
    RenderTemplate(mRichEditNotificationTemplate, mDefaultNotificationTemplateBody);
}

// ---- Rendering and reading -------------------------------------------------------------------------------

QStringList TWizardStepClientNotificationFrame::CallFieldCaptions() {
    // The captions keep the order of NotificationCallFieldNames, so entry i is the translation of
    // name i.
    QStringList captions;
    for (const QString& name : NotificationCallFieldNames())
        captions.append(FireTranslateEvent(name));
    return captions;
}

void TWizardStepClientNotificationFrame::RenderTemplate(QTextEdit* aEditor, const QStringList& aLines) {
    // The old value is put back at the end instead of false, because NormalizeEditor calls this
    // under its own guard and still has the caret to set afterwards.
    const bool normalizing = mNormalizing;
    mNormalizing = true;
    const int pointSize = aEditor == mRichEditNotificationTemplateHeader ? cHeaderPointSize : cBodyPointSize;
    const QStringList captions = CallFieldCaptions();
    aEditor->clear();
    QTextCursor cursor(aEditor->document());
    for (qsizetype line = 0; line < aLines.size(); ++line) {
        // A cleared document already has one empty block, so n lines need only n - 1 new ones. An
        // empty list therefore looks the same as a single empty line.
        if (line > 0)
            cursor.insertBlock();
        for (const TNotificationRun& run :
             RenderNotificationLine(aLines[line], mRecognitionFieldNamesLowercase, captions))
            cursor.insertText(run.Text, RunFormat(run.Kind, pointSize));
    }
    // The last run may have been a field. This sets the typing format back to plain text, until
    // the caret moves.
    aEditor->setCurrentCharFormat(RunFormat(eNotificationRunText, pointSize));
    mNormalizing = normalizing;
}

// Walks the blocks and their fragments up to the document position aEnd, gathers characters into
// runs and hands each finished line to ReadNotificationLine. Neighbouring characters of the same
// kind share a run even across fragments, so "Call" and "er" in two text fragments are read as
// "Caller". Two fields of one kind with nothing between them also arrive as one run.
QStringList TWizardStepClientNotificationFrame::ReadTemplate(QTextEdit* aEditor, int aEnd) {
    const QStringList captions = CallFieldCaptions();
    QStringList lines;
    TNotificationRunArray runs;
    const auto endLine = [&] {
        lines.append(ReadNotificationLine(runs, mRecognitionFieldNamesSortedByLength, captions));
        runs.clear();
    };
    // A block that starts exactly at aEnd still counts. With the caret at the start of the second
    // line the result is the first line and an empty one, so the line break before the caret is
    // not lost.
    for (QTextBlock block = aEditor->document()->begin(); block.isValid() && block.position() <= aEnd;
         block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const TNotificationRunKind kind = RunKind(fragment.fragment().charFormat());
            // A fragment at position 10 with aEnd 13 gives its first 3 characters, and one that
            // starts at or after aEnd gives none. Without the lower bound of 0, left() would
            // return the whole text for a negative count.
            const QString text = fragment.fragment().text().left(
                std::max<qsizetype>(0, qsizetype(aEnd) - fragment.fragment().position()));
            for (const QChar c : text) {
                // A break inside a block, such as the line separator that Shift+Enter inserts,
                // ends a template line just as a new block does.
                if (c == QChar::LineSeparator || c == u'\v' || c == u'\r' || c == QChar::Null) {
                    endLine();
                } else if (!runs.empty() && runs.back().Kind == kind) {
                    runs.back().Text += c;
                } else {
                    runs.push_back({kind, QString(c)});
                }
            }
        }
        // Closes the last line of the block, so an empty block still yields an empty line and the
        // line count is kept.
        endLine();
    }
    return lines;
}

QStringList TWizardStepClientNotificationFrame::EditorLines(QTextEdit* aEditor, int aEnd) {
    // NormalizeEditor reads both the whole text and the part before the caret through here. The
    // header's lines are thus joined in both, and a dropped line break cannot make the two texts
    // differ.
    QStringList lines = ReadTemplate(aEditor, aEnd);
    // The header is one line: a line break typed or pasted into it is dropped, the text on both sides kept.
    if (aEditor == mRichEditNotificationTemplateHeader)
        lines = QStringList{lines.join(QString())};
    return lines;
}

// Gives the text RenderTemplate would put into an editor, without touching one. The line feed
// between two lines stands for a block break, which also takes one document position, so an index
// into this text can serve as a caret position.
QString TWizardStepClientNotificationFrame::ShownText(const QStringList& aLines) {
    const QStringList captions = CallFieldCaptions();
    QStringList shown;
    for (const QString& line : aLines) {
        QString text;
        for (const TNotificationRun& run : RenderNotificationLine(line, mRecognitionFieldNamesLowercase, captions))
            text += run.Text;
        shown.append(text);
    }
    return shown.join(u'\n');
}

void TWizardStepClientNotificationFrame::NormalizeEditor(QTextEdit* aEditor) {
    // RenderTemplate below changes the document and so fires textChanged again; without this test
    // the method would call itself over and over.
    if (mNormalizing)
        return;
    mNormalizing = true;
    // The caret and the text before it have to be taken before RenderTemplate, which clears the
    // document.
    const int caret = aEditor->textCursor().position();
    const QStringList lines = EditorLines(aEditor);
    // The caret goes after what the text before it shows as, up to where that differs from the whole (markers
    // around the caret that complete a name only with the text after it).
    const QString before = ShownText(EditorLines(aEditor, caret));
    const QString shown = ShownText(lines);
    // Counts the characters both texts share from the start. "ab" before the caret and "abcd" as
    // the whole give 2; "ab#c" and "abcd" also give 2, as the third character differs.
    int position = 0;
    while (position < before.size() && position < shown.size() && before[position] == shown[position])
        ++position;
    RenderTemplate(aEditor, lines);
    QTextCursor cursor = aEditor->textCursor();
    // characterCount() includes the final block separator: "abc" counts 4 and its last caret
    // position is 3, and an empty document counts 1 and allows only 0. A position beyond the end
    // would be refused by setPosition.
    cursor.setPosition(std::clamp(position, 0, aEditor->document()->characterCount() - 1));
    aEditor->setTextCursor(cursor);
    mNormalizing = false;
}

// ---- Adding a field --------------------------------------------------------------------------------------

void TWizardStepClientNotificationFrame::Button_AddFieldClick() {
    // The menu is built anew on each click, so its captions are in the language of that moment.
    mPopupMenuField->clear();
    const auto addCallField = [this](const QString& aCaption) {
        // popup() below returns at once and the action runs later, so the caption is captured by
        // value; a reference would be gone by then.
        mPopupMenuField->addAction(MenuText(aCaption), this,
                                   [this, aCaption] { InsertField(aCaption, eNotificationRunCallField); });
    };
    // The inserted caption is later looked up by its text, so these strings must give the same
    // captions as CallFieldCaptions, or the field would not be recognized when it is read.
    addCallField(FireTranslateEvent(QStringLiteral("Caller number")));
    addCallField(FireTranslateEvent(QStringLiteral("Ddi number")));
    addCallField(FireTranslateEvent(QStringLiteral("Start time")));
    addCallField(FireTranslateEvent(QStringLiteral("Last contact")));
    addCallField(FireTranslateEvent(QStringLiteral("Callrecording id")));
    mPopupMenuField->addSeparator();
    addCallField(FireTranslateEvent(QStringLiteral("Application name")));
    mPopupMenuField->addSeparator();
    for (const QString& label : mRecognitionFieldNames)
        mPopupMenuField->addAction(MenuText(label), this,
                                   [this, label] { InsertField(label, eNotificationRunRecognitionField); });
    mPopupMenuField->popup(QCursor::pos());
}

void TWizardStepClientNotificationFrame::InsertField(const QString& aText, TNotificationRunKind aKind) {
    // insertText fires textChanged, and normalizing at that point would rebuild the document
    // before the caret is set. The guard holds it back, and the call at the end does it once.
    mNormalizing = true;
    // Fields from the menu go into the body, even if the header was edited last. textCursor()
    // returns a copy, so it has to be set again after the insertion; a selection is replaced by
    // the field.
    QTextCursor cursor = mRichEditNotificationTemplate->textCursor();
    cursor.insertText(aText, RunFormat(aKind, cBodyPointSize));
    mRichEditNotificationTemplate->setTextCursor(cursor);
    mNormalizing = false;
    NormalizeEditor(mRichEditNotificationTemplate);
}
