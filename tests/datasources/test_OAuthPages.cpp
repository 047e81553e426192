#include "../ScopedSettingsFile.h"
#include "OAuthPageTestSupport.h"
#include "Unit_Shell.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace {

template <class TPage> using OAuthPagesTest = OAuthPageTest<TPage>;

using TPages =
    ::testing::Types<TWizardStepDataSourceSettingsAdsolutFrame, TWizardStepDataSourceSettingsClioFrame,
                     TWizardStepDataSourceSettingsHelpScoutFrame, TWizardStepDataSourceSettingsNeoCRMFrame,
                     TWizardStepDataSourceSettingsServiceNowFrame, TWizardStepDataSourceSettingsSmokeballFrame>;
TYPED_TEST_SUITE(OAuthPagesTest, TPages);

// Connect opens the vendor's authorize address; the user consents; the relay hands the code over; the page exchanges
// it, reports success and starts the test read with the tokens; the settings kept afterwards hold the refresh token
// alone.
TYPED_TEST(OAuthPagesTest, ConnectsThroughTheRelayAndKeepsTheRefreshTokenOnly) {
    using TCase = typename TestFixture::TCase;
    this->MakeOAuthPage();
    this->Fill();
    ASSERT_TRUE(this->Button("Button_Connect")->isEnabled());
    EXPECT_FALSE(this->mPage->ReadyToProceed());
    // A client secret is never shown in clear.
    for (const QString& edit : TCase::Edits()) {
        if (edit.contains(QStringLiteral("Secret"))) {
            EXPECT_EQ(this->template Control<QLineEdit>(edit)->echoMode(), QLineEdit::Password) << qPrintable(edit);
        }
    }

    const QString opened = this->Connect();
    const QString state = this->StateOf(opened);
    EXPECT_EQ(opened, this->mOAuth.Url(TCase::Host(), TCase::Authorize(this->mClient.Id, state)));
    EXPECT_TRUE(state.startsWith(QStringLiteral("client2020")));
    EXPECT_TRUE(this->Button("Button_Connect")->isHidden());
    EXPECT_FALSE(this->Button("Button_StopWaiting")->isHidden());
    EXPECT_FALSE(this->template Control<QLabel>("Label_WaitingForOAUTHVerification")->isHidden());

    EXPECT_EQ(ConsentAsUser(opened), QStringLiteral("Signed in. You may close this window."));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !this->mNexts.empty(); }, 30000)) << qPrintable(this->StateText());
    EXPECT_EQ(this->mNexts, std::vector<bool>{false});
    EXPECT_EQ(this->mStateTextAtNext,
              QStringLiteral("~") + TCase::Kind() + QStringLiteral(" connection token received succesfully"));
    EXPECT_EQ(this->mStatePlaceAtNext, QPoint(12, TCase::cStateTop));
    EXPECT_TRUE(this->Button("Button_StopWaiting")->isHidden());
    EXPECT_FALSE(this->Button("Button_Connect")->isHidden());

    const std::vector<TTestCloudRequest> tokens = this->mOAuth.Requests(TCase::TokenPath());
    ASSERT_EQ(tokens.size(), 1u);
    const TTestCloudRequest& token = tokens[0];
    EXPECT_EQ(token.Header(QStringLiteral("Host")), QUrl(this->mOAuth.Url(TCase::TokenHost())).authority());
    EXPECT_EQ(token.Method, QStringLiteral("POST"));
    EXPECT_EQ(QString::fromUtf8(token.Body), TCase::TokenBody(this->mClient));
    EXPECT_EQ(token.Header(QStringLiteral("Accept")), QStringLiteral("application/json"));
    EXPECT_EQ(token.Header(QStringLiteral("Content-Type")), QStringLiteral("application/x-www-form-urlencoded"));
    const QString basic = QStringLiteral("Basic ") +
                          QString::fromLatin1((this->mClient.Id + u':' + this->mClient.Secret).toUtf8().toBase64());
    EXPECT_EQ(token.Header(QStringLiteral("Authorization")),
              TCase::cVendor == TTestOAuthVendor::Adsolut ? basic : QString());

    const std::vector<TTestOAuthTokens> issued = this->mOAuth.IssuedTokens();
    ASSERT_EQ(issued.size(), 1u);
    ASSERT_EQ(this->mRequests.size(), 1u);
    const TSettings& testRead = this->mRequests[0].Settings;
    EXPECT_EQ(GetIdentifierValue(testRead, QStringLiteral("RefreshToken"), QString()).toString(),
              issued[0].RefreshToken);
    const bool keepsAccessToken = TCase::Keys().contains(QStringLiteral("AccessToken"));
    if (keepsAccessToken) {
        EXPECT_EQ(GetIdentifierValue(testRead, QStringLiteral("AccessToken"), QString()).toString(),
                  issued[0].AccessToken);
    }

    EXPECT_EQ(this->StateText(), QStringLiteral("~Checking ") + TCase::Kind());
    const TSettings kept = this->mPage->DatasourceSettings();
    QStringList keys;
    for (const auto& entry : kept)
        keys << entry.Identifier;
    EXPECT_EQ(keys, TCase::Keys());
    EXPECT_EQ(GetIdentifierValue(kept, QStringLiteral("RefreshToken"), QString()).toString(), issued[0].RefreshToken);
    if (keepsAccessToken) {
        EXPECT_EQ(GetIdentifierValue(kept, QStringLiteral("AccessToken"), QVariant()).toString(), QString());
    }
    EXPECT_TRUE(this->mPage->ReadyToProceed());
}

// With the browser of a run by hand as the opener, Connect reaches a received token: the browser reads the
// forwarding page it is given and signs in at the authorize address inside.
TYPED_TEST(OAuthPagesTest, TheTestBrowserFollowsTheForwardingPageToAReceivedToken) {
    using TCase = typename TestFixture::TCase;
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("browser.txt"));
    const TScopedSettingsFile browser("[Shell]\nOpener=\"" QRV_TEST_BROWSER_PATH
                                      "\"\n[TestBrowser]\nConsent=true\nRecord=\"" +
                                      record.toUtf8() + "\"\n");
    this->MakeOAuthPage();
    this->Fill();
    QTest::mouseClick(this->Button("Button_Connect"), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !this->mNexts.empty(); }, 30000)) << qPrintable(this->StateText());
    EXPECT_EQ(this->mStateTextAtNext,
              QStringLiteral("~") + TCase::Kind() + QStringLiteral(" connection token received succesfully"));
    const std::vector<TTestOAuthTokens> issued = this->mOAuth.IssuedTokens();
    ASSERT_EQ(issued.size(), 1u);
    EXPECT_EQ(
        GetIdentifierValue(this->mPage->DatasourceSettings(), QStringLiteral("RefreshToken"), QString()).toString(),
        issued[0].RefreshToken);
    const QString signedIn = QString::fromUtf8(ReadTestFile(record)).trimmed();
    EXPECT_EQ(signedIn, this->mOAuth.Url(TCase::Host(), TCase::Authorize(this->mClient.Id, this->StateOf(signedIn))));
}

// The test browser reads a page only where the tool writes its forwarding pages and by their name, given as a path
// or a file: URL, and takes the address in it as written.
TEST(TestBrowserPagesTest, OnlyTheToolsForwardingPagesAreRead) {
    TStandInTestInstallation::Get();
    const QString target = QStringLiteral("https://a.localhost/authorize?x=1&y=\"<b>\"");
    const QString page = WriteForwardingPage(target);
    ASSERT_FALSE(page.isEmpty());
    QTemporaryDir folder;
    const QString elsewhere = folder.filePath(QFileInfo(page).fileName());
    ASSERT_TRUE(QFile::copy(page, elsewhere));
    const QString otherName = QFileInfo(page).absolutePath() + QStringLiteral("/other.html");
    ASSERT_TRUE(QFile::copy(page, otherName));
    const std::pair<QString, QString> cases[] = {
        {page, target},         {QUrl::fromLocalFile(page).toString(), target}, {elsewhere, QString()},
        {otherName, QString()}, {QFileInfo(page).fileName(), QString()},        {target, QString()},
    };
    for (const auto& [argument, address] : cases)
        EXPECT_EQ(ForwardedAddress(argument), address) << argument.toStdString();
    QFile::remove(page);
    QFile::remove(otherName);
}

// Cancel, a new Connect and the page's end each stop a wait, also while the relay holds a poll: at once, with no
// message and no later poll.
TYPED_TEST(OAuthPagesTest, CancelNewConnectAndDestructionEndTheWait) {
    for (const char* how : {"cancel", "connect", "destroy"}) {
        this->mOAuth.Reset();
        this->MakeOAuthPage();
        this->Fill();
        TTestCloudReply held;
        held.Status = 404;
        held.DelayMs = TestMs(20000);
        this->mOAuth.AddReply(cPollPath, held);
        const QString first = this->Connect();
        ASSERT_TRUE(this->mOAuth.WaitForRequests(cPollPath, 1, 20000)) << how;
        this->mOAuth.KeepCode(this->StateOf(first), QStringLiteral("late code"));

        // Far below the held poll: the wait must not last until the relay answers.
        const QDeadlineTimer timer(TestMs(5000));
        if (QString(how) == "cancel") {
            ASSERT_TRUE(this->Button("Button_StopWaiting")->isEnabled());
            QTest::mouseClick(this->Button("Button_StopWaiting"), Qt::LeftButton);
            EXPECT_FALSE(this->Button("Button_Connect")->isHidden());
            EXPECT_TRUE(this->Button("Button_StopWaiting")->isHidden());
        } else if (QString(how) == "connect") {
            // Connect, hidden while the page waits, as a program may still press it.
            QFile::remove(TStandInTestInstallation::Get().OpenedPath());
            this->Button("Button_Connect")->click();
            const QString second = WaitForOpenedAddress();
            ASSERT_FALSE(second.isEmpty());
            EXPECT_NE(this->StateOf(second), this->StateOf(first));
        } else {
            this->mArea.reset();
            this->mPage = nullptr;
        }
        EXPECT_FALSE(timer.hasExpired()) << how;
        ProcessEventsFor(1300); // the next poll, a second after the last, and its code would come now
        EXPECT_TRUE(this->mNexts.empty()) << how;
        EXPECT_TRUE(this->mOAuth.Requests(TestFixture::TCase::TokenPath()).empty()) << how;
        int pollsForFirst = 0;
        for (const TTestCloudRequest& poll : this->mOAuth.Requests(cPollPath))
            pollsForFirst += poll.Query == QStringLiteral("state=") + this->StateOf(first) ? 1 : 0;
        EXPECT_EQ(pollsForFirst, 1) << how;
        if (this->mPage != nullptr)
            this->mPage->StopPolling();
    }
}

// An answer of the relay without a code ends the wait with the failure text; no token request is made.
TYPED_TEST(OAuthPagesTest, RelayAnswerWithoutCodeFailsWithoutTokenRequest) {
    using TCase = typename TestFixture::TCase;
    const std::pair<QByteArray, QString> cases[] = {
        {R"({"Code":""})", QStringLiteral("~Unable to retrieve token. ~") + TCase::Kind() +
                               QStringLiteral(" OAuth server returned empty token")},
        {"not an object", QStringLiteral("~Unable to retrieve token. ~The ") + TCase::Kind() +
                              QStringLiteral(" OAuth server's answer could not be read")},
    };
    for (const auto& [body, text] : cases) {
        this->mOAuth.Reset();
        this->MakeOAuthPage();
        this->Fill();
        TTestCloudReply reply;
        reply.Body = body;
        this->mOAuth.AddReply(cPollPath, reply);
        this->Connect();
        ASSERT_TRUE(ProcessEventsUntil([this] { return !this->Button("Button_Connect")->isHidden(); }, 20000));
        EXPECT_EQ(this->StateText(), text);
        EXPECT_EQ(this->StatePlace(), QPoint(12, TCase::cFailureTop));
        EXPECT_TRUE(this->mOAuth.Requests(TCase::TokenPath()).empty());
        EXPECT_TRUE(this->mNexts.empty());
        EXPECT_FALSE(this->mPage->ReadyToProceed());
    }
}

} // namespace
