/*
 * Drives the sign-in window through its real buttons and labels, while the test installation and
 * the shared OAuth object play the browser, the identity provider and the relay. A click on
 * Connect makes the form open an address holding a fresh state; the test consents at that address,
 * the form polls the relay for the result, and the token it receives lands in mSignIns through the
 * sign-in handler. All of this happens in the event loop, so the tests wait with
 * ProcessEventsUntil or ProcessEventsFor before they look at the outcome. The OAuth object
 * outlives each test and is therefore reset before a new form is made.
 */
#include "../EventLoopTestSupport.h"
#include "../ScopedSettingsFile.h"
#include "../StandInTestInstallation.h"
#include "../TestApplication.h"
#include "TestOAuth.h"
#include "Unit_MorventLoginForm.h"
#include "Unit_OAuthSettings.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString cPollPath = QStringLiteral("/api/oauth/getcodeClient");

class MorventLoginFormTest : public testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication<QApplication>(); }

    // The comma operator evaluates Get() first and then binds the reference to Shared(), so the
    // test installation is in place before the OAuth object is first used.
    MorventLoginFormTest() : mOAuth((TStandInTestInstallation::Get(), TTestOAuth::Shared())) {
        mOAuth.Reset();
        mForm = std::make_unique<TMorventLoginForm>();
        // The tilde marks each text that went through translation. An expected text without it,
        // such as "Waiting for OneLogin verification", is thereby checked to be shown as it came.
        mForm->SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("~") + aText; });
        // Reads the token from the form at the moment of the call and adds one entry per call, so
        // the length of mSignIns also counts how often the form reported a sign-in.
        mForm->SetOnSignIn([this](QObject*) { mSignIns.push_back(mForm->OpenIdToken()); });
        mForm->LanguageChanged();
        mForm->ShowEx();
    }

    template <class TWidget> TWidget* Control(const QString& aName) const {
        auto* control = mForm->findChild<TWidget*>(aName);
        // ADD_FAILURE records the missing name and lets the function go on to return null; an
        // ASSERT macro would not compile here, as it needs a function returning void.
        if (control == nullptr)
            ADD_FAILURE() << "no control " << aName.toStdString();
        return control;
    }
    // The full text also when the line shows it shortened (then within its hint's markup).
    QString Status() const {
        const QLabel* status = Control<QLabel>(QStringLiteral("Panel_SubHeader"));
        return status->toolTip().isEmpty() ? status->text() : status->toolTip();
    }

    // Clicks Connect and gives back the address the form opened.
    QString Connect() {
        // Without removing the record of an earlier click, the wait below could take the old
        // address for the new one.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_Connect")), Qt::LeftButton);
        return WaitForOpenedAddress();
    }

    TTestOAuth& mOAuth;
    std::unique_ptr<TMorventLoginForm> mForm;
    std::vector<QString> mSignIns;
};

TEST_F(MorventLoginFormTest, TextsAndControls) {
    EXPECT_EQ(mForm->size(), QSize(372, 169));
    EXPECT_EQ(mForm->windowTitle(), QStringLiteral("~$BrandApplication"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label_Header"))->text(), QStringLiteral("~Sign in"));
    EXPECT_TRUE(Status().contains(QStringLiteral("~Enter your $BrandProductHeader credentials")))
        << qPrintable(Status());
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("Button_Connect"))->text(), QStringLiteral("~Connect"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("Button_Connect"))->geometry(), QRect(18, 96, 337, 55));
    EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button_StopWaiting"))->isHidden());
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Image_Close"))->geometry(), QRect(353, 0, 19, 19));
}

// Connect opens the identity provider with a new state; the user signs in there; the token reaches the owner once.
TEST_F(MorventLoginFormTest, SignsInThroughTheIdentityProviderAndTheRelay) {
    const QString opened = Connect();
    const QString state = QUrlQuery(QUrl(opened).query()).queryItemValue(QStringLiteral("state"));
    // The expected address is rebuilt from the state just read, so the comparison also fails if
    // anything follows the state in the query.
    EXPECT_EQ(opened,
              OAuthSettings().PartnerIdentityService + QStringLiteral("/signin/api/openidtoken?state=") + state);
    // The prefix "client2020" takes 10 of the 40 characters, which leaves 30 that follow it.
    EXPECT_EQ(state.size(), 40);
    EXPECT_TRUE(state.startsWith(QStringLiteral("client2020")));
    EXPECT_EQ(Status(), QStringLiteral("Waiting for OneLogin verification"));
    EXPECT_FALSE(Control<QPushButton>(QStringLiteral("Button_StopWaiting"))->isHidden());
    EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button_Connect"))->isHidden());

    EXPECT_EQ(ConsentAsUser(opened), QStringLiteral("Signed in. You may close this window."));
    ASSERT_TRUE(ProcessEventsUntil([this] { return !mSignIns.empty(); }, 30000));
    ProcessEventsFor(300); // a second token would reach the owner now
    // Has to be an ASSERT, because the next line takes element 0.
    ASSERT_EQ(mOAuth.Cloud().OpenIdTokens().size(), 1u);
    EXPECT_EQ(mSignIns, std::vector<QString>{mOAuth.Cloud().OpenIdTokens()[0]});
    EXPECT_FALSE(Control<QPushButton>(QStringLiteral("Button_Connect"))->isHidden());
    EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button_StopWaiting"))->isHidden());
}

TEST_F(MorventLoginFormTest, StopWaitingEndsThePollingAndShowsConnect) {
    const QString opened = Connect();
    // Waits for a first poll, so that the click interrupts polling that is under way. Otherwise an
    // unchanged count later could just mean that polling had not started yet.
    ASSERT_TRUE(mOAuth.WaitForRequests(cPollPath, 1, 10000));
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_StopWaiting")), Qt::LeftButton);
    EXPECT_FALSE(Control<QPushButton>(QStringLiteral("Button_Connect"))->isHidden());
    EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button_StopWaiting"))->isHidden());
    const std::size_t polls = mOAuth.Requests(cPollPath).size();
    // Consenting after the stop makes a token available, so a poll that still ran would show up
    // both in the request count and in mSignIns.
    ConsentAsUser(opened);
    ProcessEventsFor(1500); // the relay is polled each second: a poll that went on would come now
    EXPECT_EQ(mOAuth.Requests(cPollPath).size(), polls);
    EXPECT_TRUE(mSignIns.empty());
}

TEST_F(MorventLoginFormTest, RelayFailureShowsTheText) {
    // A well-formed reply whose code is empty. It is queued before Connect, so that it is there
    // when the form polls.
    TTestCloudReply empty;
    empty.Body = R"({"Code":""})";
    mOAuth.AddReply(cPollPath, empty);
    Connect();
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return !Control<QPushButton>(QStringLiteral("Button_Connect"))->isHidden(); }, 20000));
    EXPECT_EQ(Status(), QStringLiteral("~Kan het token niet opvragen"));
    EXPECT_TRUE(mSignIns.empty());
}

// A browser that cannot be opened, because the opener fails at once or cannot be started: the form says so and
// offers Connect again.
TEST_F(MorventLoginFormTest, ABrowserThatCannotBeOpenedOffersConnectAgain) {
    // Both rounds use the same form, so the second one also shows that Connect works again after a
    // failure.
    for (const bool startable : {true, false}) {
        TScopedOpener opener("exit 3\n");
        if (!startable)
            opener.MakeUnstartable();
        // Clicks directly instead of calling Connect(), which would wait for an opened address
        // that this opener does not record.
        QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_Connect")), Qt::LeftButton);
        ASSERT_TRUE(ProcessEventsUntil(
            [this] { return !Control<QPushButton>(QStringLiteral("Button_Connect"))->isHidden(); }, 5000))
            << startable;
        EXPECT_EQ(Status(), QStringLiteral("~Unable to open the url")) << startable;
        EXPECT_TRUE(Control<QPushButton>(QStringLiteral("Button_StopWaiting"))->isHidden()) << startable;
    }
}

// The relay hands the sign-in token to whoever polls with the state: the opener's command line, which every local
// account can read, holds only the path of a page of this user's.
TEST_F(MorventLoginFormTest, TheOpenersCommandLineHoldsNoState) {
    QTemporaryDir folder;
    const QString record = folder.filePath(QStringLiteral("cmdline"));
    // In the shell $$ is its own process number, so the script saves the command line it was
    // itself started with.
    TScopedOpener opener("cat /proc/$$/cmdline > '" + QFile::encodeName(record) + "'\n");
    QTest::mouseClick(Control<QPushButton>(QStringLiteral("Button_Connect")), Qt::LeftButton);
    // The shell creates the file before cat fills it, so the wait is for content and not for
    // existence.
    ASSERT_TRUE(ProcessEventsUntil([&] { return QFileInfo(record).size() > 0; }, 5000));
    const QByteArray commandLine = ReadTestFile(record);
    EXPECT_FALSE(commandLine.contains("client2020")) << commandLine.toStdString();
    // The arguments are separated by zero bytes: element 0 is the interpreter, 1 the script and 2
    // the script's first argument. With fewer elements value(2) gives an empty array instead of
    // failing.
    const QString page = QString::fromUtf8(commandLine.split('\0').value(2));
    const QString address = ForwardingPageTarget(page);
    EXPECT_TRUE(address.startsWith(OAuthSettings().PartnerIdentityService +
                                   QStringLiteral("/signin/api/openidtoken?state=client2020")))
        << address.toStdString();
}

} // namespace
