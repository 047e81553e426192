/*
 * Checks the text that a wizard summary page puts in its labels for an application, its
 * recognition summary and a list of scripts. The fixture installs a translator that prefixes a
 * tilde, so the expected strings show which fragments pass through translation and which are
 * copied verbatim. Tests then call ShowSummary and read the labels back by object name.
 */
#include "../TestApplication.h"
#include "Unit_WizardStepSummaryFrame.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;

TScript Script(const QString& aName, TQuorvane2014CommunicationReplicatorScriptTypeEnum aType, const QString& aPath,
               const QString& aCaption, const QString& aWebPage, int aKeystrokes) {
    TScript script;
    script.Name = aName;
    script.ScriptType = aType;
    script.ApplicationExePath = aPath;
    script.ApplicationCaption = aCaption;
    script.WebPage = aWebPage;
    // Only the number of keystrokes matters here, so the entries stay default-constructed.
    script.KeyStrokes.resize(aKeystrokes);
    return script;
}

class SummaryFrameTest : public testing::Test {
protected:
    // Qt needs a QApplication before any widget exists, and mPage is constructed with each test's
    // fixture, after this suite-level step.
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    void SetUp() override {
        // Set before Initialize so that captions translated there would carry the tilde too.
        mPage.SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
        mPage.Initialize();
    }

    // The name must match an existing label, since findChild returns null otherwise and the result
    // is dereferenced at once.
    QString Text(const char* aName) { return mPage.findChild<QLabel*>(QString::fromLatin1(aName))->text(); }

    TWizardStepSummaryFrame mPage{nullptr};
};

TEST_F(SummaryFrameTest, OneLinePerScriptByItsKind) {
    // A count of 2 gives " [+ 2 ~keystrokes]", while 0 drops the suffix. Server has an empty
    // description, hence the two spaces after its colon. The Find rows cover path and caption
    // independently; with both empty, the action text disappears as well.
    const struct {
        TScript mScript;
        QString mLine;
    } cases[] = {
        {Script("Open CRM", eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage, "", "", "https://crm/?q=1", 2),
         "Open CRM: ~Open webpage https://crm/?q=1 [+ 2 ~keystrokes]"},
        {Script("Macro", eQuorvane2014CommunicationReplicatorScriptTypeCSD, "m.so", "", "", 0), "Macro: "},
        {Script("Server", eQuorvane2014CommunicationReplicatorScriptTypeServerCSD, "", "", "", 1),
         "Server:  [+ 1 ~keystrokes]"},
        {Script("Run", eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication, "/bin/crm", "", "", 0),
         "Run: ~Open application /bin/crm"},
        {Script("Find", eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, "/bin/crm", "CRM", "", 0),
         "Find: ~Perform an action in application /bin/crm ~with caption CRM"},
        {Script("Find", eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, "/bin/crm", "", "", 0),
         "Find: ~Perform an action in application /bin/crm"},
        {Script("Find", eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, "", "CRM", "", 0),
         "Find: ~Perform an action in application ~with caption CRM"},
        {Script("Find", eQuorvane2014CommunicationReplicatorScriptTypeFindApplication, "", "", "", 0), "Find: "},
    };
    // The page is reused across cases, so each call must replace the previous line, not append to
    // it.
    for (const auto& c : cases) {
        mPage.ShowSummary("Atlas", "Atlas CRM", {c.mScript});
        EXPECT_EQ(Text("Label_ScriptsValue"), c.mLine + "\n");
    }
    // Scripts keep their list order, and every line, including the last, ends in a newline.
    mPage.ShowSummary("Atlas", "Atlas CRM", {cases[0].mScript, cases[1].mScript});
    EXPECT_EQ(Text("Label_ScriptsValue"), cases[0].mLine + "\n" + cases[1].mLine + "\n");
}

TEST_F(SummaryFrameTest, ShowsTheApplicationAndTheSummaryAsGiven) {
    mPage.ShowSummary("<b>Atlas</b>", "Excel file C:\\a.xlsx", {});
    EXPECT_EQ(Text("Label_ApplicationValue"), "<b>Atlas</b>");
    // text() returns the raw string even when a label renders markup, so the format needs its own
    // check.
    EXPECT_EQ(mPage.findChild<QLabel*>("Label_ApplicationValue")->textFormat(), Qt::PlainText);
    EXPECT_EQ(Text("Label_RecognitionValue"), "Excel file C:\\a.xlsx");
    EXPECT_EQ(Text("Label_ScriptsValue"), "~No scripts defined");
    // An empty name falls back to a translated placeholder, and the page still allows proceeding
    // with no scripts.
    mPage.ShowSummary("", "", {});
    EXPECT_EQ(Text("Label_ApplicationValue"), "~Custom application");
    EXPECT_EQ(Text("Label_Header"), "~Summary");
    EXPECT_EQ(Text("Label_ScriptsHeader"), "~Scripts");
    EXPECT_TRUE(mPage.ReadyToProceed());
}

} // namespace
