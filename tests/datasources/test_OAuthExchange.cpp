#include "../ScopedSettingsFile.h"
#include "OAuthPageTestSupport.h"
#include "TestInstallation.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

const QString cUnableToConnect = QStringLiteral("~Unable to connect. Please check your username/password");

// The token exchange of an OAuth page (Adsolut: a secret in the form and in Basic credentials) and the browser's
// opening, against the test relay and vendor.
class OAuthExchangeTest : public OAuthPageTest<TWizardStepDataSourceSettingsAdsolutFrame> {
protected:
    // A new filled page, connected, with the user's consent given in the browser: the relay holds the code.
    void ConnectAndConsent() {
        MakeOAuthPage();
        Fill();
        const QString opened = Connect();
        ASSERT_FALSE(opened.isEmpty());
        ASSERT_EQ(ConsentAsUser(opened), QStringLiteral("Signed in. You may close this window."));
    }
    // Waits, with the window's loop turning, until the page has sent its token request.
    bool WaitForTokenRequest() {
        return ProcessEventsUntil([this] { return !mOAuth.Requests(TCase::TokenPath()).empty(); }, 10000);
    }
    bool WaitUntilConnectShows(int aTimeoutMs = 10000) {
        return ProcessEventsUntil([this] { return !Button("Button_Connect")->isHidden(); }, aTimeoutMs);
    }
    static QByteArray TokenAnswer(const QByteArray& aAccess, const QByteArray& aRefresh) {
        return R"({"access_token":")" + aAccess + R"(","refresh_token":")" + aRefresh + R"("})";
    }
};

// The form carries the client's secret and the code: a redirect of the token endpoint, even to an https host that the
// tool trusts, is a failed exchange, and nothing reaches that host.
TEST_F(OAuthExchangeTest, ARedirectOfTheTokenEndpointFailsAndTheOtherHostGetsNothing) {
    TTestCloud other(TTestInstallation::Get().Server());
    for (const int status : {307, 308}) {
        mOAuth.Reset();
        TTestCloudReply redirect;
        redirect.Status = status;
        redirect.Headers = {{QStringLiteral("Location"), other.Url(QStringLiteral("/token"))}};
        mOAuth.AddReply(TCase::TokenPath(), redirect);
        ConnectAndConsent();
        ASSERT_TRUE(WaitUntilConnectShows()) << status;
        EXPECT_EQ(StateText(), cUnableToConnect) << status;
        EXPECT_EQ(mOAuth.Requests(TCase::TokenPath()).size(), 1u) << status;
        EXPECT_TRUE(mNexts.empty()) << status;
        EXPECT_FALSE(mPage->ReadyToProceed()) << status;
    }
    EXPECT_TRUE(other.Requests().empty());
}

// Tokens up to 64 KiB are taken; a larger token, or a reply above 1 MiB, is a failed exchange.
TEST_F(OAuthExchangeTest, OversizedTokensAndRepliesAreAFailedExchange) {
    const QByteArray limit(cMaxOAuthTokenSize, 'a');
    const QByteArray above(cMaxOAuthTokenSize + 1, 'b');
    const struct {
        const char* Name;
        QByteArray Body;
        bool Connects;
    } cases[] = {
        {"tokens at the limit", TokenAnswer(limit, limit), true},
        {"access token above", TokenAnswer(above, "r"), false},
        {"refresh token above", TokenAnswer("a", above), false},
        {"reply above 1 MiB",
         R"({"access_token":"a","refresh_token":"r","padding":")" + QByteArray(1 << 20, 'p') + R"("})", false},
    };
    for (const auto& test : cases) {
        mOAuth.Reset();
        TTestCloudReply answer;
        answer.Body = test.Body;
        mOAuth.AddReply(TCase::TokenPath(), answer);
        ConnectAndConsent();
        ASSERT_TRUE(WaitUntilConnectShows()) << test.Name;
        if (test.Connects) {
            EXPECT_EQ(mNexts, std::vector<bool>{false}) << test.Name;
            ASSERT_EQ(mRequests.size(), 1u) << test.Name;
            EXPECT_EQ(GetIdentifierValue(mRequests[0].Settings, QStringLiteral("RefreshToken"), QString()).toString(),
                      QString::fromLatin1(limit));
        } else {
            EXPECT_EQ(StateText(), cUnableToConnect) << test.Name;
            EXPECT_TRUE(mNexts.empty()) << test.Name;
            EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()).mid(2), (QStringList{"AccessToken=", "RefreshToken="}))
                << test.Name;
        }
    }
}

// A vendor that sends its answer a byte a second is never silent long enough for the read time-out: the exchange
// ends by its deadline. Meanwhile the page shows that it waits, and the window's loop keeps turning.
TEST_F(OAuthExchangeTest, ATricklingTokenEndpointEndsByTheDeadlineWhileTheWindowTurns) {
    TTestCloudReply trickle;
    trickle.Body = TokenAnswer(QByteArray(100, 'a'), "r");
    trickle.TrickleMs = 1000;
    mOAuth.AddReply(TCase::TokenPath(), trickle);
    ConnectAndConsent();
    ASSERT_TRUE(WaitForTokenRequest());
    QElapsedTimer exchange;
    exchange.start();
    EXPECT_TRUE(Button("Button_Connect")->isHidden());
    EXPECT_FALSE(Button("Button_StopWaiting")->isHidden());
    EXPECT_FALSE(Control<QLabel>(QStringLiteral("Label_WaitingForOAUTHVerification"))->isHidden());

    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qint64 longestStop = 0;
    QTimer ticker;
    ticker.setInterval(50);
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStop = std::max(longestStop, sinceTurn.restart()); });
    ticker.start();
    ASSERT_TRUE(WaitUntilConnectShows(30000));
    EXPECT_GE(exchange.elapsed(), 8000) << "ended before its deadline";
    EXPECT_LT(longestStop, TestMs(2000)) << "the window stood still while the vendor answered";
    EXPECT_EQ(StateText(), cUnableToConnect);
    EXPECT_TRUE(mNexts.empty());
}

// Cancel, a new Connect and leaving the page each abandon a running exchange at once: its answer is never taken.
TEST_F(OAuthExchangeTest, CancelConnectAndLeavingThePageAbandonTheExchange) {
    for (const char* how : {"cancel", "connect", "leave"}) {
        mOAuth.Reset();
        TTestCloudReply slow;
        slow.Body = TokenAnswer("a", "r");
        slow.TrickleMs = 200;
        mOAuth.AddReply(TCase::TokenPath(), slow);
        ConnectAndConsent();
        ASSERT_TRUE(WaitForTokenRequest()) << how;
        QElapsedTimer abandoning;
        abandoning.start();
        if (QString(how) == "cancel") {
            QTest::mouseClick(Button("Button_StopWaiting"), Qt::LeftButton);
        } else if (QString(how) == "connect") {
            // Hidden while the page waits, as a program may still press it.
            QFile::remove(TStandInTestInstallation::Get().OpenedPath());
            Button("Button_Connect")->click();
        } else {
            mPage->hide();
        }
        EXPECT_LT(abandoning.elapsed(), TestMs(2000)) << how;
        QCoreApplication::processEvents();
        EXPECT_TRUE(mNexts.empty()) << how;
        EXPECT_NE(StateText(), QStringLiteral("~Adsolut connection token received succesfully")) << how;
        EXPECT_FALSE(mPage->ReadyToProceed()) << how;
        if (QString(how) == "connect") {
            EXPECT_FALSE(Button("Button_StopWaiting")->isHidden()) << "a new wait runs";
            // The opener of the new wait has had its say before the next case opens anything.
            EXPECT_FALSE(WaitForOpenedAddress().isEmpty());
            mPage->StopPolling();
        } else {
            EXPECT_FALSE(Button("Button_Connect")->isHidden()) << how;
            EXPECT_TRUE(Button("Button_StopWaiting")->isHidden()) << how;
        }
    }
}

// While the test read of a connection runs, Connect, which would empty the tokens that the read's success stores, is
// disabled; the read's end enables it again.
TEST_F(OAuthExchangeTest, ConnectIsDisabledWhileTheTestReadRuns) {
    ConnectAndConsent();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !mNexts.empty(); }, 10000)) << qPrintable(StateText());
    ASSERT_EQ(mRequests.size(), 1u);
    const QString refresh = mOAuth.IssuedTokens().at(0).RefreshToken;
    EXPECT_FALSE(Button("Button_Connect")->isHidden());
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    QTest::mouseClick(Button("Button_Connect"), Qt::LeftButton);
    // An edit's change leaves it disabled too.
    Type(QStringLiteral("Edit_ClientId"), mClient.Id);
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(GetIdentifierValue(mPage->DatasourceSettings(), QStringLiteral("RefreshToken"), QString()).toString(),
              refresh);
    EXPECT_FALSE(QFile::exists(TStandInTestInstallation::Get().OpenedPath()));

    EXPECT_TRUE(mPage->DeliverDatasourceRequestDataResponse(mRequests[0].Id, QStringLiteral("no access"), nullptr));
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
}

// Connect with a browser that cannot be opened: the state line says so and Connect is offered again.
TEST_F(OAuthExchangeTest, ABrowserThatCannotBeOpenedOffersConnectAgain) {
    for (const bool startable : {true, false}) {
        TScopedOpener opener("exit 3\n");
        if (!startable)
            opener.MakeUnstartable();
        MakeOAuthPage();
        Fill();
        QTest::mouseClick(Button("Button_Connect"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntilConnectShows()) << startable;
        EXPECT_EQ(StateText(), QStringLiteral("~Unable to open the url")) << startable;
        EXPECT_EQ(StatePlace(), QPoint(12, TCase::cStateTop));
        EXPECT_TRUE(Button("Button_Connect")->isEnabled()) << startable;
        EXPECT_TRUE(Button("Button_StopWaiting")->isHidden()) << startable;
        EXPECT_TRUE(Control<QLabel>(QStringLiteral("Label_WaitingForOAUTHVerification"))->isHidden());
    }
}

// The opener's command line, which every local account can read, holds the path of a page of this user's and not
// the authorization's state; the page holds the authorize address.
TEST_F(OAuthExchangeTest, TheOpenersCommandLineHoldsNoState) {
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("cmdline"));
    TScopedOpener opener("cat /proc/$$/cmdline > '" + QFile::encodeName(record) + "'\n");
    MakeOAuthPage();
    Fill();
    QTest::mouseClick(Button("Button_Connect"), Qt::LeftButton);
    ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(record).size() > 0; }, 5000));
    const QList<QByteArray> arguments = ReadTestFile(record).split('\0');
    ASSERT_GE(arguments.size(), 3);
    const QString page = QString::fromUtf8(arguments[2]);
    EXPECT_TRUE(page.startsWith(TStandInTestInstallation::Get().PipeDirectory() + u'/')) << page.toStdString();
    EXPECT_FALSE(ReadTestFile(record).contains("client2020"));
    EXPECT_EQ(QFileInfo(page).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFileDevice::Permissions());
    const QString address = ForwardingPageTarget(page);
    EXPECT_TRUE(address.startsWith(mOAuth.Url(TCase::Host()))) << address.toStdString();
    EXPECT_TRUE(StateOf(address).startsWith(QStringLiteral("client2020"))) << address.toStdString();
    mPage->StopPolling();
}

} // namespace
