/*
 * Tests the wizard page for a CSD macro: how it turns the parameters in a script's XML file into
 * controls, fills in their defaults and stored values, and gives the values back in a script
 * record. Each test writes an XML file to the script folder, loads or builds a record, has the
 * fixture construct and show the page, and then finds controls by name or by their point on the
 * arguments panel. Results are read back from the page's script record, so what is shown and what
 * is stored are checked against the same input. The callbacks return a language and count state
 * changes through members of the fixture, so a test that needs another language sets it before
 * building the page.
 */
#include "ScriptPageTestSupport.h"
#include "Unit_WizardStepScriptCSDParamsFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TValues = TQuorvane2014CommunicationIdentifierValueRecordArray;

// Seven of the eight parameters get a row, while Hidden only carries its value. Kinds strings
// together one ^() marker for each value type in Settings(). Its last marker, ^(w), differs from W
// by case alone and is expected to stay as typed.
const QString cParameters = R"(
<type>CSD</type><header><default>Macro</default></header>
<help><default>Fill in the key</default><translation language="7">Den Schlüssel eintragen</translation></help>
<csdparameter><identifier>Enabled</identifier><type>boolean</type><default>yes</default></csdparameter>
<csdparameter><identifier>ApiKey</identifier><type>string</type><default>@(ApiKey)</default></csdparameter>
<csdparameter><identifier>Secret</identifier><type>string</type><presentation>editpassword</presentation><default>pw</default></csdparameter>
<csdparameter><identifier>Mode</identifier><type>string</type><presentation>listbox</presentation><option>a</option><option>b</option><default>b</default></csdparameter>
<csdparameter><identifier>Fixed</identifier><type>string</type><presentation>listboxfixed</presentation><option>x</option><option>y</option><default>y</default></csdparameter>
<csdparameter><identifier>Hidden</identifier><type>string</type><presentation>hidden</presentation><default>h</default></csdparameter>
<csdparameter><identifier>Count</identifier><type>int</type><default>5</default></csdparameter>
<csdparameter><identifier>Kinds</identifier><type>string</type><default>^(W)|^(U)|^(S)|^(D)|^(B)|^(T)|^(O)|^(w)</default></csdparameter>
)";

// The C++ type of each value matters here, since the ^() markers turn it into text by type: the
// float 2.6 becomes 3, true becomes -1, and the quint32 under O gives an empty text. Changing a
// literal's type changes the expected Kinds text.
TValues Settings() {
    return {{"ApiKey", QString("k-123")},
            {"W", qint64(-7)},
            {"U", quint64(9)},
            {"S", QVariant(2.6f)},
            {"D", 1.5},
            {"B", true},
            {"T", QString("text")},
            {"O", QVariant(quint32(4))}};
}

// Owns the page and what its callbacks touch. The callbacks capture this, and GoogleTest makes a
// new fixture object for each test, so the language and the state count start afresh every time.
class CSDParamsFrameTest : public ScriptPageTest {
protected:
    void SetUp() override { mScripts.Write("macro.xml", cParameters); }

    // Sets the callbacks before the record and Initialize(), so texts made during setup are
    // already translated and the help is chosen with mLanguage. The page is shown because Qt
    // reports a child as visible only when its parents are. Calling it again replaces the page, so
    // control pointers taken from the earlier page must not be used afterwards.
    void Make(const TScript& aScript,
              const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields = {Field("Name")},
              const TValues& aSettings = Settings()) {
        mPage = std::make_unique<TWizardStepScriptCSDParamsFrame>(nullptr, aFields, aSettings, mScripts.Path());
        mPage->SetOnTranslate(MarkTranslation);
        mPage->SetOnGetCurrentLanguageId([this](QObject*) { return mLanguage; });
        mPage->SetOnStateChanged([this](QObject*) { ++mStateChanges; });
        mPage->SetScriptRecord(aScript);
        mPage->Initialize();
        mPage->show();
    }

    // Reads the file from the folder that the page is also given. SetUp() has written macro.xml
    // there; a test that names another file has to write it first.
    TScript Loaded(const QString& aFile = "macro.xml") {
        TScript script;
        LoadScriptRecordFromXml(aFile, 9, script, mScripts.Path());
        return script;
    }

    QWidget* Panel() { return Control<QScrollArea>(mPage.get(), "Panel_Arguments")->widget(); }

    // The panel's control at a point of the panel (a part of a control, such as a list's edit, counts as it).
    template <class TControl> TControl* At(int aX, int aY) {
        // childAt() gives the innermost widget, so the loop climbs through the parents until the
        // cast fits. At (160, 86) it may start on the inner edit of the Mode list and reach the
        // combo box one or more steps later. It stops at the panel, so a container around the
        // panel is never returned.
        for (QWidget* widget = Panel()->childAt(aX, aY); widget != nullptr && widget != Panel();
             widget = widget->parentWidget())
            if (auto* control = dynamic_cast<TControl*>(widget))
                return control;
        // The point goes into the failure message because a changed row height or order shows up
        // here first.
        ADD_FAILURE() << "no control at " << aX << "," << aY;
        return nullptr;
    }

    std::unique_ptr<TWizardStepScriptCSDParamsFrame> mPage;
    quint16 mLanguage = 9;
    int mStateChanges = 0;
};

// Rows are probed 26 pixels apart, each 5 pixels below its top: 3, 29, 55, 81, 107, 133 and 159.
// The check box is hit near the left edge, and the other controls at x = 160.
TEST_F(CSDParamsFrameTest, EachPresentationShowsItsDefaultAndGivesItBack) {
    Make(Loaded());
    auto* enabled = At<QCheckBox>(5, 8);
    EXPECT_EQ(enabled->text(), "Enabled");
    EXPECT_TRUE(enabled->isChecked());
    auto* apiKey = At<QLineEdit>(160, 29 + 5);
    EXPECT_EQ(apiKey->text(), "k-123");
    auto* secret = At<QLineEdit>(160, 55 + 5);
    EXPECT_EQ(secret->echoMode(), QLineEdit::Password);
    auto* mode = At<QComboBox>(160, 81 + 5);
    EXPECT_TRUE(mode->isEditable());
    EXPECT_EQ(mode->currentText(), "b");
    EXPECT_EQ(mode->count(), 2);
    auto* fixed = At<QComboBox>(160, 107 + 5);
    EXPECT_FALSE(fixed->isEditable());
    EXPECT_EQ(fixed->currentText(), "y");
    // The hidden parameter takes no row: Count follows Fixed.
    auto* count = At<QLineEdit>(160, 133 + 5);
    EXPECT_EQ(count->text(), "5");
    auto* kinds = At<QLineEdit>(160, 159 + 5);
    // Traced by marker: W gives -7, U gives 9, S rounds 2.6 to 3, D uses the decimal separator of
    // the current locale, B gives -1, T gives its text, O gives nothing, and ^(w) matches no
    // setting. The empty piece between the last two bars is O.
    EXPECT_EQ(kinds->text(), "-7|9|3|" + QLocale().toString(1.5, 'g', 15) + "|-1|text||^(w)");
    EXPECT_EQ(Control<QLabel>(mPage.get(), "Label_SubHeaderHelp")->text(), "Fill in the key");
    EXPECT_TRUE(Control<QLabel>(mPage.get(), "Label_SubHeaderHelp")->isVisible());

    const TScript result = mPage->ScriptRecord();
    // The values come back in the order of the file, with Hidden included although it has no
    // control.
    const TValues expected = {{"Enabled", true},      {"ApiKey", QString("k-123")}, {"Secret", QString("pw")},
                              {"Mode", QString("b")}, {"Fixed", QString("y")},      {"Hidden", QString("h")},
                              {"Count", 5},           {"Kinds", kinds->text()}};
    EXPECT_TRUE(SameIdentifierValueArray(result.CSDParams, expected));
    // Count, at index 6, is edited as text but must return as an int, and Enabled, at index 0, as
    // a bool.
    EXPECT_EQ(result.CSDParams[6].Value.typeId(), QMetaType::Int);
    EXPECT_EQ(result.CSDParams[0].Value.typeId(), QMetaType::Bool);
}

// A real setting goes to the macro as a number: the user's decimal separator, but never group separators.
TEST_F(CSDParamsFrameTest, RealSettingsShowTheDecimalSeparatorWithoutGroups) {
    // Uses a string parameter, so the edit holds exactly the text the marker produced.
    mScripts.Write("real.xml", "<type>CSD</type><csdparameter><identifier>Rate</identifier><type>string</type>"
                               "<default>^(R)</default></csdparameter>");
    const QLocale original;
    const std::pair<const char*, const char*> cases[] = {{"en_US", "1234567.25"}, {"de_DE", "1234567,25"}};
    for (const auto& [locale, shown] : cases) {
        // The locale is switched before the page is built, so that filling in the marker and
        // reading the record both happen under it.
        QLocale::setDefault(QLocale(locale));
        Make(Loaded("real.xml"), {Field("Name")}, {{"R", 1234567.25}});
        EXPECT_EQ(At<QLineEdit>(160, 8)->text(), shown) << locale;
        EXPECT_EQ(mPage->ScriptRecord().CSDParams[0].Value.toString(), shown) << locale;
    }
    // The default locale is shared by the whole process, so later tests would format numbers in
    // German without this. A failed EXPECT does not leave the test, so the line is still reached
    // after a mismatch.
    QLocale::setDefault(original);
}

TEST_F(CSDParamsFrameTest, StoredValuesWinAndUnreadableOnesFallBack) {
    TScript script = Loaded();
    // The order differs from the file and some parameters are left out, so values have to be
    // matched by identifier and not by position. "typed" is no option of Mode, but its list is
    // editable and shows it; the fixed list cannot show "z".
    script.CSDParams = {{"Fixed", QString("z")}, {"Mode", QString("typed")}, {"Enabled", false}};
    Make(script);
    EXPECT_FALSE(At<QCheckBox>(5, 8)->isChecked());
    EXPECT_EQ(At<QComboBox>(160, 81 + 5)->currentText(), "typed");
    // A stored value that is not an option selects nothing.
    EXPECT_EQ(At<QComboBox>(160, 107 + 5)->currentIndex(), -1);
    // Missing from the stored values: the default.
    EXPECT_EQ(At<QLineEdit>(160, 55 + 5)->text(), "pw");
    auto* count = At<QLineEdit>(160, 133 + 5);
    count->clear();
    // The whole text has to be a number: "12a" yields 0, neither 12 nor the default 5.
    QTest::keyClicks(count, "12a");
    const TScript result = mPage->ScriptRecord();
    EXPECT_EQ(GetIdentifierValue(result.CSDParams, "Fixed", "none").toString(), "");
    EXPECT_EQ(GetIdentifierValue(result.CSDParams, "Count", -1), QVariant(0));
}

// The marker is replaced while typing, once its closing bracket is there. Unlike ^(), the @() form
// ignores case, gives True and not -1 for a true value, and also leaves an unknown name as it
// stands.
TEST_F(CSDParamsFrameTest, ASettingsMarkerTypedInAnyCaseIsFilledInAtOnce) {
    Make(Loaded());
    auto* secret = At<QLineEdit>(160, 55 + 5);
    secret->clear();
    QTest::keyClicks(secret, "key=@(apikey)");
    EXPECT_EQ(secret->text(), "key=k-123");
    EXPECT_EQ(mPage->ReplaceSettingPlaceholders("@(B)/@(t)/@(nothing)"), "True/text/@(nothing)");
}

TEST_F(CSDParamsFrameTest, ServerMacrosHaveNoAutomaticExecution) {
    for (const auto type :
         {eQuorvane2014CommunicationReplicatorScriptTypeServerCSD, eQuorvane2014CommunicationReplicatorScriptTypeCSD}) {
        TScript script = Loaded();
        // Set after loading, so that the type under test replaces whatever the load put there.
        // AutoExecute starts as true in both rounds, so the false read back for a server macro
        // comes from the page.
        script.ScriptType = type;
        script.AutoExecute = true;
        Make(script);
        const bool local = type == eQuorvane2014CommunicationReplicatorScriptTypeCSD;
        EXPECT_EQ(Control<QCheckBox>(mPage.get(), "CheckBox_AutoExecute")->isVisible(), local);
        EXPECT_EQ(mPage->ScriptRecord().AutoExecute, local);
    }
}

// Both cases show the same panel but differ in the result: a readable file without parameters
// drops the stored value Old, while a file that cannot be found leaves the stored values alone.
TEST_F(CSDParamsFrameTest, WithoutParametersOrWithoutItsFile) {
    mScripts.Write("plain.xml", "<type>CSD</type>");
    const struct {
        const char* Name;
        QString File;
        TValues Stored;
        TValues Result;
    } cases[] = {
        {"a file without parameters", "plain.xml", {{"Old", 1}}, {}},
        // A script whose predefined file is gone keeps the values it has.
        {"a missing file", "gone.xml", {{"Old", 1}, {"Other", QString("x")}}, {{"Old", 1}, {"Other", QString("x")}}},
    };
    for (const auto& c : cases) {
        TScript script;
        script.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeCSD;
        script.XmlFile = c.File;
        script.CSDParams = c.Stored;
        Make(script);
        const QList<QLabel*> labels = Panel()->findChildren<QLabel*>();
        // Stops here on a wrong count, because front() on an empty list is undefined.
        ASSERT_EQ(labels.size(), 1) << c.Name;
        EXPECT_EQ(labels.front()->text(), "~This script has no parameters") << c.Name;
        EXPECT_TRUE(labels.front()->font().italic()) << c.Name;
        EXPECT_FALSE(Control<QLabel>(mPage.get(), "Label_SubHeaderHelp")->isVisible()) << c.Name;
        EXPECT_TRUE(SameIdentifierValueArray(mPage->ScriptRecord().CSDParams, c.Result)) << c.Name;
    }
}

TEST_F(CSDParamsFrameTest, NameEnabledStateAndHelpLanguage) {
    // Has to come before Make(), which has the page choose its help text. An empty name is cleared
    // below for a similar reason: the page then proposes a translated default name.
    mLanguage = 7;
    TScript script = Loaded();
    script.Name.clear();
    Make(script, {});
    auto* name = Control<QLineEdit>(mPage.get(), "Edit_ScriptName");
    EXPECT_EQ(name->text(), "~My Custom Script");
    EXPECT_EQ(Control<QLabel>(mPage.get(), "Label_SubHeaderHelp")->text(), "Den Schlüssel eintragen");
    EXPECT_EQ(Control<QCheckBox>(mPage.get(), "CheckBox_AutoExecute")->text(), "~Automatically execute this action");
    EXPECT_TRUE(mPage->ReadyToProceed());
    // Taken after the page is built, so state changes raised during setup do not count.
    const int before = mStateChanges;
    name->clear();
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_GT(mStateChanges, before);

    auto* disable = Control<QPushButton>(mPage.get(), "Button_Disable");
    EXPECT_EQ(disable->text(), "~Disable");
    // The button names what the next click will do, so its text turns to Enable once the script is
    // disabled.
    QTest::mouseClick(disable, Qt::LeftButton);
    EXPECT_EQ(disable->text(), "~Enable");
    EXPECT_EQ(Control<QLabel>(mPage.get(), "Label_Disable")->text(), "~This action is currently disabled");
    EXPECT_FALSE(mPage->ScriptRecord().Enabled);
}

} // namespace
