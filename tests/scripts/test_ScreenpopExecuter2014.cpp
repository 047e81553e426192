/*
 * Checks how a script record is filled in with call and recognition values and how it is then run
 * as a web page, a program or a macro library. The usual path is ScriptOfKind,
 * PrepareScriptRecord, which writes into the record and also notes the values in it, and
 * ExecutePopup, which returns a text for the user or an empty one. The fixtures build on each
 * other: the first only compares filled-in records, the second adds the file that the opener
 * writes and a local test cloud, and the third adds a macro folder, signed libraries and the log.
 * The last tests run scripts from screen-pop addresses, partly in a second process of this same
 * program. What a test starts from outside its fixture, such as the opened file, has to be reset
 * before it is read again.
 */
#include "Unit_ScreenpopExecuter2014.h"

#include "../EventLoopTestSupport.h"
#include "../ScopedSettingsFile.h"
#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "../TestTime.h"
#include "TestCloud.h"
#include "TestInstallation.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_DialogService.h"
#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_ResponsiveWait.h"
#include "Unit_Shell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <optional>

namespace {

using TScript = TQuorvane2014CommunicationReplicatorScriptRecord;
using TValues = TQuorvane2014CommunicationIdentifierValueRecordArray;

// The kind is set after InitScriptRecord, so the initialisation cannot undo it.
TScript ScriptOfKind(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType) {
    TScript script;
    InitScriptRecord(script);
    script.ScriptType = aType;
    return script;
}

TQuorvane2014CommunicationReplicatorDatasourceFieldRecord Field(const QString& aLabel, const QString& aType) {
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.FieldType = aType;
    return field;
}

// ---- Filling in the values ----------------------------------------------------------------------------------

class PrepareScriptRecordTest : public ::testing::Test {
protected:
    // The script is taken by value: PrepareScriptRecord changes its argument in place, and the
    // caller keeps its own template.
    TScript Prepared(TScript aScript, const TValues& aRecognition, const TValues& aCall = {},
                     const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields = {}) {
        mExecuter.PrepareScriptRecord(aScript, aRecognition, aCall, aFields);
        return aScript;
    }
    QString WebPage(const QString& aTemplate, const TValues& aRecognition, const TValues& aCall = {},
                    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields = {}) {
        TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
        script.WebPage = aTemplate;
        return Prepared(script, aRecognition, aCall, aFields).WebPage;
    }

    // These tests only fill in records and run none, so nothing is fetched from this address.
    TScreenpopExecuter2014 mExecuter{QStringLiteral("https://127.0.0.1:1/files/")};
};

TEST_F(PrepareScriptRecordTest, WebAddressesGetValuesPercentEncoded) {
    // In the first case "$(company)" finds the value "Company" whatever the case of its letters,
    // and "A&B Ltd" becomes "A%26B%20Ltd", so the "&" cannot begin another query parameter. Other
    // characters are encoded by their UTF-8 bytes: the euro sign gives the three bytes E2 82 AC. A
    // value that begins with a web scheme, in either case, goes in unchanged, blank included,
    // whereas "a/b" has its slash encoded.
    const struct {
        const char* mTemplate;
        const char* mValue;
        const char* mResult;
    } cases[] = {
        {"find?q=$(company)", "A&B Ltd", "find?q=A%26B%20Ltd"},
        {"q=$(Company)", "€", "q=%E2%82%AC"},
        {"q=$(Company)", "Müller & Söhne", "q=M%C3%BCller%20%26%20S%C3%B6hne"},
        {"q=$(Company)", "é ÿ", "q=%C3%A9%20%C3%BF"},
        {"q=$(Company)", "😀~-._", "q=%F0%9F%98%80~-._"},
        {"$(Company)", "HTTP://x y/?a=b", "HTTP://x y/?a=b"},
        {"$(Company)$(Company)", "a/b", "a%2Fba%2Fb"},
    };
    for (const auto& webCase : cases)
        EXPECT_EQ(WebPage(QString::fromUtf8(webCase.mTemplate),
                          {{QStringLiteral("Company"), QString::fromUtf8(webCase.mValue)}}),
                  QString::fromUtf8(webCase.mResult))
            << webCase.mTemplate << " " << webCase.mValue;
    // A lone surrogate, also one at the end, is the replacement character.
    EXPECT_EQ(WebPage(QStringLiteral("q=$(Company)"),
                      {{QStringLiteral("Company"), QString(QChar(0xDC00)) + u'a' + QChar(0xD83D)}}),
              QStringLiteral("q=%EF%BF%BDa%EF%BF%BD"));
    // A field of the address type goes in unchanged whatever it begins with; only "Uri" in exactly that case is one.
    const TValues site{{QStringLiteral("Site"), QStringLiteral("crm.example/contact?id=7 8")}};
    // The marker says "site", the value "Site" and the field "SITE": labels match without regard
    // to case, unlike the type.
    EXPECT_EQ(
        WebPage(QStringLiteral("https://$(site)"), site, {}, {Field(QStringLiteral("SITE"), QStringLiteral("Uri"))}),
        QStringLiteral("https://crm.example/contact?id=7 8"));
    EXPECT_EQ(
        WebPage(QStringLiteral("https://$(site)"), site, {}, {Field(QStringLiteral("Site"), QStringLiteral("uri"))}),
        QStringLiteral("https://crm.example%2Fcontact%3Fid%3D7%208"));
    // Call fields are always encoded.
    EXPECT_EQ(WebPage(QStringLiteral("q=#(Caller number)"), {},
                      {{QStringLiteral("Caller number"), QStringLiteral("http://+31 20")}}),
              QStringLiteral("q=http%3A%2F%2F%2B31%2020"));
}

// Uses the call without datasource fields. The value looks like an address, but nothing declares
// it one, so its slash and blank are encoded.
TEST_F(PrepareScriptRecordTest, WithoutDatasourceFieldsNoFieldIsAnAddress) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://$(Site)");
    mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Site"), QStringLiteral("crm.example/a b")}},
                                  {{QStringLiteral("Caller number"), QStringLiteral("0123")}});
    EXPECT_EQ(script.WebPage, QStringLiteral("https://crm.example%2Fa%20b"));
    // The values themselves are stored in the record too, which is where a macro gets them from
    // when the script is run.
    EXPECT_EQ(script.RecognitionFields.size(), 1u);
    EXPECT_EQ(script.CallFields.size(), 1u);
}

TEST_F(PrepareScriptRecordTest, MarkersAreFilledInOnePass) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationCaption = QStringLiteral("$(Company)");
    // "$(x #(y)" is one marker: it runs from "$(" to the first ")", so its name is "x #(y". No
    // such value exists and it is removed, as "$(gone)" is, which explains the double blanks in
    // the expected text.
    script.ApplicationExePath =
        QStringLiteral("/opt/crm/#(CALLER NUMBER) $(gone) #(unknown) $(x #(y) #(Device name) $(open");
    script.KeyStrokes = {{0, 185, QStringLiteral("$(Company)")}, {0, 193, QStringLiteral("#(Caller number)")}};
    // The value contains the text of two markers, one for a call field that does exist. A second
    // pass over the result would put that field's content into the text.
    const TValues recognition{{QStringLiteral("Company"), QStringLiteral("Acme #(UserApiSettings) $(Company)")}};
    const TValues call{{QStringLiteral("Caller number"), QStringLiteral("+31 20")},
                       {QStringLiteral("UserApiSettings"), QStringLiteral("secret")}};
    const TScript prepared = Prepared(script, recognition, call);
    // The caption belongs to finding a window and is not filled in for this kind of script.
    EXPECT_EQ(prepared.ApplicationCaption, QStringLiteral("$(Company)"));
    // Known call field without encoding, an unknown recognition marker removed, "$(" without ")" and an unknown call
    // marker kept.
    EXPECT_EQ(prepared.ApplicationExePath, QStringLiteral("/opt/crm/+31 20  #(unknown)  #(Device name) $(open"));
    // A value is never searched for markers.
    EXPECT_EQ(prepared.KeyStrokes[0].ExtraValue, QStringLiteral("Acme #(UserApiSettings) $(Company)"));
    EXPECT_EQ(prepared.KeyStrokes[1].ExtraValue, QStringLiteral("+31 20"));
    EXPECT_EQ(prepared.RecognitionFields.size(), 1u);
    EXPECT_EQ(prepared.CallFields.size(), 2u);
}

// The line is split into arguments first and filled in afterwards, so quotes and blanks in a value
// cannot create further arguments. The value with the quotes stays one argument, whether its
// marker stood in quotes or not. In the last argument three quotes in a row stand for one quote
// character, which gives: a "0 1.
TEST_F(PrepareScriptRecordTest, EachArgumentIsFilledInByItself) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationArguments = QStringLiteral(
        "/contact \"$(Company)\" $(Company) --number=#(Caller number) \"\" \"a \"\"\"#(Caller number)\"");
    const TScript prepared = Prepared(script, {{QStringLiteral("Company"), QStringLiteral("x\" --evil \"y")}},
                                      {{QStringLiteral("Caller number"), QStringLiteral("0 1")}});
    // An empty argument stays one.
    EXPECT_EQ(SplitCommandLine(prepared.ApplicationArguments),
              (QStringList{"/contact", "x\" --evil \"y", "x\" --evil \"y", "--number=0 1", "", "a \"0 1"}));
}

// Numbers and booleans become texts such as "5", "True" and "False". The parameter with the empty
// text does not appear in the comma text, and the entry with blanks is quoted as a whole, name
// included.
TEST_F(PrepareScriptRecordTest, ParametersBecomeTexts) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    script.CSDParams = {{QStringLiteral("Port"), 5},
                        {QStringLiteral("Verbose"), true},
                        {QStringLiteral("Quiet"), false},
                        {QStringLiteral("Empty"), QString()},
                        {QStringLiteral("Contact"), QStringLiteral("$(Company) for #(Caller number)")}};
    const TScript prepared = Prepared(script, {{QStringLiteral("Company"), QStringLiteral("Acme")}},
                                      {{QStringLiteral("Caller number"), QStringLiteral("0123")}});
    for (const auto& parameter : prepared.CSDParams)
        EXPECT_EQ(VariantKind(parameter.Value), TVariantKind::Text) << parameter.Identifier.toStdString();
    EXPECT_EQ(IdentifierValueArrayToCommaText(prepared.CSDParams),
              QStringLiteral("Port=5,Verbose=True,Quiet=False,\"Contact=Acme for 0123\""));
}

// ---- Running scripts without a macro ------------------------------------------------------------------------

class ExecutePopupTest : public ::testing::Test {
protected:
    // Done once for the suite: the installation and the application object are shared by its
    // tests, several of which need timers and events.
    static void SetUpTestSuite() {
        TStandInTestInstallation::Get();
        EnsureTestApplication<QCoreApplication>();
    }
    // The opened file is shared by all tests, so a page opened by an earlier one would otherwise
    // be taken for this one's. MacroTest has a SetUp of its own that does not call this; its tests
    // look at the log and the folder instead.
    void SetUp() override { QFile::remove(TStandInTestInstallation::Get().OpenedPath()); }
    // A missing file and an empty one both give an empty text, which the tests read as "nothing
    // was opened".
    static QString Opened() {
        QFile opened(TStandInTestInstallation::Get().OpenedPath());
        return opened.open(QIODevice::ReadOnly) ? QString::fromUtf8(opened.readAll()) : QString();
    }

    // Declared before mExecuter, which is constructed with the address of this cloud.
    TTestCloud mCloud{TTestInstallation::Get().Server()};
    TScreenpopExecuter2014 mExecuter{mCloud.FilesUrl()};
};

TEST_F(ExecutePopupTest, ServerMacrosAndNoneAreNoLocalScripts) {
    for (const auto type : {eQuorvane2014CommunicationReplicatorScriptTypeServerCSD,
                            eQuorvane2014CommunicationReplicatorScriptTypeNone}) {
        TScript script = ScriptOfKind(type);
        // A file name is set so that a download could be tried; the empty list of requests below
        // shows that the kind is refused before that.
        script.CSDFileName = QStringLiteral("server.csd");
        EXPECT_EQ(mExecuter.ExecutePopup(script), QStringLiteral("Illegal script type"));
    }
    EXPECT_TRUE(mCloud.Requests().empty());
}

TEST_F(ExecutePopupTest, WebPagesGoToTheOpener) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://crm.example/find?q=$(Company)&n=#(Caller number)");
    mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Company"), QStringLiteral("A&B Ltd")}},
                                  {{QStringLiteral("Caller number"), QStringLiteral("+31")}}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    // The "+" of the number has to become %2B, since a plain one in a query is commonly read as a
    // blank.
    EXPECT_EQ(Opened(), QStringLiteral("https://crm.example/find?q=A%26B%20Ltd&n=%2B31"));
}

// The opener's verdict is awaited as long as every hand-over's, and no longer than the opener runs: one that fails
// after a second and a half has opened nothing, one that ends with 0 has opened the page at once.
TEST_F(ExecutePopupTest, AWebPageIsOpenedUnlessTheOpenerFails) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://crm.example/find");
    // Judged within the machine's time, so a slow start under load is no failure.
    TScreenpopExecuter2014 executer(mCloud.FilesUrl(), cMacroDownloadDeadlineMs, TestMs(cOpenerGraceMs));
    {
        // The block ends this opener before the next one is set up. It runs for a second and a
        // half before it fails, so a wait that gave up sooner would report the page as opened.
        const TScopedOpener failing("sleep 1.5\nexit 1\n");
        EXPECT_EQ(executer.ExecutePopup(script), QStringLiteral("Unable to open the url"));
    }
    // Much longer than the opener needs, so that the elapsed time tells the two behaviours apart:
    // a call that waited for its full limit would take at least this long.
    const int longWaitMs = TestMs(120000);
    TScreenpopExecuter2014 patient(mCloud.FilesUrl(), cMacroDownloadDeadlineMs, longWaitMs);
    const TScopedOpener working("exit 0\n");
    QElapsedTimer taken;
    taken.start();
    EXPECT_EQ(patient.ExecutePopup(script), QString());
    EXPECT_LT(taken.elapsed(), longWaitMs) << "the wait outlasted the opener";
}

// An opener that runs on with the browser it started has opened the page once the wait is over, and the window's
// timers ran while it waited.
TEST_F(ExecutePopupTest, AnOpenerThatRunsOnHasOpenedThePageWhenTheWaitEnds) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://crm.example/find");
    const QTemporaryDir folder;
    const QString pidFile = folder.filePath(QStringLiteral("opener.pid"));
    // The shell writes its own process id and then turns into sleep through exec, which keeps the
    // id. The file therefore names the process that goes on running, and the test can end it.
    const TScopedOpener running("echo $$ > '" + QFile::encodeName(pidFile) + "'\nexec sleep 15\n");
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    // The timer can fire only if the wait keeps processing events on this thread; a blocking wait
    // would leave the count at 0.
    ticker.start(100);
    QElapsedTimer taken;
    taken.start();
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    // The opener sleeps for 15 seconds, so a shorter time shows that the wait ended by its own
    // limit.
    EXPECT_LT(taken.elapsed(), 15000) << "the wait lasted as long as the opener";
    EXPECT_GT(ticks, 0) << "no timer fired during the wait";
    const qint64 opener = ReadTestFile(pidFile).trimmed().toLongLong();
    // A missing or unreadable number converts to 0, and kill with 0 would signal the whole process
    // group of the test itself, so the test has to stop here.
    ASSERT_GT(opener, 0);
    ::kill(static_cast<pid_t>(opener), SIGKILL);
}

// A page that carries a secret reaches the opener as the path of a forwarding page of this user's, which lives as the
// sign-in pages do: the opener's own argument holds nothing of the address. A relative folder of the sockets is the
// settings file's, so the page's path is absolute also then, and never taken for a program.
TEST_F(ExecutePopupTest, APrivateWebPageGoesThroughAForwardingPage) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.WebPage = QStringLiteral("https://pages.example/pop?n=#(Caller number)&hash=5f0c9e1d");
    mExecuter.PrepareScriptRecord(script, {}, {{QStringLiteral("Caller number"), QStringLiteral("+31")}}, {});
    for (const bool relative : {false, true}) {
        // Empty in the first round, so the usual folder applies. In the second it holds a
        // temporary settings file until the round ends, because the folder has to exist while the
        // page is opened and read.
        std::optional<TScopedSettingsFile> settings;
        QString folder = TStandInTestInstallation::Get().PipeDirectory();
        if (relative) {
            settings.emplace("[Pipes]\nDirectory=\"sockets\"\n");
            // The relative folder "sockets" is expected below the settings file's folder, not
            // below the current directory.
            folder = settings->Folder() + QStringLiteral("/sockets");
        }
        // The loop opens twice, so the first round's argument must not be read in the second.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        EXPECT_EQ(mExecuter.ExecutePopup(script, true), QString());
        const QString argument = Opened();
        EXPECT_TRUE(argument.startsWith(folder + QStringLiteral("/handover-"))) << argument.toStdString();
        EXPECT_FALSE(argument.contains(QStringLiteral("hash")) || argument.contains(QStringLiteral("pages.example")));
        // The full address is in the page and not in the argument: the filled-in number is encoded
        // as usual, and the rest of the query is kept.
        EXPECT_EQ(ForwardingPageTarget(argument), QStringLiteral("https://pages.example/pop?n=%2B31&hash=5f0c9e1d"));
        // The page is still there after ExecutePopup has returned, as the check above needs it to
        // be; this call is what removes it.
        RemoveForwardingPages();
        EXPECT_FALSE(QFile::exists(argument));
    }
}

// A value that decides the address's scheme may only make a web address; the file's own scheme is kept.
TEST_F(ExecutePopupTest, AValueChoosesNoSchemeButTheWebs) {
    // With the type "Uri" the value goes in without encoding. Otherwise its ":" and "/" would be
    // changed, and it could not form a scheme in the first place.
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray fields{
        Field(QStringLiteral("Site"), QStringLiteral("Uri"))};
    // A null mOpened means that the address is refused. In "mailto:$(Site)" the scheme is the
    // template's own and the value only follows it, so it is opened; in "?q=$(Site)" the value
    // "file:x" is merely part of the query. Where the marker comes first, the value decides the
    // scheme, and only the web's is accepted, in upper case too.
    const struct {
        const char* mTemplate;
        const char* mValue;
        const char* mOpened;
    } cases[] = {
        {"$(Site)", "file:///etc/passwd", nullptr},
        {"$(Site)", "/usr/bin/xterm", nullptr},
        {"$(Site)/x", "javascript:alert(1)", nullptr},
        {"$(Site)", "HTTPS://crm.example/", "HTTPS://crm.example/"},
        {"mailto:$(Site)", "jan@example.com", "mailto:jan@example.com"},
        {"https://crm.example/?q=$(Site)", "file:x", "https://crm.example/?q=file:x"},
    };
    for (const auto& schemeCase : cases) {
        SCOPED_TRACE(schemeCase.mValue);
        // SetUp ran only once for all the cases, so the file is removed for each; a refused
        // address would otherwise seem to have opened the one before it.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
        script.WebPage = QString::fromUtf8(schemeCase.mTemplate);
        mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Site"), QString::fromUtf8(schemeCase.mValue)}}, {},
                                      fields);
        EXPECT_EQ(mExecuter.ExecutePopup(script),
                  schemeCase.mOpened != nullptr ? QString() : QStringLiteral("Unable to open the url"));
        EXPECT_EQ(Opened(), schemeCase.mOpened != nullptr ? QString::fromUtf8(schemeCase.mOpened) : QString());
    }
}

// A value that fills in the program may only open a web address or a file that is not a program.
TEST_F(ExecutePopupTest, AValueChoosesNoProgram) {
    QTemporaryDir folder;
    const QString document = folder.filePath(QStringLiteral("notes.txt"));
    WriteTestFile(document, "notes");
    const QString program = folder.filePath(QStringLiteral("program.sh"));
    // The script leaves a file beside itself with ".ran" added to its name, which proves later
    // whether it was started.
    WriteTestFile(program, "#!/bin/sh\ntouch \"$0.ran\"\n");
    // It must really be executable, or a failed start would look like a refusal.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    // The second template has a folder of its own and only the file name comes from the value.
    // Through "../" and the folder's name the value still leads back to the program, so the check
    // cannot rely on how the path is written.
    const struct {
        QString mTemplate;
        QString mValue;
        bool mOpened;
    } cases[] = {
        {QStringLiteral("$(Target)"), program, false},
        {folder.path() + QStringLiteral("/$(Target)"),
         QStringLiteral("../") + QDir(folder.path()).dirName() + QStringLiteral("/program.sh"), false},
        {QStringLiteral("$(Target)"), document, true},
        {QStringLiteral("$(Target)"), QStringLiteral("https://crm.example/"), true},
    };
    for (const auto& programCase : cases) {
        SCOPED_TRACE(programCase.mValue.toStdString());
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
        script.ApplicationExePath = programCase.mTemplate;
        mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Target"), programCase.mValue}}, {}, {});
        EXPECT_EQ(mExecuter.ExecutePopup(script),
                  programCase.mOpened ? QString() : QStringLiteral("Unable to start the application"));
        // The text file and the web address go to the opener, which is why its file shows whether
        // something was opened; the refused cases must leave it empty.
        EXPECT_EQ(Opened().isEmpty(), !programCase.mOpened);
    }
    EXPECT_FALSE(QFile::exists(program + QStringLiteral(".ran")));
    // The script's own program is started.
    TScript own = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    // The same file as in the refused cases, but here the path contains no marker. What counts is
    // where the path comes from, not the program.
    own.ApplicationExePath = program;
    mExecuter.PrepareScriptRecord(own, {}, {}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(own), QString());
    EXPECT_TRUE(QFile::exists(program + QStringLiteral(".ran")));
}

// The started program's own argument vector, as the test program records it: one JSON array per start.
TEST_F(ExecutePopupTest, ArgumentsReachTheProgramOneByOneEmptyOnesToo) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("program"));
    // The program writes its record beside itself, so a copy in the temporary folder gives this
    // test a record that starts empty.
    ASSERT_TRUE(QFile::copy(QStringLiteral(QRV_TEST_EXTERNAL_PROGRAM_PATH), program));
    QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner);
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    script.ApplicationExePath = program;
    // The name is empty and "$(Gone)" matches nothing, but both arguments stay as empty ones.
    // Dropping one would shift the arguments after it, so that "--number" would be taken for the
    // name. Seven arguments are expected.
    script.ApplicationArguments =
        QStringLiteral("--name \"#(Caller name)\" --number #(Caller number) \"\" \"$(Company)\" $(Gone)");
    mExecuter.PrepareScriptRecord(
        script, {{QStringLiteral("Company"), QStringLiteral("A \"B\"")}},
        {{QStringLiteral("Caller name"), QString()}, {QStringLiteral("Caller number"), QStringLiteral("0123")}}, {});
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    // A record run as it is, not filled in here (a screen-pop address's), is split once, its empty arguments kept.
    TScript asIs = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication);
    asIs.ApplicationExePath = program;
    asIs.ApplicationArguments = QStringLiteral("--name \"\" x");
    EXPECT_EQ(mExecuter.ExecutePopup(asIs), QString());

    QList<QByteArray> starts;
    // The programs write on their own time, so the test waits for them. Each start ends its line
    // with a line break, and two such lines split into three parts, the last one empty; more than
    // 2 parts therefore means that both lines are complete.
    EXPECT_TRUE(ProcessEventsUntil(
        [&] {
            starts = ReadTestFile(program + QStringLiteral(".calls")).split('\n');
            return starts.size() > 2;
        },
        10000));
    ASSERT_GT(starts.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(starts[0]).array(),
              QJsonArray({"--name", "", "--number", "0123", "", "A \"B\"", ""}));
    EXPECT_EQ(QJsonDocument::fromJson(starts[1]).array(), QJsonArray({"--name", "", "x"}));
}

// ---- Macro libraries -----------------------------------------------------------------------------------------

// Receives WM_MACRO_LOG as the controller's message window does.
class TMacroLogWindow : public QObject {
public:
    // Registers itself for the whole process, which is why the destructor has to take the pointer
    // back before the object is gone.
    explicit TMacroLogWindow(TScreenpopExecuter2014& aExecuter) : mExecuter(aExecuter) { SetMacroLogWindow(this); }
    ~TMacroLogWindow() override { SetMacroLogWindow(nullptr); }

protected:
    // The event only gives the signal; the executer collects the logged text in DllCallbackProc
    // and passes it to its log handler. Other events go to the base class.
    bool event(QEvent* aEvent) override {
        if (aEvent->type() != WM_MACRO_LOG)
            return QObject::event(aEvent);
        mExecuter.DllCallbackProc();
        return true;
    }

private:
    TScreenpopExecuter2014& mExecuter;
};

class MacroTest : public ExecutePopupTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(mFolder.isValid());
        // The subfolder is not created here. Until something is stored there, MacroFiles() finds
        // no folder and gives an empty list.
        mExecuter.SetMacroFolder(mFolder.filePath(QStringLiteral("macros")));
        mExecuter.SetOnLog([this](QObject*, const QString& aText) { mLog << aText; });
        // Reads mLanguage at each call, so a test can change the language between two runs.
        mExecuter.SetOnGetLanguageId([this](QObject*) { return mLanguage; });
    }
    // Puts a library into the test cloud's storage as aName, signed by aSigner (none: unsigned).
    void Store(const QString& aName, const char* aLibraryPath, const TTestIdentity* aSigner) {
        // The signature is made over exactly the bytes that are stored and goes beside the library
        // as its own file, with ".p7s" added to the name. Without a signer that second file is
        // absent.
        const QByteArray library = ReadTestFile(QString::fromUtf8(aLibraryPath));
        mCloud.SetFile(aName, library);
        if (aSigner != nullptr)
            mCloud.SetFile(aName + QStringLiteral(".p7s"), aSigner->SignDetached(library));
    }
    // Passes "Mode" to the test library to choose its behaviour; left empty, it does not appear
    // among the parameters the library logs. The company contains a comma, so that the quoting of
    // the lists is exercised as well.
    QString Run(const QString& aFileName, const QString& aMode = QString()) {
        TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
        script.CSDFileName = aFileName;
        script.CSDParams = {{QStringLiteral("Mode"), aMode}, {QStringLiteral("Port"), 5}};
        mExecuter.PrepareScriptRecord(script, {{QStringLiteral("Company"), QStringLiteral("A&B, Ltd")}},
                                      {{QStringLiteral("Caller number"), QStringLiteral("0123")}}, {});
        return mExecuter.ExecutePopup(script);
    }
    QStringList MacroFiles() const { return QDir(mFolder.filePath(QStringLiteral("macros"))).entryList(QDir::Files); }
    // Counts the requests for libraries and signatures alike, so one complete download of a macro
    // counts as 2.
    std::size_t FileRequests() const {
        std::size_t count = 0;
        for (const TTestCloudRequest& request : mCloud.Requests())
            count += request.Path.startsWith(QStringLiteral("/files/")) ? 1 : 0;
        return count;
    }

    QTemporaryDir mFolder;
    // Built after mExecuter, which belongs to the base class, and destroyed before it, so the
    // reference it holds stays good.
    TMacroLogWindow mLogWindow{mExecuter};
    QStringList mLog;
    // The tests expect English texts from the library with 9 and German ones with 7.
    quint16 mLanguage = 9;
};

TEST_F(MacroTest, ASignedMacroIsDownloadedOnceAndRunWithTheTexts) {
    Store(QStringLiteral("crm.csd"), QRV_TEST_MACRO_PATH, &TTestInstallation::Get().Signer());
    EXPECT_EQ(Run(QStringLiteral("crm.csd")), QString());
    // In the lists an entry with a blank or a comma is quoted as a whole, name included, while
    // "Port=5" needs no quotes.
    EXPECT_EQ(mLog, QStringList{"calls=\"Caller number=0123\"|recognitions=\"Company=A&B, Ltd\"|parameters=Port=5"});
    const std::vector<TTestCloudRequest> requests = mCloud.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Path, QStringLiteral("/files/crm.csd"));
    EXPECT_EQ(requests[1].Path, QStringLiteral("/files/crm.csd.p7s"));
    for (const TTestCloudRequest& request : requests) {
        EXPECT_EQ(request.Header(QStringLiteral("Cache-Control")), QStringLiteral("no-cache"));
        EXPECT_EQ(request.Header(QStringLiteral("Pragma")), QStringLiteral("no-cache"));
    }
    EXPECT_EQ(MacroFiles(), (QStringList{"crm.csd", "crm.csd.p7s"}));
    // Kept for the next run; a kept one that no longer passes the check is fetched again.
    EXPECT_EQ(Run(QStringLiteral("crm.csd")), QString());
    // Still the two requests of the first run: the second used the kept files.
    EXPECT_EQ(FileRequests(), 2u);
    // The kept signature no longer fits the changed bytes. Library and signature are both fetched
    // again, which makes 2 + 2 = 4 requests.
    WriteTestFile(mFolder.filePath(QStringLiteral("macros/crm.csd")), "changed");
    EXPECT_EQ(Run(QStringLiteral("crm.csd")), QString());
    EXPECT_EQ(FileRequests(), 4u);
}

TEST_F(MacroTest, UntrustedOrMissingMacrosLeaveNothing) {
    // The certificate comes from the same authority as the accepted signer's and is also one for
    // signing code. It is still refused, so the signer's identity counts and not just the chain.
    const TTestIdentity other = TTestInstallation::Get().Ca().IssueCodeSigner(QStringLiteral("Other Signer"));
    Store(QStringLiteral("unsigned.csd"), QRV_TEST_MACRO_PATH, nullptr);
    Store(QStringLiteral("other.csd"), QRV_TEST_MACRO_PATH, &other);
    // The two texts tell the cases apart: a library that arrived but did not pass its check "could
    // not be loaded", while one that did not arrive, an empty name included, "could not be
    // downloaded".
    EXPECT_EQ(Run(QStringLiteral("unsigned.csd")), QStringLiteral("The macro could not be loaded"));
    EXPECT_EQ(Run(QStringLiteral("other.csd")), QStringLiteral("The macro could not be loaded"));
    EXPECT_EQ(Run(QStringLiteral("missing.csd")), QStringLiteral("The macro could not be downloaded"));
    EXPECT_EQ(Run(QString()), QStringLiteral("The macro could not be downloaded"));
    EXPECT_TRUE(MacroFiles().isEmpty()) << MacroFiles().join(u' ').toStdString();
    EXPECT_TRUE(mLog.isEmpty());
}

TEST_F(MacroTest, NamesThatAreNoBareMacroNameAreInvalidUnasked) {
    // The ending must be ".csd" in small letters with a name before it, and the name may hold no
    // further dot, no slash or backslash and no line break. A name that passed would become part
    // of both the address and a path in the macro folder.
    for (const QString name :
         {".CSD", "a.CSD", "a.csd.bak", "a.csd.csd", "../a.csd", "sub/a.csd", "..\\a.csd", "a", "a\nb.csd"})
        EXPECT_EQ(Run(name), QStringLiteral("The macro is invalid")) << name.toStdString();
    // The names are refused before anything is asked of the cloud.
    EXPECT_TRUE(mCloud.Requests().empty());
}

TEST_F(MacroTest, ANameIsPercentEncodedInTheAddress) {
    // Unencoded, "#" would begin a fragment and "?" a query, and the cloud would be asked for "a
    // b" only. The cloud records the decoded path, so the full name must come back there.
    Store(QStringLiteral("a b#?.csd"), QRV_TEST_MACRO_PATH, &TTestInstallation::Get().Signer());
    EXPECT_EQ(Run(QStringLiteral("a b#?.csd")), QString());
    ASSERT_FALSE(mCloud.Requests().empty());
    EXPECT_EQ(mCloud.Requests()[0].Path, QStringLiteral("/files/a b#?.csd"));
}

TEST_F(MacroTest, FailuresAndTheirTexts) {
    const TTestIdentity& signer = TTestInstallation::Get().Signer();
    // The second library lacks the function that gives the error text and the third the one that
    // runs the popup. The former still runs and gets a general text when it fails; the latter is
    // refused as not loadable.
    Store(QStringLiteral("full.csd"), QRV_TEST_MACRO_PATH, &signer);
    Store(QStringLiteral("noerror.csd"), QRV_TEST_MACRO_WITHOUT_ERROR_STRING_PATH, &signer);
    Store(QStringLiteral("noexecute.csd"), QRV_TEST_MACRO_WITHOUT_EXECUTE_POPUP_PATH, &signer);
    EXPECT_EQ(Run(QStringLiteral("full.csd"), QStringLiteral("fail")), QStringLiteral("The macro failed"));
    // The language is changed between two runs of a library already downloaded, so the text has to
    // be asked for in the current language each time.
    mLanguage = 7;
    EXPECT_EQ(Run(QStringLiteral("full.csd"), QStringLiteral("fail")), QStringLiteral("Das Makro ist fehlgeschlagen"));
    EXPECT_EQ(Run(QStringLiteral("noerror.csd"), QStringLiteral("fail")),
              QStringLiteral("An error occured while executing the script"));
    // The texts count whatever the exports that give them return.
    mLog.clear();
    EXPECT_EQ(Run(QStringLiteral("full.csd"), QStringLiteral("unconfirmed")),
              QStringLiteral("Das Makro ist fehlgeschlagen"));
    ASSERT_EQ(mLog.size(), 1);
    // Here "Mode" has a value and so appears among the parameters, before "Port", in the order in
    // which Run lists them.
    EXPECT_TRUE(mLog[0].endsWith(QStringLiteral("|parameters=Mode=unconfirmed,Port=5"))) << mLog[0].toStdString();
    mLog.clear();
    EXPECT_EQ(Run(QStringLiteral("noexecute.csd")), QStringLiteral("The macro could not be loaded"));
    EXPECT_TRUE(mLog.isEmpty());
    // Texts that fill the buffer without an end are read up to its capacity.
    EXPECT_EQ(Run(QStringLiteral("full.csd"), QStringLiteral("long")), QString(10240, u'x'));
    EXPECT_EQ(Run(QStringLiteral("full.csd"), QStringLiteral("longlog")), QString());
    EXPECT_EQ(mLog.last(), QString(10240, u'x'));
}

// A peer that sends steadily, far above the minimum rate, but would take minutes is cut off by the download's
// deadline; the test is told so and nothing is left.
TEST_F(MacroTest, ADownloadPastItsDeadlineFailsAndIsLogged) {
    // Has an executer of its own because the deadline is set in the constructor; the one of the
    // fixture keeps the usual deadline.
    TScreenpopExecuter2014 executer(mCloud.FilesUrl(), 2000);
    executer.SetMacroFolder(mFolder.filePath(QStringLiteral("macros")));
    QStringList log;
    executer.SetOnLog([&log](QObject*, const QString& aText) { log << aText; });
    TTestCloudReply trickle;
    // 4 << 20 is 4,194,304 bytes. At 1024 bytes every 50 ms, or 20,480 a second, the body would
    // take about 205 seconds, far beyond both limits checked below.
    trickle.Body = QByteArray(4 << 20, 'x');
    trickle.TrickleMs = 50;
    trickle.TrickleBytes = 1024; // 20 KiB a second: the whole body in more than three minutes
    mCloud.AddReply(trickle);
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    script.CSDFileName = QStringLiteral("slow.csd");
    QElapsedTimer taken;
    taken.start();
    EXPECT_EQ(executer.ExecutePopup(script), QStringLiteral("The macro could not be downloaded"));
    // Checked from both sides: not given up before the 2000 ms have passed, and not much later
    // than that either.
    EXPECT_GE(taken.elapsed(), 2000);
    EXPECT_LT(taken.elapsed(), TestMs(15000));
    EXPECT_EQ(log, QStringList{"slow.csd: no complete download within 2 s"});
    EXPECT_TRUE(MacroFiles().isEmpty()) << MacroFiles().join(u' ').toStdString();
}

// A download keeps the window's thread turning, and the application's end aborts it at once: the test stops there
// without a text, and nothing is left.
TEST_F(MacroTest, ADownloadLetsTheWindowsRunAndEndsWithTheApplication) {
    TTestCloudReply trickle;
    trickle.Body = QByteArray(4 << 20, 'x');
    trickle.TrickleMs = 50;
    trickle.TrickleBytes = 1024; // the whole body in more than three minutes
    mCloud.AddReply(trickle);
    int ticks = 0;
    QTimer ticker;
    // The fifth tick, about half a second in, asks the application to end. It can only come while
    // ExecutePopup is still waiting, so it shows at once that timers run during the download and
    // that the end interrupts it.
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] {
        if (++ticks == 5)
            QCoreApplication::exit(0);
    });
    ticker.start(100);
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    script.CSDFileName = QStringLiteral("slow.csd");
    QElapsedTimer taken;
    taken.start();
    // The empty text is the same as that of a success, but here it means that nobody is left to be
    // told. The empty log and folder below show that nothing was run or kept.
    EXPECT_EQ(mExecuter.ExecutePopup(script), QString());
    EXPECT_TRUE(ApplicationEnding());
    EXPECT_LT(taken.elapsed(), cMacroDownloadDeadlineMs) << "the download ran to its deadline";
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(mLog.isEmpty());
    EXPECT_TRUE(MacroFiles().isEmpty()) << MacroFiles().join(u' ').toStdString();
    // The end of the application is remembered for the whole process, and later waits would stop
    // at once. A wait of 0 that simply runs out shows that the mark is gone.
    ClearApplicationEnd();
    EXPECT_EQ(WaitResponsively(0), eWaitTimedOut);
}

// How many mappings of libraries loaded from checked images this process has now (others may stay loaded).
qsizetype CheckedImageMappings() {
    // The kernel lists each mapped region on a line of its own, and one library may have several.
    // The number is therefore useful only in comparison with an earlier one.
    return ReadTestFile(QStringLiteral("/proc/self/maps")).count("memfd:signed-library");
}

TEST_F(MacroTest, UnloadingALibraryIsAnnouncedBeforeAndAfter) {
    Store(QStringLiteral("crm.csd"), QRV_TEST_MACRO_PATH, &TTestInstallation::Get().Signer());
    // Taken before the run, since libraries from earlier tests may still be mapped; "loaded" below
    // means more mappings than at this point.
    const qsizetype before = CheckedImageMappings();
    QStringList events;
    const auto loaded = [before] { return CheckedImageMappings() > before ? ", loaded" : ""; };
    mExecuter.SetOnLog([&](QObject*, const QString&) { events << QStringLiteral("log"); });
    mExecuter.SetOnAcquireSSLCS([&](QObject*) { events << QStringLiteral("acquire") + loaded(); });
    mExecuter.SetOnReleaseSSLCS([&](QObject*) { events << QStringLiteral("release") + loaded(); });
    EXPECT_EQ(Run(QStringLiteral("crm.csd"), QStringLiteral("fail")), QStringLiteral("The macro failed"));
    // No library was loaded: nothing to announce.
    EXPECT_EQ(Run(QStringLiteral("missing.csd")), QStringLiteral("The macro could not be downloaded"));
    // The library logs while it runs, the lock is taken while it is still mapped, and it is
    // released only when the mapping is gone, so the unloading falls between the two calls. The
    // macro that was not found adds no entries.
    EXPECT_EQ(events, (QStringList{"log", "acquire, loaded", "release"}));
}

// ---- Screen-pop addresses ----------------------------------------------------------------------------------------

QString Base64Json(const TScript& aScript) {
    return QString::fromLatin1(ScriptRecordToJson(aScript).toUtf8().toBase64());
}

// An address holds the record's JSON in Base64. What cannot be read gives no error but a freshly
// initialised record of kind None, and the checks on Name and Enabled confirm that nothing was
// half taken over.
TEST(DecodeScreenpopUrlTest, AddressesAndWhatIsNone) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    script.Name = QStringLiteral("Zoek €");
    script.WebPage = QStringLiteral("https://crm.example/?q=#(Caller number)");
    const QString json = Base64Json(script);
    // "/" belongs to the Base64 alphabet, so the slashes around the text have to be removed and
    // cannot just be skipped as foreign characters. In "a:b:" the second colon is skipped but the
    // "b" counts as a Base64 character; it moves all later groups by one place, and no JSON comes
    // out. A JSON array and a text with a byte that is not valid UTF-8 are refused as well.
    const struct {
        QString mAddress;
        bool mDecoded;
    } cases[] = {
        {"quorvane:///" + json + "/\\/", true},
        {json, true},
        {"x:" + json + "\\", true},
        // Characters outside the Base64 alphabet are skipped.
        {"quorvane://" + json.left(8) + "\r\n" + json.mid(8, 8) + " " + json.mid(16), true},
        // Only up to the first ":" is a scheme.
        {"a:b:" + json, false},
        {"quorvane://" + QString::fromLatin1(QByteArray("[1,2]").toBase64()), false},
        {"quorvane://" + QString::fromLatin1(QByteArray("{\"Name\":\"\xff\"}").toBase64()), false},
        {"quorvane://", false},
        {"", false},
    };
    for (const auto& addressCase : cases) {
        SCOPED_TRACE(addressCase.mAddress.toStdString());
        const TScript decoded = DecodeScreenpopUrl(addressCase.mAddress);
        if (addressCase.mDecoded) {
            EXPECT_EQ(decoded.ScriptType, script.ScriptType);
            EXPECT_EQ(decoded.Name, script.Name);
            EXPECT_EQ(decoded.WebPage, script.WebPage);
        } else {
            EXPECT_EQ(decoded.ScriptType, eQuorvane2014CommunicationReplicatorScriptTypeNone);
            EXPECT_TRUE(decoded.Name.isEmpty());
            EXPECT_TRUE(decoded.Enabled);
        }
    }
}

TEST_F(MacroTest, AScreenpopAddressRunsItsScriptAsItIsWithTheEmail) {
    Store(QStringLiteral("crm.csd"), QRV_TEST_MACRO_PATH, &TTestInstallation::Get().Signer());
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    script.CSDFileName = QStringLiteral("crm.csd");
    script.CSDParams = {{QStringLiteral("Contact"), QStringLiteral("$(Company)")}};
    // Unlike the other macro tests, the call fields are set in the record itself, since they have
    // to travel inside the address.
    script.CallFields = {{QStringLiteral("Caller number"), QStringLiteral("0123")}};
    // A filling in before is not taken for this script's.
    TScript other = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeCSD);
    // The same executer has just filled in another record. The marker in the next script must stay
    // untouched and no recognition values may appear, so nothing of this preparation may carry
    // over.
    mExecuter.PrepareScriptRecord(other, {}, {}, {});
    // The address given separately is added to the call fields as "Email", after those that the
    // record brings along.
    EXPECT_EQ(mExecuter.ExecutePopupFromScreenpopUrl("quorvane://" + Base64Json(script) + "/",
                                                     QStringLiteral("jan@example.com")),
              QString());
    // Nothing is filled in: the marker reaches the library as it is.
    EXPECT_EQ(mLog, QStringList{"calls=\"Caller number=0123\",Email=jan@example.com|recognitions=|"
                                "parameters=Contact=$(Company)"});
    EXPECT_EQ(mExecuter.ExecutePopupFromScreenpopUrl(QStringLiteral("quorvane://none"), QStringLiteral("x")),
              QStringLiteral("Illegal script type"));
}

// Runs in a copy of this program that the test below starts with a screen-pop address among its arguments; reports
// the text of the box it showed, if any, and what the opener was asked to open.
TEST(ScreenpopCommandLineChild, RunsTheAddressOfItsArguments) {
    // In an ordinary run the variable is missing and the test is skipped; the parent sets it to
    // the file in which it expects the report.
    const QString report = qEnvironmentVariable("QRV_TEST_SCREENPOP_REPORT");
    if (report.isEmpty())
        GTEST_SKIP() << "runs only in the copy started by ScreenpopCommandLine";
    TStandInTestInstallation::Get();
    EnsureTestApplication<QCoreApplication>();
    QString shown;
    // Takes the place of the message box, which would otherwise wait for a click in a process that
    // nobody watches.
    TDialogService::SetOnMessage([&](QWidget*, const TDialogMessage& aMessage) {
        shown = aMessage.Text;
        return QMessageBox::Ok;
    });
    TScreenpopExecuter2014 executer(QStringLiteral("https://127.0.0.1:1/files/"));
    executer.ExecutePopupFromCommandLine();
    TDialogService::SetOnMessage({});
    QFile opened(TStandInTestInstallation::Get().OpenedPath());
    // Writes the box's text, a "|" and the opened address, or "-" when there is no opened file. A
    // report that begins with "|" therefore means that no box was shown.
    WriteTestFile(report, shown.toUtf8() + '|' + (opened.open(QIODevice::ReadOnly) ? opened.readAll() : "-"));
}

TEST(ScreenpopCommandLine, TheArgumentsJoinedAreTheAddress) {
    TScript script = ScriptOfKind(eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage);
    // The blank in the address is kept in the expected report, because a script from a screen-pop
    // address is run as it is and no encoding takes place.
    script.WebPage = QStringLiteral("https://crm.example/?q=a b");
    const QString json = Base64Json(script);
    // The second case cuts the address after four characters of Base64. Joining the arguments puts
    // a blank at that place, which the decoding skips, so the same script results.
    const struct {
        QStringList mArguments;
        QByteArray mReport;
    } cases[] = {
        {{"quorvane://" + json + "/"}, "|https://crm.example/?q=a b"},
        // Arguments are joined with single blanks, so an address split by the shell is one again.
        {{"quorvane://" + json.left(4), json.mid(4)}, "|https://crm.example/?q=a b"},
        {{"quorvane://none"}, "Unable to execute screenpop. Illegal script type|-"},
    };
    for (const auto& lineCase : cases) {
        SCOPED_TRACE(lineCase.mArguments.join(u' ').toStdString());
        // A new folder for each case, so that a child that writes nothing cannot pass with the
        // report of the one before.
        QTemporaryDir folder;
        const QString report = folder.filePath(QStringLiteral("report"));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QRV_TEST_SCREENPOP_REPORT"), report);
        child.setProcessEnvironment(environment);
        // Starts the very program that is running, wherever it lies. The filter limits the copy to
        // the one child test, which keeps it from running this test and starting copies of its
        // own.
        child.start(QStringLiteral("/proc/self/exe"),
                    QStringList{"--gtest_filter=ScreenpopCommandLineChild.*"} + lineCase.mArguments);
        ASSERT_TRUE(child.waitForFinished(TestMs(60000)));
        // A failed expectation in the child makes its exit code nonzero, and its output is then
        // shown here, where it would otherwise be lost.
        ASSERT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
        EXPECT_EQ(ReadTestFile(report), lineCase.mReport);
    }
}

} // namespace
