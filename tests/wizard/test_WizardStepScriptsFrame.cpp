/*
 * Tests the scripts of a recognition at three levels: the search for placeholders that name an
 * unknown field, the scripts page on its own, and that page inside the recognition wizard. The
 * page tests write small script files to a temporary folder and build the page over it. Modal
 * dialogs are answered through hooks in TDialogService, where a callback acts as the user and
 * returns the dialog's result. Those hooks are shared by the whole program, so the fixtures clear
 * them in TearDown. Some work of the page waits for the event loop, and the tests process events
 * before they look at its effect.
 */
#include "WizardFormTestSupport.h"

#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"
#include "Unit_WizardStepScriptsFrame.h"

#include <QCommandLinkButton>
#include <QKeySequence>
#include <QLineEdit>
#include <QToolButton>
#include <QWindow>

#include <functional>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TScriptWizard = TQuorvaneConfiguration2014ScriptWizardForm;

// ---- The validity check ------------------------------------------------------------------------------------

TScript Keys(TScript aScript, const QStringList& aExtraValues) {
    // Appends one keystroke for each text to the script's own copy, so calls can be nested in a
    // table row and keystrokes already there stay in front.
    for (const QString& value : aExtraValues)
        aScript.KeyStrokes.push_back({0, 65, value});
    return aScript;
}

// Puts the same text in the arguments, the web page and a macro parameter, so that the type alone
// decides where a problem is found. The text is the second parameter, which makes the search go
// past the first one.
TScript Script(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType, const QString& aText) {
    TScript script;
    script.ScriptType = aType;
    script.ApplicationArguments = aText;
    script.WebPage = aText;
    script.CSDParams = {{"Count", 2}, {"To", aText}};
    return script;
}

// The rows run in one loop, so Name goes into each failure message to tell which one failed.
struct TProblemCase {
    const char* Name;
    TScript Script;
    TScriptProblemPlace Place;
    QString FieldName;
};

TEST(ScriptProblemTest, FindsTheFirstUnknownFieldWhereTheKindLooks) {
    const TFields fields = {Field("Phone", "Phone number"), Field("Company", "Custom field")};
    // Field names match in any case, the search goes on past known fields, and "$(Town" without
    // its bracket counts as plain text. Keystrokes are stricter: a key may be exactly "$(Phone)",
    // but "Tel $(Phone)" is reported with Phone although that field is known. The place that
    // belongs to the script's type is searched before the keys, so with $(Town) in the web page
    // and $(City) in a key the answer is Town.
    const std::vector<TProblemCase> cases = {
        {"known fields, any case", WebScript("W", "https://a/$(phone)/$(COMPANY)"), eScriptProblemNone, ""},
        {"unknown in the web page", WebScript("W", "https://a/$(Town)"), eScriptProblemWebPage, "Town"},
        {"a ) before the $(", WebScript("W", "https://a/(x)/$(Town)"), eScriptProblemWebPage, "Town"},
        {"a $( never closed", WebScript("W", "https://a/$(Town"), eScriptProblemNone, ""},
        {"a known field before an unknown", WebScript("W", "$(Phone)$(Town)"), eScriptProblemWebPage, "Town"},
        {"arguments of a started program",
         Script(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication, "-id $(Id)"),
         eScriptProblemApplicationArguments, "Id"},
        {"arguments a find script does not use",
         Script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, "-id $(Id)"), eScriptProblemNone, ""},
        {"a macro's second parameter", Script(eQuorvane2014CommunicationReplicatorScriptTypeCSD, "mailto:$(Mail)"),
         eScriptProblemParameters, "Mail"},
        {"a server macro", Script(eQuorvane2014CommunicationReplicatorScriptTypeServerCSD, "$(Mail)"),
         eScriptProblemParameters, "Mail"},
        {"a key that is a known placeholder", Keys(WebScript("W", ""), {"$(Phone)"}), eScriptProblemNone, ""},
        {"a known placeholder inside a key's text", Keys(WebScript("W", ""), {"x", "Tel $(Phone)"}), eScriptProblemKeys,
         "Phone"},
        {"the kind's own place first", Keys(WebScript("W", "$(Town)"), {"$(City)"}), eScriptProblemWebPage, "Town"},
        {"keys of a find script",
         Keys(Script(eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, ""), {"$(City)"}),
         eScriptProblemKeys, "City"},
    };
    for (const TProblemCase& row : cases) {
        // A row without a problem must also give an empty field name.
        const TScriptProblem problem = FindScriptProblem(row.Script, fields);
        EXPECT_EQ(problem.Place, row.Place) << row.Name;
        EXPECT_EQ(problem.FieldName, row.FieldName) << row.Name;
    }
}

// ---- The page on its own -----------------------------------------------------------------------------------

// The step the script wizard shows. (The steps have no meta-object of their own.)
TWizardStepFrame* FormStep(TScriptWizard& aForm) {
    // This is why plain widgets are searched and then cast. Only direct children of the panel
    // count, so widgets inside a step are not considered. A step is visible only once its form is
    // shown; before that the result is null.
    for (QWidget* child :
         aForm.findChild<QWidget*>("Panel_Main")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (auto* step = dynamic_cast<TWizardStepFrame*>(child); step != nullptr && step->isVisible())
            return step;
    return nullptr;
}

// Predefined script files, the page made from them, and the real script wizard answered by the test.
class ScriptsPageTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        // Without the folder no script file can be written, so the test stops here.
        ASSERT_TRUE(mScriptsFolder.isValid());
        // The answer is read when a message comes up, so a test can change it between two clicks.
        // It starts as No, which means that a question a test did not prepare for is refused.
        TDialogService::SetOnMessage([this](QWidget*, const TDialogMessage& aMessage) {
            mMessages.push_back(aMessage);
            return mAnswer;
        });
        // Three files for three outcomes: the first has a sub-header and a link without fields,
        // the second needs the field Company, and the third is of another type.
        WriteScript("a.xml", "<type>OpenWebPage</type><header><default>Lookup A</default></header>"
                             "<subheader><default>Opens A</default></subheader><webpage>https://a/</webpage>");
        WriteScript("b.xml", "<type>OpenWebPage</type><header><default>Lookup B</default></header>"
                             "<webpage>https://b/$(Company)</webpage>");
        WriteScript("c.xml", "<type>FindApplication</type><header><default>Find C</default></header>"
                             "<searchcaption>C</searchcaption>");
    }

    void TearDown() override {
        // The page goes first, while its callbacks and the hooks still have a living fixture to
        // refer to. The hooks captured this fixture and would otherwise outlast it, since the next
        // test gets a new one.
        mPage.reset();
        TDialogService::SetOnMessage({});
        TDialogService::SetOnModal({});
    }

    void WriteScript(const QString& aName, const QString& aBody) {
        // The body is put between the script tags as it is, so the caller has to pass well-formed
        // XML. Opening for writing also replaces a file of the same name.
        QFile file(QDir(mScriptsFolder.path()).filePath(aName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<script>" + aBody + "</script>\n").toUtf8());
    }

    TWizardStepScriptsFrame& Make(const QStringList& aEnabled = {}, const QStringList& aDisabled = {},
                                  const QString& aPrimary = QString(), const TFields& aFields = {},
                                  bool aSingleFrameWizard = false) {
        // A second call in one test replaces the page, but the counters and lists filled by the
        // callbacks keep what the earlier page reported. The temporary folder is passed in so that
        // the page reads the files written by SetUp.
        mPage = std::make_unique<TWizardStepScriptsFrame>(nullptr, aEnabled, aDisabled, aPrimary, aFields,
                                                          TSettings{{"Url", "https://crm"}}, "notes",
                                                          aSingleFrameWizard, mScriptsFolder.path());
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetOnCommandNext([this](QObject*, bool aForce) { mCommandNext.append(aForce); });
        mPage->SetOnShowWizardForm([this](QObject*, bool aShow) { mShowWizard.append(aShow); });
        mPage->Initialize();
        mPage->show();
        return *mPage;
    }

    // The script wizard's runs are answered by aDrive, which acts as the user on the shown form.
    void AnswerScriptWizard(std::function<void(TScriptWizard&)> aDrive) {
        // The function is captured by value because it runs later, when the page opens its dialog.
        // Setting a new answer replaces the old one, while the count of runs goes on.
        TDialogService::SetOnModal([this, aDrive](QDialog& aDialog) {
            ++mScriptWizardRuns;
            // A cast to a reference throws when another dialog turns up, so a wrong form cannot
            // pass unnoticed.
            auto& form = dynamic_cast<TScriptWizard&>(aDialog);
            // The hook stands in for the modal loop, so the form has to be shown here; without
            // that FormStep would find no visible step.
            form.show();
            aDrive(form);
            // A form that is still open was not finished by the user, which counts as Cancel; an
            // empty aDrive is therefore a cancelled run. This has to be read before the form is
            // hidden, or each run would look finished.
            const int result = form.isVisible() ? int(QDialog::Rejected) : form.result();
            form.hide();
            return result;
        });
    }

    static void Type(TScriptWizard& aForm, const char* aEdit, const QString& aText) {
        // The step is looked up on each call, because a click in between may have moved the form
        // to another one. The text is typed as keys, so the edit reacts as it does to a user.
        auto* edit = FormStep(aForm)->findChild<QLineEdit*>(aEdit);
        ASSERT_NE(edit, nullptr) << aEdit;
        edit->clear();
        QTest::keyClicks(edit, aText);
    }

    static void ClickButton(QWidget* aParent, const char* aName) {
        auto* button = aParent->findChild<QAbstractButton*>(aName);
        ASSERT_NE(button, nullptr) << aName;
        // A click on a hidden or disabled button would have no effect, and the test would then
        // fail far from the cause.
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << aName;
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    }

    // An own web page script made in the script wizard.
    static void MakeWebScript(TScriptWizard& aForm, const QString& aName, const QString& aLink) {
        // The order matters: this click leads to the step that has the name and link edits, and
        // Next then completes the script.
        ClickButton(FormStep(aForm), "Button_OpenWebpage");
        Type(aForm, "Edit_ScriptName", aName);
        Type(aForm, "Edit_Link", aLink);
        ClickButton(&aForm, "Button_Next");
    }

    // The buttons are named by position, Script0 for the first. They are made anew when the list
    // changes, so ask again after a change instead of keeping the pointer. Null means that no
    // button has that index.
    QCommandLinkButton* ScriptButton(int aIndex) {
        return mPage->findChild<QCommandLinkButton*>("Script" + QString::number(aIndex));
    }
    QCommandLinkButton* PageButton(const char* aName) { return mPage->findChild<QCommandLinkButton*>(aName); }
    QString Subheader() { return mPage->findChild<QLabel*>("Label_Subheader")->text(); }
    QStringList Names() {
        QStringList names;
        for (const TScript& script : mPage->Scripts())
            names.append(script.Name);
        return names;
    }

    QTemporaryDir mScriptsFolder;
    std::unique_ptr<TWizardStepScriptsFrame> mPage;
    std::vector<TDialogMessage> mMessages;
    QMessageBox::StandardButton mAnswer = QMessageBox::No;
    int mStateChanges = 0;
    QList<bool> mCommandNext;
    QList<bool> mShowWizard;
    int mScriptWizardRuns = 0;
};

TEST_F(ScriptsPageTest, StartsWithThePresetsScriptsAndSaysWhenAFileHoldsNone) {
    const TFields fields = {Field("Phone", "Phone number")};
    // Four file names go in and one does not exist. That gives a single message, and the files
    // after it are still read. The enabled scripts come first, so "c.xml" ends at index 2.
    Make({"a.xml", "missing.xml", "b.xml"}, {"c.xml"}, "b.xml", fields);

    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0].Kind, eDialogError);
    EXPECT_EQ(mMessages[0].Text, "Illegal or missing script file");
    const TScripts scripts = mPage->Scripts();
    ASSERT_EQ(Names(), (QStringList{"Lookup A", "Lookup B", "Find C"}));
    EXPECT_EQ(scripts[0].Enabled, true);
    EXPECT_EQ(scripts[1].Enabled, true);
    EXPECT_EQ(scripts[2].Enabled, false);
    EXPECT_EQ(scripts[0].Primary, false);
    // The primary script is named by its file, "b.xml", not by its position.
    EXPECT_EQ(scripts[1].Primary, true);
    EXPECT_EQ(scripts[2].Primary, false);
    // The application passed to the page is stored in each script, whichever list its file came
    // from.
    for (const TScript& script : scripts)
        EXPECT_EQ(script.XmlApplication, "notes");

    EXPECT_EQ(ScriptButton(0)->text(), "Lookup A");
    // The description has three sources here: the script's own sub-header, a problem that was
    // found, or the note that it is disabled. The second script shows a problem because its link
    // needs Company and only Phone is known.
    EXPECT_EQ(ScriptButton(0)->description(), "Opens A");
    EXPECT_EQ(ScriptButton(1)->description(), "Unknown recognition field in webpage: Company");
    EXPECT_EQ(ScriptButton(2)->description(), "This action has been disabled");
    EXPECT_EQ(ScriptButton(3), nullptr);
    EXPECT_EQ(mPage->findChild<QToolButton*>("ScriptDelete2")->toolTip(), "Remove this script");
    EXPECT_EQ(Subheader(), "You can add one or more scripts. Click Next when finished.");
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(PageButton("Button_Skip")->isHidden());
}

TEST_F(ScriptsPageTest, AddsAScriptMadeInTheScriptWizardUpToFour) {
    Make();
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_EQ(Subheader(), "You can add one or more scripts.");

    // Cancelled: nothing added.
    AnswerScriptWizard([](TScriptWizard&) {});
    ClickButton(mPage.get(), "Button_AddScript");
    EXPECT_EQ(mScriptWizardRuns, 1);
    EXPECT_TRUE(mPage->Scripts().empty());
    EXPECT_FALSE(PageButton("Button_Skip")->isHidden());

    for (int i = 1; i <= 4; ++i) {
        // The counter is captured by value, so each round gets an answer with its own name.
        AnswerScriptWizard([i](TScriptWizard& aForm) {
            // A new script chooses among the catalogue's scripts: the type step is shown first.
            ASSERT_EQ(FormStep(aForm)->StepType(), eQuorvane2014ConfigurationStepScriptType);
            MakeWebScript(aForm, "Web " + QString::number(i), "https://crm/$(Phone)");
        });
        ClickButton(mPage.get(), "Button_AddScript");
    }
    EXPECT_EQ(Names(), (QStringList{"Web 1", "Web 2", "Web 3", "Web 4"}));
    EXPECT_EQ(mPage->Scripts()[0].WebPage, "https://crm/$(Phone)");
    // The count matches the five runs of the script wizard, the cancelled one included, and not
    // the four scripts added.
    EXPECT_EQ(mStateChanges, 5);
    EXPECT_TRUE(mPage->ReadyToProceed());
    // Four scripts are the limit: the button stays on the page but can no longer be clicked.
    EXPECT_FALSE(PageButton("Button_AddScript")->isEnabled());
    EXPECT_TRUE(PageButton("Button_Skip")->isHidden());
    // Placed below the four scripts.
    EXPECT_EQ(PageButton("Button_AddScript")->y(),
              mPage->findChild<QWidget*>("Panel_Scripts")->geometry().bottom() + 1);
    // This page was made without fields, so even Phone is unknown. The script is kept all the
    // same, and the problem only shows in its description.
    EXPECT_EQ(ScriptButton(3)->description(), "Unknown recognition field in webpage: Phone");
}

TEST_F(ScriptsPageTest, EditsAScriptOutsideItsButtonsClick) {
    const TFields fields = {Field("Phone", "Phone number")};
    Make({}, {}, QString(), fields);
    mPage->SetScripts({WebScript("Old", "https://crm/$(Phone)"), WebScript("Other", "https://other")});
    AnswerScriptWizard([](TScriptWizard& aForm) {
        // An existing script opens at the step of its own type, without the choice of type a new
        // one starts with. No step follows it, hence "Finish".
        ASSERT_EQ(FormStep(aForm)->StepType(), eQuorvane2014ConfigurationStepScriptOpenWebpage);
        EXPECT_EQ(FormStep(aForm)->findChild<QLineEdit*>("Edit_Link")->text(), "https://crm/$(Phone)");
        EXPECT_EQ(aForm.findChild<QPushButton*>("Button_Next")->text(), "Finish");
        Type(aForm, "Edit_ScriptName", "New");
        ClickButton(&aForm, "Button_Next");
    });
    // Kept only to compare addresses later. The button may be gone by then, so nothing may be
    // called through this pointer.
    QCommandLinkButton* clicked = ScriptButton(0);
    ClickButton(mPage->findChild<QWidget*>("Panel_Scripts"), "Script0");
    EXPECT_EQ(mScriptWizardRuns, 0) << "the edit waits until the click is over";
    // The edit ends with new script buttons. Replacing them inside the click would remove the
    // button whose signal is still being handled, so the script wizard opens only now.
    QCoreApplication::processEvents();
    EXPECT_EQ(mScriptWizardRuns, 1);
    EXPECT_EQ(Names(), (QStringList{"New", "Other"}));
    // The change time is 0 until a script is edited; here it proves that the result was stored and
    // stamped.
    EXPECT_NE(mPage->Scripts()[0].LastModified, 0);
    EXPECT_NE(ScriptButton(0), clicked);
    EXPECT_EQ(ScriptButton(0)->text(), "New");

    // Cancelled: the script stays as it was.
    AnswerScriptWizard([](TScriptWizard& aForm) { Type(aForm, "Edit_ScriptName", "Dropped"); });
    ClickButton(mPage->findChild<QWidget*>("Panel_Scripts"), "Script1");
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(), (QStringList{"New", "Other"}));
}

TEST_F(ScriptsPageTest, DeletesOnYesAndShowsTheListWhenItsMessageArrives) {
    Make();
    // Filled to the limit of four, so that the add button can be seen to come back after a delete.
    mPage->SetScripts({WebScript("A", "https://a"), WebScript("B", "https://b"), WebScript("C", "https://c"),
                       WebScript("D", "https://d")});
    EXPECT_FALSE(PageButton("Button_AddScript")->isEnabled());

    // The first try is answered with the fixture's default, No.
    ClickButton(mPage.get(), "ScriptDelete1");
    ASSERT_EQ(mMessages.size(), 1u);
    EXPECT_EQ(mMessages[0].Kind, eDialogWarning);
    EXPECT_EQ(mMessages[0].Text, "Are you sure you want to delete this script? This action cannot be reversed.");
    EXPECT_EQ(mMessages[0].Buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(mMessages[0].DefaultButton, QMessageBox::No);
    // Gives a posted message the chance to arrive, so that the checks below prove that none
    // removed a script.
    QCoreApplication::processEvents();
    EXPECT_EQ(Names(), (QStringList{"A", "B", "C", "D"}));
    EXPECT_EQ(mStateChanges, 0);

    mAnswer = QMessageBox::Yes;
    // QPointer turns null when its object is destroyed, which lets the test see the moment the old
    // button goes.
    QPointer<QToolButton> clicked = mPage->findChild<QToolButton*>("ScriptDelete1");
    ClickButton(mPage.get(), "ScriptDelete1");
    // A delete has two stages. The script leaves the list and the change is reported within the
    // click; the buttons follow later. In between there are three scripts but still a button with
    // index 3.
    EXPECT_EQ(Names(), (QStringList{"A", "C", "D"}));
    EXPECT_EQ(mStateChanges, 1);
    // Not inside the click: the clicked image is still there until the page's message arrives.
    EXPECT_FALSE(clicked.isNull());
    EXPECT_NE(ScriptButton(3), nullptr);
    // Delivers only this kind of event and only to the page. Other pending events stay in the
    // queue, so the button must be destroyed by the page's handling of this message and not by a
    // delete that waits for the loop.
    QCoreApplication::sendPostedEvents(mPage.get(), WM_SCRIPT_DELETED);
    EXPECT_TRUE(clicked.isNull());
    EXPECT_EQ(ScriptButton(3), nullptr);
    // The remaining buttons are numbered again: C was at 2 and is now at 1.
    EXPECT_EQ(ScriptButton(1)->text(), "C");
    EXPECT_TRUE(PageButton("Button_AddScript")->isEnabled());
}

TEST_F(ScriptsPageTest, OpensTheLastScriptOfAFileWhileTheRecognitionWizardIsHidden) {
    Make();
    // Both scripts name the same file, so the search has two matches and the test can tell which
    // of them is taken.
    TScript first = WebScript("First", "https://a");
    first.XmlFile = "a.xml";
    TScript second = WebScript("Second", "https://a");
    second.XmlFile = "a.xml";
    mPage->SetScripts({first, second});

    AnswerScriptWizard([this](TScriptWizard& aForm) {
        // Seen from inside the run: the request to hide has been sent and the one to show has not.
        EXPECT_EQ(mShowWizard, QList<bool>{false});
        // The second argument of OpenScript chooses the step: true opens the keystrokes, while
        // false, used below, opens the step of the script's type.
        ASSERT_EQ(FormStep(aForm)->StepType(), eQuorvane2014ConfigurationStepScriptKeystrokes);
        EXPECT_EQ(aForm.findChild<QPushButton*>("Button_Next")->text(), "Next");
        ClickButton(&aForm, "Button_Next");
    });
    mPage->OpenScript("a.xml", true);
    EXPECT_EQ(mScriptWizardRuns, 1);
    EXPECT_EQ(mShowWizard, (QList<bool>{false, true}));
    // Only the later match carries a change time, so that is the script that was opened and
    // stored.
    EXPECT_EQ(mPage->Scripts()[0].LastModified, 0);
    EXPECT_NE(mPage->Scripts()[1].LastModified, 0);

    // Cancelled: the wizard is shown again all the same.
    AnswerScriptWizard([](TScriptWizard& aForm) {
        EXPECT_EQ(FormStep(aForm)->StepType(), eQuorvane2014ConfigurationStepScriptOpenWebpage);
    });
    mPage->OpenScript("a.xml", false);
    // Each run adds a pair, false then true, whether it was completed or cancelled. Leaving out
    // the second half would keep the recognition wizard hidden.
    EXPECT_EQ(mShowWizard, (QList<bool>{false, true, false, true}));

    // Only the exact file name counts.
    mPage->OpenScript("A.xml", false);
    mPage->OpenScript("b.xml", false);
    // Still the two runs from above: "A.xml" differs in case from the stored name, and no script
    // here came from "b.xml".
    EXPECT_EQ(mScriptWizardRuns, 2);
}

TEST_F(ScriptsPageTest, SkipAndReadinessInANormalAndAOnePageRun) {
    Make();
    // In a normal run an empty list does not allow Next, so Skip is the way on without scripts. It
    // asks for the next step with the force flag off.
    EXPECT_FALSE(mPage->ReadyToProceed());
    ClickButton(mPage.get(), "Button_Skip");
    EXPECT_EQ(mCommandNext, QList<bool>{false});

    Make({}, {}, QString(), {}, true);
    // As the only page of a run it accepts an empty list, since removing all scripts is a valid
    // result. Skip then has no use and is hidden.
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_TRUE(PageButton("Button_Skip")->isHidden());
    EXPECT_EQ(Subheader(), "You can add one or more scripts. Click OK when finished.");
    mPage->SetScripts({WebScript("A", "https://a")});
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(Subheader(), "You can add one or more scripts. Click OK when finished.");

    // A preset's sub-header wins over both.
    mPage->SetPageSubHeader("Pick the <b>lookups</b> you need");
    EXPECT_EQ(Subheader(), "Pick the <b>lookups</b> you need");
    // Changing the scripts also renews the sub-header, as the first tests show, so this proves
    // that the preset's text survives such a change.
    mPage->SetScripts({});
    EXPECT_EQ(Subheader(), "Pick the <b>lookups</b> you need");
}

TEST_F(ScriptsPageTest, TextsFromScriptsAndPresetsAreShownAsWritten) {
    Make();
    TScript script = WebScript("<b>Tom</b> & Jerry", "https://a/$(<i>x</i>)");
    mPage->SetScripts({script});
    mPage->SetPageSubHeader("<i>Choose</i>");
    auto* label = mPage->findChild<QLabel*>("Label_Subheader");
    // By default a QLabel guesses the format and would show this text in italics with the tags
    // gone. Plain text keeps them visible.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), "<i>Choose</i>");
    // The "&" is shown, not taken for an accelerator.
    EXPECT_TRUE(QKeySequence::mnemonic(ScriptButton(0)->text()).isEmpty());
    // Button texts mark a shortcut letter with a single "&" and show a real one as "&&", so the
    // pairs are folded back before comparing.
    EXPECT_EQ(ScriptButton(0)->text().replace("&&", "&"), "<b>Tom</b> & Jerry");
    EXPECT_EQ(ScriptButton(0)->description(), "Unknown recognition field in webpage: <i>x</i>");
}

// ---- The page in the recognition wizard --------------------------------------------------------------------

class WizardScriptsPageTest : public WizardFormTest {
protected:
    void SetUp() override {
        // Has to come first: the wizard used below is set up by the base fixture.
        WizardFormTest::SetUp();
        ASSERT_TRUE(mScriptsFolder.isValid());
        QFile file(QDir(mScriptsFolder.path()).filePath("lookup.xml"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<script><type>OpenWebPage</type><header><default>Lookup</default></header>"
                   "<webpage>https://notes/</webpage></script>");
        file.close();
        // Hands on the arguments the wizard gives and adds only the test's folder, so the page
        // inside the wizard reads "lookup.xml" from there.
        mWizard->SetScriptsFrameCreator(
            [this](QWidget* aOwner, const QStringList& aEnabled, const QStringList& aDisabled, const QString& aPrimary,
                   const TFields& aFields, const TSettings& aSettings, const QString& aXmlApplication, bool aSingle) {
                return new TWizardStepScriptsFrame(aOwner, aEnabled, aDisabled, aPrimary, aFields, aSettings,
                                                   aXmlApplication, aSingle, mScriptsFolder.path());
            });
        // Takes the place of really running a script: it notes the name and reports success.
        mWizard->SetOnTestScript([this](QObject*, const TScript& aScript, const TFields&) {
            mTested.append(aScript.Name);
            return true;
        });
    }

    void TearDown() override {
        // The tests below set hooks that refer to their own local variables. Those are gone by
        // now, so the hook is cleared before the base fixture takes the wizard down.
        TDialogService::SetOnModal({});
        WizardFormTest::TearDown();
    }

    QTemporaryDir mScriptsFolder;
    QStringList mTested;
};

TEST_F(WizardScriptsPageTest, ARunOpensThePresetsScriptAddsOneAndFinishesWithThem) {
    // The preset asks for its script to be opened at once and marks it as primary. The first leads
    // to the dialog during Next below, the second is checked at the end.
    WritePreset("notes", {{"Notes", "none",
                           "<script><filename>lookup.xml</filename><initialstate>opened</initialstate>"
                           "<primary>yes</primary></script>"}});
    Start();
    Preset("Notes");
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceInformation);

    bool wizardHidden = false;
    // The hook writes to a local of this test, which is fine because it runs inside the call to
    // Next below. The visibility is noted here and checked later, as the wizard is shown again
    // before that call returns.
    TDialogService::SetOnModal([&](QDialog& aDialog) {
        auto& form = dynamic_cast<TScriptWizard&>(aDialog);
        wizardHidden = !mWizard->windowHandle()->isVisible();
        form.show();
        auto* name = FormStep(form)->findChild<QLineEdit*>("Edit_ScriptName");
        name->clear();
        QTest::keyClicks(name, "Notes lookup");
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Next"), Qt::LeftButton);
        form.hide();
        return form.result();
    });
    // Entering the page opens the script, so the whole dialog run happens inside this call. The
    // page found afterwards already shows the new name.
    Next();
    auto* page = VisibleAs<TWizardStepScriptsFrame>();
    EXPECT_TRUE(wizardHidden);
    EXPECT_TRUE(mWizard->windowHandle()->isVisible());
    EXPECT_EQ(page->findChild<QCommandLinkButton*>("Script0")->text(), "Notes lookup");
    EXPECT_TRUE(Button("Button_Next")->isEnabled());

    // Replaces the first answer. Adding starts at the choice of type, so the web page button has
    // to be clicked before there is a name to fill in.
    TDialogService::SetOnModal([](QDialog& aDialog) {
        auto& form = dynamic_cast<TScriptWizard&>(aDialog);
        form.show();
        QTest::mouseClick(form.findChild<QCommandLinkButton*>("Button_OpenWebpage"), Qt::LeftButton);
        auto* name = FormStep(form)->findChild<QLineEdit*>("Edit_ScriptName");
        name->clear();
        QTest::keyClicks(name, "Search");
        // Testing works on the script as typed so far, before it is added: the name "Search"
        // reaches the wizard's test callback.
        QTest::mouseClick(form.findChild<QPushButton*>("Button_TestScript"), Qt::LeftButton);
        QTest::mouseClick(form.findChild<QPushButton*>("Button_Next"), Qt::LeftButton);
        form.hide();
        return form.result();
    });
    Click(page->findChild<QCommandLinkButton*>("Button_AddScript"));
    EXPECT_EQ(mTested, QStringList{"Search"});
    Next();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    Next();

    ASSERT_TRUE(mFinished.has_value());
    ASSERT_EQ(mFinished->Scripts.size(), 2u);
    // The edit changed only the name. File, application and primary mark from the preset are kept,
    // and the added script comes after it without the mark.
    EXPECT_EQ(mFinished->Scripts[0].Name, "Notes lookup");
    EXPECT_EQ(mFinished->Scripts[0].XmlFile, "lookup.xml");
    EXPECT_EQ(mFinished->Scripts[0].XmlApplication, "notes");
    EXPECT_TRUE(mFinished->Scripts[0].Primary);
    EXPECT_EQ(mFinished->Scripts[1].Name, "Search");
    EXPECT_EQ(mFinished->Scripts[1].ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    EXPECT_FALSE(mFinished->Scripts[1].Primary);
}

TEST_F(WizardScriptsPageTest, AOnePageEditStoresTheScriptsLeftOnOK) {
    // An update of the scripts alone starts directly on this page, and the wizard's Next button
    // becomes OK.
    StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    auto* page = VisibleAs<TWizardStepScriptsFrame>();
    EXPECT_EQ(Button("Button_Next")->text(), "OK");
    EXPECT_EQ(page->findChild<QCommandLinkButton*>("Script0")->text(), "Open");
    // The delete asks first, and the default answer would keep the script.
    mAnswer = QMessageBox::Yes;
    Click(page->findChild<QToolButton*>("ScriptDelete0"));
    // The script is gone after the click, but its button disappears only when the page's posted
    // message is handled.
    QCoreApplication::processEvents();
    EXPECT_EQ(page->findChild<QCommandLinkButton*>("Script0"), nullptr);
    // OK stays available with no scripts left, unlike Next in a normal run; otherwise the last
    // script could not be removed this way.
    EXPECT_TRUE(Button("Button_Next")->isEnabled());
    EXPECT_TRUE(page->findChild<QCommandLinkButton*>("Button_Skip")->isHidden());
    Next();
    ASSERT_TRUE(mFinished.has_value());
    EXPECT_EQ(mFinished->UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    // The empty list is passed on as the result, together with the kind of update that was asked
    // for, so the deletion takes effect.
    EXPECT_TRUE(mFinished->Scripts.empty());
}

} // namespace
