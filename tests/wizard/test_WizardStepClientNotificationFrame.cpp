/*
 * Tests the editor page for the notification a client shows on a call. A template is stored with
 * markers, $(label) for a data source field and #(name) for a call field, while the two editors
 * show bare names and tell them apart by colour. The tests therefore go both ways: they write a
 * template and look at text and colours, or they type, paste and use the field menu and then read
 * the markers back. Positions count characters of the shown text, without markers, and a line
 * break counts as one.
 */
#include "../TestApplication.h"
#include "FieldMenuTestSupport.h"
#include "Unit_WizardStepClientNotificationFrame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;
using TTemplate = TQuorvane2014CommunicationNotificationTemplateRecord;

// Sky blue marks a data source field, green a call field and white ordinary text. The colour
// matters beyond looks, as a label and a field may read the same: in "Name: Name" only the second
// word is a field.
const QColor cSkyBlue(166, 202, 240);
const QColor cGreen(0, 128, 0);
const QColor cWhite(255, 255, 255);

TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel, const QString& aType) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.FieldType = aType;
    return field;
}

// The labels are chosen to be awkward: "Company" is the start of "Company name", one holds a
// backslash, and one would be markup with a shortcut mark if it were not treated as plain text.
const TFields cFields{Field("Phone", "Phone number"),   Field("Name", "Name"),
                      Field("Company", "Custom field"), Field("Company name", "Organization"),
                      Field("A\\B", "Custom field"),    Field("<b>x</b> & y", "Custom field")};

// Texts missing from the table come back unchanged, so "Application name" stays English.
// "Durchwahl" is also the beginning of "Durchwahlname", which tests that the longer name is not
// taken for the shorter one.
QString German(const QString& aText) {
    static const QHash<QString, QString> table{{"Caller number", "Anrufernummer"},
                                               {"Ddi number", "Durchwahl"},
                                               {"Ddi name", "Durchwahlname"},
                                               {"Incoming call", "Eingehender Anruf"}};
    return table.value(aText, aText);
}

class NotificationFrameTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // The translator must be in place before Initialize, because the default template is already
    // filled with translated call field names.
    void Make(const TFields& aFields, bool aGerman = false, bool aSingleFrameWizard = false) {
        mPage = std::make_unique<TWizardStepClientNotificationFrame>(nullptr, aFields, aSingleFrameWizard);
        if (aGerman)
            mPage->SetOnTranslate([](QObject*, const QString& aText) { return German(aText); });
        mPage->Initialize();
        mPage->show();
    }

    QTextEdit* Header() { return mPage->findChild<QTextEdit*>("RichEdit_NotificationTemplateHeader"); }
    QTextEdit* Body() { return mPage->findChild<QTextEdit*>("RichEdit_NotificationTemplate"); }

    // The colour of the character at aPosition of aEditor.
    static QColor ColorAt(QTextEdit* aEditor, int aPosition) {
        QTextCursor cursor(aEditor->document());
        cursor.setPosition(aPosition);
        cursor.setPosition(aPosition + 1, QTextCursor::KeepAnchor);
        // QTextCursor::charFormat describes the character before the cursor, so the cursor has to
        // stand one past aPosition.
        return cursor.charFormat().foreground().color();
    }

    // Gives the first occurrence, or -1 when the text is not there.
    static int PositionOf(QTextEdit* aEditor, const QString& aText) {
        return static_cast<int>(aEditor->toPlainText().indexOf(aText));
    }

    // Without an anchor both calls set the same position and nothing is selected. With one, the
    // text from aAnchor to aPosition is selected: PutCaret(editor, 8, 5) covers characters 5, 6
    // and 7.
    static void PutCaret(QTextEdit* aEditor, int aPosition, int aAnchor = -1) {
        QTextCursor cursor = aEditor->textCursor();
        cursor.setPosition(aAnchor < 0 ? aPosition : aAnchor);
        cursor.setPosition(aPosition, QTextCursor::KeepAnchor);
        aEditor->setTextCursor(cursor);
    }

    // The field menu as the user opens it.
    QMenu* OpenMenu() {
        QTest::mouseClick(mPage->findChild<QPushButton*>("Button_AddField"), Qt::LeftButton);
        return mPage->findChild<QMenu*>("PopupMenu_Field");
    }

    void Choose(const QString& aShown) { ChooseFromFieldMenu(mPage.get(), aShown); }

    std::unique_ptr<TWizardStepClientNotificationFrame> mPage;
};

TEST_F(NotificationFrameTest, ShowsTheDefaultTemplateWithoutMarkersInItsColours) {
    Make({Field("Phone", "Phone number"), Field("Name", "Name"), Field("Company", "Custom field")});
    EXPECT_EQ(Header()->toPlainText(), "Incoming call");
    EXPECT_EQ(Body()->toPlainText(), "Name: Name\nCompany: Company\nCaller number: Caller number\n"
                                     "Application name: Application name");
    EXPECT_EQ(ColorAt(Body(), 0), cWhite);
    // "Name: " takes positions 0 to 5, so 6 is the first letter of the field itself.
    EXPECT_EQ(ColorAt(Body(), 6), cSkyBlue);
    // The caption "Caller number: " is 15 characters long; adding 15 lands on the field name and
    // not on the caption that reads the same.
    EXPECT_EQ(ColorAt(Body(), PositionOf(Body(), "Caller number: ") + 15), cGreen);
    const TTemplate notification = mPage->NotificationTemplate();
    EXPECT_EQ(notification.Header, "Incoming call");
    EXPECT_EQ(notification.Body, (QStringList{"Name: $(Name)", "Company: $(Company)", "Caller number: #(Caller number)",
                                              "Application name: #(Application name)"}));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(mPage->StepType(), eQuorvane2014ConfigurationStepClientNotification);
    EXPECT_EQ(mPage->findChild<QLabel*>("Label_255CharacterLimitation")->geometry().top(), 339);
}

TEST_F(NotificationFrameTest, ALongerSubHeaderMovesThePageDown) {
    Make(cFields);
    auto* subHeader = mPage->findChild<QLabel*>("Label_SubHeader");
    auto* balloon = mPage->findChild<QLabel*>("Image_BalloonPreviewBig");
    EXPECT_EQ(balloon->y(), 62);
    mPage->SetPageSubHeader(QString("Legen Sie fest, welche Informationen der Client anzeigen soll. ").repeated(3));
    EXPECT_GT(subHeader->height(), 17);
    EXPECT_LE(subHeader->geometry().bottom(), balloon->y());
    // Header and balloon have to move by the same amount, or the text would no longer sit inside
    // the picture.
    EXPECT_EQ(Header()->y() - balloon->y(), 9);
    EXPECT_LE(mPage->findChild<QPushButton*>("Button_AddField")->geometry().bottom(), mPage->height());
    mPage->SetPageSubHeader("Short");
    // Returning to 62 shows that the shift is worked out from the starting layout and does not add
    // up over successive headers.
    EXPECT_EQ(balloon->y(), 62);
    EXPECT_EQ(subHeader->text(), "Short");
}

TEST_F(NotificationFrameTest, WrittenTemplatesAreShownAndReadBack) {
    Make(cFields, true, true);
    EXPECT_TRUE(mPage->SingleFrameWizard());
    // Each case writes a template and names what is shown and what is read back, which need not be
    // what was written. An unknown label such as $(Other) loses its markers for good and returns
    // as plain text. A known one returns in its own spelling, so "#(ddi NAME)" is read as "#(Ddi
    // name)".
    const struct {
        TTemplate mWritten;
        QString mShownBody;
        // Emptiness has three forms. A header with no body lines reads back as one empty line, and
        // two empty lines stay two. Only a template with neither header nor lines is replaced by
        // the default, here with translated call fields.
        TTemplate mRead;
    } cases[] = {
        {{"Call", {"Id: $(Other)"}}, "Id: Other", {"Call", {"Id: Other"}}},
        {{"", {"$(company name)", "", "#(ddi NAME) #(Ddi number)"}},
         "company name\n\nDurchwahlname Durchwahl",
         {"", {"$(Company name)", "", "#(Ddi name) #(Ddi number)"}}},
        {{"$(A\\B)", {"$(<b>x</b> & y)"}}, "<b>x</b> & y", {"$(A\\B)", {"$(<b>x</b> & y)"}}},
        {{"Only a header", {}}, "", {"Only a header", {""}}},
        {{"", {"", ""}}, "\n", {"", {"", ""}}},
        {{"", {}},
         "Name: Name\nCompany: Company\nCaller number: Anrufernummer\nApplication name: Application name",
         {"Eingehender Anruf",
          {"Name: $(Name)", "Company: $(Company)", "Caller number: #(Caller number)",
           "Application name: #(Application name)"}}},
    };
    for (const auto& c : cases) {
        // The same page takes all cases in turn, so nothing of the previous template may remain in
        // the editors.
        mPage->SetNotificationTemplate(c.mWritten);
        EXPECT_EQ(Body()->toPlainText(), c.mShownBody) << c.mShownBody.toStdString();
        const TTemplate read = mPage->NotificationTemplate();
        EXPECT_EQ(read.Header, c.mRead.Header) << c.mShownBody.toStdString();
        EXPECT_EQ(read.Body, c.mRead.Body) << c.mShownBody.toStdString();
    }
    mPage->SetNotificationTemplate({"$(A\\B)", {"x $(<b>x</b> & y)"}});
    EXPECT_EQ(Header()->toPlainText(), "A\\B");
    EXPECT_EQ(ColorAt(Header(), 0), cSkyBlue);
    // Position 2 follows "x ", so it is the first character of the label whose own text looks like
    // markup.
    EXPECT_EQ(ColorAt(Body(), 2), cSkyBlue);
    EXPECT_EQ(Body()->toPlainText(), "x <b>x</b> & y");
}

TEST_F(NotificationFrameTest, TypingIsShownAgainAtOnceKeepingTheCaret) {
    Make({Field("Phone", "Phone number"), Field("Name", "Name"), Field("Names", "Custom field")});
    mPage->SetNotificationTemplate({"Call", {"Hi $(Name)!"}});

    // Next to a coloured name typed text takes its colour, and is plain afterwards unless it completes a name.
    PutCaret(Body(), 7);
    QTest::keyClicks(Body(), "x");
    EXPECT_EQ(Body()->toPlainText(), "Hi Namex!");
    EXPECT_EQ(ColorAt(Body(), 7), cWhite);
    EXPECT_EQ(Body()->textCursor().position(), 8);
    EXPECT_EQ(mPage->NotificationTemplate().Body, QStringList{"Hi $(Name)x!"});

    PutCaret(Body(), 7);
    // The "s" goes between "Name" and the "x" typed before. "Names" is a field too, so the
    // coloured run now reads as the longer name and "x" stays plain.
    QTest::keyClicks(Body(), "s");
    EXPECT_EQ(ColorAt(Body(), 7), cSkyBlue);
    EXPECT_EQ(Body()->textCursor().position(), 8);
    EXPECT_EQ(mPage->NotificationTemplate().Body, QStringList{"Hi $(Names)x!"});

    // Markers typed by hand become a coloured name.
    PutCaret(Body(), 0);
    QTest::keyClicks(Body(), "$(name)");
    EXPECT_EQ(Body()->toPlainText(), "nameHi Namesx!");
    EXPECT_EQ(ColorAt(Body(), 0), cSkyBlue);
    EXPECT_EQ(mPage->NotificationTemplate().Body, QStringList{"$(Name)Hi $(Names)x!"});

    // The header keeps one line.
    PutCaret(Header(), 4);
    QTest::keyClick(Header(), Qt::Key_Return);
    QTest::keyClicks(Header(), "!");
    EXPECT_EQ(Header()->toPlainText(), "Call!");
    EXPECT_EQ(mPage->NotificationTemplate().Header, "Call!");
    // Unlike the header, the body accepts the line break, which gives a second, empty line in the
    // template.
    QTest::keyClick(Body(), Qt::Key_End);
    QTest::keyClick(Body(), Qt::Key_Return);
    EXPECT_EQ(mPage->NotificationTemplate().Body, (QStringList{"$(Name)Hi $(Names)x!", ""}));
}

// Markers typed by hand make the text shorter: the caret stays after what it followed, so the next keys land there.
TEST_F(NotificationFrameTest, TypedMarkersLeaveTheCaretAfterWhatItFollowed) {
    Make({Field("Phone", "Phone number"), Field("Name", "Name")}, true);
    // mCaret is counted in mBefore and mTyped is sent key by key, so the text is shown anew in the
    // middle of the typing. In the first case "Hello $(x)world" shrinks to "Hello xworld" with the
    // caret at 7, and the following "!" lands behind the "x". A caret left at its old position,
    // 10, would put it inside "world".
    const struct {
        const char* mName;
        QString mBefore;
        int mCaret;
        // In the case with the name after the caret, typing "$(" before "Name) x" completes the
        // markers. The text becomes "Hi Name x" with the caret still at 3, so "A" goes in front of
        // the name. On the second line position 10 is 4 characters for "One" and its break plus 6
        // for "Hello ".
        QString mTyped;
        QString mShown;
        QString mRead;
    } cases[] = {
        {"unknown label", "Hello world", 6, "$(x)!", "Hello x!world", "Hello x!world"},
        {"known label", "Hello world", 6, "$(name)!", "Hello Name!world", "Hello $(Name)!world"},
        {"translated call field", "Hi", 2, " #(Caller number)!", "Hi Anrufernummer!", "Hi #(Caller number)!"},
        // The markers complete a name with text after the caret: the caret stays before that name.
        {"name after the caret", "Hi Name) x", 3, "$(A", "Hi AName x", "Hi A$(Name) x"},
        {"second line", "One\nHello world", 10, "$(x)!", "One\nHello x!world", "One\nHello x!world"},
    };
    for (const auto& c : cases) {
        mPage->SetNotificationTemplate({"Call", c.mBefore.split(u'\n')});
        PutCaret(Body(), c.mCaret);
        QTest::keyClicks(Body(), c.mTyped);
        EXPECT_EQ(Body()->toPlainText(), c.mShown) << c.mName;
        EXPECT_EQ(mPage->NotificationTemplate().Body, c.mRead.split(u'\n')) << c.mName;
    }
}

// Enter in the header drops the line break and keeps the text on both sides, the caret between them.
TEST_F(NotificationFrameTest, EnterInTheHeaderKeepsItsText) {
    Make(cFields);
    mPage->SetNotificationTemplate({"Incoming call", {"Body"}});
    PutCaret(Header(), 8);
    QTest::keyClick(Header(), Qt::Key_Return);
    EXPECT_EQ(Header()->toPlainText(), "Incoming call");
    EXPECT_EQ(Header()->textCursor().position(), 8);
    QTest::keyClicks(Header(), "!");
    // Shift+Enter normally inserts a line separator in a QTextEdit instead of a new paragraph, so
    // it is a second way to break the line and must be dropped as well.
    QTest::keyClick(Header(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(mPage->NotificationTemplate().Header, "Incoming! call");
    EXPECT_EQ(mPage->NotificationTemplate().Body, QStringList{"Body"});
}

TEST_F(NotificationFrameTest, PastedTextStaysPlainText) {
    Make(cFields);
    mPage->SetNotificationTemplate({"Call", {"Hi "}});
    // The first pass offers HTML and plain text, and the plain text is inserted as it stands, tags
    // included. The second offers HTML alone and must insert nothing, so the body is the same
    // after both.
    for (const bool withText : {true, false}) {
        auto* mime = new QMimeData;
        // The colour is the one of data source fields and "Name" is a label, so if the formatting
        // survived the paste, the word could pass for a field.
        mime->setHtml("<b style='color:#A6CAF0'>Name</b>");
        if (withText)
            mime->setText("<i>Name</i>");
        // The clipboard takes ownership of the mime data, which is why it is not deleted here.
        QGuiApplication::clipboard()->setMimeData(mime);
        PutCaret(Body(), 3);
        Body()->paste();
    }
    EXPECT_EQ(Body()->toPlainText(), "Hi <i>Name</i>");
    // Position 6 is the "N": three characters for "Hi " and three for the tag.
    EXPECT_EQ(ColorAt(Body(), 6), cWhite);
    EXPECT_FALSE(Body()->document()->toHtml().contains("font-weight:700"));
    EXPECT_EQ(mPage->NotificationTemplate().Body, QStringList{"Hi <i>Name</i>"});
}

TEST_F(NotificationFrameTest, TheFieldMenuOffersCallFieldsThenTheLabelsAsWritten) {
    Make(cFields);
    QMenu* menu = OpenMenu();
    // The loop below uses the pointer, so a missing menu has to end the test here.
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* action : menu->actions()) {
        entries.append(action->isSeparator() ? "-" : action->iconText());
        // A label with "&" must not give its entry a shortcut key. iconText, used above, removes
        // the escaping, so the entries can be compared with the labels as written.
        EXPECT_TRUE(QKeySequence::mnemonic(action->text()).isEmpty()) << action->text().toStdString();
    }
    menu->close();
    EXPECT_EQ(entries, (QStringList{"Caller number", "Ddi number", "Start time", "Last contact", "Callrecording id",
                                    "-", "Application name", "-", "Phone", "Name", "Company", "Company name", "A\\B",
                                    "<b>x</b> & y"}));
}

TEST_F(NotificationFrameTest, AChosenFieldReplacesTheSelectionInItsColour) {
    Make(cFields, true);
    mPage->SetNotificationTemplate({"Call", {"Tel: xxx", "End"}});
    // Selects the three "x" after "Tel: ", which the chosen field has to replace.
    PutCaret(Body(), 8, 5);
    Choose("Anrufernummer");
    EXPECT_EQ(Body()->toPlainText(), "Tel: Anrufernummer\nEnd");
    EXPECT_EQ(ColorAt(Body(), 5), cGreen);
    // The insertion starts at 5 and "Anrufernummer" has 13 characters, so the caret ends at 18,
    // ready for the next field.
    EXPECT_EQ(Body()->textCursor().position(), 18);
    Choose("Company name");
    EXPECT_EQ(ColorAt(Body(), 18), cSkyBlue);
    // The two fields touch without a space, so the kind of each must be kept apart for the markers
    // to be put back separately. The translated name is stored under its untranslated one.
    EXPECT_EQ(mPage->NotificationTemplate().Body, (QStringList{"Tel: #(Caller number)$(Company name)", "End"}));
    PutCaret(Body(), 0);
    Choose("<b>x</b> & y");
    EXPECT_EQ(mPage->NotificationTemplate().Body.first(), "$(<b>x</b> & y)Tel: #(Caller number)$(Company name)");
}

} // namespace
