/*
 * Drives the pages that set up opening a program or a web page the way a user would, then reads
 * the edited script record back. Make builds a page from recognition fields and a script record,
 * and the tests click list items, the browse button or the restore link and check the line edits,
 * caret and layout. Predefined scripts are XML files that a test writes to the script folder
 * before the page is made. Expected texts starting with "~" have passed through the marking
 * translator, so a text without it was shown untranslated.
 */
#include "../DesktopTestSupport.h"
#include "../TestTime.h"
#include "ScriptPageTestSupport.h"
#include "Unit_WizardStepScriptOpenApplicationFrame.h"
#include "Unit_WizardStepScriptOpenWebpageFrame.h"

#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;

class OpenPagesTest : public ScriptPageTest {
protected:
    // The translator and the script record are handed over before Initialize, so the page fills
    // its controls with both in place. The page has no parent and belongs to the caller through
    // the returned pointer. Activating the window matters because the tests check keyboard focus,
    // which a widget has only in the active window.
    template <class TPage> std::unique_ptr<TPage> Make(const TFields& aFields, const TScript& aScript) {
        auto page = std::make_unique<TPage>(nullptr, aFields, mScripts.Path());
        page->SetOnTranslate(MarkTranslation);
        page->SetScriptRecord(aScript);
        page->Initialize();
        page->show();
        page->activateWindow();
        // An ASSERT cannot be used in a function that returns a value, so a window that does not
        // become active is reported and the test goes on with the page.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get(), TestMs(10000)));
        return page;
    }

    // Clicks the list item with aText where it is drawn.
    static void ClickItem(QListWidget* aList, const QString& aText) {
        // The text must match exactly one item. A failure here leaves only this helper, so the
        // calling test continues without the click.
        const QList<QListWidgetItem*> items = aList->findItems(aText, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << aText.toStdString();
        // visualItemRect gives viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(items.front()).center());
    }

    static QStringList Items(QListWidget* aList) {
        QStringList items;
        for (int i = 0; i < aList->count(); ++i)
            items << aList->item(i)->text();
        return items;
    }

    // Only the type is set. Without an XmlFile the record stands for a new script of the user's
    // own, not a predefined one.
    static TScript Script(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType) {
        TScript script;
        script.ScriptType = aType;
        return script;
    }
};

TEST_F(OpenPagesTest, ANewProgramScriptStartsTheDesktopsTextEditorAndTakesFieldMarkersIntoItsArguments) {
    // Set up before the page is made, so the page finds the default editor, and destroyed after it
    // because it is declared first.
    const TTestDesktop desktop;
    const QString editor = desktop.Program("bin/editor");
    desktop.Entry("editor.desktop", "editor %F");
    desktop.DefaultTextEditor("editor.desktop");
    auto page = Make<TWizardStepScriptOpenApplicationFrame>(
        {Field("Name"), Field("Company")}, Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication));
    auto* program = Control<QLineEdit>(page.get(), "Edit_Link");
    auto* arguments = Control<QLineEdit>(page.get(), "Edit_Arguments");
    // The page shows the program itself, not the entry's command line with its "%F".
    EXPECT_EQ(program->text(), editor);
    // The record came without a name, so the page offers a translated default.
    EXPECT_EQ(Control<QLineEdit>(page.get(), "Edit_ScriptName")->text(), "~My Custom Script");
    // A script without a file has no predefined texts to go back to, so the link stays hidden.
    EXPECT_FALSE(Control<TKeyPressPanel>(page.get(), "Action_ResetDefaults")->isVisible());

    // The caret at the end: the marker is appended and the caret follows it.
    arguments->setText("/n ");
    arguments->setFocus();
    arguments->end(false);
    ClickItem(Control<QListWidget>(page.get(), "ListBox_CallFields"), "~Caller number");
    // The item reads "~Caller number", but the marker holds the name without "~": translation
    // changes what is shown, never what goes into the arguments here.
    EXPECT_EQ(arguments->text(), "/n #(Caller number)");
    EXPECT_EQ(arguments->cursorPosition(), arguments->text().size());
    EXPECT_TRUE(arguments->hasFocus());
    // The clicked item does not stay selected after its marker has been inserted.
    EXPECT_TRUE(Control<QListWidget>(page.get(), "ListBox_CallFields")->selectedItems().isEmpty());

    // A selection is replaced, also when the click on the list took the focus first.
    arguments->setFocus();
    // Characters 0 and 1, the "/n", are selected. The marker takes their place and the space after
    // them stays, so "/n #(Caller number)" becomes "$(Company) #(Caller number)". Recognition
    // fields use "$(...)", call fields "#(...)".
    arguments->setSelection(0, 2);
    Control<QListWidget>(page.get(), "ListBox_RecognitionFields")->setFocus();
    ClickItem(Control<QListWidget>(page.get(), "ListBox_RecognitionFields"), "Company");
    EXPECT_EQ(arguments->text(), "$(Company) #(Caller number)");
    // "$(Company)" has 10 characters, so the caret stands right behind the inserted marker and not
    // at the end of the text.
    EXPECT_EQ(arguments->cursorPosition(), 10);

    const TScript result = page->ScriptRecord();
    EXPECT_EQ(result.ApplicationExePath, editor);
    EXPECT_EQ(result.ApplicationArguments, "$(Company) #(Caller number)");
    // One more than the nine call fields that the web page offers, where "~Application name" is
    // left out.
    EXPECT_EQ(Items(Control<QListWidget>(page.get(), "ListBox_CallFields")).size(), 10);
}

TEST_F(OpenPagesTest, APredefinedProgramShowsItsHintSelectedAndRestoresItsTexts) {
    // The file names the field by its type, "%(Email)", while the record below carries the
    // resolved "$(Email)". The difference shows later which of the two a restore brings back.
    mScripts.Write("crm.xml", "<help><default>Where the CRM lives</default></help>"
                              "<openlink>[Path to crm.exe]</openlink><openarguments>/find %(Email)</openarguments>");
    TScript script = Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    script.XmlFile = "crm.xml";
    script.ApplicationExePath = "[Path to crm.exe]";
    script.ApplicationArguments = "/find $(Email)";
    auto page = Make<TWizardStepScriptOpenApplicationFrame>({Field("Email", "Email")}, script);
    auto* program = Control<QLineEdit>(page.get(), "Edit_Link");
    // The record's program is still the bracketed hint from the file, so the page selects it whole
    // and gives it the focus: typing replaces it.
    EXPECT_EQ(program->selectedText(), "[Path to crm.exe]");
    EXPECT_TRUE(program->hasFocus());
    // Below the help: the name at 42 + 54 + 12.
    EXPECT_EQ(Control<QLabel>(page.get(), "Label_ScriptName")->y(), 108);
    EXPECT_EQ(program->y(), 108 + 30);

    program->setText("c:\\crm\\crm.exe");
    auto* restore = Control<TKeyPressPanel>(page.get(), "Action_ResetDefaults");
    ASSERT_TRUE(restore->isVisible());
    // bottom() is the last pixel row inside the list, so an offset of 6 leaves five free rows
    // between list and link.
    EXPECT_EQ(restore->y(), Control<QListWidget>(page.get(), "ListBox_RecognitionFields")->geometry().bottom() + 6);
    QTest::mouseClick(restore, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(program->text(), "[Path to crm.exe]");
    // The file's own text, its field-type marker unresolved.
    EXPECT_EQ(Control<QLineEdit>(page.get(), "Edit_Arguments")->text(), "/find %(Email)");
}

// A predefined script that leaves the program to the user gets the desktop's text editor, also from the restore link;
// without a default editor the program stays empty.
TEST_F(OpenPagesTest, AnEmptyProgramIsTheDesktopsTextEditorWhereThereIsOne) {
    // The empty openlink is what leaves the program open; the record's ApplicationExePath stays
    // empty to match.
    mScripts.Write("call.xml", "<openlink></openlink><openarguments>#(Caller number)</openarguments>");
    TScript script = Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    script.XmlFile = "call.xml";
    script.ApplicationArguments = "#(Caller number)";
    for (const bool withEditor : {true, false}) {
        const TTestDesktop desktop;
        // In the second pass the desktop entry and the default setting still name an editor, but
        // its program was not created. Such an entry must count as no editor, so the expected text
        // is empty.
        const QString editor = withEditor ? desktop.Program("bin/editor") : QString();
        desktop.Entry("editor.desktop", "editor %F");
        desktop.DefaultTextEditor("editor.desktop");
        auto page = Make<TWizardStepScriptOpenApplicationFrame>({}, script);
        auto* program = Control<QLineEdit>(page.get(), "Edit_Link");
        EXPECT_EQ(program->text(), editor) << withEditor;
        // A path that differs from both expected values, so the check after the click can pass
        // only if the restore really changed the text.
        program->setText("/opt/crm/crm");
        auto* restore = Control<TKeyPressPanel>(page.get(), "Action_ResetDefaults");
        ASSERT_TRUE(restore->isVisible());
        QTest::mouseClick(restore, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_EQ(program->text(), editor) << withEditor;
    }
}

TEST_F(OpenPagesTest, BrowseTakesTheChosenProgram) {
    auto page = Make<TWizardStepScriptOpenApplicationFrame>(
        {}, Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication));
    const QString chosen = mScripts.Path() + "/tool.exe";
    // An empty file is enough: the dialog only has to have something by that name to select.
    mScripts.Write("tool.exe", "");
    QStringList filters;
    // The handler answers for the user when the modal dialog would run. The cast to a reference
    // throws if the page opens anything other than a file dialog. Accepted makes the page take the
    // selected file.
    TDialogService::SetOnModal([&](QDialog& aDialog) {
        auto& files = dynamic_cast<QFileDialog&>(aDialog);
        filters = files.nameFilters();
        files.selectFile(chosen);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(Control<QPushButton>(page.get(), "Button_LinkBrowse"), Qt::LeftButton);
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    TDialogService::SetOnModal({});
    EXPECT_EQ(Control<QLineEdit>(page.get(), "Edit_Link")->text(), chosen);
    EXPECT_EQ(filters, (QStringList{"~Applications (*.exe *.cmd *.com)", "~All files (*)"}));
}

TEST_F(OpenPagesTest, WithoutRecognitionFieldsOnlyTheCallFieldsAreOffered) {
    auto page =
        Make<TWizardStepScriptOpenWebpageFrame>({}, Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage));
    EXPECT_FALSE(Control<QListWidget>(page.get(), "ListBox_RecognitionFields")->isVisible());
    EXPECT_FALSE(Control<QLabel>(page.get(), "Label_RecognitionFields")->isVisible());
    auto* callFields = Control<QListWidget>(page.get(), "ListBox_CallFields");
    // With no recognition fields the call fields move into the hidden list's column, and their
    // label moves along, instead of leaving a gap.
    EXPECT_EQ(callFields->x(), Control<QListWidget>(page.get(), "ListBox_RecognitionFields")->x());
    EXPECT_EQ(Control<QLabel>(page.get(), "Label_CallFields")->x(), callFields->x());
    const QStringList items = Items(callFields);
    ASSERT_EQ(items.size(), 9);
    EXPECT_FALSE(items.contains("~Application name"));
    // The short caption belongs to a page without recognition fields; with a field present the
    // caption also speaks of a single match, as the next test checks.
    EXPECT_EQ(Control<QCheckBox>(page.get(), "CheckBox_AutoExecute")->text(), "~Automatically execute this action");
}

TEST_F(OpenPagesTest, ANewWebPageIsAnEmptySearchThatTakesMarkersAtTheCaret) {
    auto page = Make<TWizardStepScriptOpenWebpageFrame>(
        {Field("Name", "Name")}, Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage));
    auto* address = Control<QLineEdit>(page.get(), "Edit_Link");
    EXPECT_EQ(address->text(), TWizardStepScriptOpenWebpageFrame::DefaultWebpage());
    EXPECT_TRUE(address->text().startsWith("https://") && address->text().endsWith("/search?q="));
    EXPECT_TRUE(address->hasFocus());
    // Unlike the bracketed program hint, the start address is meant to be added to, so it must not
    // be selected: typing would wipe it.
    EXPECT_FALSE(address->hasSelectedText());
    // Too long for one line on the page: the box wraps its text and stays within the page.
    auto* autoExecute = Control<QCheckBox>(page.get(), "CheckBox_AutoExecute");
    // Line breaks are turned back into spaces before comparing, so the test does not depend on
    // where the text wraps.
    EXPECT_EQ(autoExecute->text().replace(u'\n', u' '),
              "~Automatically execute this action when the phone number has a single match in this CRM (~may "
              "require a client update)");
    EXPECT_LE(autoExecute->geometry().right(), page->width());
    EXPECT_LT(autoExecute->geometry().bottom(), Control<QPushButton>(page.get(), "Button_Disable")->y());
    // The caret goes behind "q=" first, so the marker completes the search: "q=" becomes
    // "q=$(Name)".
    address->end(false);
    ClickItem(Control<QListWidget>(page.get(), "ListBox_RecognitionFields"), "Name");
    EXPECT_TRUE(address->text().endsWith("q=$(Name)"));
    EXPECT_EQ(page->ScriptRecord().WebPage, address->text());
    EXPECT_FALSE(Control<TKeyPressPanel>(page.get(), "Action_ResetDefaults")->isVisible());
}

TEST_F(OpenPagesTest, AnEditedWebPageRestoresTheAddressItCameWith) {
    mScripts.Write("lookup.xml", "<webpage>https://crm.example/find?mail=%(Email)</webpage>");
    TScript script = Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.XmlFile = "lookup.xml";
    // The record's address differs from the file's in two ways: the marker is resolved to the
    // field name "Mail", and "&x=1" is added. Getting this text back proves that the restore uses
    // the record and not the file, which is where the program page takes its texts from.
    script.WebPage = "https://crm.example/find?mail=$(Mail)&x=1";
    script.AutoExecute = true;
    script.Enabled = false;
    auto page = Make<TWizardStepScriptOpenWebpageFrame>({Field("Mail", "Email")}, script);
    auto* address = Control<QLineEdit>(page.get(), "Edit_Link");
    address->setText("https://other.example/");
    auto* restore = Control<TKeyPressPanel>(page.get(), "Action_ResetDefaults");
    ASSERT_TRUE(restore->isVisible());
    EXPECT_EQ(LinkLabel(restore)->text(), "~Restore the default webpage");
    QTest::mouseClick(restore, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(address->text(), "https://crm.example/find?mail=$(Mail)&x=1");
    const TScript result = page->ScriptRecord();
    // Neither flag is touched on the page, so both must come back as they were given.
    EXPECT_TRUE(result.AutoExecute);
    EXPECT_FALSE(result.Enabled);
    // This file has no help text, so the name sits at 54; with help, the program page has it at
    // 108.
    EXPECT_EQ(Control<QLabel>(page.get(), "Label_ScriptName")->y(), 54);
}

} // namespace
