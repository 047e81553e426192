/*
 * Drives the wizard window through its buttons and command links, and checks which page is shown,
 * what earlier pages handed to it and which record the run delivers. A test begins a new run or an
 * update of an existing record, then fills the visible page and clicks Next. Leaving the settings
 * page sends a test read into mTestReads, and the run waits there until AnswerTestRead replies.
 * The fixture gathers what leaves the wizard in mStarted, mTestReads, mMessages and mFinished.
 * Several tests go back and forward again to see whether later pages are kept or made anew.
 */
#include "WizardFormTestSupport.h"

#include "Unit_SystemHelpers.h"
#include "Unit_WizardStepApplicationDataSourceFrame.h"
#include "Unit_WizardStepDataSourceOptionsFrame.h"

#include <QTimer>

namespace {

constexpr auto cApplication = eQuorvane2014ConfigurationStepApplication;
constexpr auto cApplicationDatasource = eQuorvane2014ConfigurationStepApplicationDatasource;
constexpr auto cNotification = eQuorvane2014ConfigurationStepClientNotification;
constexpr auto cFields = eQuorvane2014ConfigurationStepDatasourceFields;
constexpr auto cInformation = eQuorvane2014ConfigurationStepDatasourceInformation;
constexpr auto cOptions = eQuorvane2014ConfigurationStepDatasourceOptions;
constexpr auto cSettings = eQuorvane2014ConfigurationStepDatasourceSettings;
constexpr auto cType = eQuorvane2014ConfigurationStepDatasourceType;
constexpr auto cSummary = eQuorvane2014ConfigurationStepFinish;

// Follows one run without a preset to its end. Values entered on one page are looked for on later
// pages and again in the finished record, so the order of the clicks matters.
TEST_F(WizardFormTest, CustomRunBuildsTheRecordPageByPage) {
    Start();
    EXPECT_EQ(Step(), cApplication);
    // Picking an application is itself the step forward, and there is no page before this one, so
    // neither button is shown.
    EXPECT_TRUE(Button("Button_Next")->isHidden());
    EXPECT_TRUE(Button("Button_Back")->isHidden());

    Custom();
    EXPECT_EQ(Step(), cType);
    EXPECT_FALSE(Button("Button_Next")->isEnabled());
    CommandLink("Excel file");
    ASSERT_EQ(Step(), cSettings);
    // Choosing the kind starts that data source once, under the identifier that the test read and
    // the finished record also carry.
    EXPECT_EQ(mStarted, QStringList{"excel"});
    SettingsPage()->SetDatasourceSettings({{"File", "/data/contacts.xlsx"}});

    Next();
    // Next sends the settings just entered as a read request instead of turning the page. The size
    // is asserted first because the lines below index the request.
    ASSERT_EQ(mTestReads.size(), 1u);
    EXPECT_EQ(mTestReads[0].Kind, "excel");
    EXPECT_TRUE(SameIdentifierValueArray(mTestReads[0].Settings, {{"File", "/data/contacts.xlsx"}}));
    EXPECT_EQ(mTestReads[0].Count, 50);
    EXPECT_FALSE(mTestReads[0].CloudSync);
    EXPECT_EQ(Step(), cSettings) << "the last settings page waits for its test read";

    // Called without a text, this is a successful answer, and it is what turns the page to the
    // fields.
    AnswerTestRead();
    auto* fields = VisibleAs<TTestFieldsFrame>();
    EXPECT_EQ(fields->DatasourceIdentifier, "excel");
    EXPECT_FALSE(fields->WithFieldTypes);
    ASSERT_EQ(fields->Fields.size(), 2u);
    // The new label is followed from here: the notification page must list it, the template names
    // it as $(Organisation), and that use keeps the field enabled in the record.
    fields->Fields[1].FieldLabel = "Organisation";
    // The options page has not been filled in yet, so the fields page is still told the default
    // country code.
    EXPECT_EQ(fields->GetCountryCode(nullptr), GetDefaultCountryCode());

    Next();
    auto* options = VisibleAs<TWizardStepDataSourceOptionsFrame>();
    options->SetAreaCode("20");
    options->SetCountryCode("31");
    options->SetSynchronization("week");
    Next();
    auto* notification = VisibleAs<TTestClientNotificationFrame>();
    EXPECT_EQ(notification->Fields[1].FieldLabel, "Organisation");
    EXPECT_FALSE(notification->SingleFrameWizard());
    notification->Template = {"Incoming call", {"Company: $(Organisation)"}};
    Next();
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    EXPECT_TRUE(SameIdentifierValueArray(scripts->Settings, {{"File", "/data/contacts.xlsx"}}));
    EXPECT_EQ(scripts->XmlApplication, "");
    EXPECT_TRUE(scripts->EnabledScripts.isEmpty());
    // With no script chosen there is nothing to go on with; choosing one is what lets Next reach
    // the summary.
    EXPECT_FALSE(Button("Button_Next")->isEnabled());
    scripts->Choose({WebScript("Open CRM", "https://crm/?phone=$(Phone)")});
    Next();
    ASSERT_EQ(Step(), cSummary);
    EXPECT_EQ(Button("Button_Next")->text(), "Finish");
    EXPECT_EQ(Visible()->findChild<QLabel*>("Label_RecognitionValue")->text(), "excel with 1 settings");
    EXPECT_EQ(Visible()->findChild<QLabel*>("Label_ApplicationValue")->text(), "Custom application");
    // Reaching the summary delivers nothing yet. The record is only handed over by the click on
    // Finish below.
    EXPECT_FALSE(mFinished);

    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->ApplicationName, "Custom application");
    // A new run has no existing replicator to name, so the identifier stays empty while the update
    // type covers the whole record.
    EXPECT_EQ(mFinished->ReplicatorId, "");
    EXPECT_EQ(mFinished->UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    EXPECT_EQ(mFinished->DatasourceType, "excel");
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->DatasourceSettings, {{"File", "/data/contacts.xlsx"}}));
    ASSERT_EQ(mFinished->DatasourceFields.size(), 2u);
    EXPECT_EQ(mFinished->DatasourceFields[1].FieldLabel, "Organisation");
    EXPECT_FALSE(mFinished->DatasourceFields[1].Disabled) << "used by the notification";
    EXPECT_EQ(mFinished->AutoUpdateFlags, "week");
    EXPECT_FALSE(mFinished->CloudSync);
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->NumberSettings, {{"AreaCode", "20"}, {"CountryCode", "31"}}));
    EXPECT_TRUE(SameNotificationTemplateRecord(mFinished->NotificationTemplate, notification->Template));
    ASSERT_EQ(mFinished->Scripts.size(), 1u);
    // A web page script is sent without the recognition fields, although its address uses
    // $(Phone). A CSD script gets them, as the scripts edit test shows.
    EXPECT_FALSE(mFinished->Scripts[0].IncludeRecognitionFields);
    // The xmlfile entry is present but empty because no preset file is behind a custom run.
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->WizardSettings, {{"xmlfile", ""}}));
    EXPECT_EQ(mWizard->result(), QDialog::Accepted);
    EXPECT_FALSE(mWizard->isVisible());
    EXPECT_TRUE(mMessages.isEmpty());
}

// A preset source of kind "none" has nothing to connect to: no source is started, no test read is
// sent, and the settings, fields, options and notification pages are passed over.
TEST_F(WizardFormTest, PresetWithoutDataSourceGoesFromInformationToScripts) {
    WritePreset("notes", {{"Notes", "none",
                           "<stepheader><steptype>datasourceinformation</steptype><header><default>Only scripts"
                           "</default></header></stepheader><script><filename>a.xml</filename></script>"}});
    Start();
    Preset("Notes");
    ASSERT_EQ(Step(), cInformation);
    EXPECT_EQ(Header(), "Only scripts");
    EXPECT_TRUE(mStarted.isEmpty());
    Next();
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    // The script file named in the preset's XML is what the scripts page is told to enable.
    EXPECT_EQ(scripts->EnabledScripts, QStringList{"a.xml"});
    // The page gets the base name of the preset file, "notes", while the summary and the record
    // carry the application name "Notes".
    EXPECT_EQ(scripts->XmlApplication, "notes");
    EXPECT_TRUE(scripts->Fields.empty() && scripts->Settings.empty());
    scripts->Choose({WebScript("Open", "https://notes")});
    Next();
    ASSERT_EQ(Step(), cSummary);
    EXPECT_EQ(Visible()->findChild<QLabel*>("Label_ApplicationValue")->text(), "Notes");
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->DatasourceType, "none");
    EXPECT_TRUE(mFinished->DatasourceSettings.empty());
    EXPECT_TRUE(mFinished->DatasourceFields.empty());
    EXPECT_EQ(mFinished->ApplicationName, "Notes");
    // The record keeps the full path of the preset file, not just its name.
    EXPECT_EQ(GetIdentifierValue(mFinished->WizardSettings, "xmlfile", QString()).toString(),
              QDir(mFolder.path()).filePath("notes.xml"));
    EXPECT_TRUE(mTestReads.empty());
}

TEST_F(WizardFormTest, LiveSearchSkipsFieldsAndOptions) {
    Start();
    Custom();
    ListKind("Archie");
    ASSERT_EQ(Step(), cSettings);
    // The live variant has its own identifier: picking "Archie" from the list yields "Archie
    // LIVE", which is also the type that ends up in the record.
    EXPECT_EQ(SettingsPage()->DatasourceIdentifier(), "Archie LIVE");
    Next();
    AnswerTestRead();
    EXPECT_EQ(mFieldsPagesMade, 1) << "added, but skipped";
    EXPECT_EQ(Step(), cNotification);
    // Back has to pass the same two pages that Next passed, so it lands on the settings page and
    // not on a hidden fields page.
    Back();
    EXPECT_EQ(Step(), cSettings);
    Next();
    EXPECT_EQ(Step(), cNotification) << "unchanged settings are left at once";
    EXPECT_EQ(mFieldsPagesMade, 1);
    Next();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://archie")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    // With the options page passed over, the run settles on "never" for synchronization. The two
    // fields of the test read are still sent, although the fields page was not shown.
    EXPECT_EQ(mFinished->AutoUpdateFlags, "never");
    EXPECT_EQ(mFinished->DatasourceType, "Archie LIVE");
    EXPECT_EQ(mFinished->DatasourceFields.size(), 2u);
}

// Skipping a page must not lose what it contributes: the record still carries the synchronization
// "day" and the default country code.
TEST_F(WizardFormTest, SkippedOptionsAreStoredButNeverShown) {
    WritePreset("Atlas", {{"Local", "excel", cLocalSource.Extra + "<skipstep>datasourceoptions</skipstep>"}});
    Start();
    Preset("Atlas");
    ASSERT_EQ(Step(), cSettings);
    EXPECT_EQ(Header(), "Choose the export");
    // The sheet is prefilled from the preset's own XML; a preset without that text starts with
    // empty settings.
    EXPECT_TRUE(SameIdentifierValueArray(SettingsPage()->DatasourceSettings(), {{"Sheet", "Contacts"}}));
    // This helper leaves the settings page, answers the test read and leaves the fields page. The
    // next page would be the options, so landing on the notification proves the skip.
    TestReadAndFields();
    EXPECT_EQ(Step(), cNotification);
    Back();
    EXPECT_EQ(Step(), cFields) << "Back passes the options page";
    Next();
    Next();
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    EXPECT_EQ(scripts->XmlApplication, "Atlas");
    EXPECT_EQ(scripts->PrimaryScript, "b.xml");
    // Opened when the page was added, and only then.
    EXPECT_EQ(scripts->Opened, (QList<QPair<QString, bool>>{{"b.xml", false}}));
    scripts->Choose({WebScript("Open", "https://atlas")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->AutoUpdateFlags, "day");
    EXPECT_EQ(GetIdentifierValue(mFinished->NumberSettings, "CountryCode", QString()).toString(),
              GetDefaultCountryCode());
    EXPECT_EQ(mFinished->ApplicationName, "Atlas");
}

// With more than one source in a preset, an extra page asks for the choice before the settings
// page can be opened.
TEST_F(WizardFormTest, TwoSourcesAskWhichOne) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    Start();
    Preset("Atlas");
    ASSERT_EQ(Step(), cApplicationDatasource);
    EXPECT_FALSE(Button("Button_Next")->isEnabled());
    CommandLink("Local");
    ASSERT_EQ(Step(), cSettings);
    // The link selects the source's kind, header, prefilled settings and scripts together, so each
    // is checked against the second source of the preset.
    EXPECT_EQ(SettingsPage()->DatasourceIdentifier(), "excel");
    EXPECT_EQ(Header(), "Choose the export");
    EXPECT_TRUE(SameIdentifierValueArray(SettingsPage()->DatasourceSettings(), {{"Sheet", "Contacts"}}));
    Next();
    AnswerTestRead();
    // The flag is true with this preset source, whereas the custom run gives the fields page
    // false.
    EXPECT_TRUE(VisibleAs<TTestFieldsFrame>()->WithFieldTypes);
    Next();
    PassOptions();
    Next();
    EXPECT_EQ(VisibleAs<TTestScriptsFrame>()->EnabledScripts, QStringList{"b.xml"});
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://atlas")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    // The chosen source is stored by name, which lets a later update run find the same source in
    // the preset again.
    EXPECT_EQ(GetIdentifierValue(mFinished->WizardSettings, "xmldatasourceid", QString()).toString(), "Local");
}

TEST_F(WizardFormTest, RevisitedPagesKeepLaterPagesOnlyWhileUnchanged) {
    WritePreset("Atlas", {cLocalSource});
    WritePreset("Borealis", {{"Local", "excel", ""}});
    Start();
    Preset("Atlas");
    TestReadAndFields();
    ASSERT_EQ(Step(), cOptions);
    // Comparing this pointer later tells a kept page from a new one that merely looks the same.
    TWizardStepFrame* options = Visible();

    // The settings page with the same settings: the later pages stay.
    Back();
    Back();
    ASSERT_EQ(Step(), cSettings);
    // Settings are compared by content: setting an equal list again does not count as a change, so
    // no second test read is needed.
    SettingsPage()->SetDatasourceSettings({{"Sheet", "Contacts"}});
    Next();
    Next();
    EXPECT_EQ(Visible(), options);
    EXPECT_EQ(mFieldsPagesMade, 1);

    // Other settings: the later pages go and the test read decides again.
    Back();
    Back();
    SettingsPage()->SetDatasourceSettings({{"Sheet", "Customers"}});
    Next();
    EXPECT_EQ(Step(), cSettings);
    // The later pages are dropped as soon as Next is clicked with changed settings, before the
    // read has been answered.
    EXPECT_TRUE(Pages<TWizardStepDataSourceOptionsFrame>().empty());
    AnswerTestRead();
    EXPECT_EQ(mFieldsPagesMade, 2);
    Next();
    EXPECT_EQ(Step(), cOptions);

    // The same application picked again keeps the pages; another one drops them.
    Back();
    Back();
    Back();
    ASSERT_EQ(Step(), cApplication);
    Preset("Atlas");
    EXPECT_EQ(Step(), cSettings);
    // The user's "Customers" survives, not the preset's "Contacts", so the page was kept and not
    // filled from the preset again.
    EXPECT_TRUE(SameIdentifierValueArray(SettingsPage()->DatasourceSettings(), {{"Sheet", "Customers"}}));
    Back();
    Preset("Borealis");
    ASSERT_EQ(Step(), cSettings);
    // Borealis prefills nothing, so empty settings show that nothing of Atlas was carried over.
    // The count of fields pages stays at 2 because no test read has been answered since.
    EXPECT_TRUE(SettingsPage()->DatasourceSettings().empty());
    EXPECT_EQ(mFieldsPagesMade, 2);
}

TEST_F(WizardFormTest, AnAnswerReachesOnlyThePageThatWaitsForIt) {
    Start();
    Custom();
    CommandLink("Excel file");
    Next();
    const QString id = mTestReads.back().Id;
    // Neither an empty identifier nor the right one with "1" appended may match. The second would
    // slip through if only the beginning were compared.
    mWizard->DatasourceRequestDataResponse("", "", nullptr);
    mWizard->DatasourceRequestDataResponse(id + "1", "late", nullptr);
    EXPECT_EQ(Step(), cSettings);
    // The page is still waiting for its own request after the two foreign answers.
    EXPECT_EQ(SettingsPage()->AsyncRequestIdentifier(), id);
    // Gone back while it waited: the answer finds the type page and is dropped.
    Back();
    AnswerTestRead();
    EXPECT_EQ(Step(), cType);
    EXPECT_EQ(mFieldsPagesMade, 0);
}

TEST_F(WizardFormTest, UpdateOfAllStartsOnTheSettingsPageWithTheRecognition) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    const TEventRecord record = Recognition();
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);

    ASSERT_EQ(Step(), cSettings);
    EXPECT_EQ(Header(), "Sign in to Atlas") << "the preset's first data source";
    // The preset supplies only the header here; the settings are those of the record being
    // updated.
    EXPECT_TRUE(SameIdentifierValueArray(SettingsPage()->DatasourceSettings(), record.DatasourceSettings));
    EXPECT_EQ(mStarted, QStringList{"Act"});
    Next();
    AnswerTestRead();
    EXPECT_EQ(VisibleAs<TTestFieldsFrame>()->Fields[0].FieldLabel, "Tel") << "the recognition's fields";
    Next();
    auto* options = VisibleAs<TWizardStepDataSourceOptionsFrame>();
    EXPECT_EQ(options->Synchronization(), "hour");
    EXPECT_EQ(options->AreaCode(), "20");
    EXPECT_EQ(options->CountryCode(), "31");
    Next();
    EXPECT_TRUE(SameNotificationTemplateRecord(VisibleAs<TTestClientNotificationFrame>()->Template,
                                               record.NotificationTemplate));
    Next();
    EXPECT_TRUE(SameScriptArray(VisibleAs<TTestScriptsFrame>()->ScriptList, record.Scripts));
    EXPECT_TRUE(VisibleAs<TTestScriptsFrame>()->Opened.isEmpty()) << "an update opens no preset script";
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    // The identifier goes back unchanged, so the result refers to the replicator that was opened
    // and not to a new one.
    EXPECT_EQ(mFinished->ReplicatorId, "R1");
    EXPECT_EQ(mFinished->ApplicationName, "Atlas");
    EXPECT_EQ(mFinished->DatasourceType, "Act");
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->DatasourceSettings, record.DatasourceSettings));
    EXPECT_EQ(mFinished->AutoUpdateFlags, "hour");
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->WizardSettings, record.WizardSettings));
    EXPECT_TRUE(mMessages.isEmpty());
}

TEST_F(WizardFormTest, PagesTickAndTheWindowSpeaksTheLanguage) {
    // The "~" marks a text that went through the translation handler, so an untranslated caption
    // is easy to tell apart.
    mWizard->SetOnTranslate([](QObject*, const QString& aText) { return "~" + aText; });
    mWizard->LanguageChanged();
    EXPECT_EQ(mWizard->windowTitle(), "~Application pop-up installation");
    EXPECT_EQ(Button("Button_Cancel")->text(), "~Cancel");
    WritePreset("notes", {{"Notes", "none", ""}});
    Start();
    Preset("Notes");
    Next();
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    scripts->Choose({WebScript("Open", "https://notes")});
    Next();
    ASSERT_EQ(Step(), cSummary);
    EXPECT_EQ(Button("Button_Next")->text(), "~Finish");
    mWizard->LanguageChanged();
    EXPECT_EQ(Button("Button_Next")->text(), "~Next");
    EXPECT_EQ(Button("Button_Back")->text(), "~Back");
    // The summary is the visible page now, so this single scripts page is hidden while the two
    // ticks arrive.
    ASSERT_EQ(Pages<TTestScriptsFrame>().size(), 1u);
    mWizard->SecondTick();
    mWizard->SecondTick();
    EXPECT_EQ(Pages<TTestScriptsFrame>().front()->Ticks, 2) << "hidden pages tick too";
}

// A page's own modal dialog hides the wizard meanwhile; the wizard's modal run goes on.
TEST_F(WizardFormTest, HidingForAPagesDialogKeepsTheModalRun) {
    TEventRecord record;
    InitReplicatorInfoRecord(record);
    record.ReplicatorId = "R1";
    mWizard->UpdateReplicator(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    bool hidden = false;
    // ShowModal below blocks, so the steps are queued first and run from inside its event loop.
    QTimer::singleShot(0, mWizard.get(), [&] {
        TTestScriptsFrame* scripts = Pages<TTestScriptsFrame>().front();
        scripts->ShowWizard(false);
        hidden = !mWizard->isVisible();
        // The pause gives the event loop time to run with the window hidden, so a run that ends on
        // hiding would end here. The page pointer is captured by value because the outer function
        // has returned by then.
        QTimer::singleShot(50, mWizard.get(), [&, scripts] {
            scripts->ShowWizard(true);
            EXPECT_TRUE(mWizard->isVisible());
            Next();
        });
    });
    mWizard->ShowModal();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(mFinished) << "the run ended with OK, not with the hiding";
}

} // namespace
