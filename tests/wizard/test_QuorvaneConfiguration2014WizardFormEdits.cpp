/*
 * Covers update runs, the question asked on closing, the completion of the record on Finish, and
 * what survives when the user goes back and changes something. StartUpdate opens either a run over
 * the pages from the settings on or a single page for the notification or the scripts, depending
 * on the update type. What a page holds counts as stored once it is left with Next, and both the
 * close question and the finished record work from that. Tests with a table of cases use one
 * wizard repeatedly, and each Start or StartUpdate begins the run afresh.
 */
#include "WizardFormTestSupport.h"

#include <functional>

// Update runs, the close questions, what Finish completes, and the mended behaviours.

namespace {

class WizardFormEditsTest : public WizardFormTest {
protected:
    // The fixture answers a close question with mAnswer and keeps its text in mMessages, so both
    // have to be set up before this click.
    void Cancel() { Click(Button("Button_Cancel")); }
};

TEST_F(WizardFormEditsTest, ClosingAsksOnlyWhenSomethingWouldBeLost) {
    const QString newRun = "The installation is not finished. Are you sure you want to exit?";
    const QString update = "You have not finished changing the settings. Are you sure you want to exit?";
    // A row brings the wizard into a state, then gives the question expected on Cancel and the
    // answer to it. An empty question means the window closes without asking, and the answer is
    // then unused.
    const struct {
        const char* mName;
        std::function<void()> mRun;
        QString mQuestion;
        QMessageBox::StandardButton mAnswer;
    } cases[] = {
        {"new run on its first page", [this] { Start(); }, "", QMessageBox::No},
        {"new run declined", [this] { Start(), Custom(); }, newRun, QMessageBox::No},
        {"new run confirmed", [this] { Start(), Custom(); }, newRun, QMessageBox::Yes},
        {"notification edited but not stored",
         [this] {
             // The page is changed but not left with Next, so nothing has been stored and there is
             // nothing to ask about.
             StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification);
             VisibleAs<TTestClientNotificationFrame>()->Template = {"Changed", {}};
         },
         "", QMessageBox::No},
        {"options stored with another area code",
         [this] {
             StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
             TestReadAndFields();
             // The recognition has area code "20". Storing "30" with the Next below makes the run
             // differ from it, which is what triggers the question.
             VisibleAs<TWizardStepDataSourceOptionsFrame>()->SetAreaCode("30");
             Next();
         },
         update, QMessageBox::Yes},
    };
    for (const auto& c : cases) {
        // The whole list is compared below, so a message left from the previous row would fail
        // this one.
        mMessages.clear();
        mAnswer = c.mAnswer;
        c.mRun();
        Cancel();
        EXPECT_EQ(mMessages, c.mQuestion.isEmpty() ? QStringList() : QStringList{c.mQuestion}) << c.mName;
        // The window stays open only if a question was asked and declined. That is the case for
        // "new run declined" alone; the other four rows end with it closed.
        EXPECT_EQ(mWizard->isVisible(), !c.mQuestion.isEmpty() && c.mAnswer == QMessageBox::No) << c.mName;
        EXPECT_FALSE(mFinished) << c.mName;
    }
}

// An update of the notification alone has one page, so Next reads "OK", Back is hidden, and a
// single click delivers the record without a summary.
TEST_F(WizardFormEditsTest, NotificationEditIsOnePageWithOK) {
    StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    auto* notification = VisibleAs<TTestClientNotificationFrame>();
    EXPECT_TRUE(notification->SingleFrameWizard());
    EXPECT_TRUE(SameNotificationTemplateRecord(notification->Template, Recognition().NotificationTemplate));
    EXPECT_EQ(Button("Button_Next")->text(), "OK");
    EXPECT_TRUE(Button("Button_Back")->isHidden());
    notification->Template = {"Incoming", {"Firm: $(Firm)"}};
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification);
    EXPECT_TRUE(SameNotificationTemplateRecord(mFinished->NotificationTemplate, {"Incoming", {"Firm: $(Firm)"}}));
    // The rest of the recognition travels along in this kind of edit, unlike in a scripts edit,
    // where the type is sent empty.
    EXPECT_EQ(mFinished->DatasourceType, "Act");
    EXPECT_TRUE(mMessages.isEmpty());
}

// A scripts edit delivers the identifier, the fields and the scripts. Texts and settings that do
// not belong to it are emptied, even though the recognition had them.
TEST_F(WizardFormEditsTest, ScriptsEditSendsOnlyScriptsAndFields) {
    WritePreset("Atlas", {cLocalSource});
    TEventRecord record = Recognition();
    // Starts disabled so that the check further down shows that finishing the edit enables the
    // recognition.
    record.Enabled = false;
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    EXPECT_TRUE(scripts->EnabledScripts.isEmpty()) << "no preset scripts in an edit";
    EXPECT_EQ(scripts->XmlApplication, "Atlas");
    TQuorvane2014CommunicationReplicatorScriptRecord macro;
    macro.Name = "Macro";
    macro.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeCSD;
    // A value the script already carries; it has to be gone from the finished record.
    macro.RecognitionFields = {{"Tel", "1"}};
    scripts->Choose({macro});
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->UpdateType, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    EXPECT_EQ(mFinished->ReplicatorId, "R1");
    EXPECT_TRUE(mFinished->Enabled);
    EXPECT_EQ(mFinished->DatasourceFields.size(), 2u);
    ASSERT_EQ(mFinished->Scripts.size(), 1u);
    // A CSD script is sent with both flags set, so that the fields are supplied when it runs, and
    // its own stored values are removed.
    EXPECT_TRUE(mFinished->Scripts[0].IncludeRecognitionFields && mFinished->Scripts[0].IncludeCallFields);
    EXPECT_TRUE(mFinished->Scripts[0].RecognitionFields.empty());
    for (const QString& emptied : {mFinished->ApplicationName, mFinished->DatasourceType, mFinished->AutoUpdateFlags,
                                   mFinished->NotificationTemplate.Header})
        EXPECT_TRUE(emptied.isEmpty());
    EXPECT_TRUE(mFinished->DatasourceSettings.empty() && mFinished->NumberSettings.empty() &&
                mFinished->WizardSettings.empty());
}

TEST_F(WizardFormEditsTest, ScriptTestsCarryTheRecognitionsTestValues) {
    TEventRecord record = Recognition();
    // A second field labelled "Tel" joins the recognition's own Tel and Firm, giving three fields
    // but only two distinct labels.
    record.DatasourceFields.push_back(Field("Tel", "Phone number", "", "0301234567"));
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    TQuorvane2014CommunicationReplicatorScriptRecord script = WebScript("Open", "https://atlas/$(Tel)");
    // A leftover value that the run must replace, not extend, with the recognition's test values.
    script.RecognitionFields = {{"Old", "x"}};
    EXPECT_FALSE(scripts->Test(script, record.DatasourceFields)) << "false while nobody tests";

    // Staying empty until the handler runs, this tells a test that was never passed on from one
    // with an empty script.
    std::optional<TQuorvane2014CommunicationReplicatorScriptRecord> tested;
    TFields testedFields;
    mWizard->SetOnTestScript([&](QObject*, const auto& aScript, const TFields& aFields) {
        tested = aScript;
        testedFields = aFields;
        return true;
    });
    // The two sources of fields are kept apart: the handler receives the list the page passes,
    // here just "Only", while the script's values are built from the recognition being updated.
    EXPECT_TRUE(scripts->Test(script, {Field("Only", "Name")}));
    ASSERT_TRUE(tested);
    EXPECT_EQ(tested->WebPage, script.WebPage);
    // One entry per field of the recognition; a repeated label keeps its last value.
    EXPECT_TRUE(SameIdentifierValueArray(tested->RecognitionFields, {{"Tel", "0301234567"}, {"Firm", ""}}));
    ASSERT_EQ(testedFields.size(), 1u);
    EXPECT_EQ(testedFields[0].FieldLabel, "Only");
}

// Each field is used in a different way, or not at all, and the table below lists the expected
// result in the same order. A missed kind of use would disable a field that a script or the
// notification still needs.
TEST_F(WizardFormEditsTest, FieldsNothingUsesAreSentDisabled) {
    TEventRecord record = Recognition();
    // The template writes "company" for the field "Company", so names have to match regardless of
    // case.
    record.NotificationTemplate = {"Call from $(company)", {"City: $(City)"}};
    // Nothing names Tel or Who, yet they stay enabled, while the custom field Unused does not.
    // Virtual also stays enabled unnamed: it has a formula, and that formula in turn keeps Part in
    // use.
    record.DatasourceFields = {
        Field("Tel", "Phone number"),     Field("Who", "Name"),
        Field("Company", "Custom field"), Field("City", "City"),
        Field("Mail", "Email"),           Field("Zip", "Custom field"),
        Field("Key", "Custom field"),     Field("Avail", "Custom field"),
        Field("Part", "Custom field"),    Field("Lower", "Custom field"),
        Field("Unused", "Custom field"),  Field("Virtual", "Custom field", "$LEFT(Part,3)$left(Lower,2)"),
        Field("Inside", "Custom field"),
    };
    // The true entries are Lower, Unused and Inside. Lower appears only in "$left(", whose lower
    // case is not taken as a function, and Inside only as "$Inside" without parentheses, which is
    // not a reference.
    const std::vector<bool> disabled = {false, false, false, false, false, false, false,
                                        false, false, true,  true,  false, true};
    // Mail is used through the address of a web page script, again in another case.
    TQuorvane2014CommunicationReplicatorScriptRecord web = WebScript("Open", "https://atlas/?m=$(MAIL)");
    TQuorvane2014CommunicationReplicatorScriptRecord macro;
    macro.ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeServerCSD;
    macro.XmlFile = "crm.xml";
    // Parameters and key strokes of a CSD script count as uses too: Zip is kept by the first and
    // Key by the second.
    macro.CSDParams = {{"Postcode", "$(Zip)"}};
    macro.KeyStrokes = {{0, 0, "$(Key)"}, {0, 0, "$Inside"}};
    QStringList askedFor;
    mWizard->SetOnGetScriptAvailabilityRecord([&askedFor](QObject*, const QString& aFilename) {
        askedFor.append(aFilename);
        TScriptAvailabilityRecord availability;
        // A script file can also declare the fields it would like to have; this answer alone keeps
        // Avail enabled.
        availability.OptionalRecognitionFields = {"AVAIL"};
        return availability;
    });
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts);
    VisibleAs<TTestScriptsFrame>()->Choose({web, macro});
    Next();
    ASSERT_TRUE(mFinished);
    // Fields are sent disabled, not removed, so the count and the order stay the same and can be
    // compared by index.
    ASSERT_EQ(mFinished->DatasourceFields.size(), disabled.size());
    for (std::size_t i = 0; i < disabled.size(); ++i)
        EXPECT_EQ(mFinished->DatasourceFields[i].Disabled, disabled[i])
            << mFinished->DatasourceFields[i].FieldLabel.toStdString();
    // The handler is asked with the file name without its extension: "crm" for "crm.xml".
    EXPECT_TRUE(askedFor.contains("crm"));
}

// ---- Mended behaviours ---------------------------------------------------------------------------------------

TEST_F(WizardFormEditsTest, MendUpdateRunKeepsTheRecognitionsCloudSync) {
    TEventRecord record = Recognition();
    record.CloudSync = true;
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    Next();
    ASSERT_EQ(mTestReads.size(), 1u);
    EXPECT_TRUE(mTestReads[0].CloudSync);
    AnswerTestRead();
    Next();
    EXPECT_TRUE(VisibleAs<TWizardStepDataSourceOptionsFrame>()->CloudSync());
}

// A stored source name picks that source of the preset. A name the preset no longer has, or an
// empty one, falls back to the header of the first source, with no script enabled.
TEST_F(WizardFormEditsTest, MendUpdateRunFollowsTheStoredPresetDataSource) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    const struct {
        QString mStored;
        QString mHeader;
        QStringList mScripts;
    } cases[] = {
        {"Local", "Choose the export", {"b.xml"}}, {"Gone", "Sign in to Atlas", {}}, {"", "Sign in to Atlas", {}}};
    for (const auto& c : cases) {
        TEventRecord record = Recognition();
        // Only this entry differs between the rows, so the header and the scripts can only depend
        // on the stored name.
        SetIdentifierValue(record.WizardSettings, "xmldatasourceid", c.mStored);
        StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
        EXPECT_EQ(Header(), c.mHeader) << c.mStored.toStdString();
        TestReadAndFields();
        PassOptions();
        Next();
        EXPECT_EQ(VisibleAs<TTestScriptsFrame>()->EnabledScripts, c.mScripts) << c.mStored.toStdString();
    }
}

// Changed settings drop the later pages, but the choice of source was made before them and has to
// hold. Falling back to the first source would offer other scripts and store another name.
TEST_F(WizardFormEditsTest, MendChangedSettingsKeepTheChosenPresetDataSource) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    Start();
    Preset("Atlas");
    CommandLink("Local");
    TestReadAndFields();
    // Two steps lead from the options page over the fields page to the settings page.
    Back();
    Back();
    SettingsPage()->SetDatasourceSettings({{"Sheet", "Customers"}});
    TestReadAndFields();
    EXPECT_EQ(mFieldsPagesMade, 2);
    PassOptions();
    Next();
    auto* scripts = VisibleAs<TTestScriptsFrame>();
    EXPECT_EQ(scripts->EnabledScripts, QStringList{"b.xml"});
    scripts->Choose({WebScript("Open", "https://atlas")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(GetIdentifierValue(mFinished->WizardSettings, "xmldatasourceid", QString()).toString(), "Local");
    EXPECT_EQ(mFinished->DatasourceType, "excel");
}

// Pages made anew during an update are filled from the recognition, not with the defaults of a new
// run. Otherwise a changed address would quietly reset the synchronization, the numbers, the
// notification and the scripts.
TEST_F(WizardFormEditsTest, MendChangedSettingsInAnUpdateKeepHowTheRecognitionIsSynchronized) {
    const TEventRecord record = Recognition();
    StartUpdate(record, eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    TestReadAndFields();
    Back();
    Back();
    SettingsPage()->SetDatasourceSettings({{"Url", "https://atlas.example"}});
    TestReadAndFields();
    auto* options = VisibleAs<TWizardStepDataSourceOptionsFrame>();
    EXPECT_EQ(options->Synchronization(), "hour");
    EXPECT_EQ(options->AreaCode(), "20");
    Next();
    // The pages made anew show the recognition's notification and scripts as they were.
    EXPECT_TRUE(SameNotificationTemplateRecord(VisibleAs<TTestClientNotificationFrame>()->Template,
                                               record.NotificationTemplate));
    Next();
    EXPECT_TRUE(SameScriptArray(VisibleAs<TTestScriptsFrame>()->ScriptList, record.Scripts));
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_TRUE(SameNotificationTemplateRecord(mFinished->NotificationTemplate, record.NotificationTemplate));
    EXPECT_EQ(mFinished->Scripts.size(), record.Scripts.size());
    // Only the data source settings show the user's change; the other parts compared here equal
    // the recognition.
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->DatasourceSettings, {{"Url", "https://atlas.example"}}));
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->WizardSettings, record.WizardSettings));
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->NumberSettings, record.NumberSettings));
    EXPECT_EQ(mFinished->AutoUpdateFlags, "hour");
}

// Goes one step beyond the previous test: here the user has stored an own notification and
// scripts, and these take precedence over the recognition's when the pages are made again.
TEST_F(WizardFormEditsTest, MendAnUpdateKeepsTheUsersNotificationAndScriptsWhenAnEarlierPageChanges) {
    StartUpdate(Recognition(), eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll);
    TestReadAndFields();
    PassOptions();
    const TTemplate edited = {"Incoming", {"Firm: $(Firm)"}};
    VisibleAs<TTestClientNotificationFrame>()->Template = edited;
    Next();
    const TScripts scripts = {WebScript("Lookup", "https://lookup/$(Tel)"), WebScript("Map", "https://map")};
    VisibleAs<TTestScriptsFrame>()->Choose(scripts);
    Next();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    // Four steps back from the summary: scripts, notification, options, fields.
    for (int page = 0; page < 4; ++page)
        Back();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceFields);
    // A changed label is enough to drop the pages after this one, since they work with the field
    // labels.
    VisibleAs<TTestFieldsFrame>()->Fields[0].FieldLabel = "Phone";
    Next();
    PassOptions();
    // The pages after the fields page are made anew, with what the user stored on them.
    EXPECT_TRUE(SameNotificationTemplateRecord(VisibleAs<TTestClientNotificationFrame>()->Template, edited));
    Next();
    EXPECT_TRUE(SameScriptArray(VisibleAs<TTestScriptsFrame>()->ScriptList, scripts));
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_TRUE(SameNotificationTemplateRecord(mFinished->NotificationTemplate, edited));
    ASSERT_EQ(mFinished->Scripts.size(), scripts.size());
    EXPECT_EQ(mFinished->Scripts[0].Name, "Lookup");
    ASSERT_FALSE(mFinished->DatasourceFields.empty());
    EXPECT_EQ(mFinished->DatasourceFields[0].FieldLabel, "Phone");
}

// A skipped settings page still sends its test read. It is passed only when that read succeeds;
// while waiting or after a failure it is shown, so the user sees the reason and can go back.
TEST_F(WizardFormEditsTest, MendASkippedPageThatCannotBeLeftIsShownWithWhy) {
    WritePreset("Atlas", {{"Local", "excel", cLocalSource.Extra + "<skipstep>datasourcesettings</skipstep>"}});
    WritePreset("Borealis", {{"Local", "excel", ""}});

    // A read that succeeds passes the skipped settings page; Back passes it too.
    Start();
    Preset("Atlas");
    // No Next comes before this answer: the skipped page sent its request by itself when the
    // application was picked.
    AnswerTestRead();
    EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceFields);
    Back();
    EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepApplication);

    // While it waits, and when its read failed, the skipped page is the page shown.
    Start();
    Preset("Atlas");
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceSettings);
    // The page can be waited on for long or fail, so the way back to the application page has to
    // be open.
    EXPECT_TRUE(Button("Button_Back")->isVisible());
    // An answer with a text is a failed read; the page stays and shows that text.
    AnswerTestRead("Access denied");
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceSettings);
    EXPECT_EQ(SettingsPage()->findChild<QLabel*>("Label_State")->text(), "Access denied");

    // Another application picked then is the one the run goes on with.
    Back();
    Preset("Borealis");
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceSettings);
    // Borealis prefills nothing, so empty settings prove that the failed page of Atlas was
    // replaced.
    EXPECT_TRUE(SettingsPage()->DatasourceSettings().empty());
    TestReadAndFields();
    PassOptions();
    Next();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://borealis")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(mFinished->ApplicationName, "Borealis");
}

// The application, its source and the settings are all confirmed unchanged, so nothing later may
// be rebuilt. The checks compare page pointers, because a new page could hold equal values.
TEST_F(WizardFormEditsTest, MendTheSameApplicationPickedAgainKeepsItsChosenDataSourceAndLaterPages) {
    WritePreset("Atlas", {cCloudSource, cLocalSource});
    Start();
    Preset("Atlas");
    CommandLink("Local");
    TWizardStepDataSourceSettingsFrame* settings = SettingsPage();
    settings->SetDatasourceSettings({{"Sheet", "Customers"}});
    TestReadAndFields();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceOptions);
    TWizardStepFrame* options = Visible();
    // Four steps back: fields, settings, the choice of source, application.
    Back();
    Back();
    Back();
    Back();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepApplication);
    Preset("Atlas");
    // The choice of source is asked again even for the same application; only picking the same one
    // there keeps the pages.
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepApplicationDatasource);
    CommandLink("Local");
    EXPECT_EQ(Visible(), settings);
    EXPECT_TRUE(SameIdentifierValueArray(SettingsPage()->DatasourceSettings(), {{"Sheet", "Customers"}}));
    // The settings are as they were at the last test read, so this Next goes straight to the
    // fields page without another one.
    Next();
    Next();
    EXPECT_EQ(Visible(), options);
    EXPECT_EQ(mFieldsPagesMade, 1);
    PassOptions();
    Next();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://atlas")});
    Next();
    Next();
    ASSERT_TRUE(mFinished);
    EXPECT_EQ(GetIdentifierValue(mFinished->WizardSettings, "xmldatasourceid", QString()).toString(), "Local");
    EXPECT_TRUE(SameIdentifierValueArray(mFinished->DatasourceSettings, {{"Sheet", "Customers"}}));
}

// The summary has to follow the scripts page when the user goes back and chooses others, or it
// would announce something Finish does not send.
TEST_F(WizardFormEditsTest, MendTheSummaryShowsTheScriptsFinishSends) {
    Start();
    Custom();
    CommandLink("Excel file");
    TestReadAndFields();
    PassOptions();
    Next();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("First", "https://first")});
    Next();
    // The label is fetched once and read again after Back and Next, so this relies on the summary
    // page being updated, not replaced.
    auto* scripts = Visible()->findChild<QLabel*>("Label_ScriptsValue");
    ASSERT_NE(scripts, nullptr);
    EXPECT_TRUE(scripts->text().contains("First")) << scripts->text().toStdString();
    Back();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Second", "https://second")});
    Next();
    ASSERT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    // A web page script is listed as its name, a colon and what it opens.
    EXPECT_TRUE(scripts->text().contains("Second: Open webpage https://second")) << scripts->text().toStdString();
    EXPECT_FALSE(scripts->text().contains("First")) << scripts->text().toStdString();
    Next();
    ASSERT_TRUE(mFinished);
    ASSERT_EQ(mFinished->Scripts.size(), 1u);
    EXPECT_EQ(mFinished->Scripts[0].Name, "Second");
}

// Two limits on what a preset can decide: without a source it leads to the choice of kind, as in a
// custom run, and a request to skip the summary has no effect, because the record is delivered
// from there.
TEST_F(WizardFormEditsTest, MendPresetsWithoutDataSourceAskTheKindAndTheSummaryIsAlwaysShown) {
    WritePreset("Empty", {});
    WritePreset("Quick", {{"Quick", "none", "<skipstep>finish</skipstep>"}});
    Start();
    Preset("Empty");
    EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceType);
    Start();
    Preset("Quick");
    Next();
    VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://quick")});
    Next();
    EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepFinish);
    EXPECT_EQ(Button("Button_Next")->text(), "Finish");
}

// When the preset fails after it was picked, the run goes on as a custom one and nothing of the
// preset may end up in the record.
TEST_F(WizardFormEditsTest, APresetThatCannotBeReadLeavesACustomRun) {
    const struct {
        const char* mName;
        // Only a file that exists but cannot be used gives a message; a missing one is passed over
        // silently. The third content is well-formed XML and is refused for its empty fieldtype.
        QByteArray mContent; // empty: the file is gone
        QStringList mMessages;
    } cases[] = {{"gone", "", {}},
                 {"broken", "<application><datasource>", {"Unable to read the application xml file"}},
                 {"fieldtype without value",
                  "<application><datasource><fieldtype/></datasource></application>",
                  {"Unable to read the application xml file"}}};
    for (const auto& c : cases) {
        WritePreset("Atlas", {cLocalSource});
        // The start comes before the file is removed or overwritten, so the application is already
        // on offer when its preset becomes unreadable.
        Start();
        QFile file(QDir(mFolder.path()).filePath("Atlas.xml"));
        if (c.mContent.isEmpty()) {
            ASSERT_TRUE(file.remove());
        } else {
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.mContent);
            file.close();
        }
        // Leaves only the messages that picking the preset causes.
        mMessages.clear();
        Preset("Atlas");
        EXPECT_EQ(mMessages, c.mMessages) << c.mName;
        EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceType) << c.mName;
        CommandLink("Excel file");
        TestReadAndFields();
        PassOptions();
        Next();
        VisibleAs<TTestScriptsFrame>()->Choose({WebScript("Open", "https://atlas")});
        Next();
        Next();
        ASSERT_TRUE(mFinished) << c.mName;
        // Both the name and the file entry are those of a custom run; keeping "Atlas" here would
        // tie later updates to a preset that could not be read.
        EXPECT_EQ(mFinished->ApplicationName, "Custom application") << c.mName;
        EXPECT_EQ(GetIdentifierValue(mFinished->WizardSettings, "xmlfile", QString()).toString(), "") << c.mName;
        // Without this, the next row's check for a finished record could be met by the record of
        // this row.
        mFinished.reset();
    }
}

} // namespace
