/*
 * Runs the recognition wizard against test peers and checks both sides of each page: the JSON it
 * sends and what it shows of the answer. A test starts the local service, signs in, then passes
 * RunWizard a lambda that acts as the user inside the modal run. The lambda returns before the
 * wizard closes, so page widgets are checked inside it and the recorded traffic mostly after it.
 * New runs are expected to reach the local service's command record, the changed
 * cloud-synchronised recognition the cloud's request list.
 */
#include "TestRedtail.h"
#include "WizardRunFixture.h"

#include <QComboBox>
#include <QFileDialog>
#include <QPointer>

// The pages that fetch a list, a key or a file, in the program's own wizard with the test peers: the info request
// each sends, word for word, to the local service in a new run and to the cloud when a cloud-synchronised
// recognition is changed, what they show of the answers in each of their shapes, and the test read that follows.

namespace {

// The key has a blank at either end on purpose: the tests expect "key-ann" in the settings, so the
// blanks must be gone by then. The password is a distinctive word, so that a text search for it in
// the recorded traffic means something.
const TTestRedtailUser cRedtailUser{QStringLiteral("ann@firm"), QStringLiteral("Marker-Pass-7"),
                                    QStringLiteral(" key-ann ")};
const TTestRedtailUser cOtherRedtailUser{QStringLiteral("bob"), QStringLiteral("other-pass"),
                                         QStringLiteral("key-bob")};

// Adds the steps the list and key tests share. The helpers that assert return only from themselves
// on a fatal failure; the calling lambda goes on with its next line.
class ListAndKeyPagesRunTest : public WizardRunTest {
protected:
    // Hides the base's static function of the same name, so the base must be called here
    // explicitly. It runs once for each test suite built on this class, ListPagesRun included, and
    // adds the users to the one shared peer each time.
    static void SetUpTestSuite() {
        WizardRunTest::SetUpTestSuite();
        TTestRedtail::Shared().AddUser(cRedtailUser);
        TTestRedtail::Shared().AddUser(cOtherRedtailUser);
    }

    // Types aText into the edit aEdit of the visible page, replacing what it held.
    void Type(const QString& aEdit, const QString& aText) {
        // Works through key events, as a user's typing does, instead of setting the text.
        // Selecting all and deleting first matters for a second visit to a page: without it "bob"
        // would be added to the "ann@firm" already there.
        auto* edit = Visible()->findChild<QLineEdit*>(aEdit);
        ASSERT_NE(edit, nullptr) << aEdit.toStdString();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, aText);
    }

    // Next on the settings page; the local service's test read moves the run on.
    void NextAndReadLocally() {
        // Call it only with the settings page shown: on another step the wait would be met at once
        // and prove nothing.
        Next();
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }));
    }

    // The decoded text of the one aCommand the service received.
    QString Decoded(const QString& aCommand) const {
        // Also checks that the command came exactly once, so a repeated request fails the test
        // here. A test that expects two reads must take them from Commands itself. With no such
        // command the result is an empty string, which then fails the caller's comparison.
        const QList<QJsonObject> lines = Commands(aCommand);
        EXPECT_EQ(lines.size(), 1) << aCommand.toStdString();
        return lines.isEmpty() ? QString() : lines.first().value("Decoded").toString();
    }

    static QStringList Items(const QComboBox* aList) {
        QStringList items;
        for (int index = 0; index < aList->count(); ++index)
            items << aList->itemText(index);
        return items;
    }
};

// One data source whose settings page fetches something. Typed pairs an edit's object name with
// its text, in typing order. Request is only the start of the expected command and stops inside
// the Id, whose value is not compared.
struct TListCase {
    const char* Name;
    const char* Kind; // in the type page's list
    std::vector<std::pair<QString, QString>> Typed;
    const char* Button; // none: the page asks at once
    const char* Request;
    const char* Shown; // the list or edit that shows the answer
    // For a list, its entries in order; for an edit, one entry with the whole text. So "f200,f812"
    // is a single string here, not two.
    QStringList Expected;
};

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second testing::Test base.
class ListPagesRun : public ListAndKeyPagesRunTest, public testing::WithParamInterface<TListCase> {};

TEST_P(ListPagesRun, TheLocalServiceIsAskedWordForWordAndItsAnswerShown) {
    const TListCase& test = GetParam();
    StartService();
    StartController(true);
    SignInWithService();
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QString::fromLatin1(test.Kind));
        for (const auto& [edit, text] : test.Typed)
            Type(edit, text);
        // Where no button is named, typing alone must bring the answer. The check for a single
        // WizardGetInfo below then also means that the keystrokes in three edits led to one
        // request, not several.
        if (test.Button != nullptr)
            Click(Visible()->findChild<QPushButton*>(QString::fromLatin1(test.Button)));
        const QString shown = QString::fromLatin1(test.Shown);
        QStringList answer;
        // The answer arrives while events are processed, so the widget is read anew on each try.
        // The last reading stays outside the inner lambda for the failure message.
        ASSERT_TRUE(Until([&] {
            if (const auto* list = Visible()->findChild<QComboBox*>(shown))
                answer = Items(list);
            else
                answer = QStringList{Visible()->findChild<QLineEdit*>(shown)->text()};
            return answer == test.Expected;
        })) << answer.join(u',').toStdString();
        EXPECT_TRUE(Decoded(QStringLiteral("WizardGetInfo")).startsWith(QString::fromLatin1(test.Request)))
            << Decoded(QStringLiteral("WizardGetInfo")).toStdString();
        EXPECT_TRUE(Button("Button_Next")->isEnabled());
        NextAndReadLocally();
    });
    // The cloud's info address stays unused in a new run, and leaving the page causes exactly one
    // test read.
    EXPECT_TRUE(mCloud.Requests(QStringLiteral("/config/datasourceinfo")).empty());
    EXPECT_EQ(Commands(QStringLiteral("WizardGetData")).size(), 1);
}

// Each name tells the shape of the answer under test: array, array of objects, object or text. The
// names become part of the test names, where blanks are not allowed, so they differ from the Kind
// texts. Brightpearl's request holds none of the typed values, while the other three carry theirs.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ListPagesRun,
    testing::Values(
        TListCase{"BrightpearlArray",
                  "Brightpearl",
                  {{"Edit_Reference", "ref"}, {"Edit_Token", "tok"}, {"Edit_Account", "acc"}},
                  nullptr,
                  R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"Brightpearl",)"
                  R"("Request":{"Resource":"Domains"}},"Id":")",
                  "ComboBox_Domain",
                  {"eu1", "us2"}},
        TListCase{"KinabaseArrayOfObjects",
                  "Kinabase",
                  {{"Edit_AppId", "app"}, {"Edit_Secret", "sec"}},
                  "Button_GetAvailableCollections",
                  R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"Kinabase",)"
                  R"("Request":{"AppID":"app","Secret":"sec","Resource":"Collections"}},"Id":")",
                  "ComboBox_Collections",
                  {"Contacts (12 items)", "Leads"}},
        TListCase{"MondayObject",
                  "Monday",
                  {{"Edit_ApiToken", "tok"}, {"Edit_Domain", "acme"}},
                  "Button_GetBoards",
                  R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"Monday",)"
                  R"("Request":{"ApiToken":"tok","Domain":"acme","Resource":"Boards"}},"Id":")",
                  "ComboBox_Boards",
                  {"Sales", "Support"}},
        TListCase{"TheOfficeManagerText",
                  "The Office Manager",
                  {{"Edit_TenantApiGuid", "t"}, {"Edit_UserApiGuid", "u"}, {"Edit_Domain", "acme"}},
                  "Button_GetDefaultCustomPhoneFields",
                  R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"TheOfficeManager",)"
                  R"("Request":{"TenantApiGuid":"t","UserApiGuid":"u","Domain":"acme","Resource":"PhoneFields"}},)"
                  R"("Id":")",
                  "Edit_CustomPhoneFields",
                  {"f200,f812"}}),
    [](const testing::TestParamInfo<TListCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(ListAndKeyPagesRunTest, AChangedCloudSynchronisedMondayRecognitionAsksTheCloudAndKeepsItsBoard) {
    const QJsonObject recognition{
        {"ReplicatorId", "{R1}"},
        {"ApplicationName", "Boards"},
        {"Enabled", true},
        {"DatasourceType", "Monday"},
        {"CloudSync", true},
        {"DatasourceSettings", QJsonObject{{"ApiToken", "tok"}, {"Domain", "acme"}, {"BoardId", "222"}}}};
    // Set before signing in, since the recognition list is requested once the program is signed
    // in. The menu panel awaited below comes from this recognition.
    mCloud.SetRecognitions({QJsonDocument(recognition).toJson(QJsonDocument::Compact)});
    StartService();
    StartController(true);
    SignInWithService();
    ASSERT_TRUE(
        Until([] { return Window()->findChild<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel")) != nullptr; }));
    Trigger(QStringLiteral("MenuReplicatorPanel"));
    // Both cloud requests begin with this text. Their bodies are compared whole, as they carry no
    // changing Id.
    const QString prefix = QStringLiteral(R"({"TenantGuid":"%1","UserGuid":"%2","DatasourceType":"Monday",)")
                               .arg(mAccount.TenantGuid, mAccount.UserGuid);
    RunWizard(QStringLiteral("ActionReplicatorSourceInfo"), [&] {
        // The stored credentials are as typed: the button asks at once.
        Click(Visible()->findChild<QPushButton*>(QStringLiteral("Button_GetBoards")));
        auto* boards = Visible()->findChild<QComboBox*>(QStringLiteral("ComboBox_Boards"));
        ASSERT_TRUE(Until([&] { return boards->count() == 2; }));
        EXPECT_EQ(boards->currentText(), QStringLiteral("Support")) << "the stored board";
        Next();
        // Waits for the request itself: when this lambda returns, the fixture rejects a wizard
        // that is still open, so the read must have reached the cloud by then.
        ASSERT_TRUE(Until([this] { return !mCloud.Requests(QStringLiteral("/config/datasourcedata")).empty(); }));
    });
    const std::vector<TTestCloudRequest> infos = mCloud.Requests(QStringLiteral("/config/datasourceinfo"));
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(QString::fromUtf8(infos.front().Body),
              prefix + R"("DatasourceSettings":{"ApiToken":"tok","Domain":"acme"},"Info":"Boards"})");
    const std::vector<TTestCloudRequest> reads = mCloud.Requests(QStringLiteral("/config/datasourcedata"));
    ASSERT_EQ(reads.size(), 1u);
    // The read adds the BoardId that the info request leaves out. Nobody chose a board in the run,
    // so "222" shows that filling the list kept the stored choice.
    EXPECT_EQ(QString::fromUtf8(reads.front().Body),
              prefix + R"("DatasourceSettings":{"ApiToken":"tok","Domain":"acme","BoardId":"222"},"ReturnSize":50})");
    EXPECT_TRUE(Commands(QStringLiteral("WizardGetInfo")).isEmpty());
}

TEST_F(ListAndKeyPagesRunTest, RedtailSendsOnlyTheUserKeyAndThePasswordGoesNowhereElse) {
    StartService();
    StartController(true);
    SignInWithService();
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("Redtail"));
        Type(QStringLiteral("Edit_Username"), cRedtailUser.Username);
        Type(QStringLiteral("Edit_Password"), cRedtailUser.Password);
        NextAndReadLocally();
    });
    EXPECT_TRUE(
        Decoded(QStringLiteral("WizardGetData"))
            .startsWith(QStringLiteral(R"({"Command":"WizardGetData","Params":{"ReturnSize":50,)"
                                       R"("DatasourceType":"Redtail","DatasourceSettings":{"UserKey":"key-ann"}},)")))
        << Decoded(QStringLiteral("WizardGetData")).toStdString();
    // The password has only letters, digits and hyphens, which JSON does not escape, so a plain
    // search finds it in any of these texts. The three loops cover the service's record, the
    // uploaded log batches and the cloud's requests.
    for (const QJsonObject& line : Recorded(mRecord))
        EXPECT_FALSE(QJsonDocument(line).toJson().contains(cRedtailUser.Password.toUtf8()));
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        EXPECT_FALSE(batch.contains(cRedtailUser.Password.toUtf8()));
    for (const TTestCloudRequest& request : mCloud.Requests())
        EXPECT_FALSE(request.Body.contains(cRedtailUser.Password.toUtf8())) << request.Path.toStdString();
}

TEST_F(ListAndKeyPagesRunTest, RedtailSignedInAgainAsAnotherUserDropsThePagesOfTheFirst) {
    StartService();
    StartController(true);
    SignInWithService();
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("Redtail"));
        Type(QStringLiteral("Edit_Username"), cRedtailUser.Username);
        Type(QStringLiteral("Edit_Password"), cRedtailUser.Password);
        NextAndReadLocally();
        // Watched, not compared by address: a new page may take the memory of the old one.
        const QPointer<TWizardStepFrame> firstFields = Visible();
        Back();
        Type(QStringLiteral("Edit_Username"), cOtherRedtailUser.Username);
        Type(QStringLiteral("Edit_Password"), cOtherRedtailUser.Password);
        // Not NextAndReadLocally, because the step must be checked between the click and the
        // answer.
        Next();
        // The page waits for the second user's read; the fields page of the first is gone.
        EXPECT_EQ(Step(), eQuorvane2014ConfigurationStepDatasourceSettings);
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }));
        // Polled, so the old page may be deleted somewhat later than the step changes. Had it
        // stayed, the count below would be five.
        EXPECT_TRUE(Until([&] { return firstFields.isNull(); }));
        EXPECT_EQ(Pages<TWizardStepFrame>().size(), 4u) << "application, type, settings and one fields page";
        EXPECT_EQ(IdentifierValueArrayToJson(Pages<TWizardStepDataSourceSettingsFrame>().front()->DatasourceSettings()),
                  QStringLiteral(R"({"UserKey":"key-bob"})"));
    });
    const QList<QJsonObject> reads = Commands(QStringLiteral("WizardGetData"));
    ASSERT_EQ(reads.size(), 2);
    EXPECT_TRUE(reads.last().value("Decoded").toString().contains(R"("DatasourceSettings":{"UserKey":"key-bob"})"));
}

TEST_F(ListAndKeyPagesRunTest, PerfectViewAndDatevReadWithoutAnythingTyped) {
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("credentials.xml"));
    WriteTestFile(path, "<Credentials><ApiKey>k</ApiKey><DatabaseId>d</DatabaseId><UserId>u</UserId></Credentials>");
    StartService();
    StartController(true);
    SignInWithService();
    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("PerfectView Online"));
        // Must be queued before the click: the file dialog opens inside the click, and without an
        // answer waiting the fixture cancels it.
        AnswerDialog([&](QDialog& aDialog) {
            qobject_cast<QFileDialog*>(&aDialog)->selectFile(path);
            return static_cast<int>(QDialog::Accepted);
        });
        // The chosen file alone moves the run on.
        Click(Visible()->findChild<QPushButton*>(QStringLiteral("Button_ChooseFile")));
        ASSERT_TRUE(Until([this] { return Step() != eQuorvane2014ConfigurationStepDatasourceSettings; }));
    });
    // The JSON writes each slash of the path as \/, so /tmp/a becomes \/tmp\/a in the expected
    // text. The replacement works on a copy because it changes the string in place.
    EXPECT_TRUE(Decoded(QStringLiteral("WizardGetData"))
                    .contains(QStringLiteral(R"("DatasourceType":"perfectviewonline simple","DatasourceSettings":)"
                                             R"({"filename":"%1","apikey":"k","databaseid":"d","userid":"u"}})")
                                  .arg(QString(path).replace(u'/', QStringLiteral("\\/")))))
        << Decoded(QStringLiteral("WizardGetData")).toStdString();

    RunWizard(QStringLiteral("ActionAddReplicator"), [&] {
        Custom();
        ListKind(QStringLiteral("Datev"));
        NextAndReadLocally();
    });
    // The service's record spans both runs, so the Datev read is the second one and Decoded, which
    // expects a single command, would fail. Datev has no settings, yet the read carries an empty
    // object for them.
    ASSERT_TRUE(Until([this] { return Commands(QStringLiteral("WizardGetData")).size() == 2; }));
    EXPECT_TRUE(Commands(QStringLiteral("WizardGetData"))
                    .last()
                    .value("Decoded")
                    .toString()
                    .contains(QStringLiteral(R"("DatasourceType":"Datev","DatasourceSettings":{}})")));
}

} // namespace
