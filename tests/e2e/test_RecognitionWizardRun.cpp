/*
 * Runs the wizard for many kinds of source and checks which peer, the cloud or the local service,
 * performs the test read, with what settings, and what the cloud stores afterwards. The fixture
 * fills a page with plausible input, returns the settings the page then holds, and the tests build
 * the expected request from them. A parameterised test covers new recognitions of several kinds.
 * Separate tests cover scripts, changes to a stored recognition, the web configurator and OAuth.
 * Several tests also search the window's log and the uploaded log batches for secrets.
 */
#include "../EventLoopTestSupport.h"
#include "../OAuthTestEnvironment.h"
#include "../StandInTestInstallation.h"
#include "Unit_HttpsWithCertCheck.h"
#include "WizardRunFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QUrl>

#include <typeinfo>

// The program's own recognition wizard and pool, opened from the configuration window: a run's test read reaches
// the peer that reads its kind, with the page's settings, and the recognition it makes is listed in the window.

namespace {

// What the run types into every masked edit: it must reach the peer and no log.
const QString cMarkerSecret = QStringLiteral("Marker-Secret-7d3a");

// Fills wizard pages without knowing their controls by name, so one test body serves many kinds.
// It also describes a page on which a run got stuck and reads the recognitions listed in the
// window.
class RecognitionWizardRunTest : public WizardRunTest {
protected:
    // The visible settings page filled in as a user would: aSettings written, then every empty line filled and every
    // list without choice set to its first entry, also those that fill from an answer, until Next may be pressed.
    TQuorvane2014CommunicationIdentifierValueRecordArray FillSettingsPage(
        const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
        // Fetched once and used again for the return value, so the run has to stay on this page
        // until the function returns.
        TWizardStepDataSourceSettingsFrame* page = SettingsPage();
        // With no settings given the page is left as it is, so a stored recognition opened for a
        // change keeps its own values.
        if (!aSettings.empty())
            page->SetDatasourceSettings(aSettings);
        // Filling is repeated on each poll, because a list may get its entries only after an
        // earlier control was filled. A plain EXPECT is used since ASSERT cannot leave a function
        // that returns a value.
        EXPECT_TRUE(Until([&] {
            FillEmptyControls();
            return Button("Button_Next")->isEnabled();
        })) << PageDescription();
        // Read after filling, so it includes both typed and chosen values; callers compare the
        // request with exactly this.
        return page->DatasourceSettings();
    }

    // The base fixture's hook for the pages a run passes. It touches only empty controls, so a
    // page that already holds values keeps them.
    void FillPage() override { FillEmptyControls(); }

    void FillEmptyControls() {
        // Safe to call repeatedly: a line with text in it is skipped, so nothing is typed twice.
        // Hidden, disabled and read-only lines are skipped too, as a user could not fill them.
        for (QLineEdit* edit : Visible()->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly() && edit->text().isEmpty()) {
                // The echo mode decides, not the name: a masked line gets the marker secret and an
                // open one gets demo, so the marker is typed only where the page hides it.
                QString text = edit->echoMode() == QLineEdit::Password ? cMarkerSecret : QStringLiteral("demo");
                // The country code needs digits, so the general demo text is replaced by 31 here.
                if (edit->objectName() == QStringLiteral("Edit_CountryCode"))
                    text = QStringLiteral("31");
                QTest::keyClicks(edit, text);
            }
        // An index below zero means no choice yet. A list that is still empty is passed over and
        // gets its turn on a later call.
        for (QComboBox* list : Visible()->findChildren<QComboBox*>())
            if (list->isVisible() && list->isEnabled() && list->currentIndex() < 0 && list->count() > 0)
                list->setCurrentIndex(0);
    }

    // The visible page's controls, for a run that stopped on it.
    std::string PageDescription() override {
        // Bound to a reference so that typeid yields the page's actual class and not QWidget. The
        // name is in the compiler's own spelling.
        const QWidget& page = *Visible();
        std::string description = typeid(page).name();
        // Gives one line with the names of the visible controls, such as Edit_Link
        // Button_Next(disabled) state: text. Controls without an object name are left out.
        for (QWidget* child : Visible()->findChildren<QWidget*>())
            if (child->isVisible() && !child->objectName().isEmpty())
                description.append(" ")
                    .append(child->objectName().toStdString())
                    .append(child->isEnabled() ? "" : "(disabled)");
        if (auto* state = Visible()->findChild<QLabel*>(QStringLiteral("Label_State")))
            description += " state: " + state->text().toStdString();
        return description;
    }

    // Next until the summary, then Finish; every page on the way keeps what the run put there. A new recognition
    // passes the scripts page.
    void Finish() {
        NextUntil(eQuorvane2014ConfigurationStepFinish);
        // mScriptsPassed shows that the way to the summary led over the scripts page.
        EXPECT_TRUE(mScriptsPassed);
        // On the summary the same button finishes the wizard, and the dialog has to be closed
        // right after it.
        Next();
        EXPECT_FALSE(mDialog->isVisible());
    }

    // The menu entries' captions, top to bottom.
    static QStringList ListedRecognitions() {
        // findChildren returns the order of the object tree, which need not be the order on
        // screen; sorting by y gives top to bottom.
        QList<TKeyPressPanel*> entries = Window()->findChildren<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel"));
        std::sort(entries.begin(), entries.end(), [](auto* aA, auto* aB) { return aA->y() < aB->y(); });
        QStringList captions;
        for (const TKeyPressPanel* entry : entries)
            captions << entry->Caption().trimmed();
        return captions;
    }

    // The beginning of the body the cloud expects for a test read. It ends in a comma, and the
    // caller appends "ReturnSize":50}. The service gets the same value at the front of its params
    // instead, so the two expectations cannot be shared.
    QString BodyStart(const QString& aKind, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) {
        return QStringLiteral(R"({"TenantGuid":"%1","UserGuid":"%2","DatasourceType":"%3","DatasourceSettings":%4,)")
            .arg(mAccount.TenantGuid, mAccount.UserGuid, aKind, IdentifierValueArrayToJson(aSettings));
    }
};

// One row of the parameterised test: how to reach the kind in the wizard and what to expect of the
// run.
struct TWizardRunCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and consist of
    // letters, digits and underscores.
    const char* Name;
    // The kind's caption: a base method's link, else an entry of the list of application-specific kinds.
    const char* Caption;
    bool BaseMethod;
    // The identifier that is sent and stored, which may differ from the caption: the list shows
    // Sage CRM and the request says SageCRM.
    const char* Kind;
    // True when the cloud makes the test read, false when the local service does.
    bool Cloud;
    // Whether the page has a masked edit, into which the run types the marker secret.
    bool Secret;
    // The sign-in mode's radio button chosen first; none: the page's first mode.
    const char* Mode = nullptr;
};

// Joins the fixture with the parameter, so GetParam is available next to the page helpers.
class WizardRun : public RecognitionWizardRunTest, public testing::WithParamInterface<TWizardRunCase> {};

TEST_P(WizardRun, TheTestReadReachesItsPeerAndTheNewRecognitionIsListed) {
    const TWizardRunCase& test = GetParam();
    StartService();
    StartController(true);
    SignInWithService();
    // Lives in the test body and not in the lambda, so the workbook exists for the whole run. Only
    // the base method case uses it.
    QTemporaryDir files;
    const QString workbook = files.filePath(QStringLiteral("contacts.xlsx"));
    WriteTestFile(workbook, "demo");

    // Filled inside the run and needed after it, to build the expected request.
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        // The log view is opened before the read, since the checks at the end rely on lines
        // written during the run.
        ShowLogs();
        Custom();
        if (test.BaseMethod)
            CommandLink(QString::fromLatin1(test.Caption));
        else
            ListKind(QString::fromLatin1(test.Caption));
        // Stops before anything is typed if the caption led to another kind's page. The assertion
        // leaves only the lambda; the checks after the run still follow.
        ASSERT_EQ(SettingsPage()->DatasourceIdentifier(), QString::fromLatin1(test.Kind));
        // The mode is chosen before filling, because only visible and enabled controls are filled.
        if (test.Mode != nullptr)
            Click(Visible()->findChild<QRadioButton*>(QString::fromLatin1(test.Mode)));
        // The workbook is handed over as the File setting, so no file dialog has to be answered;
        // the other kinds start from an empty page.
        settings = FillSettingsPage(test.BaseMethod ? TQuorvane2014CommunicationIdentifierValueRecordArray{{"File", workbook}}
                                                    : TQuorvane2014CommunicationIdentifierValueRecordArray{});
        Next();
        // The answer moves the run on past the settings page.
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }))
            << PageDescription();
        Finish();
    });

    // Both peers are counted, so a read that went to the wrong one, or to both, fails. LiveSearch
    // expects one cloud request and no command, LocalExcel no cloud request and one command. The
    // later front and first calls depend on these sizes.
    const std::vector<TTestCloudRequest> reads = mCloud.Requests(QStringLiteral("/config/datasourcedata"));
    ASSERT_EQ(reads.size(), test.Cloud ? 1u : 0u);
    ASSERT_EQ(Commands(QStringLiteral("WizardGetData")).size(), test.Cloud ? 0 : 1);
    if (test.Cloud) {
        // Compared as a whole, so an additional or reordered key fails as well.
        EXPECT_EQ(QString::fromUtf8(reads.front().Body),
                  BodyStart(QString::fromLatin1(test.Kind), settings) + R"("ReturnSize":50})");
    } else {
        const QString decoded = Commands(QStringLiteral("WizardGetData")).first().value("Decoded").toString();
        // Only the beginning is compared, up to the opening quote of the Id, because the id's
        // value is not known to the test.
        EXPECT_TRUE(decoded.startsWith(QStringLiteral(R"({"Command":"WizardGetData","Params":{"ReturnSize":50,)"
                                                      R"("DatasourceType":"%1","DatasourceSettings":%2},"Id":")")
                                           .arg(QString::fromLatin1(test.Kind), IdentifierValueArrayToJson(settings))))
            << decoded.toStdString();
    }

    ASSERT_TRUE(Until([this] { return mCloud.Recognitions().size() == 1; }));
    const QJsonObject made = QJsonDocument::fromJson(mCloud.Recognitions().front()).object();
    EXPECT_EQ(made.value("DatasourceType").toString(), QString::fromLatin1(test.Kind));
    EXPECT_EQ(made.value("ApplicationName").toString(), QStringLiteral("Custom application"));
    // Waited for separately: the cloud can have the recognition before the window has refreshed
    // its list.
    EXPECT_TRUE(Until([] { return ListedRecognitions() == QStringList{QStringLiteral("Custom application")}; }))
        << ListedRecognitions().join(u',').toStdString();

    // A typed secret went to the peer that reads it, and into no log.
    EXPECT_EQ(IdentifierValueArrayToJson(settings).contains(cMarkerSecret), test.Secret);
    const QString logs = LogLines().join(u'\n');
    // Each peer leaves a different line in the log, so the proof that logging worked depends on
    // the case.
    EXPECT_TRUE(logs.contains(test.Cloud ? QStringLiteral("[CLOUDZARN RX] GetData response: ")
                                         : QStringLiteral("WizardGetData")))
        << logs.left(3000).toStdString();
    EXPECT_FALSE(logs.contains(cMarkerSecret)) << logs.toStdString();
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        EXPECT_FALSE(batch.contains(cMarkerSecret.toUtf8())) << batch.toStdString();
}

// Covers both peers, both ways to a kind and a sign-in mode that is not the page's first. Most
// kinds here have a masked edit; Voze and the Excel file do not. The function at the end names the
// cases, giving for example
// Kinds/WizardRun.TheTestReadReachesItsPeerAndTheNewRecognitionIsListed/LiveSearch.
INSTANTIATE_TEST_SUITE_P(Kinds, WizardRun,
                         testing::Values(TWizardRunCase{"LiveSearch", "Archie", false, "Archie LIVE", true, true},
                                         TWizardRunCase{"LiveSearchUserMode", "Flexkids", false, "Flexkids LIVE", true,
                                                        true, "RadioButton_PersonLogin"},
                                         TWizardRunCase{"CloudOnly", "Voze", false, "Voze", true, false},
                                         // A new recognition is not synchronised in the cloud.
                                         TWizardRunCase{"CloudMethodNewRun", "Autotask", false, "Autotask", false,
                                                        true},
                                         TWizardRunCase{"NotCloud", "Sage CRM", false, "SageCRM", false, true},
                                         TWizardRunCase{"DeveloperKey", "OpenDental", false, "OpenDental", false,
                                                        true},
                                         TWizardRunCase{"LocalExcel", "Excel file", true, "excel", false, false}),
                         [](const testing::TestParamInfo<TWizardRunCase>& aInfo) {
                             return std::string(aInfo.param.Name);
                         });

// A script added on the scripts page in the script wizard is tried there with the test read's first row and stored
// with the new recognition.
TEST_F(RecognitionWizardRunTest, AScriptAddedInTheRunIsTriedWithTheFirstRowAndStored) {
    StartService();
    StartController(true);
    SignInWithService();
    // Set in the dialog's handler and checked after the wizard has closed.
    QString opened;
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("Voze"));
        FillSettingsPage({});
        Next();
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }))
            << PageDescription();
        // Stops on the scripts page, where the button that opens the script wizard is found.
        NextUntil(eQuorvane2014ConfigurationStepScripts);
        // Queued before the click on Button_AddScript, which opens the script wizard and runs this
        // handler.
        AnswerDialog([&](QDialog& aDialog) {
            EXPECT_EQ(aDialog.objectName(), QStringLiteral("QuorvaneConfiguration2014ScriptWizardForm"));
            // Shown by the handler itself, since the clicks below require visible buttons.
            aDialog.show();
            // A missing button is reported by the EXPECT and then skipped by the null check, so
            // the test fails with the button's name instead of crashing.
            const auto click = [&aDialog](const char* aName) {
                auto* button = aDialog.findChild<QAbstractButton*>(QString::fromLatin1(aName));
                EXPECT_TRUE(button != nullptr && button->isVisible() && button->isEnabled()) << aName;
                if (button != nullptr)
                    QTest::mouseClick(button, Qt::LeftButton);
            };
            click("Button_OpenWebpage");
            aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_Link"))
                ->setText(QStringLiteral("https://crm.example/?q=$(Company)"));
            // Removes an address left by an earlier opening, so that the wait below can only
            // return the one from this trial.
            QFile::remove(TStandInTestInstallation::Get().OpenedPath());
            click("Button_TestScript");
            opened = WaitForOpenedAddress();
            // Presses Next at most three times and stops as soon as the wizard has closed itself,
            // so the limit also ends a run that gets stuck.
            for (int step = 0; step < 3 && aDialog.isVisible(); ++step)
                click("Button_Next");
            // A dialog still open after those steps counts as rejected; then no script is added
            // and the check for Script0 fails.
            const int result = aDialog.isVisible() ? int(QDialog::Rejected) : aDialog.result();
            aDialog.hide();
            return result;
        });
        Click(Visible()->findChild<QCommandLinkButton*>(QStringLiteral("Button_AddScript")));
        // The page lists its scripts as buttons numbered from zero, so the first one added is
        // Script0.
        ASSERT_NE(Visible()->findChild<QCommandLinkButton*>(QStringLiteral("Script0")), nullptr);
        EXPECT_TRUE(Button("Button_Next")->isEnabled());
        Finish();
    });
    // The placeholder $(Company) was replaced by the Company value of the first row. Decoding the
    // query makes the comparison independent of how the space was encoded.
    EXPECT_EQ(QUrl(opened).query(QUrl::FullyDecoded), QStringLiteral("q=Sample Trading"));

    ASSERT_TRUE(Until([this] { return mCloud.Recognitions().size() == 1; }));
    const QJsonArray scripts =
        QJsonDocument::fromJson(mCloud.Recognitions().front()).object().value(QStringLiteral("Scripts")).toArray();
    ASSERT_EQ(scripts.size(), 1);
    EXPECT_EQ(scripts[0].toObject().value(QStringLiteral("ScriptType")).toString(), QStringLiteral("OpenWebPage"));
    // The stored address still has the placeholder: trying a script must not write the sample
    // value into it.
    EXPECT_EQ(scripts[0].toObject().value(QStringLiteral("WebPage")).toString(),
              QStringLiteral("https://crm.example/?q=$(Company)"));
}

TEST_F(RecognitionWizardRunTest, ACloudSynchronisedRecognitionIsReadThroughTheCloudWhenChanged) {
    // CloudSync is what sets this recognition apart from a new one, whose read goes to the local
    // service for kinds such as Autotask.
    const QJsonObject recognition{{"ReplicatorId", "{R1}"},
                                  {"ApplicationName", "Crm"},
                                  {"Enabled", true},
                                  {"DatasourceType", "Act"},
                                  {"CloudSync", true},
                                  {"DatasourceSettings", QJsonObject{{"Url", "https://crm.example"}}}};
    mCloud.SetRecognitions({QJsonDocument(recognition).toJson(QJsonDocument::Compact)});
    StartService();
    StartController(true);
    SignInWithService();
    // The entry has to be in the menu before it can be triggered, and it is triggered to make it
    // the current one for the action below.
    ASSERT_TRUE(Until([] { return ListedRecognitions() == QStringList{QStringLiteral("Crm")}; }));
    Trigger(QStringLiteral("MenuReplicatorPanel"));

    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    RunWizard(QStringLiteral("ActionReplicatorSourceInfo"), [&] {
        ASSERT_EQ(SettingsPage()->DatasourceIdentifier(), QStringLiteral("Act"));
        // Called without settings, so the stored Url stays and only empty controls are filled.
        settings = FillSettingsPage({});
        Next();
        // The run ends once the cloud has received the read; the wizard is not finished, as only
        // the request matters here.
        ASSERT_TRUE(Until([this] { return !mCloud.Requests(QStringLiteral("/config/datasourcedata")).empty(); }));
    });

    const std::vector<TTestCloudRequest> reads = mCloud.Requests(QStringLiteral("/config/datasourcedata"));
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(reads.front().Body), BodyStart(QStringLiteral("Act"), settings) + R"("ReturnSize":50})");
    // The local service must not have been asked as well.
    EXPECT_TRUE(Commands(QStringLiteral("WizardGetData")).isEmpty());
}

// A label renamed on the revisited fields page of a change keeps the recognition's notification and scripts: the
// pages made anew show them, and the changed recognition the cloud keeps still has them.
TEST_F(RecognitionWizardRunTest, ARenamedFieldKeepsTheNotificationAndScriptsOfTheRecognition) {
    const QJsonArray fields{
        QJsonObject{{"FieldLabel", "Company"}, {"Identifier", "Company"}, {"FieldType", "Name"}},
        QJsonObject{{"FieldLabel", "Contact"}, {"Identifier", "Contact"}, {"FieldType", "Name"}},
        QJsonObject{{"FieldLabel", "Telephone"}, {"Identifier", "Telephone"}, {"FieldType", "Phone number"}}};
    // The notification refers to Company and the script to Telephone. Neither uses Contact, the
    // label renamed below, so both have to come through unchanged.
    const QJsonObject notification{{"Header", "Call"}, {"Body", QJsonArray{"$(Company)"}}};
    const QJsonArray scripts{QJsonObject{
        {"Name", "Search"}, {"ScriptType", "OpenWebPage"}, {"WebPage", "https://crm.example/?q=$(Telephone)"}}};
    const QJsonObject recognition{{"ReplicatorId", "{R2}"},
                                  {"ApplicationName", "Sales"},
                                  {"Enabled", true},
                                  {"AutoUpdateFlags", "day"},
                                  {"NumberSettings", QJsonObject{{"CountryCode", "31"}, {"AreaCode", "20"}}},
                                  {"DatasourceType", "Act"},
                                  {"DatasourceFields", fields},
                                  {"NotificationTemplate", notification},
                                  {"Scripts", scripts}};
    mCloud.SetRecognitions({QJsonDocument(recognition).toJson(QJsonDocument::Compact)});
    StartService();
    StartController(true);
    SignInWithService();
    ASSERT_TRUE(Until([] { return ListedRecognitions() == QStringList{QStringLiteral("Sales")}; }));
    Trigger(QStringLiteral("MenuReplicatorPanel"));

    QString shown;
    RunWizard(QStringLiteral("ActionReplicatorSourceInfo"), [&] {
        FillSettingsPage({});
        Next();
        ASSERT_TRUE(Until([this] { return Step() == eQuorvane2014ConfigurationStepDatasourceFields; }))
            << PageDescription();
        NextUntil(eQuorvane2014ConfigurationStepClientNotification);
        // Two steps back from the notification page lead to the fields page again. The pages after
        // it have already been shown once by then.
        Back();
        Back();
        // Field lines are numbered from zero, so Edit_Field1 is the second field, Contact.
        auto* label = Visible()->findChild<QLineEdit*>(QStringLiteral("Edit_Field1"));
        ASSERT_NE(label, nullptr);
        // With the old label selected, typing replaces it; otherwise Person would be added to
        // Contact.
        label->selectAll();
        QTest::keyClicks(label, QStringLiteral("Person"));
        NextUntil(eQuorvane2014ConfigurationStepClientNotification);
        // Read only after going forward again, so it shows what the page holds after the rename.
        shown = Visible()->findChild<QTextEdit*>(QStringLiteral("RichEdit_NotificationTemplate"))->toPlainText();
        NextUntil(eQuorvane2014ConfigurationStepScripts);
        EXPECT_NE(Visible()->findChild<QCommandLinkButton*>(QStringLiteral("Script0")), nullptr);
        Finish();
    });
    // The editor shows the placeholder $(Company) by its field name alone.
    EXPECT_EQ(shown, QStringLiteral("Company"));

    // Reads the cloud's copy anew on each call, so it can be used for polling as well as for the
    // checks that follow.
    const auto changed = [this] { return QJsonDocument::fromJson(mCloud.Recognitions().front()).object(); };
    ASSERT_TRUE(Until([&] {
        // Until the change is stored the second label is still Contact, so this wait separates the
        // changed recognition from the one put there at the start.
        return changed().value("DatasourceFields").toArray().at(1).toObject().value("FieldLabel") == "Person";
    }));
    // Compared as a whole object, so header and body must both be as they were.
    EXPECT_EQ(changed().value("NotificationTemplate").toObject(), notification);
    const QJsonArray kept = changed().value("Scripts").toArray();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).toObject().value("WebPage").toString(), QStringLiteral("https://crm.example/?q=$(Telephone)"));
}

// The opener gets a page only this user can read, which sends the browser on to the test cloud's hand-over page with
// the sign-in's token; the token stands in no argument and no log.
TEST_F(RecognitionWizardRunTest, AWebConfiguratorKindHandsOverWithoutTheTokenInAnyArgument) {
    StartService();
    StartController(true);
    SignInWithService();
    ShowLogs();
    // Cleared before the click, so the wait on the file's size cannot be satisfied by an earlier
    // opening.
    QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("HubSpot"));
        Click(Visible()->findChild<QPushButton*>(QStringLiteral("Button_OpenWebconfigurator")));
        // A size above zero is awaited, not mere existence, because the file may be created before
        // its content is written.
        ASSERT_TRUE(Until([] { return QFileInfo(TStandInTestInstallation::Get().OpenedPath()).size() > 0; }));
    });
    // The token the sign-in API issued, as the list requests carry it.
    const std::vector<TTestCloudRequest> lists = mCloud.Requests(QStringLiteral("/config/integration"));
    ASSERT_FALSE(lists.empty());
    // Drops the seven characters of "Bearer " before the token. The emptiness check below matters:
    // an empty string is contained in any text and would upset the searches.
    const QString token = lists.front().Header(QStringLiteral("Authorization")).mid(7);
    ASSERT_FALSE(token.isEmpty());

    // What the opener received is the path of a local page and not a web address. The token may
    // stand in the page's content but not in this argument.
    const QString opened = QString::fromUtf8(ReadTestFile(TStandInTestInstallation::Get().OpenedPath()));
    EXPECT_TRUE(opened.startsWith(TStandInTestInstallation::Get().PipeDirectory() + u'/')) << opened.toStdString();
    EXPECT_FALSE(opened.contains(token));
    // The partner brand has a web configurator of its own.
    const QString address =
        mCloud.Url(BrandProduct == QStringLiteral("Palvoro Tallyline") ? QStringLiteral("/partner-configurator/")
                                                                        : QStringLiteral("/configurator/")) +
        QStringLiteral("?handover_token=") + token;
    // The page is read from the path just checked and has to contain the complete address, token
    // included.
    EXPECT_TRUE(QString::fromUtf8(ReadTestFile(opened)).contains(address))
        << address.toStdString() << " in " << ReadTestFile(opened).toStdString();
    // The browser that follows the page is signed in there.
    const THttpsWithCertCheckResponse handOver =
        THttpsWithCertCheck::GetNoAuth(address, QStringLiteral("text/html"), 2000, TrustedCompanionLibrary());
    EXPECT_EQ(handOver.ResponseCode, 200);
    EXPECT_TRUE(handOver.ResponseBody.contains(QStringLiteral("signed in as ") + mAccount.Username))
        << handOver.ResponseBody.toStdString();

    EXPECT_FALSE(LogLines().join(u'\n').contains(token));
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        EXPECT_FALSE(batch.contains(token.toUtf8()));
    // The wizard hands the work over to the browser, so nothing may have been stored by the run
    // itself.
    EXPECT_TRUE(mCloud.Recognitions().empty()) << "a hand-over makes no recognition";
}

// An OAuth kind: Connect and the user's consent in the browser; the test read carries the access token, and the
// recognition made keeps the refresh token and no access token.
TEST_F(RecognitionWizardRunTest, AnOAuthKindConnectsAndItsRecognitionKeepsOnlyTheRefreshToken) {
    TTestOAuth& oauth = TTestOAuth::Shared();
    // The OAuth server is shared between tests; the reset makes the later count of issued tokens
    // start at zero.
    oauth.Reset();
    const TTestOAuthClient client = oauth.Client(TTestOAuthVendor::Adsolut);
    StartService();
    StartController(true);
    SignInWithService();
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("Adsolut"));
        // The id and secret must be those the test server knows, so they are typed here instead of
        // letting FillSettingsPage enter its general values.
        QTest::keyClicks(Visible()->findChild<QLineEdit*>(QStringLiteral("Edit_ClientId")), client.Id);
        QTest::keyClicks(Visible()->findChild<QLineEdit*>(QStringLiteral("Edit_ClientSecret")), client.Secret);
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        Click(Visible()->findChild<QPushButton*>(QStringLiteral("Button_Connect")));
        // Plays the user's part: takes the address the program opened, gives consent there and
        // returns the text of the closing page.
        EXPECT_EQ(ConsentAsUser(WaitForOpenedAddress()), QStringLiteral("Signed in. You may close this window."));
        // Next is not pressed: the completed connection alone moves the run past the settings
        // page.
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }))
            << PageDescription();
        Finish();
    });

    const std::vector<TTestOAuthTokens> issued = oauth.IssuedTokens();
    // Exactly one issue of tokens, so issued[0] is the pair that both the read and the stored
    // recognition are compared with.
    ASSERT_EQ(issued.size(), 1u);
    // A new recognition is not synchronised in the cloud: the local service makes its test read.
    ASSERT_EQ(Commands(QStringLiteral("WizardGetData")).size(), 1);
    // Parsed instead of compared as text, because only the two tokens within the settings matter
    // here.
    const QJsonObject read = QJsonDocument::fromJson(Commands(QStringLiteral("WizardGetData"))
                                                         .first()
                                                         .value(QStringLiteral("Decoded"))
                                                         .toString()
                                                         .toUtf8())
                                 .object()
                                 .value(QStringLiteral("Params"))
                                 .toObject()
                                 .value(QStringLiteral("DatasourceSettings"))
                                 .toObject();
    // The read needs the access token at once, and the refresh token travels with it in the same
    // settings.
    EXPECT_EQ(read.value(QStringLiteral("AccessToken")).toString(), issued[0].AccessToken);
    EXPECT_EQ(read.value(QStringLiteral("RefreshToken")).toString(), issued[0].RefreshToken);

    ASSERT_TRUE(Until([this] { return mCloud.Recognitions().size() == 1; }));
    const QJsonObject made = QJsonDocument::fromJson(mCloud.Recognitions().front()).object();
    EXPECT_EQ(made.value(QStringLiteral("DatasourceType")).toString(), QStringLiteral("Adsolut"));
    const QJsonObject kept = made.value(QStringLiteral("DatasourceSettings")).toObject();
    EXPECT_EQ(kept.value(QStringLiteral("ClientId")).toString(), client.Id);
    EXPECT_EQ(kept.value(QStringLiteral("RefreshToken")).toString(), issued[0].RefreshToken);
    // toString gives an empty string for a missing key too, so this accepts both a left-out token
    // and an empty one.
    EXPECT_EQ(kept.value(QStringLiteral("AccessToken")).toString(), QString());
}

} // namespace
