/*
 * Signs in on the page with a user name and password and checks how they are exchanged for a user
 * key at a local test server. SignIn just types; FinishConfiguration sends the request, and on
 * success the page starts the test read with the key it got. The server is shared by the tests of
 * the suite, so SetUp resets it, while the user is registered once for the suite. Replies queued
 * with AddReply take the place of the server's normal answer, which is how failures and redirects
 * are produced. The last test needs no page and checks how the key and address are read from a
 * settings file.
 */
#include "SettingsPageTestSupport.h"
#include "TestInstallation.h"
#include "TestRedtail.h"
#include "Unit_InstallationSettings.h"
#include "Unit_RedtailSettings.h"
#include "Unit_WizardStepDataSourceSettingsRedtailFrame.h"

#include <QUrl>

// The Redtail page against the test vendor over TLS.

namespace {

// Awkward on purpose: a colon in the name, a space, an @ and a non-ASCII letter in the password,
// and blanks around the key, which the page must trim to "k1".
const TTestRedtailUser cUser{QStringLiteral("a:b"), QStringLiteral("p@ss w\u00f6rd"), QStringLiteral(" k1 ")};
const QString cPrefix = QStringLiteral("~Unable to retrieve user key");

// The Location header is added just for redirects; without an address the reply carries no headers
// of its own.
TTestCloudReply Reply(int aStatus, const QByteArray& aBody, const QString& aLocation = QString()) {
    TTestCloudReply reply;
    reply.Status = aStatus;
    reply.Body = aBody;
    if (!aLocation.isEmpty())
        reply.Headers = {{QStringLiteral("Location"), aLocation}};
    return reply;
}

class RedtailFrameTest : public SettingsPageTest<TWizardStepDataSourceSettingsRedtailFrame> {
protected:
    // This hides the base's static function of the same name, so the base's set-up has to be
    // called explicitly.
    static void SetUpTestSuite() {
        SettingsPageTest::SetUpTestSuite();
        TTestRedtail::Shared().AddUser(cUser);
    }

    // The reset comes before each test because the tests count requests from zero. It has to leave
    // the user added for the suite in place, since the tests go on signing in with it.
    void SetUp() override {
        Vendor().Reset();
        MakePage(QStringLiteral("Redtail"), QStringLiteral("Redtail"));
    }

    static TTestRedtail& Vendor() { return TTestRedtail::Shared(); }

    void SignIn(const QString& aUsername, const QString& aPassword) {
        Type(QStringLiteral("Edit_Username"), aUsername);
        Type(QStringLiteral("Edit_Password"), aPassword);
    }

    QStringList Settings() const { return SettingsLines(mPage->DatasourceSettings()); }
};

TEST_F(RedtailFrameTest, AsksForUserNameAndPasswordAndKeepsNeitherInTheSettings) {
    EXPECT_EQ(Control<QLabel>("Label_Username")->text(), QStringLiteral("~Username"));
    EXPECT_EQ(Control<QLabel>("Label_Username")->pos(), QPoint(12, 54));
    EXPECT_EQ(Control<QLineEdit>("Edit_Username")->geometry(), QRect(104, 51, 313, 21));
    EXPECT_EQ(Control<QLabel>("Label_Password")->text(), QStringLiteral("~Password"));
    EXPECT_EQ(Control<QLabel>("Label_Password")->pos(), QPoint(12, 81));
    EXPECT_EQ(Control<QLineEdit>("Edit_Password")->geometry(), QRect(104, 78, 313, 21));
    EXPECT_EQ(Settings(), QStringList{"UserKey="});
    EXPECT_FALSE(mPage->ReadyToProceed());

    // A stored key is neither shown nor kept: the user signs in again.
    mPage->SetDatasourceSettings({{"UserKey", "stored"}});
    EXPECT_EQ(Settings(), QStringList{"UserKey="});
    // Setting the stored value still reports one state change, although the key itself is dropped.
    EXPECT_EQ(mStateChanges, 1);
    EXPECT_TRUE(Control<QLineEdit>("Edit_Username")->text().isEmpty());

    // A name without a password is not enough to go on.
    SignIn(cUser.Username, QString());
    EXPECT_FALSE(mPage->ReadyToProceed());
    SignIn(cUser.Username, QStringLiteral("abc"));
    EXPECT_TRUE(mPage->ReadyToProceed());
    // displayText gives what is on the screen, while text() would give the typed password; three
    // characters show as three mask signs.
    EXPECT_EQ(Control<QLineEdit>("Edit_Password")->displayText(), QStringLiteral("***"));
    EXPECT_TRUE(Vendor().Requests().empty()) << "nothing leaves before Next";
}

TEST_F(RedtailFrameTest, NextExchangesTheCredentialsForTheKeyAndReadsWithItAlone) {
    SignIn(cUser.Username, cUser.Password);
    // False although the exchange succeeds, because the test read is still pending. The exchange
    // itself is over when the call returns, so the requests can be checked without running the
    // event loop.
    EXPECT_FALSE(mPage->FinishConfiguration());

    const std::vector<TTestCloudRequest> requests = Vendor().Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Method, QStringLiteral("GET"));
    EXPECT_EQ(requests[0].Path, QStringLiteral("/api/public/v1/authentication"));
    EXPECT_EQ(requests[0].Header(QStringLiteral("Accept")), QStringLiteral("application/json"));
    // Key, user name (with its colon) and password joined by colons, UTF-8, Base64.
    const QByteArray credentials = (Vendor().ApiKey() + QStringLiteral(":a:b:p@ss w\u00f6rd")).toUtf8();
    EXPECT_EQ(requests[0].Header(QStringLiteral("Authorization")),
              QStringLiteral("Basic ") + QString::fromLatin1(credentials.toBase64()));
    // A default-constructed TSettingsFile yields the built-in key. As the server's key differs
    // from it, the header checked above can't have been made with the built-in one.
    EXPECT_NE(Vendor().ApiKey(), ReadRedtailSettings(TSettingsFile()).ApiKey) << "the key of the settings file";

    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Kind, QStringLiteral("Redtail"));
    EXPECT_EQ(mRequests[0].Count, 50);
    // The single line also shows that neither the user name nor the password goes along with the
    // read.
    EXPECT_EQ(SettingsLines(mRequests[0].Settings), QStringList{"UserKey=k1"}) << "trimmed";
    EXPECT_EQ(StateText(), QStringLiteral("~Checking Redtail"));
    EXPECT_EQ(StatePlace(), QPoint(12, 184));

    // Next again while the read is pending asks the vendor again but starts no second read.
    EXPECT_FALSE(mPage->FinishConfiguration());
    EXPECT_EQ(Vendor().Requests().size(), 2u);
    EXPECT_EQ(mRequests.size(), 1u);

    // Other credentials no longer carry the key they were not given for.
    Type(QStringLiteral("Edit_Password"), QStringLiteral("other"));
    // Editing the password is enough to drop the key; no new exchange is needed for that.
    EXPECT_EQ(Settings(), QStringList{"UserKey="});
}

TEST_F(RedtailFrameTest, AFailedExchangeSaysWhyAndKeepsTheKeyItHad) {
    // The key is looked for first, then a message. A key of blanks counts as empty, and " <b>x</b>
    // " is trimmed to "<b>x</b>". In the "neither" case authenticated_user is a string, not an
    // object, and there is no message, so the bare prefix remains. An HTTP error is reported with
    // its status line.
    const struct {
        const char* mName;
        std::vector<TTestCloudReply> mReplies;
        QString mStateText;
    } cases[] = {
        {"no key", {Reply(200, R"({"authenticated_user":{}})")}, cPrefix + ". Redtail returned an empty value"},
        {"blank key",
         {Reply(200, R"({"authenticated_user":{"user_key":"  "}})")},
         cPrefix + ". Redtail returned an empty value"},
        {"a message, kept as text", {Reply(200, R"({"message":" <b>x</b> "})")}, cPrefix + ". <b>x</b>"},
        {"neither", {Reply(200, R"({"authenticated_user":"k"})")}, cPrefix},
        {"refused",
         {Reply(401, R"({"message":"Unauthorized"})")},
         cPrefix + ". Redtail returned [401] HTTP/1.1 401 Unauthorized"},
        {"not JSON", {Reply(200, "<html>k1</html>")}, cPrefix + ". The reply is not a JSON object"},
        {"a JSON array", {Reply(200, "[]")}, cPrefix + ". The reply is not a JSON object"},
    };
    for (const auto& c : cases) {
        MakePage(QStringLiteral("Redtail"), QStringLiteral("Redtail"));
        SignIn(cUser.Username, cUser.Password);
        for (const TTestCloudReply& reply : c.mReplies)
            Vendor().AddReply(reply);
        // The return value is false here as it is after a successful exchange, so the checks below
        // are what tells a failure apart: the text, no read started, and an idle page.
        EXPECT_FALSE(mPage->FinishConfiguration()) << c.mName;
        EXPECT_EQ(StateText(), c.mStateText) << c.mName;
        EXPECT_EQ(StatePlace(), QPoint(12, 184)) << c.mName;
        // Text from the server ends up in this label; as plain text its markup is shown and not
        // rendered.
        EXPECT_EQ(Control<QLabel>("Label_State")->textFormat(), Qt::PlainText);
        EXPECT_TRUE(mRequests.empty()) << c.mName;
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle) << c.mName;
        EXPECT_EQ(Settings(), QStringList{"UserKey="}) << c.mName;
    }

    // A key got once stays through a failure that follows.
    MakePage(QStringLiteral("Redtail"), QStringLiteral("Redtail"));
    SignIn(cUser.Username, cUser.Password);
    mPage->FinishConfiguration();
    // Ends the pending read with an error, so that the next FinishConfiguration meets a page that
    // is no longer waiting. The key must outlive this failure as well as the refused exchange that
    // follows.
    mPage->DeliverDatasourceRequestDataResponse(mRequests.back().Id, QStringLiteral("failed"), nullptr);
    Vendor().AddReply(Reply(500, "{}"));
    mPage->FinishConfiguration();
    EXPECT_EQ(StateText(), cPrefix + ". Redtail returned [500] HTTP/1.1 500 Internal Server Error");
    // The credentials were not typed again in between; doing so would have cleared the key.
    EXPECT_EQ(Settings(), QStringList{"UserKey=k1"});
}

TEST_F(RedtailFrameTest, CredentialsGoToNoOtherServer) {
    // A redirect to another host that this installation trusts: followed, but without the credentials.
    TTestRedtail elsewhere(TTestInstallation::Get().Ca());
    elsewhere.AddReply(Reply(200, R"({"authenticated_user":{"user_key":"k2"}})"));
    const QString elsewhereUrl = QStringLiteral("https://127.0.0.1:%1/api/public/v1/authentication")
                                     .arg(QUrl(elsewhere.AuthenticationUrl()).port());
    SignIn(cUser.Username, cUser.Password);
    Vendor().AddReply(Reply(302, "", elsewhereUrl));
    mPage->FinishConfiguration();
    // The request has to arrive first; otherwise the missing header below would prove nothing.
    ASSERT_EQ(elsewhere.Requests().size(), 1u);
    EXPECT_EQ(elsewhere.Requests()[0].Header(QStringLiteral("Authorization")), QString());

    // A server of a CA this installation does not trust, or none at all: nothing reaches them.
    const TTestCertificateAuthority foreignCa(QStringLiteral("Foreign CA"));
    TTestRedtail foreign(foreignCa);
    // The host name is one the test vendor's addresses use, so the unknown CA is what must stop
    // the connection. The other address in the loop points to port 1, where no server is expected.
    const QString foreignUrl = QStringLiteral("https://redtail.localhost:%1/api/public/v1/authentication")
                                   .arg(QUrl(foreign.AuthenticationUrl()).port());
    for (const QString& url :
         {foreignUrl, QStringLiteral("https://redtail.localhost:1/api/public/v1/authentication")}) {
        MakePage(QStringLiteral("Redtail"), QStringLiteral("Redtail"));
        SignIn(cUser.Username, cUser.Password);
        Vendor().AddReply(Reply(302, "", url));
        mPage->FinishConfiguration();
        EXPECT_TRUE(StateText().startsWith(cPrefix + ". ")) << StateText().toStdString();
        // The error text comes from the network layer and may vary, so the test asks just for
        // something after the prefix and its ". ", which is two characters long.
        EXPECT_GT(StateText().size(), cPrefix.size() + 2) << "the error's own text follows";
        EXPECT_TRUE(mRequests.empty());
    }
    // The TLS handshake fails before any HTTP request is sent, so the server has nothing to
    // record.
    EXPECT_TRUE(foreign.Requests().empty());
}

TEST(RedtailSettingsTest, KeyAndAddressAreTakenOnlyTogether) {
    // An empty settings file gives the built-in pair, which the cases below use as the expected
    // fallback.
    const TRedtailSettings defaults = ReadRedtailSettings(TSettingsFile());
    EXPECT_EQ(defaults.ApiKey, QStringLiteral("5d1e7c03-9b42-4f6a-8e25-c7f0b3a91d64"));
    EXPECT_TRUE(defaults.AuthenticationUrl.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(defaults.AuthenticationUrl.endsWith(QStringLiteral("/api/public/v1/authentication")));
    const struct {
        const char* mText;
        QString mUrl;
        QString mKey;
    } cases[] = {
        {"[Redtail]\nAuthenticationUrl=https://x/api/public/v1/authentication\n", defaults.AuthenticationUrl,
         defaults.ApiKey},
        {"[Redtail]\nApiKey=k\n", defaults.AuthenticationUrl, defaults.ApiKey},
        {"[Redtail]\nAuthenticationUrl= https://x/a \nApiKey= k \n", "https://x/a", "k"},
    };
    for (const auto& c : cases) {
        const TRedtailSettings settings = ReadRedtailSettings(TSettingsFile::Parse(c.mText));
        EXPECT_EQ(settings.AuthenticationUrl, c.mUrl) << c.mText;
        EXPECT_EQ(settings.ApiKey, c.mKey) << c.mText;
    }
}

} // namespace
