/*
 * Drives the script wizard as a user would, with mouse clicks, typed keys and combo entries, and
 * checks the shown step, the buttons and the script record that results. Run carries every test:
 * it installs a modal handler in TDialogService, calls the form's entry point and lets the test's
 * lambda act while the dialog is visible. Expectations about steps and buttons therefore sit
 * inside the lambda, and those about ScriptRecord mostly after Run has returned. The helpers look
 * the visible step up anew at each call, so the same helper works on the next step once a click
 * has led there. SetUp supplies a small catalogue of script files and a fixed clock.
 */
#include "../TestTime.h"
#include "ScriptPageTestSupport.h"
#include "Unit_QuorvaneConfiguration2014ScriptWizardForm.h"

#include "Unit_DialogService.h"
#include "Unit_VirtualKeyboard.h"
#include "Unit_WizardStepFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TFields = TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray;
using TForm = TQuorvaneConfiguration2014ScriptWizardForm;

// The form gets this value through its clock callback, so LastModified can be compared for
// equality. The fraction is a quarter, which a double holds exactly.
constexpr double cNow = 45000.25;

class ScriptWizardTest : public ScriptPageTest {
protected:
    void SetUp() override {
        // The XML entity becomes a plain "&" in the page, and the markers name field types, not
        // labels. "%(email)" is written in lower case to show that a field of type "Email" matches
        // it; "Phone number" is a type for which no test passes a field.
        mScripts.Write("lookup.xml", "<type>OpenWebPage</type><header><default>Lookup</default></header>"
                                     "<webpage>https://crm.example/?m=%(email)&amp;p=%(Phone number)</webpage>");
        mScripts.Write("other.xml", "<type>OpenWebPage</type><header><default>Other</default></header>"
                                    "<webpage>https://other.example/</webpage>");
        // A well-formed file whose kind the form does not know, so it is listed like the others
        // but leads nowhere when chosen.
        mScripts.Write("broken.xml", "<type>Teleport</type><header><default>Broken</default></header>");
        // Two markers stand side by side in the default of "To", so one can be resolved and the
        // other dropped within one text. "Count" is typed int and must come out as a number, not
        // as the text "2".
        mScripts.Write("macro.xml", "<type>CSD</type><header><default>Macro</default></header>"
                                    "<csdparameter><identifier>To</identifier><type>string</type>"
                                    "<default>mailto:%(Email)%(City)</default></csdparameter>"
                                    "<csdparameter><identifier>Count</identifier><type>int</type>"
                                    "<default>2</default></csdparameter>");
        // The same script as findkeys.xml below but for its caption and the skipstep element; the
        // tests compare the two to see the effect of that element alone.
        mScripts.Write("find.xml", "<type>FindApplication</type><header><default>Find</default></header>"
                                   "<searchcaption>CRM</searchcaption><skipstep>keys</skipstep>");
        mScripts.Write("findkeys.xml", "<type>FindApplication</type><header><default>Find keys</default></header>"
                                       "<searchcaption>CRM</searchcaption>");
        // The keys are the file names without ".xml". Their order is the index under which the
        // form asks for them.
        mCatalogue = {"lookup", "other", "broken", "macro", "find", "findkeys"};
        mForm = std::make_unique<TForm>(nullptr, mScripts.Path(), [] { return cNow; });
        mForm->SetOnTranslate(MarkTranslation);
        // Both callbacks read mCatalogue when they are called, so the count and the names come
        // from the same list and an index below the count is within it.
        mForm->SetOnGetScriptCount([this](QObject*) { return static_cast<int>(mCatalogue.size()); });
        mForm->SetOnGetScriptFilename([this](QObject*, int aIndex) { return mCatalogue.at(aIndex); });
        // The caption is the key itself, so the combo shows the keys and ChoosePredefined can find
        // an entry by the key's text.
        mForm->SetOnGetScriptAvailabilityRecord([](QObject*, const QString& aKey) {
            TScriptAvailabilityRecord record;
            record.Caption = aKey;
            record.UnlinkedScript = true;
            return record;
        });
        // Comes after SetOnTranslate, so the texts set here can already pass through
        // MarkTranslation. Expected texts that begin with "~", such as "~Next", have been through
        // it.
        mForm->ApplyStaticLanguage();
    }

    // The modal handler is static and outlives the fixture, while the one Run leaves behind refers
    // to the arguments of a call that has ended. It is dropped here before another test can show a
    // dialog.
    void TearDown() override { TDialogService::SetOnModal({}); }

    // Runs the form's entry point with aDrive acting as the user while it is shown; the modal result.
    int Run(const std::function<int()>& aEntry, const std::function<void()>& aDrive) {
        // Stands in for the dialog's own modal loop: show() returns at once, so aDrive runs
        // straight through and its return ends the modal call.
        TDialogService::SetOnModal([&](QDialog& aDialog) {
            aDialog.show();
            aDialog.activateWindow();
            // Typed keys that are sent to no particular widget go to the one with the focus, and
            // that needs an active window.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&aDialog, TestMs(10000)));
            aDrive();
            // A drive that ends with the dialog still open counts as rejected. That also covers a
            // failed ASSERT inside the lambda, which only leaves the lambda and would otherwise
            // let an old result through.
            const int result = aDialog.isVisible() ? int(QDialog::Rejected) : aDialog.result();
            aDialog.hide();
            return result;
        });
        return aEntry();
    }

    // Looks only at the direct children of Panel_Main and takes the first visible step. A widget
    // counts as visible only while its window is shown, so the result is null as soon as the form
    // has closed, and also when the form shows no step at all.
    TWizardStepFrame* Step() const {
        for (QWidget* child :
             mForm->findChild<QWidget*>("Panel_Main")->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (auto* step = dynamic_cast<TWizardStepFrame*>(child); step != nullptr && step->isVisible())
                return step;
        return nullptr;
    }

    // Gives the undefined step instead of failing when none is shown, so a test may ask for the
    // step even after its click has closed the form.
    TQuorvane2014ConfigurationStepEnum StepType() const {
        return Step() != nullptr ? Step()->StepType() : eQuorvane2014ConfigurationStepUndefined;
    }

    // Searches the whole form, since the navigation buttons belong to it and not to the step; the
    // helpers that fill in or read edits search the current step instead.
    QPushButton* Button(const char* aName) const { return Control<QPushButton>(mForm.get(), aName); }

    // A click on a hidden or disabled button would simply do nothing, and the test would fail
    // later at a place that explains little. The assertion names the button at once, but it leaves
    // only this helper: the caller's next statement still runs.
    void Click(const char* aName) const {
        QPushButton* button = Button(aName);
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << aName;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void ChooseKind(const char* aButton) const {
        QTest::mouseClick(Control<QCommandLinkButton>(Step(), aButton), Qt::LeftButton);
    }

    // Setting the index from code does not emit activated(), which Qt keeps for a user's choice,
    // so the signal is emitted by hand. That also makes it possible to choose the entry that is
    // already current.
    void ChoosePredefined(const QString& aKey) const {
        auto* combo = Control<QComboBox>(Step(), "ComboBox_ExistingScript");
        const int index = combo->findText(aKey);
        ASSERT_GE(index, 0) << aKey.toStdString();
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    }

    // Clears first, so the typed text replaces the old one. With an empty aText the clearing is
    // all that happens, which leaves the edit empty.
    void SetText(const char* aEdit, const QString& aText) const {
        auto* edit = Control<QLineEdit>(Step(), aEdit);
        edit->clear();
        QTest::keyClicks(edit, aText);
    }

    QString Text(const char* aEdit) const { return Control<QLineEdit>(Step(), aEdit)->text(); }

    // Clicks a key of the keystrokes step's keyboard at a point of the keyboard.
    void ClickKeyboard(const QPoint& aPoint) const {
        // The keyboard is found by its C++ type among all frames of the step, at any depth.
        TVirtualKeyboardFrame* keyboard = nullptr;
        for (QFrame* frame : Step()->findChildren<QFrame*>())
            if (auto* found = dynamic_cast<TVirtualKeyboardFrame*>(frame))
                keyboard = found;
        ASSERT_NE(keyboard, nullptr);
        QWidget* key = keyboard->childAt(aPoint);
        ASSERT_NE(key, nullptr);
        // The click position counts from the key's own corner. For a key that began at (50, 90),
        // the keyboard's point (70, 110) would become (20, 20).
        QTest::mouseClick(key, Qt::LeftButton, {}, key->mapFrom(keyboard, aPoint));
    }

    // Declared before mForm and so destroyed after it: the form's callbacks read this list for as
    // long as the form exists.
    QStringList mCatalogue;
    std::unique_ptr<TForm> mForm;
};

// Points in the keyboard's own coordinates. The tests expect the virtual keys 65 and 66 from them,
// so a change to the keyboard's layout or size has to be followed here.
const QPoint cKeyA(70, 110), cKeyB(210, 140);

// The full way of an own script: the kind, the caption to find, the keys and the finish, with the
// state of the buttons checked at each stop.
TEST_F(ScriptWizardTest, AnOwnFindScriptGoesThroughItsStepsAndFinishesStamped) {
    const int result = Run([this] { return mForm->CreateScript(); },
                           [this] {
                               EXPECT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptType);
                               // The first step is left by choosing a kind or a script, so neither
                               // Next nor Back is offered, and there is nothing to test yet.
                               EXPECT_FALSE(Button("Button_Next")->isVisible());
                               EXPECT_FALSE(Button("Button_Back")->isVisible());
                               EXPECT_FALSE(Button("Button_TestScript")->isVisible());
                               ChooseKind("Button_FindApplication");
                               ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptFindApplication);
                               EXPECT_TRUE(Button("Button_Back")->isVisible());
                               EXPECT_TRUE(Button("Button_TestScript")->isVisible());
                               EXPECT_EQ(Button("Button_Next")->text(), "~Next");
                               // The step already has its default name, yet Next stays disabled
                               // until there is something to search for: the box ticked and a
                               // caption typed.
                               EXPECT_FALSE(Button("Button_Next")->isEnabled());
                               // A check box reacts only on its indicator and label. The default
                               // position is the middle of the widget, which may lie to the right
                               // of a short label, so the click goes to the left end.
                               QTest::mouseClick(Control<QCheckBox>(Step(), "CheckBox_ApplicationCaption"),
                                                 Qt::LeftButton, {}, QPoint(5, 5));
                               SetText("Edit_ApplicationCaption", "Notes");
                               EXPECT_TRUE(Button("Button_Next")->isEnabled());
                               Click("Button_Next");
                               ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptKeystrokes);
                               EXPECT_EQ(Button("Button_Next")->text(), "~Finish");
                               ClickKeyboard(cKeyA);
                               Click("Button_Next");
                           });
    EXPECT_EQ(result, QDialog::Accepted);
    const TScript script = mForm->ScriptRecord();
    EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeFindApplication);
    // The name was never touched, so the record carries the translated default, mark included.
    EXPECT_EQ(script.Name, "~My Custom Script");
    EXPECT_EQ(script.ApplicationCaption, "Notes");
    EXPECT_EQ(script.ApplicationExePath, "");
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(script.KeyStrokes.size(), 1u);
    EXPECT_EQ(script.KeyStrokes[0].VirtualKey, 65u);
    EXPECT_EQ(script.LastModified, cNow);
    EXPECT_FALSE(script.IncludeCallFields);
}

TEST_F(ScriptWizardTest, ThePredefinedScriptChosenAgainKeepsItsStepAnotherReloads) {
    // "Email" and "EMAIL" both match the marker "%(email)", so the order of this list decides that
    // "Mail" is used and not "Work mail". "City" is a type the page does not ask for.
    const TFields fields = {Field("Mail", "Email"), Field("Town", "City"), Field("Work mail", "EMAIL")};
    const int result = Run([&] { return mForm->CreateScript(fields, {}); },
                           [this] {
                               ChoosePredefined("lookup");
                               ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptOpenWebpage);
                               // The first field of the type wins; a type the recognition lacks leaves nothing.
                               EXPECT_EQ(Text("Edit_Link"), "https://crm.example/?m=$(Mail)&p=");
                               EXPECT_EQ(Text("Edit_ScriptName"), "Lookup");
                               // The edited name tells a kept step from a reloaded one: after the
                               // same choice it must still be "Edited", after another choice it
                               // must be the new file's name.
                               SetText("Edit_ScriptName", "Edited");
                               Click("Button_Back");
                               ChoosePredefined("lookup");
                               EXPECT_EQ(Text("Edit_ScriptName"), "Edited");
                               Click("Button_Back");
                               ChoosePredefined("other");
                               EXPECT_EQ(Text("Edit_ScriptName"), "Other");
                               EXPECT_EQ(Text("Edit_Link"), "https://other.example/");
                               EXPECT_EQ(Button("Button_Next")->text(), "~Finish");
                               Click("Button_Next");
                           });
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(mForm->ScriptRecord().XmlFile, "other.xml");
    EXPECT_EQ(mForm->ScriptRecord().WebPage, "https://other.example/");
}

// The predefined script and the own kind lead to the same type of step, so the type alone would
// not show leftovers. The default name, the default link and the empty XmlFile do.
TEST_F(ScriptWizardTest, AnOwnKindAfterAPredefinedScriptStartsAfresh) {
    Run([this] { return mForm->CreateScript(); },
        [this] {
            ChoosePredefined("lookup");
            Click("Button_Back");
            ChooseKind("Button_OpenWebpage");
            ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptOpenWebpage);
            EXPECT_EQ(Text("Edit_ScriptName"), "~My Custom Script");
            // Only the end of the default link is checked, so the test does not depend on which
            // search page it names.
            EXPECT_TRUE(Text("Edit_Link").endsWith("/search?q="));
            Click("Button_Next");
        });
    const TScript script = mForm->ScriptRecord();
    EXPECT_EQ(script.XmlFile, "");
    EXPECT_EQ(script.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
}

TEST_F(ScriptWizardTest, AFileOfUnknownKindAddsNoStep) {
    const int result = Run([this] { return mForm->CreateScript(); },
                           [this] {
                               ChoosePredefined("broken");
                               EXPECT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptType);
                               EXPECT_FALSE(Button("Button_Next")->isVisible());
                               // Cancel is clicked with the checks in Click, which also shows that
                               // the form can still be left after a file it could not use.
                               Click("Button_Cancel");
                           });
    EXPECT_EQ(result, QDialog::Rejected);
}

// Each case names the step on which the script is finished. With "findkeys" the find step comes
// first and still says "~Next"; with "find" it is already the last one.
TEST_F(ScriptWizardTest, SkipStepKeysFinishesOnTheFindStepAndAlwaysNextSaysNext) {
    const struct {
        const char* Name;
        QString Key;
        bool AlwaysNext;
        QString Caption;
        TQuorvane2014ConfigurationStepEnum Finishing;
    } cases[] = {
        {"skipstep keys", "find", false, "~Finish", eQuorvane2014ConfigurationStepScriptFindApplication},
        {"skipstep keys, always Next", "find", true, "~Next", eQuorvane2014ConfigurationStepScriptFindApplication},
        {"without skipstep", "findkeys", false, "~Finish", eQuorvane2014ConfigurationStepScriptKeystrokes},
    };
    for (const auto& c : cases) {
        // The setting belongs to the form, which all cases share, so each case sets it, also back
        // to false.
        mForm->SetAlwaysNext(c.AlwaysNext);
        const int result = Run([this] { return mForm->CreateScript(); },
                               [&] {
                                   ChoosePredefined(c.Key);
                                   if (c.Finishing == eQuorvane2014ConfigurationStepScriptKeystrokes) {
                                       EXPECT_EQ(Button("Button_Next")->text(), "~Next") << c.Name;
                                       Click("Button_Next");
                                   }
                                   EXPECT_EQ(StepType(), c.Finishing) << c.Name;
                                   // With AlwaysNext the caption stays "~Next" on the last step,
                                   // although the click below accepts the dialog all the same.
                                   EXPECT_EQ(Button("Button_Next")->text(), c.Caption) << c.Name;
                                   Click("Button_Next");
                               });
        EXPECT_EQ(result, QDialog::Accepted) << c.Name;
        EXPECT_EQ(mForm->ScriptRecord().ApplicationCaption, "CRM") << c.Name;
    }
}

// A blank name would show as a blank menu entry and panel header: no step that names the script lets it on.
TEST_F(ScriptWizardTest, AScriptGoesOnOnlyWithANameThatIsNotBlank) {
    // One case for each way to a step that has a name edit. The choice is a function, because own
    // kinds are clicked and predefined scripts are picked from the combo.
    const struct {
        const char* Name;
        std::function<void()> Choose;
    } cases[] = {
        {"web page", [this] { ChooseKind("Button_OpenWebpage"); }},
        {"program, then the keys", [this] { ChooseKind("Button_OpenApplication"); }},
        {"predefined find", [this] { ChoosePredefined("find"); }},
        {"predefined macro", [this] { ChoosePredefined("macro"); }},
    };
    for (const auto& c : cases) {
        const int result = Run([this] { return mForm->CreateScript({Field("Mail", "Email")}, {}); },
                               [&] {
                                   c.Choose();
                                   // Three blanks are tried as well as nothing, so a check for
                                   // mere emptiness would not pass.
                                   for (const QString& blank : {QString(), QString("   ")}) {
                                       SetText("Edit_ScriptName", blank);
                                       EXPECT_FALSE(Button("Button_Next")->isEnabled()) << c.Name;
                                       // Goes around Click on purpose: that helper insists on an
                                       // enabled button, while here the click on a disabled one
                                       // must have no effect.
                                       QTest::mouseClick(Button("Button_Next"), Qt::LeftButton);
                                       EXPECT_TRUE(mForm->isVisible()) << c.Name;
                                   }
                                   SetText("Edit_ScriptName", "Notes");
                                   Click("Button_Next");
                                   // Only the program's case goes on to the keys. In the others
                                   // the first click has closed the form, so Step() is null,
                                   // StepType() gives the undefined step and no second click is
                                   // made.
                                   if (StepType() == eQuorvane2014ConfigurationStepScriptKeystrokes)
                                       Click("Button_Next");
                               });
        EXPECT_EQ(result, QDialog::Accepted) << c.Name;
        EXPECT_EQ(mForm->ScriptRecord().Name, "Notes") << c.Name;
    }
}

// With a single field of type "Email", the default "mailto:%(Email)%(City)" becomes
// "mailto:$(Mail)": the first marker turns into one for the field's label, the second matches no
// field and leaves nothing.
TEST_F(ScriptWizardTest, FieldTypeMarkersOfParameterDefaultsAreResolvedInTheStoredScript) {
    Run([this] { return mForm->CreateScript({Field("Mail", "Email")}, {}); },
        [this] {
            ChoosePredefined("macro");
            ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptCSDParams);
            EXPECT_EQ(Button("Button_Next")->text(), "~Finish");
            Click("Button_Next");
        });
    const TScript script = mForm->ScriptRecord();
    EXPECT_EQ(GetIdentifierValue(script.CSDParams, "To", QString()).toString(), "mailto:$(Mail)");
    // The fallback passed in is 0, so a missing parameter could not be mistaken for the expected
    // 2.
    EXPECT_EQ(GetIdentifierValue(script.CSDParams, "Count", 0), QVariant(2));
    EXPECT_TRUE(script.IncludeCallFields);
    EXPECT_EQ(script.LastModified, cNow);
}

// Goes to the keys, back, and to the keys again. The path must be the one typed last, while the
// key recorded on the first visit stays and the second is added after it: 65, then 66.
TEST_F(ScriptWizardTest, AChangeAfterGoingBackFromTheKeysReachesTheFinishedScript) {
    Run([this] { return mForm->CreateScript(); },
        [this] {
            ChooseKind("Button_OpenApplication");
            SetText("Edit_Link", "first.exe");
            Click("Button_Next");
            ClickKeyboard(cKeyA);
            Click("Button_Back");
            SetText("Edit_Link", "second.exe");
            Click("Button_Next");
            ClickKeyboard(cKeyB);
            Click("Button_Next");
        });
    const TScript script = mForm->ScriptRecord();
    EXPECT_EQ(script.ApplicationExePath, "second.exe");
    ASSERT_EQ(script.KeyStrokes.size(), 2u);
    EXPECT_EQ(script.KeyStrokes[0].VirtualKey, 65u);
    EXPECT_EQ(script.KeyStrokes[1].VirtualKey, 66u);
}

TEST_F(ScriptWizardTest, TestScriptHandsTheShownStepsScriptOver) {
    std::vector<TScript> tested;
    // Held by reference in the handler, so the drive can change the outcome between two clicks
    // without installing a new handler.
    bool answer = true;
    mForm->SetOnTestScript([&](QObject*, const TScript& aScript, const TFields& aFields) {
        tested.push_back(aScript);
        // The fields given to CreateScript must reach the handler together with the script.
        EXPECT_EQ(aFields.size(), 1u);
        return answer;
    });
    Run([this] { return mForm->CreateScript({Field("Name")}, {}); },
        [&] {
            ChooseKind("Button_OpenWebpage");
            SetText("Edit_Link", "https://a.example/");
            Click("Button_TestScript");
            // The label belongs to the form and not to the step, so the same pointer stays good
            // while the steps change.
            auto* result = Control<QLabel>(mForm.get(), "Label_TestScriptResult");
            EXPECT_EQ(result->text(), "~Script executed successfully");
            answer = false;
            Click("Button_TestScript");
            EXPECT_EQ(result->text(), "~Failed to execute script");
            Click("Button_Cancel");
        });
    ASSERT_EQ(tested.size(), 2u);
    EXPECT_EQ(tested[0].WebPage, "https://a.example/");
    // This caption is expected without the "~" of the translated texts.
    EXPECT_EQ(Button("Button_TestScript")->text(), "Test script");
}

// What is typed on the find step names the script; a test's result stays with the step that was tested.
TEST_F(ScriptWizardTest, TheFindStepTakesTheKeysAndTheNextStepShowsNoEarlierTestResult) {
    mForm->SetOnTestScript([](QObject*, const TScript&, const TFields&) { return true; });
    Run([this] { return mForm->CreateScript(); },
        [this] {
            ChooseKind("Button_FindApplication");
            ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptFindApplication);
            // Without a widget the keys go to whatever has the focus, so this checks that the name
            // edit has it when the step appears. The result is exactly "Notes", so the typing
            // replaces the name that was there instead of adding to it.
            QTest::keyClicks(static_cast<QWidget*>(nullptr), "Notes");
            EXPECT_EQ(Text("Edit_ScriptName"), "Notes");
            QTest::mouseClick(Control<QCheckBox>(Step(), "CheckBox_ApplicationCaption"), Qt::LeftButton, {},
                              QPoint(5, 5));
            SetText("Edit_ApplicationCaption", "Notes");
            Click("Button_TestScript");
            auto* result = Control<QLabel>(mForm.get(), "Label_TestScriptResult");
            EXPECT_EQ(result->text(), "~Script executed successfully");
            Click("Button_Next");
            ASSERT_EQ(StepType(), eQuorvane2014ConfigurationStepScriptKeystrokes);
            // All steps share the label, so the text of the find step's test has to be cleared
            // when the step changes.
            EXPECT_EQ(result->text(), "");
            Click("Button_Cancel");
        });
}

TEST_F(ScriptWizardTest, EditingStartsOnTheStepOfTheKindOrOnTheKeys) {
    TScript script;
    script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication;
    script.Name = "Start";
    script.ApplicationExePath = "tool.exe";
    // Two keys, so that one is left after the Backspace: 1 can then be told both from an untouched
    // list and from an emptied one.
    script.KeyStrokes = {{0, 65, ""}, {0, 66, ""}};
    const struct {
        const char* Name;
        bool SkipToKeys;
        TQuorvane2014ConfigurationStepEnum First;
    } cases[] = {
        {"the kind's step", false, eQuorvane2014ConfigurationStepScriptOpenApplication},
        {"the keys", true, eQuorvane2014ConfigurationStepScriptKeystrokes},
    };
    for (const auto& c : cases) {
        // The same record is passed in each time, so the key removed in the first case is there
        // again in the second.
        const int result = Run([&] { return mForm->UpdateScript({}, {}, script, c.SkipToKeys); },
                               [&] {
                                   EXPECT_EQ(StepType(), c.First) << c.Name;
                                   // Whichever step editing starts on is the first one, so there
                                   // is nothing to go back to, not even from the keys.
                                   EXPECT_FALSE(Button("Button_Back")->isVisible()) << c.Name;
                                   if (!c.SkipToKeys)
                                       Click("Button_Next");
                                   // The recorded keys are edited without the focus in an edit: Backspace removes the
                                   // last one.
                                   QTest::mouseClick(Step()->findChild<QLabel*>("Image_PressedKeys"), Qt::LeftButton,
                                                     {}, QPoint(700, 100));
                                   QTest::keyClick(Step()->findChild<QWidget*>("Panel_ActionFocus"), Qt::Key_Backspace);
                                   Click("Button_Next");
                               });
        EXPECT_EQ(result, QDialog::Accepted) << c.Name;
        const TScript edited = mForm->ScriptRecord();
        EXPECT_EQ(edited.Name, "Start") << c.Name;
        EXPECT_EQ(edited.ApplicationExePath, "tool.exe") << c.Name;
        EXPECT_EQ(edited.KeyStrokes.size(), 1u) << c.Name;
    }
    // A script of no kind gets no step.
    TScript none;
    Run([&] { return mForm->UpdateScript(none); },
        [this] {
            EXPECT_EQ(Step(), nullptr);
            EXPECT_FALSE(Button("Button_Next")->isVisible());
            Click("Button_Cancel");
        });
}

} // namespace
