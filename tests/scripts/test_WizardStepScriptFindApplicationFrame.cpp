/*
 * Tests the wizard page that describes how to find an application by window caption or program
 * path, and the dialog that lists the running applications. The page tests set edits and boxes by
 * name and read the outcome from the page's readiness and its script record. The dialog tests run
 * against an X display of their own, on which a client program opens a fixed set of windows, so
 * the expected list is known. The last test joins the two: a window chosen in the dialog has to
 * fill both searches on the page.
 */
#include "ScriptPageTestSupport.h"
#include "Unit_RunningApplicationsForm.h"
#include "Unit_WizardStepScriptFindApplicationFrame.h"

#include "../TestTime.h"
#include "../TestXDisplay.h"
#include "Unit_DialogService.h"
#include "Unit_KeyPressPanel.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

// The callbacks of the page capture this, so the page must not be used after the fixture is gone.
// The state count covers setup as well, which is why a test that wants only its own changes takes
// a starting value.
class FindApplicationFrameTest : public ScriptPageTest {
protected:
    // The callbacks come first, then the record, then Initialize(), so the controls are set up
    // with translation in place. The page is shown because the tests check visibility, which in Qt
    // also depends on the parents. A second call replaces the page and leaves pointers to its
    // earlier controls dangling.
    void Make(const TScript& aScript) {
        mPage = std::make_unique<TWizardStepScriptFindApplicationFrame>(
            nullptr, TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray{Field("Name")}, mScripts.Path());
        mPage->SetOnTranslate(MarkTranslation);
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetScriptRecord(aScript);
        mPage->Initialize();
        mPage->show();
    }

    QCheckBox* Box(const char* aName) { return Control<QCheckBox>(mPage.get(), aName); }
    QLineEdit* Edit(const char* aName) { return Control<QLineEdit>(mPage.get(), aName); }

    // An empty text stands for a search that is not used: the page checks the box of a search when
    // its text is filled.
    static TScript Find(const QString& aCaption, const QString& aExePath, bool aStart) {
        TScript script;
        script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeFindApplication;
        script.Name = "Find";
        script.ApplicationCaption = aCaption;
        script.ApplicationExePath = aExePath;
        script.ApplicationStartWhenNotActive = aStart;
        return script;
    }

    std::unique_ptr<TWizardStepScriptFindApplicationFrame> mPage;
    int mStateChanges = 0;
};

// The page is ready when it has a name and at least one box is checked whose text is more than
// spaces. A text behind an unchecked box does not count, as the first row shows with both texts
// filled.
TEST_F(FindApplicationFrameTest, NextNeedsANameAndOneSearchWithAText) {
    Make(Find("", "", false));
    const struct {
        const char* Name;
        bool PathBox;
        QString Path;
        bool CaptionBox;
        QString Caption;
        QString ScriptName;
        bool Ready;
    } cases[] = {
        {"both boxes unchecked", false, "crm.exe", false, "CRM", "Find", false},
        {"both texts blank", true, "  ", true, " ", "Find", false},
        {"path only", true, "crm.exe", false, "", "Find", true},
        {"caption only", false, "", true, "CRM", "Find", true},
        {"no name", true, "crm.exe", true, "CRM", "", false},
    };
    for (const auto& c : cases) {
        // All five controls are set in each round because the page is shared by the rows, and
        // values would otherwise carry over from the row before.
        Edit("Edit_ScriptName")->setText(c.ScriptName);
        Edit("Edit_ApplicationExePath")->setText(c.Path);
        Edit("Edit_ApplicationCaption")->setText(c.Caption);
        Box("CheckBox_ApplicationExePath")->setChecked(c.PathBox);
        Box("CheckBox_ApplicationCaption")->setChecked(c.CaptionBox);
        EXPECT_EQ(mPage->ReadyToProceed(), c.Ready) << c.Name;
    }
    // Qt raises no change signal when a control gets the value it already has. Row by row the
    // table then makes 10 text changes and 6 box changes, 16 in all, and the bound stays below
    // that total.
    EXPECT_GT(mStateChanges, 10);
}

TEST_F(FindApplicationFrameTest, AnUncheckedSearchGivesNoTextAndGreysItsControls) {
    Make(Find("Notes", "notes.exe", true));
    EXPECT_TRUE(Box("CheckBox_ApplicationExePath")->isChecked());
    EXPECT_TRUE(Box("CheckBox_ApplicationCaption")->isChecked());
    EXPECT_TRUE(Box("CheckBox_StartWhenNotActive")->isChecked());
    // The click goes near the left edge because a check box reacts on its indicator and label, and
    // its middle may lie beyond them.
    QTest::mouseClick(Box("CheckBox_ApplicationExePath"), Qt::LeftButton, {}, QPoint(5, 5));
    for (const char* name : {"Edit_ApplicationExePath", "CheckBox_StartWhenNotActive"})
        EXPECT_FALSE(Control<QWidget>(mPage.get(), name)->isEnabled()) << name;
    EXPECT_FALSE(Control<QPushButton>(mPage.get(), "Button_ApplicationExePathBrowse")->isEnabled());
    EXPECT_FALSE(Control<QLabel>(mPage.get(), "Label_StartWhenNotActive")->isEnabled());
    // The start flag belongs to the path search: it was set to true above, but is false in the
    // record once that search is unchecked. The caption search is independent and keeps its text.
    TScript result = mPage->ScriptRecord();
    EXPECT_EQ(result.ApplicationExePath, "");
    EXPECT_FALSE(result.ApplicationStartWhenNotActive);
    EXPECT_EQ(result.ApplicationCaption, "Notes");
    // The edit keeps its text for when the box is checked again.
    EXPECT_EQ(Edit("Edit_ApplicationExePath")->text(), "notes.exe");
    QTest::mouseClick(Box("CheckBox_ApplicationCaption"), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(Edit("Edit_ApplicationCaption")->isEnabled());
    EXPECT_EQ(mPage->ScriptRecord().ApplicationCaption, "");
}

TEST_F(FindApplicationFrameTest, TheRestoreLinkPutsBackTheFilesSearchTextsMarkersAndAll) {
    // The markers in the file are written with %, while the script below has $(Name) in its
    // caption. Restoring must copy the text of the file unchanged, so the test expects % again.
    // The doubled backslash is C++ escaping; the file holds one.
    mScripts.Write("crm.xml", "<help><default>Help</default></help><searchcaption>CRM - %(Name)</searchcaption>"
                              "<searchexe>%(Custom field)\\crm.exe</searchexe>");
    TScript script = Find("CRM - $(Name)", "crm.exe", false);
    script.XmlFile = "crm.xml";
    Make(script);
    // With a file that has help, the name label stands at 108, against 54 at the end of this test
    // without a file: everything below the help moves down by 54 pixels.
    EXPECT_EQ(Control<QLabel>(mPage.get(), "Label_ScriptName")->y(), 108);
    EXPECT_EQ(Box("CheckBox_ApplicationExePath")->y(), 148);
    auto* list = Control<QPushButton>(mPage.get(), "Button_ChooseFromAListOfActiveApplications");
    EXPECT_EQ(list->y(), 298);
    auto* restore = Control<TKeyPressPanel>(mPage.get(), "Action_ResetDefaults");
    ASSERT_TRUE(restore->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so adding 6 leaves 5 free pixels
    // between the button and the link.
    EXPECT_EQ(restore->y(), list->geometry().bottom() + 6);
    // The caption is emptied and the path left at crm.exe, so the click has to fill an empty edit
    // as well as replace a text.
    Edit("Edit_ApplicationCaption")->clear();
    QTest::mouseClick(restore, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(Edit("Edit_ApplicationCaption")->text(), "CRM - %(Name)");
    EXPECT_EQ(Edit("Edit_ApplicationExePath")->text(), "%(Custom field)\\crm.exe");

    // Without a file's texts there is nothing to restore.
    Make(Find("A", "", false));
    EXPECT_FALSE(Control<TKeyPressPanel>(mPage.get(), "Action_ResetDefaults")->isVisible());
    EXPECT_EQ(Control<QLabel>(mPage.get(), "Label_ScriptName")->y(), 54);
}

// The running applications are the windows of the X server: each test has its own.
class RunningApplicationsTest : public FindApplicationFrameTest {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test runs without
        // the display or before the client has its windows.
        ASSERT_TRUE(mDisplay.Started());
        // Two of the six windows are expected in the list: Alpha Notes and the minimised Beta
        // Sheet. The others each stand for one reason to be left out: the title Program Manager,
        // an empty title, being hidden, and being owned by another window.
        mClient = std::make_unique<TTestXClient>(QStringList{"normal:Alpha Notes", "normal:Program Manager",
                                                             "normal:", "hidden:Hidden Window",
                                                             "transient:Owned Dialog", "minimised:Beta Sheet"});
        ASSERT_TRUE(mClient->WaitReady());
    }

    static QStringList Listed(const TRunningApplicationsForm& aForm) {
        QStringList captions;
        auto* list = aForm.findChild<QTreeWidget*>("ListView_Applications");
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }

    // Declared before the client because members are destroyed in reverse order: the client ends
    // while its display is still there.
    TTestXDisplay mDisplay{false};
    std::unique_ptr<TTestXClient> mClient;
};

TEST_F(RunningApplicationsTest, ListsTheVisibleApplicationWindowsWithTheirPrograms) {
    TRunningApplicationsForm form;
    form.SetOnTranslate(MarkTranslation);
    form.Initialize();
    form.show();
    QStringList listed = Listed(form);
    // Sorted because the order in which the windows are listed is not part of what this test
    // checks.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Alpha Notes", "Beta Sheet"}));
    EXPECT_EQ(form.windowTitle(), "~Choose an active application");
    auto* list = form.findChild<QTreeWidget*>("ListView_Applications");
    EXPECT_EQ(list->headerItem()->text(0), "~Active applications");
    auto* ok = form.findChild<QPushButton*>("Button_OK");
    EXPECT_FALSE(ok->isEnabled());

    QTreeWidgetItem* alpha = list->findItems("Alpha Notes", Qt::MatchExactly).front();
    // Item views take mouse events on their viewport, and visualItemRect() is given in viewport
    // coordinates, so the point needs no mapping.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(alpha).center());
    ASSERT_TRUE(ok->isEnabled());
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedApplicationCaption(), "Alpha Notes");
    // The path is that of the program that owns the window, which is the test client. It is
    // compared in canonical form, with symbolic links resolved.
    EXPECT_EQ(form.SelectedApplicationExePath(), QFileInfo(QRV_TEST_X_CLIENT_PATH).canonicalFilePath());

    // The same form is shown again after a choice, so cancelling has to clear the earlier caption
    // and path.
    form.show();
    QTest::mouseClick(form.findChild<QPushButton*>("Button_Cancel"), Qt::LeftButton);
    EXPECT_EQ(form.SelectedApplicationCaption(), "");
    EXPECT_EQ(form.SelectedApplicationExePath(), "");
}

TEST_F(RunningApplicationsTest, ADoubleClickOnAnEntryChoosesIt) {
    TRunningApplicationsForm form;
    form.Initialize();
    form.show();
    // The double clicks below are sent to the native window, which has to be on the screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form, TestMs(10000)));
    auto* list = form.findChild<QTreeWidget*>("ListView_Applications");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // Below the entries: nothing is chosen.
    const QRect last = list->visualItemRect(list->topLevelItem(1));
    // Lands one row height under the last entry: with a row from 20 to 39, y is 39 + 20 = 59. It
    // comes before the real double click because that one closes the form. Points are mapped to
    // the form since the event goes to its window.
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {},
                       list->viewport()->mapTo(&form, QPoint(last.center().x(), last.bottom() + last.height())));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.SelectedApplicationCaption(), "");

    QTreeWidgetItem* beta = list->findItems("Beta Sheet", Qt::MatchExactly).front();
    QTest::mouseDClick(form.windowHandle(), Qt::LeftButton, {},
                       list->viewport()->mapTo(&form, list->visualItemRect(beta).center()));
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.SelectedApplicationCaption(), "Beta Sheet");
    EXPECT_EQ(form.SelectedApplicationExePath(), QFileInfo(QRV_TEST_X_CLIENT_PATH).canonicalFilePath());
}

TEST_F(RunningApplicationsTest, AChosenWindowFillsBothSearchesOfThePage) {
    Make(Find("", "", false));
    // Takes the place of the user while the dialog is modal: it selects the entry and accepts. The
    // item count is checked with EXPECT because ASSERT needs a function that returns void, so the
    // selection is guarded separately.
    TDialogService::SetOnModal([](QDialog& aDialog) {
        auto* list = aDialog.findChild<QTreeWidget*>("ListView_Applications");
        const QList<QTreeWidgetItem*> items = list->findItems("Beta Sheet", Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1);
        if (!items.isEmpty())
            list->setCurrentItem(items.front());
        aDialog.accept();
        return aDialog.result();
    });
    const int before = mStateChanges;
    QTest::mouseClick(Control<QPushButton>(mPage.get(), "Button_ChooseFromAListOfActiveApplications"), Qt::LeftButton);
    // The hook is static and would otherwise act on dialogs opened by later tests.
    TDialogService::SetOnModal({});
    EXPECT_GT(mStateChanges, before);
    // Both boxes started unchecked, since the script had no texts, so choosing a window has to
    // check them as well as fill the edits.
    EXPECT_TRUE(Box("CheckBox_ApplicationCaption")->isChecked());
    EXPECT_TRUE(Box("CheckBox_ApplicationExePath")->isChecked());
    const TScript result = mPage->ScriptRecord();
    EXPECT_EQ(result.ApplicationCaption, "Beta Sheet");
    EXPECT_EQ(result.ApplicationExePath, QFileInfo(QRV_TEST_X_CLIENT_PATH).canonicalFilePath());
    EXPECT_TRUE(mPage->ReadyToProceed());
}

} // namespace
