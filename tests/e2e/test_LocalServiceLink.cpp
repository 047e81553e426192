/*
 * Drives the tool's controller, which runs in this process, against a separate local service
 * program and a test cloud, and checks what each side sent, received and logged. Wizard events and
 * pool messages go through the controller over the pipe to the service or as web requests to the
 * cloud, and the answers to data and info requests come back as text in mWizard->Responses. The
 * assertions read the service's recorded commands, the cloud's recorded requests and the lines of
 * the log window. Instruct changes how a running service behaves, so it has to follow
 * StartService. Results that arrive later are awaited with Until before they are read.
 */
#include "LocalServiceLinkFixture.h"

#include <QScopeGuard>

// The tool's link with the local service as it runs: the controller with its own windows and codec, the test cloud,
// and signed (or wrongly signed) copies of the test local service; the wizard and the data-source pool record.

namespace {

TEST_F(LocalServiceLinkTest, AStartingServiceIsToldPlainlyWhoseExtraPassToFetch) {
    // The controller is up before the service here, so the message has to be prompted by the
    // service's start and not by the controller's.
    StartController();
    StartService();

    const QList<QJsonObject> extraPass = WaitForCommands(QStringLiteral("extrapass"));
    ASSERT_EQ(extraPass.size(), 1);
    EXPECT_EQ(extraPass.first().value("Message").toString(), ExtraPassMessage());
    // The controller lives in the test process, so the process named to the service is the test's
    // own. A missing field would read as 0, which is no process id of ours.
    EXPECT_EQ(extraPass.first().value("ProcessId").toInteger(), ::getpid());
}

TEST_F(LocalServiceLinkTest, EverySignInKeysTheLinkAnewAndHandsTheServiceTheTypedPassword) {
    StartService();
    StartController();
    SignInWithService();
    const QString firstPass = StoredExtraPass();
    EXPECT_EQ(firstPass.size(), 38);
    const QList<QJsonObject> signIns = WaitForCommands(QStringLiteral("SignIn"));
    ASSERT_EQ(signIns.size(), 1);
    EXPECT_EQ(signIns.first().value("Password").toString(), mAccount.Password);
    // Decoded holds the command as JSON text, and its Params carry the password in the protected
    // form that crossed the pipe. A parse failure or a missing key at any step ends in an empty
    // string, not in an error.
    const QString protectedPassword = QJsonDocument::fromJson(signIns.first().value("Decoded").toString().toUtf8())
                                          .object()
                                          .value("Params")
                                          .toObject()
                                          .value("Password")
                                          .toString();
    // An empty string is contained in every line, so without this stop the log check below would
    // fail on each line for the wrong reason.
    ASSERT_FALSE(protectedPassword.isEmpty());

    SignOut();
    SignInWithService();
    EXPECT_NE(StoredExtraPass(), firstPass);
    // The count covers the whole record: one command from the first sign-in and one from the
    // second.
    EXPECT_EQ(WaitForCommands(QStringLiteral("SignIn"), 2).size(), 2);

    // What the service still protects with the first pass cannot be read any more.
    ASSERT_EQ(Instruct({{"Send", cShowLogs}, {"Pass", firstPass}}), "ok");
    // This event comes under the current pass and opens the window that LogLines reads. The one
    // sent just before under the first pass must leave no line, hence the count of exactly 1
    // below.
    ShowLogs();
    const QStringList lines = LogLines();
    EXPECT_EQ(lines.count(QStringLiteral(R"([PIPE RX] {"Event":"ShowLogs"})")), 1);
    // Both sign-ins must be logged, each with its password masked. The count fails if a line is
    // missing as well as if its mask is.
    const qsizetype signInLines = std::count_if(lines.begin(), lines.end(), [](const QString& aLine) {
        return aLine.startsWith(QStringLiteral(R"([PIPE TX] {"Command":"SignIn")")) &&
               aLine.contains(QStringLiteral(R"("Password":"********")"));
    });
    EXPECT_EQ(signInLines, 2);
    // Neither the typed nor the protected password may show in any line, whatever its kind.
    // Comparing only the first 40 characters of the protected one also catches a line that cuts
    // the value short.
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(mAccount.Password)) << line.toStdString();
        EXPECT_FALSE(line.contains(protectedPassword.left(40))) << line.toStdString();
    }

    mController->Stop();
    // The unreadable message is kept out of the window but must leave a trace in the logs that
    // reach the cloud. It may be in any batch and may arrive late, so each try searches all
    // batches again.
    ASSERT_TRUE(Until([this] {
        for (const QByteArray& batch : mCloud.BulkLogBatches())
            if (batch.contains("Empty decoded pipe message. OriginalMessage="))
                return true;
        return false;
    }));
}

TEST_F(LocalServiceLinkTest, ShowLogsOpensOneWindowWithEveryEarlierLineInOrder) {
    StartService();
    StartController();
    SignInWithService();
    ShowLogs();
    ASSERT_EQ(Instruct({{"Send", cShowLogs}}), "ok");
    // Four lines predate the window: extra pass, request for sign-in data, sign-in and its
    // response. The two ShowLogs events make six. Stopping here on fewer lines also keeps the
    // indexed reads below within the list.
    ASSERT_TRUE(Until([] { return LogLines().size() == 6; })) << LogLines().join('\n').toStdString();

    // The second ShowLogs event is logged like the first but must not open a second window.
    EXPECT_EQ(LogWindows().size(), 1);
    const QStringList lines = LogLines();
    const QStringList starts{"[PIPE TX] " + ExtraPassMessage(),
                             R"([PIPE RX] {"Event":"sendsignindata"})",
                             R"([PIPE TX] {"Command":"SignIn","Params":{"Username":")" + mAccount.Username,
                             R"([PIPE RX] {"Response":"SignInResponse","Result":{"Username":")" + mAccount.Username,
                             R"([PIPE RX] {"Event":"ShowLogs"})",
                             R"([PIPE RX] {"Event":"ShowLogs"})"};
    // Only the beginnings are compared, index by index, which proves the order while leaving the
    // rest of the longer sign-in lines open.
    for (qsizetype index = 0; index < starts.size(); ++index)
        EXPECT_TRUE(lines.at(index).startsWith(starts.at(index))) << lines.at(index).toStdString();
}

TEST_F(LocalServiceLinkTest, SignOutReachesTheServiceBeforeTheSignInFormShows) {
    StartService();
    StartController();
    SignInWithService();
    // Starts as false, so the test also fails if the form never shows and the watcher's callback
    // never runs.
    bool recordedBeforeShown = false;
    TFirstShow watcher([&] {
        // The tool's thread waits here: a sign-out sent after the form shows could not be in the record yet.
        recordedBeforeShown =
            PollUntil([&] { return !Commands(QStringLiteral("SignOut")).isEmpty(); }, QDeadlineTimer(TestMs(10000)));
    });
    // Installed only after the sign-in, so that the show being watched is the one the sign-out
    // causes, not an earlier one.
    LoginForm()->installEventFilter(&watcher);
    SignOut();
    LoginForm()->removeEventFilter(&watcher);
    EXPECT_TRUE(recordedBeforeShown);
}

TEST_F(LocalServiceLinkTest, ThePoolsMessagesReachTheServiceWhichKeepsAndForgetsLocalSettings) {
    StartService();
    StartController();
    SignInWithService();
    ShowLogs();
    // Returns the message so that the caller can compare it with what the service received. The
    // check inside is an EXPECT because a fatal ASSERT cannot be used in a function that returns a
    // value.
    const auto send = [this](const QString& aId, const QString& aSettings) {
        const QString message = TZARNApi::SetDatasourceSettingsLocalMessage(aId, aSettings);
        EXPECT_TRUE(mPool->SendToCrmConnector(nullptr, message));
        return message;
    };
    // Four sends follow: {A} is stored, {B} is stored, {A} is replaced and {B} is dropped. The
    // service should report [A], then [A,B], again [A,B], and finally [A]. A replacement that
    // added a second {A} would show in the third report.
    const QString first = send(QStringLiteral("{A}"), QStringLiteral(R"({"Sheet":"One"})"));
    send(QStringLiteral("{B}"), QStringLiteral(R"({"Sheet":"Two"})"));
    send(QStringLiteral("{A}"), QStringLiteral(R"({"Sheet":"Three"})"));
    // Without settings the recognition's are forgotten.
    send(QStringLiteral("{B}"), QString());
    ASSERT_TRUE(Until([] {
        return LogLines().filter(QStringLiteral(R"([PIPE RX] {"Event":"LocalDatasourceSettings")")).size() == 4;
    }));
    // The service must decode exactly the text the pool was given, with the settings readable to
    // it although the log window masks them.
    EXPECT_EQ(WaitForCommands(QStringLiteral("SetDatasourceSettingsLocal"), 4).first().value("Decoded").toString(),
              first);
    // The settings appear masked, so the reports show which recognitions are kept but cannot tell
    // sheet One from sheet Three.
    const QString kept = QStringLiteral(R"({"IntegrationGuid":"%1","DatasourceSettings":"********"})");
    EXPECT_EQ(LogLines().filter(QStringLiteral(R"([PIPE RX] {"Event":"LocalDatasourceSettings")")),
              (QStringList{R"([PIPE RX] {"Event":"LocalDatasourceSettings","Result":[)" + kept.arg("{A}") + "]}",
                           R"([PIPE RX] {"Event":"LocalDatasourceSettings","Result":[)" + kept.arg("{A}") + ',' +
                               kept.arg("{B}") + "]}",
                           R"([PIPE RX] {"Event":"LocalDatasourceSettings","Result":[)" + kept.arg("{A}") + ',' +
                               kept.arg("{B}") + "]}",
                           R"([PIPE RX] {"Event":"LocalDatasourceSettings","Result":[)" + kept.arg("{A}") + "]}"}));
}

struct TRefusedServiceCase {
    const char* Name;
    // A pointer to member, so the path is looked up when the test runs and not when the parameters
    // are listed.
    QString LocalServiceCopies::*Program;
    // Its service table entry names the signed program.
    bool ClaimsTheSignedProgram;
    // The exact text expected after the failure prefix in the log line, up to the end of that
    // line.
    const char* Error;
};

class RefusedService : public LocalServiceLinkTest, public testing::WithParamInterface<TRefusedServiceCase> {};

TEST_P(RefusedService, GetsNothingAndIsNotHeard) {
    const TRefusedServiceCase& test = GetParam();
    // Signing in before the refused service starts means that a valid pass is already stored, so
    // only the program's signature can be the reason for refusing it.
    StartController();
    SignIn();
    StartService(LocalServiceCopies::Get().*test.Program);
    // The entry is read back and only its PathName changed, so this has to come after
    // StartService. The process that runs stays the unsigned copy, and the case expects the same
    // error as the plain unsigned one: the claimed path must not count.
    if (test.ClaimsTheSignedProgram) {
        const QString entryPath = TStandInTestInstallation::Get().ServiceTableDirectory() + "/ZarnService.json";
        QJsonObject entry = QJsonDocument::fromJson(ReadTestFile(entryPath)).object();
        entry.insert("PathName", '"' + LocalServiceCopies::Get().mSigned + '"');
        WriteTestFile(entryPath, QJsonDocument(entry).toJson());
    }

    // Its events are dropped, even under the right pass.
    ASSERT_EQ(Instruct({{"Send", cShowLogs}, {"Pass", StoredExtraPass()}}), "ok");
    mWizard->Events.OnDatasourceRequestData(nullptr, QStringLiteral("excel"), QStringLiteral("r1"),
                                            Settings(QStringLiteral("Customers")), 5, false);
    ASSERT_TRUE(Until([this] { return !mWizard->Responses.isEmpty(); }));
    // The wizard gets an answer even though nothing was sent: the request's own id, the failure
    // text and no result.
    EXPECT_EQ(mWizard->Responses, QStringList{"data r1 [" + cSendFailure + "] none"});
    EXPECT_TRUE(LogWindows().isEmpty());
    // The service's record is empty, so not even the extra pass message was delivered to it.
    EXPECT_TRUE(Recorded(mRecord).isEmpty());

    // A service that is accepted shows in the log window why the send failed, and that nothing was heard.
    StartService();
    // Wait until the accepted service has been sent the extra pass message before asking it to
    // show the logs.
    WaitForCommands(QStringLiteral("extrapass"));
    ShowLogs();
    const QStringList lines = LogLines();
    // The list's contains compares whole lines. The error "was not codesigned" therefore does not
    // match the longer "was not codesigned with the right certificate", and the cases stay
    // distinct.
    EXPECT_TRUE(lines.contains(QStringLiteral("[PIPE TX FAILED E=") + test.Error)) << lines.join('\n').toStdString();
    // The single event is from the accepted service. Had the refused one been heard, there would
    // be two.
    EXPECT_EQ(lines.count(QStringLiteral(R"([PIPE RX] {"Event":"ShowLogs"})")), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, RefusedService,
    testing::Values(TRefusedServiceCase{"OtherSigner", &LocalServiceCopies::mOtherSigner, false,
                                        "Pipe error: FileName was not codesigned with the right certificate"},
                    TRefusedServiceCase{"Unsigned", &LocalServiceCopies::mUnsigned, false,
                                        "Pipe error: FileName was not codesigned"},
                    TRefusedServiceCase{"ThisUsersProgramClaimingTheSignedPath", &LocalServiceCopies::mUnsigned, true,
                                        "Pipe error: FileName was not codesigned"}),
    [](const testing::TestParamInfo<TRefusedServiceCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(LocalServiceLinkTest, AServiceThatNeverAnswersFailsTheSendWithinSixSeconds) {
    StartService();
    StartController();
    SignInWithService();
    // Each send first checks the service's signature, which a sanitized build takes its time for: the same send
    // answered at once shows how long.
    QElapsedTimer clock;
    // Times the handler call alone, since the send happens within it. Waiting for the response
    // comes after the reading and is not counted.
    clock.start();
    mWizard->Events.OnDatasourceRequestData(nullptr, QStringLiteral("excel"), QStringLiteral("r1"),
                                            Settings(QStringLiteral("Customers")), 5, false);
    const qint64 answered = clock.elapsed();
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 1; }));
    ASSERT_EQ(Instruct({{"Silent", true}}), "ok");

    clock.restart();
    mWizard->Events.OnDatasourceRequestData(nullptr, QStringLiteral("excel"), QStringLiteral("r2"),
                                            Settings(QStringLiteral("Customers")), 5, false);
    // Subtracting the answered send leaves the time spent waiting for the silent service. If the
    // first call took 300 ms and the limit is 6000 ms, the second has to return in less than 6300
    // ms.
    EXPECT_LT(clock.elapsed() - answered, TestMs(6000));
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 2; }));
    EXPECT_EQ(mWizard->Responses.last(), "data r2 [" + cSendFailure + "] none");
}

struct TStateBarCase {
    const char* Name;
    bool Service;
    // Matters only when Service is true; without a service there is nothing to instruct.
    bool ServiceSignsIn;
    const char* Text;
};

class StateBar : public LocalServiceLinkTest, public testing::WithParamInterface<TStateBarCase> {};

TEST_P(StateBar, ReadsTheServicesState) {
    if (GetParam().Service)
        StartService();
    // The answer to SignIn has to be changed while the service runs but before the controller
    // starts, or the sign-in could already have been answered normally.
    if (GetParam().Service && !GetParam().ServiceSignsIn) {
        ASSERT_EQ(Instruct({{"Answer", "SignIn"}, {"With", QJsonValue::Null}}), "ok");
    }
    StartController();
    SignIn();
    // A new sign-in is given a few seconds before the service counts as not signed in.
    EXPECT_TRUE(Until([this] { return StateBarText() == GetParam().Text; })) << StateBarText().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    States, StateBar,
    testing::Values(TStateBarCase{"NotInstalled", false, false, "The Zarn Synchronization Service is not installed"},
                    TStateBarCase{"NotSignedIn", true, false, "The Zarn Synchronization Service is not signed in"},
                    TStateBarCase{"RunningOk", true, true, "The Zarn Synchronization Service is running ok"}),
    [](const testing::TestParamInfo<TStateBarCase>& aInfo) { return std::string(aInfo.param.Name); });

// Where systemd runs and the service has no entry in the table, the window shows its unit's state, read through the
// installation's systemctl, here one that takes 50 ms, off the window's thread.
TEST_F(LocalServiceLinkTest, TheStateBarShowsTheStateOfTheServicesSystemdUnit) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString systemctl = folder.filePath(QStringLiteral("systemctl"));
    // Stands in for systemctl and prints the same two properties whatever its arguments. The
    // doubled backslashes leave the \n for the shell's printf to turn into line ends.
    WriteTestFile(systemctl, "#!/bin/sh\nsleep 0.05\nprintf 'ActiveState=activating\\nLoadState=loaded\\n'\n");
    // A newly written file is not executable, and without the owner's execute right the script
    // could not be started.
    QFile::setPermissions(systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString previous = qEnvironmentVariable("QUORVANE_CONFIG");
    const QString settings = folder.filePath(QStringLiteral("quorvane.ini"));
    // The previous settings are copied in front of the new section, so everything else about the
    // test installation stays as it was. The marker is the temporary folder, a path that exists
    // whatever the machine itself runs.
    WriteTestFile(settings, ReadTestFile(previous) + "\n[Services]\nSystemctl=\"" + systemctl.toUtf8() +
                                "\"\nSystemdMarker=\"" + folder.path().toUtf8() + "\"\n");
    qputenv("QUORVANE_CONFIG", QFile::encodeName(settings));
    // Runs on every way out, a failed assertion included. The controller goes first, while the
    // variable still names these settings. The guard is declared after the folder and so is
    // destroyed before it, which means the script outlives the controller.
    const auto restore = qScopeGuard([&] {
        mController.reset();
        qputenv("QUORVANE_CONFIG", QFile::encodeName(previous));
    });
    StartController();
    SignIn();
    EXPECT_TRUE(Until([this] { return StateBarText() == "The Zarn Synchronization Service is starting"; }))
        << StateBarText().toStdString();
}

struct TRoutingCase {
    const char* Name;
    // The pool's list that holds the kind; none: an ordinary local kind.
    QStringList TRecordingDatasourcePool::*Kinds;
    // The flag the wizard passes with each request.
    bool CloudSync;
    // Where the requests are expected to arrive: true for the cloud, false for the local service.
    bool Cloud;
};

class Routing : public LocalServiceLinkTest, public testing::WithParamInterface<TRoutingCase> {};

TEST_P(Routing, TestReadsAndInfoRequestsGoWhereTheKindIsRead) {
    const TRoutingCase& test = GetParam();
    const QString kind = QStringLiteral("demo kind");
    StartService();
    StartController();
    // With a null pointer the kind is put in no list, which makes it an ordinary local kind.
    if (test.Kinds != nullptr)
        (mPool->*test.Kinds) << kind;
    SignInWithService();

    mWizard->Events.OnDatasourceRequestData(nullptr, kind, QStringLiteral("r1"), Settings(QStringLiteral("Customers")),
                                            2, test.CloudSync);
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 1; }));
    mWizard->Events.OnDatasourceRequestInfo(nullptr, kind, QStringLiteral("i1"), Settings(QStringLiteral("Customers")),
                                            QStringLiteral("Tables"), test.CloudSync);
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 2; }));
    // Both destinations give the same answer, so the responses alone cannot show the route. The
    // recorded requests and commands below do.
    EXPECT_EQ(mWizard->Responses, (QStringList{"data r1 [] " + DemoReadResult(QStringLiteral("Customers"), 2),
                                               "info i1 [] " + cDemoInfoResult}));

    const std::vector<TTestCloudRequest> reads = mCloud.Requests(QStringLiteral("/config/datasourcedata"));
    const std::vector<TTestCloudRequest> infos = mCloud.Requests(QStringLiteral("/config/datasourceinfo"));
    // Checks that one side got exactly one request of each sort and the other none. These are
    // fatal because the reads of the first entry below need a filled list.
    ASSERT_EQ(reads.size(), test.Cloud ? 1u : 0u);
    ASSERT_EQ(infos.size(), test.Cloud ? 1u : 0u);
    ASSERT_EQ(Commands(QStringLiteral("WizardGetData")).size(), test.Cloud ? 0 : 1);
    ASSERT_EQ(Commands(QStringLiteral("WizardGetInfo")).size(), test.Cloud ? 0 : 1);
    // The cloud is told the tenant and user in each body, while the pipe commands below carry
    // neither. The texts are compared whole, so the order of the keys counts too.
    const QString prefix = QStringLiteral(R"({"TenantGuid":"%1","UserGuid":"%2","DatasourceType":"demo kind",)"
                                          R"("DatasourceSettings":{"Sheet":"Customers"},)")
                               .arg(mAccount.TenantGuid, mAccount.UserGuid);
    if (test.Cloud) {
        EXPECT_EQ(QString::fromUtf8(reads.front().Body), prefix + R"("ReturnSize":2})");
        EXPECT_EQ(QString::fromUtf8(infos.front().Body), prefix + R"("Info":"Tables"})");
    } else {
        // The pipe command carries the wizard's request id as Id. For an info request the wanted
        // resource is merged into the settings under Request, where the cloud body keeps it apart
        // as Info.
        EXPECT_EQ(Commands(QStringLiteral("WizardGetData")).first().value("Decoded").toString(),
                  R"({"Command":"WizardGetData","Params":{"ReturnSize":2,"DatasourceType":"demo kind",)"
                  R"("DatasourceSettings":{"Sheet":"Customers"}},"Id":"r1"})");
        EXPECT_EQ(Commands(QStringLiteral("WizardGetInfo")).first().value("Decoded").toString(),
                  R"({"Command":"WizardGetInfo","Params":{"DatasourceType":"demo kind",)"
                  R"("Request":{"Sheet":"Customers","Resource":"Tables"}},"Id":"i1"})");
    }
}

// The flag decides only for a kind in CloudMethods: true leads to the cloud, false to the service.
// LiveSearch and CloudOnly kinds go to the cloud even with false, and a kind in no list stays
// local even with true.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Routing,
    testing::Values(TRoutingCase{"LiveSearch", &TRecordingDatasourcePool::LiveSearch, false, true},
                    TRoutingCase{"CloudMethodWithCloudSync", &TRecordingDatasourcePool::CloudMethods, true, true},
                    TRoutingCase{"CloudMethodWithoutCloudSync", &TRecordingDatasourcePool::CloudMethods, false, false},
                    TRoutingCase{"CloudOnlyWithoutCloudSync", &TRecordingDatasourcePool::CloudOnly, false, true},
                    TRoutingCase{"LocalKindWithCloudSync", nullptr, true, false}),
    [](const testing::TestParamInfo<TRoutingCase>& aInfo) { return std::string(aInfo.param.Name); });

TEST_F(LocalServiceLinkTest, EachCloudReadIsAnsweredToItsOwnRequest) {
    const QString kind = QStringLiteral("cloud kind");
    StartController();
    mPool->CloudOnly << kind;
    SignIn();

    // Both reads are issued before either answer is awaited. They differ in sheet and size, 1 and
    // 3, so an answer given to the wrong id would show.
    mWizard->Events.OnDatasourceRequestData(nullptr, kind, QStringLiteral("r1"), Settings(QStringLiteral("First")), 1,
                                            false);
    mWizard->Events.OnDatasourceRequestData(nullptr, kind, QStringLiteral("r2"), Settings(QStringLiteral("Second")), 3,
                                            false);
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 2; }));
    EXPECT_EQ(mWizard->Responses, (QStringList{"data r1 [] " + DemoReadResult(QStringLiteral("First"), 1),
                                               "data r2 [] " + DemoReadResult(QStringLiteral("Second"), 3)}));

    // A reply that is no JSON object brings no result.
    TTestCloudReply garbage;
    garbage.Body = "no JSON";
    mCloud.AddReply(garbage);
    mWizard->Events.OnDatasourceRequestData(nullptr, kind, QStringLiteral("r3"), Settings(QStringLiteral("Third")), 1,
                                            false);
    ASSERT_TRUE(Until([this] { return mWizard->Responses.size() == 3; }));
    // The brackets are empty because the request itself did not fail. This sets it apart from a
    // failed send, which puts its failure text there.
    EXPECT_EQ(mWizard->Responses.last(), QStringLiteral("data r3 [] none"));
}

TEST_F(LocalServiceLinkTest, WithoutTheServiceALocalRequestFailsInTheNextPass) {
    StartController();
    SignIn();
    for (const bool data : {true, false}) {
        // Each round compares the whole list, so the answer of the round before has to go.
        mWizard->Responses.clear();
        if (data)
            mWizard->Events.OnDatasourceRequestData(nullptr, QStringLiteral("excel"), QStringLiteral("r1"),
                                                    Settings(QStringLiteral("Customers")), 5, false);
        else
            mWizard->Events.OnDatasourceRequestInfo(nullptr, QStringLiteral("excel"), QStringLiteral("i1"),
                                                    Settings(QStringLiteral("Customers")), QStringLiteral("Tables"),
                                                    false);
        // One pass of the event loop in place of Until: without a service the failure must be
        // there at once, not after a timeout.
        QCoreApplication::processEvents();
        EXPECT_EQ(mWizard->Responses, QStringList{(data ? "data r1 [" : "info i1 [") + cSendFailure + "] none"});
    }
}

TEST_F(LocalServiceLinkTest, TheIntegrationBackEndKeepsWhatIsPostedAndItsFailureReachesThePage) {
    StartController();
    SignIn();
    const QString controller = QStringLiteral("hubspot/settings?portal=7");
    // Nothing has been posted yet, and the back end answers that with an empty object.
    EXPECT_EQ(mWizard->Events.OnGetCrmData(nullptr, controller), QStringLiteral("{}"));
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("Pipeline"), QStringLiteral("Sales"));
    EXPECT_EQ(mWizard->Events.OnPostCrmData(nullptr, controller, settings), QStringLiteral(R"({"Pipeline":"Sales"})"));
    EXPECT_EQ(mWizard->Events.OnGetCrmData(nullptr, controller), QStringLiteral(R"({"Pipeline":"Sales"})"));
    const std::vector<TTestCloudRequest> requests = mCloud.Requests(QStringLiteral("/crm/hubspot/settings"));
    // Get, post and get again make three, with the post at index 1. The requests are found by path
    // alone, as the query part of the controller string is recorded separately.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].Method, QStringLiteral("POST"));
    EXPECT_EQ(requests[1].Query, QStringLiteral("portal=7"));
    EXPECT_TRUE(requests[1].Header("Authorization").startsWith(QStringLiteral("Bearer ")));

    mCloud.FailNextRequests(1);
    try {
        mWizard->Events.OnGetCrmData(nullptr, controller);
        // Reached only if the call returns normally; without it, a swallowed failure would let the
        // test pass.
        ADD_FAILURE() << "a failed request must raise";
    } catch (const std::exception& aFailure) {
        // The exception has to cross the event handler with its text intact: the back end's
        // message first, then the status and code.
        EXPECT_STREQ(aFailure.what(), "failing as told (Status=ProtocolError, Code=Internal Server Error)");
    }
}

} // namespace
