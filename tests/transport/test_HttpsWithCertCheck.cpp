/*
 * Checks an HTTPS client, from the parsing of its JSON reply text, through its request operations,
 * to its refusal of servers and library files that fail verification. Tests on the fixture queue
 * replies at a local server first, then call the client with a library object, and last compare
 * the response with the requests the server recorded. Replies are handed out in the order they
 * were queued, so the order of AddReply calls must match the order of client calls. Tests that
 * need other settings, another signature or a changing file make their own library copy under a
 * separate name.
 */
#include "../TestTime.h"
#include "CompanionLibraryCopies.h"
#include "TestCloud.h"
#include "Unit_CodeSignature.h"
#include "Unit_CodesignChecker.h"
#include "Unit_HttpsWithCertCheck.h"
#include "Unit_InstallationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The requests' own time-out.
const int cTimeout = TestMs(10000);
// Serves twice: as the content type handed to the client and as the Content-Type header the server
// must have seen.
const QString cJson = QStringLiteral("application/json");

using THttps = THttpsWithCertCheck;
using TCall = std::function<THttpsWithCertCheckResponse(const TCompanionLibrary&)>;

// Every operation of the client against aUrl, with what the server must see: method, body, authorization.
struct TOperation {
    const char* Name;
    // Everything but the library is already bound, so the same operation can run with an accepted
    // library and with a rejected one.
    TCall Call;
    QString Method;
    // The exact bytes expected on the wire, empty for operations that send no body.
    QByteArray Body;
    // The complete header value including its scheme, or empty when the request must carry no
    // credentials.
    QString Authorization;
};

// The lambdas capture by copy, including the two parameters taken by reference, so the returned
// list stays usable after the locals and the caller's temporary strings are gone.
std::vector<TOperation> Operations(const QString& aUrl, const QString& aDownloadPath) {
    // The umlaut makes the encoding visible: ü is the two bytes C3 BC in UTF-8 but the single byte
    // FC in Latin-1, so a body sent in the wrong encoding differs from utf8.
    const QString body = QStringLiteral("{\"name\":\"Jürgen\"}");
    const QByteArray utf8 = body.toUtf8();
    const QString user = QStringLiteral("user@example.com");
    const QString password = QStringLiteral("pässword");
    // User and password are joined by a colon and turned into UTF-8 before Base64, which matters
    // for the ä in the password. The Base64 result is pure ASCII, so reading it as Latin-1 loses
    // nothing.
    const QString basic = QStringLiteral("Basic ") + QString::fromLatin1((user + ':' + password).toUtf8().toBase64());
    const QString token = QStringLiteral("token-123");
    const QString bearer = QStringLiteral("Bearer ") + token;
    return {
        {"GetNoAuth", [=](auto& aL) { return THttps::GetNoAuth(aUrl, cJson, cTimeout, aL); }, "GET", {}, {}},
        {"GetBasicAuth",
         [=](auto& aL) { return THttps::GetBasicAuth(aUrl, user, password, cJson, cTimeout, aL); },
         "GET",
         {},
         basic},
        {"GetBearerAuth",
         [=](auto& aL) { return THttps::GetBearerAuth(aUrl, token, cJson, cTimeout, aL); },
         "GET",
         {},
         bearer},
        {"PostNoAuth", [=](auto& aL) { return THttps::PostNoAuth(aUrl, body, cJson, cTimeout, aL); }, "POST", utf8, {}},
        {"PostBasicAuth",
         [=](auto& aL) { return THttps::PostBasicAuth(aUrl, body, user, password, cJson, cTimeout, aL); }, "POST", utf8,
         basic},
        {"PostBearerAuth", [=](auto& aL) { return THttps::PostBearerAuth(aUrl, body, token, cJson, cTimeout, aL); },
         "POST", utf8, bearer},
        {"PutNoAuth", [=](auto& aL) { return THttps::PutNoAuth(aUrl, body, cJson, cTimeout, aL); }, "PUT", utf8, {}},
        {"PutBasicAuth",
         [=](auto& aL) { return THttps::PutBasicAuth(aUrl, body, user, password, cJson, cTimeout, aL); }, "PUT", utf8,
         basic},
        {"PutBearerAuth", [=](auto& aL) { return THttps::PutBearerAuth(aUrl, body, token, cJson, cTimeout, aL); },
         "PUT", utf8, bearer},
        {"DeleteNoAuth", [=](auto& aL) { return THttps::DeleteNoAuth(aUrl, cJson, cTimeout, aL); }, "DELETE", {}, {}},
        {"DeleteBasicAuth",
         [=](auto& aL) { return THttps::DeleteBasicAuth(aUrl, user, password, cJson, cTimeout, aL); },
         "DELETE",
         {},
         basic},
        {"DeleteBearerAuth",
         [=](auto& aL) { return THttps::DeleteBearerAuth(aUrl, token, cJson, cTimeout, aL); },
         "DELETE",
         {},
         bearer},
        {"DownloadFile",
         [=](auto& aL) { return THttps::DownloadFile(aUrl, aDownloadPath, cTimeout, aL); },
         "GET",
         {},
         {}},
    };
}

// googletest builds a new fixture object for each test, so queued replies, recorded requests and
// the download folder never carry over from one test to the next.
class HttpsWithCertCheckTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body. Without it, an unaccepted library would make the
    // calls answer "Invalid dll" and hide the real cause, which ErrorText reports.
    void SetUp() override { ASSERT_TRUE(Library().IsTrusted()) << Library().ErrorText().toStdString(); }

    static const TCompanionLibrary& Library() { return TrustedCompanionLibrary(); }
    // Names a file that does not exist until a test writes it or a download succeeds.
    QString DownloadPath() const { return mFolder.filePath(QStringLiteral("download.bin")); }

    // Presents the test installation's own server certificate, the one the fixture's library
    // accepts.
    TTestCloud mCloud{TTestInstallation::Get().Server()};
    // Deleted with its contents when the fixture goes. Some tests list its files and expect
    // download.bin alone, so they must not put anything else here.
    QTemporaryDir mFolder;
};

// Compares all three fields without stopping at the first difference. The status check also prints
// the body, because that is where the client puts its error text. Failures are reported at these
// lines, not at the caller's, so table tests need aCase to tell their rows apart.
void ExpectResponse(const THttpsWithCertCheckResponse& aResponse, THttpsWithCertCheckResponseStatusEnum aStatus,
                    int aCode, const QString& aBody, const char* aCase = "") {
    EXPECT_EQ(aResponse.ResponseStatus, aStatus) << aCase << ": " << aResponse.ResponseBody.toStdString();
    EXPECT_EQ(aResponse.ResponseCode, aCode) << aCase;
    EXPECT_EQ(aResponse.ResponseBody, aBody) << aCase;
}

// Needs no server or library, since the parser works on text alone. A missing status counts as
// UnknownError, a missing code as 0 and a missing or null body as empty.
TEST(HttpsResponseJsonTest, ReplyObjectsAreRead) {
    // Status values 0 and 20 are accepted while -1 and 25 are not. The rejected number is filled
    // in for %1.
    const QString rangeError = QStringLiteral(
        "Error reading response: responseStatus out of THttpsWithCertCheckResponseStatusEnum range (%1)");
    // The rows fix the order of reading: status, then code, then body, stopping at the first bad
    // field. A status of 25 therefore leaves the code at 0 although the reply says 200, whereas a
    // body of 5 keeps the code 200 and changes the status to UnknownError. Of duplicate names the
    // first counts, even when it is null, and names inside nested objects or lists are ignored.
    // The code 99999999999 is refused because it exceeds a 32-bit integer.
    const struct {
        const char* Reply;
        THttpsWithCertCheckResponseStatusEnum Status;
        int Code;
        QString Body;
    } cases[] = {
        {R"({"ResponseStatus":0,"ResponseCode":200,"ResponseBody":"x"})", eHttpsWithCertCheckResponseStatusSuccess, 200,
         "x"},
        // Escaped surrogates: a pair is one character, a lone low one stays the code unit it names.
        {R"({"ResponseStatus":0,"ResponseCode":200,"ResponseBody":"a\ud83d\ude00b\ude00"})",
         eHttpsWithCertCheckResponseStatusSuccess, 200,
         QStringLiteral("a") + QChar(0xD83D) + QChar(0xDE00) + u'b' + QChar(0xDE00)},
        {R"({"ResponseStatus":20,"ResponseCode":0,"ResponseBody":null})",
         eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy, 0, ""},
        {R"({"ResponseStatus":25,"ResponseCode":200,"ResponseBody":"x"})",
         eHttpsWithCertCheckResponseStatusUnknownError, 0, rangeError.arg(25)},
        {R"({"ResponseStatus":-1})", eHttpsWithCertCheckResponseStatusUnknownError, 0, rangeError.arg(-1)},
        {"timeout", eHttpsWithCertCheckResponseStatusUnknownError, 0, "Invalid response: timeout"},
        {R"({"ResponseStatus":0} and more)", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         R"(Invalid response: {"ResponseStatus":0} and more)"},
        {"", eHttpsWithCertCheckResponseStatusUnknownError, 0, ""},
        {R"({"ResponseCode":404,"ResponseBody":"b"})", eHttpsWithCertCheckResponseStatusUnknownError, 404, "b"},
        {R"({})", eHttpsWithCertCheckResponseStatusUnknownError, 0, ""},
        {R"([0,200,"x"])", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: the reply is not a JSON object"},
        {R"({"ResponseStatus":"0"})", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: ResponseStatus is not a whole number"},
        {R"({"ResponseStatus":7,"ResponseCode":1.5})", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: ResponseCode is not a whole number"},
        {R"({"ResponseStatus":0,"ResponseCode":99999999999})", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: ResponseCode is not a whole number"},
        {R"({"ResponseStatus":0,"ResponseCode":200,"ResponseBody":5})", eHttpsWithCertCheckResponseStatusUnknownError,
         200, "Error reading response: ResponseBody is not a string"},
        {R"({"ResponseStatus":0,"ResponseBody":"first","ResponseBody":"second"})",
         eHttpsWithCertCheckResponseStatusSuccess, 0, "first"},
        {R"({"ResponseBody":null,"ResponseBody":"later"})", eHttpsWithCertCheckResponseStatusUnknownError, 0, ""},
        {R"({"Inner":{"ResponseStatus":9,"ResponseBody":"inner"},"ResponseStatus":0,"ResponseBody":"outer"})",
         eHttpsWithCertCheckResponseStatusSuccess, 0, "outer"},
        {R"({"ResponseStatus":0,"List":[{"ResponseCode":1}],"ResponseCode":200,"ResponseBody":"a\"b\\c\u00e9\ud83d\ude00"})",
         eHttpsWithCertCheckResponseStatusSuccess, 200, QStringLiteral("a\"b\\c\u00e9\U0001F600")},
        {R"({"ResponseStatus":0,"ResponseBody":["x"]})", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: ResponseBody is not a string"},
        {R"("just text")", eHttpsWithCertCheckResponseStatusUnknownError, 0,
         "Error reading response: the reply is not a JSON object"},
    };
    // The raw reply doubles as the case name. It is a C string and would end at a zero byte, which
    // is why the zero case below is built separately.
    for (const auto& testCase : cases)
        ExpectResponse(ParseHttpsResponseJson(QString::fromUtf8(testCase.Reply)), testCase.Status, testCase.Code,
                       testCase.Body, testCase.Reply);
    // A zero code unit inside the text is not its end.
    const QString withZero = QStringLiteral("{\"ResponseStatus\":0}") + QChar(0) + QStringLiteral("{}");
    // A parser that stopped at the zero would see a complete object with status 0 and report
    // success. The error expected here must repeat the whole text, with the zero and the braces
    // after it.
    ExpectResponse(ParseHttpsResponseJson(withZero), eHttpsWithCertCheckResponseStatusUnknownError, 0,
                   QStringLiteral("Invalid response: ") + withZero);
}

// Codes without a text, among them 0, -1 and 418, give an empty string rather than an error. The
// wordings for 302, 406 and 412 differ from the usual HTTP reason phrases and are pinned as they
// stand.
TEST(HttpsResponseTextTest, ReasonAndStatusTexts) {
    const struct {
        int Code;
        const char* Text;
    } reasons[] = {{418, ""},
                   {302, "Moved Temporarily"},
                   {200, "OK"},
                   {406, "None Acceptable"},
                   {412, "Unless True"},
                   {504, "Gateway Timeout"},
                   {0, ""},
                   {-1, ""}};
    for (const auto& reason : reasons)
        EXPECT_EQ(THttps::ResponseCodeText(reason.Code), QString::fromLatin1(reason.Text)) << reason.Code;
    EXPECT_EQ(HttpsWithCertCheckResponseStatusText(eHttpsWithCertCheckResponseStatusSuccess), "Success");
    EXPECT_EQ(HttpsWithCertCheckResponseStatusText(eHttpsWithCertCheckResponseStatusProtocolError), "ProtocolError");
    EXPECT_EQ(HttpsWithCertCheckResponseStatusText(eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy),
              "RequestProhibitedByProxy");
    // The cast makes a value one above RequestProhibitedByProxy, which is 20 in the reply format.
    // A value without a name gives an empty text.
    EXPECT_EQ(HttpsWithCertCheckResponseStatusText(static_cast<THttpsWithCertCheckResponseStatusEnum>(21)), "");
}

TEST_F(HttpsWithCertCheckTest, EveryOperationSendsItsMethodBodyAndAuthorization) {
    // The query part lets the test see that path and query reach the server unchanged and
    // separately.
    const std::vector<TOperation> operations =
        Operations(mCloud.Url(QStringLiteral("/api/items?a=1&b=two")), DownloadPath());
    // Each reply has its own number, so an operation that received the reply meant for another one
    // would show.
    for (std::size_t i = 0; i < operations.size(); ++i)
        mCloud.AddReply({200, "reply " + QByteArray::number(int(i))});
    for (std::size_t i = 0; i < operations.size(); ++i) {
        const TOperation& operation = operations[i];
        const QString reply = QStringLiteral("reply %1").arg(i);
        // A download puts the reply into the file and leaves the response body empty, so its
        // result is checked in another place than that of the other operations.
        const bool download = std::string(operation.Name) == "DownloadFile";
        ExpectResponse(operation.Call(Library()), eHttpsWithCertCheckResponseStatusSuccess, 200,
                       download ? QString() : reply, operation.Name);
        const std::vector<TTestCloudRequest> requests = mCloud.Requests();
        // The count grows by exactly one per operation, which rules out silent repeats. The check
        // is fatal because back() on an empty list is undefined.
        ASSERT_EQ(requests.size(), i + 1) << operation.Name;
        const TTestCloudRequest& request = requests.back();
        EXPECT_EQ(request.Method, operation.Method) << operation.Name;
        EXPECT_EQ(request.Path, QStringLiteral("/api/items")) << operation.Name;
        EXPECT_EQ(request.Query, QStringLiteral("a=1&b=two")) << operation.Name;
        EXPECT_EQ(request.Body, operation.Body) << operation.Name;
        EXPECT_EQ(request.Header(QStringLiteral("Authorization")), operation.Authorization) << operation.Name;
        if (download) {
            EXPECT_EQ(ReadTestFile(DownloadPath()), reply.toUtf8());
        } else {
            // The header is expected for GET and DELETE as well, although they send no body.
            // DownloadFile takes no content type and is left out.
            EXPECT_EQ(request.Header(QStringLiteral("Content-Type")), cJson) << operation.Name;
        }
    }
}

TEST_F(HttpsWithCertCheckTest, HttpErrorStatusesAreProtocolErrorsWithTheirBodies) {
    // Any HTTP answer in this table becomes ProtocolError, with the server's code and body passed
    // on. The rows include an empty body, a JSON body that must stay plain text, and a redirect
    // status given with nothing but a body.
    const struct {
        int Status;
        QByteArray Body;
    } cases[] = {{404, "no such item"}, {500, ""}, {401, R"({"error":"denied"})"}, {302, "moved, but not where"}};
    for (const auto& testCase : cases) {
        mCloud.AddReply({testCase.Status, testCase.Body});
        ExpectResponse(THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, Library()),
                       eHttpsWithCertCheckResponseStatusProtocolError, testCase.Status,
                       QString::fromUtf8(testCase.Body));
    }
}

TEST_F(HttpsWithCertCheckTest, ReplyBodiesArriveAsTextWhateverTheyContain) {
    // Combines characters that JSON has to escape, such as the quote, the backslash and control
    // character 1, with accented letters and one character beyond 16 bits, which takes two QString
    // code units.
    const QString text = QStringLiteral("quote\" backslash\\ slash/ line\nbreak\ttab \x01 ünïcödé \U0001F600");
    mCloud.AddReply({200, text.toUtf8()});
    // The byte FF cannot occur in valid UTF-8, so the client must replace it with U+FFFD and still
    // report success. The space after it also ends the hex escape, which would otherwise swallow
    // following hex digits.
    mCloud.AddReply({200, QByteArray("bad \xFF byte")});
    ExpectResponse(THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, Library()),
                   eHttpsWithCertCheckResponseStatusSuccess, 200, text);
    ExpectResponse(THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, Library()),
                   eHttpsWithCertCheckResponseStatusSuccess, 200, QStringLiteral("bad \uFFFD byte"));
}

TEST_F(HttpsWithCertCheckTest, SlowServerTimesOut) {
    // The third value delays the reply, far beyond the 300 given to the call, so the time-out is
    // certain to come first.
    mCloud.AddReply({200, "late", 5000});
    const THttpsWithCertCheckResponse response = THttps::GetNoAuth(mCloud.Url(), cJson, 300, Library());
    EXPECT_EQ(response.ResponseStatus, eHttpsWithCertCheckResponseStatusTimeout) << response.ResponseBody.toStdString();
    // A time-out has no HTTP status to report, so the code stays 0.
    EXPECT_EQ(response.ResponseCode, 0);
}

// Verification must fail before any HTTP data is sent, so the bearer token and the body never
// leave the client.
TEST_F(HttpsWithCertCheckTest, ServerThatIsNotTrustedGetsNoRequest) {
    const TTestCertificateAuthority otherCa(QStringLiteral("Other CA"));
    // Each row breaks one condition alone: the first certificate has the first address but a
    // foreign issuer, the second comes from the installation's CA but names a different address.
    const struct {
        const char* Case;
        TTestIdentity Identity;
    } cases[] = {
        {"certificate of another CA", otherCa.IssueServer(QStringLiteral("127.0.0.1"))},
        {"certificate for another address", TTestInstallation::Get().Ca().IssueServer(QStringLiteral("127.0.0.2"))},
    };
    for (const auto& testCase : cases) {
        TTestCloud rogue(testCase.Identity);
        // With a reply waiting, a client that did go ahead would receive it, and the checks below
        // would find its text or the recorded request.
        rogue.AddReply({200, "secret data"});
        const THttpsWithCertCheckResponse response = THttps::PostBearerAuth(
            rogue.Url(), QStringLiteral("{}"), QStringLiteral("token"), cJson, cTimeout, Library());
        EXPECT_EQ(response.ResponseStatus, eHttpsWithCertCheckResponseStatusTrustFailure)
            << testCase.Case << ": " << response.ResponseBody.toStdString();
        EXPECT_FALSE(response.ResponseBody.contains(QStringLiteral("secret data"))) << testCase.Case;
        EXPECT_TRUE(rogue.Requests().empty()) << testCase.Case;
    }
}

TEST_F(HttpsWithCertCheckTest, PlainHttpIsRefused) {
    QString url = mCloud.Url();
    // Host and port stay the same, so the scheme is the one thing that differs from a URL that
    // works.
    url.replace(QStringLiteral("https:"), QStringLiteral("http:"));
    const THttpsWithCertCheckResponse response = THttps::GetNoAuth(url, cJson, cTimeout, Library());
    EXPECT_EQ(response.ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
    EXPECT_TRUE(response.ResponseBody.contains(QStringLiteral("http"))) << response.ResponseBody.toStdString();
}

TEST_F(HttpsWithCertCheckTest, FailedDownloadLeavesTheDestinationAsItWas) {
    // Existing content makes it visible whether a failed download truncated or replaced the
    // destination.
    WriteTestFile(DownloadPath(), "previous file");
    // The first download takes the 404, the second the delayed reply, which outlasts its time-out
    // of 300.
    mCloud.AddReply({404, "no such file"});
    mCloud.AddReply({200, "partial", 5000});
    // For a failed download the server's error text goes into the response body, not into the
    // file.
    ExpectResponse(THttps::DownloadFile(mCloud.Url(), DownloadPath(), cTimeout, Library()),
                   eHttpsWithCertCheckResponseStatusProtocolError, 404, QStringLiteral("no such file"));
    EXPECT_EQ(THttps::DownloadFile(mCloud.Url(), DownloadPath(), 300, Library()).ResponseStatus,
              eHttpsWithCertCheckResponseStatusTimeout);
    EXPECT_EQ(ReadTestFile(DownloadPath()), QByteArray("previous file"));
    EXPECT_EQ(QDir(mFolder.path()).entryList(QDir::Files), QStringList{QStringLiteral("download.bin")})
        << "no partial file is left behind";

    // The client does not create missing folders. No reply is queued for this call, as the
    // destination alone decides its result.
    const THttpsWithCertCheckResponse noFolder =
        THttps::DownloadFile(mCloud.Url(), mFolder.filePath(QStringLiteral("missing/file.bin")), cTimeout, Library());
    EXPECT_EQ(noFolder.ResponseStatus, eHttpsWithCertCheckResponseStatusUnknownError);
    EXPECT_TRUE(noFolder.ResponseBody.startsWith(QStringLiteral("Cannot create ")))
        << noFolder.ResponseBody.toStdString();
}

// A download above the installation's limit fails, announced or not, and leaves no file behind.
TEST_F(HttpsWithCertCheckTest, DownloadAboveTheLimitFailsAndLeavesTheDestination) {
    constexpr qint64 cLimit = 100000;
    // A copy, so the lower limit applies to the library object built from it below and not to the
    // one the other tests use.
    TInstallationSettings settings = InstallationSettings();
    settings.MaxDownloadSize = cLimit;
    const QString path = CompanionLibraryCopy(QStringLiteral("download-limit"));
    // The copy must be signed before the first use of the library object, because its check
    // happens then and is not repeated.
    TTestInstallation::Get().Signer().SignFile(path);
    const TCompanionLibrary library(path, settings);
    ASSERT_TRUE(library.IsTrusted()) << library.ErrorText().toStdString();
    const QString binary = QStringLiteral("application/octet-stream");
    // One byte over the limit, 100001 against 100000, while the other content matches it exactly.
    // Together they show that the limit itself is still allowed.
    const QByteArray tooLarge(cLimit + 1, 'x');
    const QByteArray atTheLimit(cLimit, 'y');
    // The last flag sends the body in chunks without a length, so the client can notice the excess
    // only by counting what arrives. With an announced length it must give the same answer.
    const struct {
        const char* Case;
        TTestCloudReply Reply;
        THttpsWithCertCheckResponseStatusEnum Status;
    } cases[] = {
        {"announced length", {200, tooLarge, 0, binary}, eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded},
        {"chunks without length",
         {200, tooLarge, 0, binary, true},
         eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded},
        {"at the limit", {200, atTheLimit, 0, binary, true}, eHttpsWithCertCheckResponseStatusSuccess},
    };
    for (const auto& testCase : cases) {
        // Written anew for each row, so that every row starts from the same known destination.
        WriteTestFile(DownloadPath(), "previous file");
        mCloud.AddReply(testCase.Reply);
        const THttpsWithCertCheckResponse response =
            THttps::DownloadFile(mCloud.Url(), DownloadPath(), cTimeout, library);
        EXPECT_EQ(response.ResponseStatus, testCase.Status)
            << testCase.Case << ": " << response.ResponseBody.toStdString();
        if (testCase.Status == eHttpsWithCertCheckResponseStatusSuccess) {
            EXPECT_EQ(ReadTestFile(DownloadPath()), atTheLimit) << testCase.Case;
        } else {
            // The number in this text is cLimit written out, so the two have to change together.
            EXPECT_EQ(response.ResponseBody, QStringLiteral("The download is larger than 100000 bytes"))
                << testCase.Case;
            EXPECT_EQ(ReadTestFile(DownloadPath()), QByteArray("previous file")) << testCase.Case;
        }
        EXPECT_EQ(QDir(mFolder.path()).entryList(QDir::Files), QStringList{QStringLiteral("download.bin")})
            << testCase.Case << ": no partial file is left behind";
    }
}

TEST_F(HttpsWithCertCheckTest, DownloadStoresBinaryContent) {
    QByteArray content;
    // Since 7 is odd, i * 7 cut to one byte runs through all 256 values before repeating: 0, 7, 14
    // and so on, with i = 37 giving 259, stored as 3. Zero bytes and line ends are thus included,
    // and any text conversion on the way would alter the file.
    for (int i = 0; i < 70000; ++i)
        content.append(static_cast<char>(i * 7));
    mCloud.AddReply({200, content, 0, QStringLiteral("application/octet-stream")});
    ExpectResponse(
        THttps::DownloadFile(mCloud.Url(QStringLiteral("/files/setup.bin")), DownloadPath(), cTimeout, Library()),
        eHttpsWithCertCheckResponseStatusSuccess, 200, QString());
    EXPECT_EQ(ReadTestFile(DownloadPath()), content);
}

// Twelve numbered replies go to four threads. Which thread gets which is open, but every reply
// must arrive exactly once, so a lost, doubled or mixed-up one changes the list.
TEST_F(HttpsWithCertCheckTest, ConcurrentCallsEachGetTheirOwnReply) {
    constexpr int cThreads = 4;
    constexpr int cCallsPerThread = 3;
    QStringList expected;
    for (int i = 0; i < cThreads * cCallsPerThread; ++i) {
        mCloud.AddReply({200, "reply " + QByteArray::number(i)});
        expected.append(QStringLiteral("reply %1").arg(i));
    }
    // Guards received, which all threads append to.
    std::mutex lock;
    QStringList received;
    std::vector<std::thread> threads;
    for (int t = 0; t < cThreads; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < cCallsPerThread; ++i) {
                // The request runs before the lock is taken. Holding the lock around it would make
                // the calls run one after another and leave nothing concurrent to test.
                const QString body = THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, Library()).ResponseBody;
                const std::lock_guard<std::mutex> guard(lock);
                received.append(body);
            }
        });
    // All threads must be joined before received is read, and before the locals they use by
    // reference go out of scope.
    for (std::thread& thread : threads)
        thread.join();
    // Sorting removes the arrival order. It goes by text, with "reply 10" before "reply 2", which
    // is harmless as both lists are sorted alike.
    received.sort();
    expected.sort();
    EXPECT_EQ(received, expected);
}

// Sequential requests from any thread go over one kept-alive connection.
TEST_F(HttpsWithCertCheckTest, SequentialRequestsShareOneConnection) {
    constexpr int cRequests = 4;
    for (int i = 0; i < cRequests; ++i) {
        mCloud.AddReply({200, "reply"});
        // Joining at once keeps the requests sequential, while each still comes from a new thread.
        // A connection tied to its thread could not be reused here.
        std::thread([&] { THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, Library()); }).join();
    }
    const std::vector<TTestCloudRequest> requests = mCloud.Requests();
    ASSERT_EQ(requests.size(), std::size_t(cRequests));
    // The port is the client's end of the connection, so equal ports mean the same connection was
    // kept.
    for (const TTestCloudRequest& request : requests)
        EXPECT_EQ(request.RemotePort, requests.front().RemotePort);
}

// The trusted bundle is read again when its file changes, and nothing verified against the certificates it held
// before, neither a kept connection nor a TLS session, is used after the change.
TEST_F(HttpsWithCertCheckTest, ChangedTrustedBundleCountsFromTheNextRequest) {
    TInstallationSettings settings = InstallationSettings();
    // The file does not exist yet when the library object is built. The first step writes it
    // before the first request.
    settings.TrustedCaBundle = mFolder.filePath(QStringLiteral("bundle.pem"));
    const QByteArray cloudCa = TTestInstallation::Get().Ca().Identity().CertificatePem();
    const QByteArray otherCa = TTestInstallation::Get().TlsOnlyCa().Identity().CertificatePem();
    const QString path = CompanionLibraryCopy(QStringLiteral("changing-bundle"));
    TTestInstallation::Get().Signer().SignFile(path);
    const TCompanionLibrary library(path, settings);
    // The order matters: the two successes leave a verified connection behind, which the step with
    // another CA must not reuse. The fourth bundle holds two certificates in a row, and the
    // cloud's CA must be found as the second.
    const struct {
        const char* Case;
        QByteArray Bundle;
        THttpsWithCertCheckResponseStatusEnum Status;
    } steps[] = {
        {"the cloud's CA", cloudCa, eHttpsWithCertCheckResponseStatusSuccess},
        {"the cloud's CA, unchanged", cloudCa, eHttpsWithCertCheckResponseStatusSuccess},
        {"another CA", otherCa, eHttpsWithCertCheckResponseStatusTrustFailure},
        {"the cloud's CA again", otherCa + cloudCa, eHttpsWithCertCheckResponseStatusSuccess},
        {"removed", QByteArray(), eHttpsWithCertCheckResponseStatusTrustFailure},
    };
    std::size_t served = 0;
    // Remembers the last bundle written, so a step with the same bundle leaves the file untouched
    // and really tests the unchanged case.
    QByteArray written;
    for (const auto& step : steps) {
        // An empty bundle stands for a deleted file, which must end in a trust failure and not in
        // the continued use of the old certificates.
        if (step.Bundle.isEmpty())
            QFile::remove(settings.TrustedCaBundle);
        else if (std::exchange(written, step.Bundle) != step.Bundle)
            WriteTestFile(settings.TrustedCaBundle, step.Bundle);
        mCloud.AddReply({200, "secret data"});
        const THttpsWithCertCheckResponse response = THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, library);
        EXPECT_EQ(response.ResponseStatus, step.Status) << step.Case << ": " << response.ResponseBody.toStdString();
        // Requests are counted for successful steps alone, giving 1, 2, 2, 3, 3. A refused step
        // that still reached the server would raise the recorded number above this.
        served += step.Status == eHttpsWithCertCheckResponseStatusSuccess ? 1 : 0;
        EXPECT_EQ(mCloud.Requests().size(), served) << step.Case;
    }
}

// Constructing the library reads nothing: the file is checked and loaded at the first use, whichever thread comes
// first, and every thread gets the same answer.
TEST_F(HttpsWithCertCheckTest, LibraryIsCheckedAtItsFirstUse) {
    const QString path = CompanionLibraryCopy(QStringLiteral("first-use"));
    // With no file present during construction, a constructor that read it would settle on a
    // failure. The removal also clears the way for QFile::copy, which does not overwrite.
    QFile::remove(path);
    const TCompanionLibrary library(path);
    QFile::copy(QStringLiteral(QRV_KVNET_PATH), path);
    TTestInstallation::Get().Signer().SignFile(path);
    std::vector<std::thread> threads;
    // Atomic because the three threads may add to it at the same time.
    std::atomic<int> trusted{0};
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] { trusted += library.IsTrusted() ? 1 : 0; });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(trusted, 3) << library.ErrorText().toStdString();
    // Once checked, the answer stays, also when the file changes.
    WriteTestFile(path, "not a library");
    EXPECT_TRUE(library.IsTrusted());
    mCloud.AddReply({200, "reply"});
    // The answer must also remain usable: a request still succeeds after the file was overwritten.
    EXPECT_EQ(THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, library).ResponseStatus,
              eHttpsWithCertCheckResponseStatusSuccess);
}

// A library file that is not the maker's is never loaded, and no call of any operation reaches the network.
TEST_F(HttpsWithCertCheckTest, UntrustedLibraryAnswersInvalidDllAndSendsNothing) {
    // The identities each miss one condition: a CA accepted for code signatures but a name that is
    // not, then the accepted name from a foreign CA, then that name from a CA accepted for TLS
    // alone.
    const TTestCertificateAuthority otherCa(QStringLiteral("Other CA"));
    const TTestIdentity otherSigner = TTestInstallation::Get().Ca().IssueCodeSigner(QStringLiteral("Other Signer"));
    const TTestIdentity foreignSigner = otherCa.IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"));
    const TTestIdentity webSigner =
        TTestInstallation::Get().TlsOnlyCa().IssueCodeSigner(QStringLiteral("Quorvane (Fendrix BV)"));
    const struct {
        const char* Case;
        // Brings a fresh library copy into the state its case describes. It has to run before the
        // library object is first used.
        std::function<void(const QString&)> Prepare;
    } cases[] = {
        {"unsigned", [](const QString&) {}},
        {"tampered",
         [](const QString& aPath) {
             TTestInstallation::Get().Signer().SignFile(aPath);
             QByteArray bytes = ReadTestFile(aPath);
             // Flips one bit after signing, for example 00 to 40, so the size stays the same and
             // just the signature check can notice the change.
             bytes[bytes.size() - 1] = static_cast<char>(bytes[bytes.size() - 1] ^ 0x40);
             WriteTestFile(aPath, bytes);
         }},
        {"signed by another signer", [&](const QString& aPath) { otherSigner.SignFile(aPath); }},
        {"accepted name from an untrusted CA", [&](const QString& aPath) { foreignSigner.SignFile(aPath); }},
        {"accepted name from a CA trusted only for HTTPS", [&](const QString& aPath) { webSigner.SignFile(aPath); }},
    };
    for (const auto& testCase : cases) {
        // Turns the case label into a file name, such as signed-by-another-signer, so that no case
        // works on the file of another.
        const QString path = CompanionLibraryCopy(QString::fromLatin1(testCase.Case).replace(' ', '-'));
        testCase.Prepare(path);
        const TCompanionLibrary library(path);
        EXPECT_FALSE(library.IsTrusted()) << testCase.Case;
        EXPECT_FALSE(CompanionDllIsTrusted(library)) << testCase.Case;
        // All thirteen operations must give the same answer, so none of them may skip the library
        // check.
        for (const TOperation& operation : Operations(mCloud.Url(), DownloadPath()))
            ExpectResponse(operation.Call(library), eHttpsWithCertCheckResponseStatusUnknownError, 0,
                           QStringLiteral("Invalid dll"), operation.Name);
    }
    EXPECT_FALSE(QFileInfo::exists(DownloadPath()));
    // Waits a short while for a request instead of looking once, so one that arrives late would
    // still be noticed.
    EXPECT_FALSE(mCloud.WaitForRequests(1, 200));
}

// A replacement library without the optional trust call is accepted; it verifies peers against its own trust store,
// which does not hold the test installation's CA.
TEST_F(HttpsWithCertCheckTest, LibraryWithoutTheTrustCallIsLoadedAndStillVerifies) {
    const QString path = CompanionLibraryCopy(QStringLiteral("without-trust-setting"),
                                              QStringLiteral(QRV_KVNET_WITHOUT_TRUST_SETTING_PATH));
    TTestInstallation::Get().Signer().SignFile(path);
    const TCompanionLibrary library(path);
    // Acceptance is asserted first, so the trust failure below comes from checking the server and
    // not from refusing the library.
    ASSERT_TRUE(library.IsTrusted()) << library.ErrorText().toStdString();
    mCloud.AddReply({200, "secret data"});
    const THttpsWithCertCheckResponse response = THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout, library);
    // The fixture's library accepts this same server, so the differing result comes from the trust
    // store in use.
    EXPECT_EQ(response.ResponseStatus, eHttpsWithCertCheckResponseStatusTrustFailure)
        << response.ResponseBody.toStdString();
    EXPECT_TRUE(mCloud.Requests().empty());
}

// Calls without a library argument fall back to the one expected beside the program. Its absence
// gives the same answer as a rejected file, with no separate error for a missing one.
TEST_F(HttpsWithCertCheckTest, WithoutALibraryBesideTheProgramEveryCallIsInvalidDll) {
    EXPECT_FALSE(CompanionDllIsTrusted());
    ExpectResponse(THttps::GetNoAuth(mCloud.Url(), cJson, cTimeout), eHttpsWithCertCheckResponseStatusUnknownError, 0,
                   QStringLiteral("Invalid dll"));
    EXPECT_TRUE(mCloud.Requests().empty());
}

// The build signs the library beside the program and writes the settings that trust the development CA for code
// signatures, and for nothing else.
TEST(DevelopmentSigningTest, BuiltLibraryIsTrustedByTheDevelopmentSettings) {
    const QString library = QStringLiteral(QRV_KVNET_PATH);
    // Reads the settings from the library's own folder, so the test covers the pair of files the
    // build produced together.
    const TInstallationSettings settings =
        ReadInstallationSettings(QFileInfo(library).absolutePath() + QStringLiteral("/quorvane.ini"));
    QByteArray content;
    const TCodeSignature signature = ReadSignedFile(library, settings.CodeSigningTrustedCaBundle, content);
    EXPECT_TRUE(signature.Trusted) << settings.CodeSigningTrustedCaBundle.toStdString();
    // A valid chain is not enough on its own, the signer's name is judged separately.
    EXPECT_TRUE(IsAcceptedSignerName(signature.SignerName)) << signature.SignerName.toStdString();
    // Must stand before the next ReadSignedFile call, which is given the same content variable.
    EXPECT_EQ(content, ReadTestFile(library));
    // The same signature is checked against the bundle for HTTPS and must fail there, which shows
    // that the two bundles are kept apart.
    EXPECT_FALSE(ReadSignedFile(library, settings.TrustedCaBundle, content).Trusted)
        << "the development CA is trusted for HTTPS: " << settings.TrustedCaBundle.toStdString();
}

} // namespace
