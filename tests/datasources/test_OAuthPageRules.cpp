/*
 * Drives the OAuth pages of several vendors, first on their edits and settings alone, then through
 * whole connections. For these, MakeOAuthPage builds a page, Fill enters the test client's values,
 * Connect returns the address opened for the browser and ConsentAsUser plays the user there; the
 * page then asks mOAuth for tokens. The pages work through the event loop, so tests wait with
 * ProcessEventsUntil, mostly for the Connect button, hidden during a connection, to reappear. An
 * empty mNexts and a false ReadyToProceed show that the wizard stays where it is.
 */
#include "OAuthPageTestSupport.h"

namespace {

// ---- Enabling, captions and settings, without the network ----

class AdsolutPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsAdsolutFrame> {};
// The page type is all that differs between these fixtures, so their bodies are empty. None makes
// a page by itself: each test calls MakeOAuthPage first.
class ClioPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsClioFrame> {};
class HelpScoutPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsHelpScoutFrame> {};
class NeoCRMPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsNeoCRMFrame> {};
class ServiceNowPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsServiceNowFrame> {};
class SmokeballPageTest : public OAuthPageTest<TWizardStepDataSourceSettingsSmokeballFrame> {};

// Has two halves on separate pages: credentials typed one after the other, then settings loaded as
// from an earlier session.
TEST_F(AdsolutPageTest, ConnectNeedsBothCredentialsAndStoredSettingsNeedANewConnection) {
    MakeOAuthPage();
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(Button("Button_Connect")->geometry(), QRect(12, 107, 128, 25));
    EXPECT_EQ(Control<QLabel>("Label_ClientId")->text(), QStringLiteral("~Client ID"));
    EXPECT_EQ(Control<QLabel>("Label_ClientSecret")->text(), QStringLiteral("~Client secret"));
    EXPECT_EQ(Control<QLineEdit>("Edit_ClientSecret")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Control<QLineEdit>("Edit_ClientId")->geometry(), QRect(146, 48, 591, 21));
    Type(QStringLiteral("Edit_ClientId"), QStringLiteral("id"));
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    Type(QStringLiteral("Edit_ClientSecret"), QStringLiteral("secret"));
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());

    MakeOAuthPage();
    // Both old tokens are handed in, yet they read back empty below. Stored credentials enable
    // Connect, but stored tokens never count as a connection.
    mPage->SetDatasourceSettings({{QStringLiteral("ClientId"), QStringLiteral("a")},
                                  {QStringLiteral("ClientSecret"), QStringLiteral("b")},
                                  {QStringLiteral("AccessToken"), QStringLiteral("old access")},
                                  {QStringLiteral("RefreshToken"), QStringLiteral("old refresh")}});
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    EXPECT_FALSE(mPage->ReadyToProceed());
    EXPECT_GT(mStateChanges, 0);
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
              (QStringList{"ClientId=a", "ClientSecret=b", "AccessToken=", "RefreshToken="}));
}

// This page differs from the others here: Connect is enabled before anything is typed, and only a
// later change brings in the rule that both credentials are needed.
TEST_F(ClioPageTest, NewPageConnectsAtOnceAndRegionsComeFromTheirCodes) {
    MakeOAuthPage();
    auto* regions = Control<QComboBox>(QStringLiteral("ComboBox_Domain"));
    EXPECT_EQ(regions->currentIndex(), 0);
    // The region's name in the user's language, its address as it is.
    const QStringList names = {"United States", "Europe", "Canada", "Australia"};
    // In the order of the names above, since the loop pairs the two by index.
    const QString urls[] = {OAuthSettings().ClioUS, OAuthSettings().ClioEU, OAuthSettings().ClioCA,
                            OAuthSettings().ClioAU};
    ASSERT_EQ(regions->count(), 4);
    for (int index = 0; index < 4; ++index)
        EXPECT_EQ(regions->itemText(index), u'~' + names[index] + QStringLiteral(" (") + urls[index] + u')');
    // A language change names them anew and keeps the choice.
    regions->setCurrentIndex(2);
    // The new translator marks its texts with "#" where the first one used "~", so the mark shows
    // which of them made an item's text. It must be set before ApplyStaticLanguage, which asks for
    // the texts again.
    mPage->SetOnTranslate([](QObject*, const QString& aText) { return QStringLiteral("#") + aText; });
    mPage->ApplyStaticLanguage();
    // Naming the items anew must not move the selection; index 2 is Canada before and after.
    EXPECT_EQ(regions->currentIndex(), 2);
    EXPECT_EQ(regions->itemText(2), QStringLiteral("#Canada (") + urls[2] + u')');
    regions->setCurrentIndex(0);
    // Nothing has been typed yet, so this is the new page's own state and not the result of the
    // credentials rule.
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(Button("Button_Connect")->geometry(), QRect(12, 142, 128, 25));
    EXPECT_EQ(Control<QLineEdit>("Edit_ClientSecret")->echoMode(), QLineEdit::Password);

    // An edit's change asks for both credentials and tells the wizard.
    const int before = mStateChanges;
    Type(QStringLiteral("Edit_ClientId"), QStringLiteral("id"));
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    EXPECT_GT(mStateChanges, before);

    // Codes are matched with their case: "au" isn't "AU" and falls back to "US", as an empty code
    // does.
    const std::pair<QString, QString> cases[] = {{"EU", "EU"}, {"CA", "CA"}, {"AU", "AU"}, {"au", "US"}, {"", "US"}};
    // The cases run on one page, so "au" comes while Australia is selected. The fallback must
    // really move the selection to "US" and not leave the earlier one standing.
    for (const auto& [stored, selected] : cases) {
        mPage->SetDatasourceSettings({{QStringLiteral("Domain"), stored},
                                      {QStringLiteral("ClientID"), QStringLiteral("i")},
                                      {QStringLiteral("ClientSecret"), QStringLiteral("s")}});
        // This page stores a refresh token only; its settings have no line for an access token.
        EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
                  (QStringList{"Domain=" + selected, "ClientID=i", "ClientSecret=s", "RefreshToken="}))
            << qPrintable(stored);
    }
    // Empty settings clear the credentials, and Connect is disabled. The new page's exception
    // doesn't come back.
    mPage->SetDatasourceSettings({});
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
}

TEST_F(HelpScoutPageTest, AppCaptionsAndConnectNeedsBoth) {
    MakeOAuthPage();
    EXPECT_EQ(Control<QLabel>("Label_AppId")->text(), QStringLiteral("~App ID"));
    EXPECT_EQ(Control<QLabel>("Label_AppSecret")->text(), QStringLiteral("~App secret"));
    EXPECT_EQ(Control<QLineEdit>("Edit_AppSecret")->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    // The stored refresh token is dropped on loading, and the access token, which isn't stored
    // here, still gets its empty line in the settings.
    mPage->SetDatasourceSettings({{QStringLiteral("AppID"), QStringLiteral("a")},
                                  {QStringLiteral("AppSecret"), QStringLiteral("b")},
                                  {QStringLiteral("RefreshToken"), QStringLiteral("r")}});
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
              (QStringList{"AppID=a", "AppSecret=b", "AccessToken=", "RefreshToken="}));
    // The page stretches its inputs with the wizard.
    mPage->resize(958, 498);
    EXPECT_EQ(Control<QLineEdit>("Edit_AppId")->width(), 791);
}

TEST_F(NeoCRMPageTest, BlankTenantKeepsConnectDisabled) {
    MakeOAuthPage();
    EXPECT_EQ(Control<QLabel>("Label_TenantEnvironment")->text(), QStringLiteral("~Tenant environment"));
    EXPECT_EQ(Control<QLabel>("Label_ClientId")->text(), QStringLiteral("Client ID"));
    EXPECT_EQ(Button("Button_Connect")->geometry(), QRect(12, 139, 128, 25));
    // The other two edits are filled properly, so the three blanks alone keep Connect disabled.
    Type(QStringLiteral("Edit_TenantEnvironment"), QStringLiteral("   "));
    Type(QStringLiteral("Edit_ClientId"), QStringLiteral("i"));
    Type(QStringLiteral("Edit_ClientSecret"), QStringLiteral("s"));
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    // Blanks around a name don't matter for enabling, but they stay in the settings: " acme " is
    // stored untrimmed.
    Type(QStringLiteral("Edit_TenantEnvironment"), QStringLiteral(" acme "));
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(
        SettingsLines(mPage->DatasourceSettings()),
        (QStringList{"AccessToken=", "RefreshToken=", "TenantEnvironment= acme ", "ClientID=i", "ClientSecret=s"}));
}

TEST_F(ServiceNowPageTest, InstanceAddressAndPlaceholder) {
    MakeOAuthPage();
    const QString suffix = OAuthSettings().ServiceNowInstanceSuffix;
    const QString placeholder = QStringLiteral("https://*****") + suffix;
    // The pattern is the edit's real text as well as its placeholder, so a new page holds a domain
    // that still has to be replaced.
    EXPECT_EQ(Control<QLineEdit>("Edit_Domain")->text(), placeholder);
    EXPECT_EQ(Control<QLineEdit>("Edit_Domain")->placeholderText(), placeholder);
    // Settings without a domain bring the pattern back and don't leave the edit empty.
    mPage->SetDatasourceSettings({{QStringLiteral("TableName"), QStringLiteral("t")}});
    EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()).first(), QStringLiteral("Domain=") + placeholder);

    const QString instance = QStringLiteral("https://acme") + suffix;
    // An empty address means that the text names no instance. Accepted texts are trimmed and put
    // in lower case, the https scheme and one closing slash are dropped, and the suffix is added
    // where it is missing: " ACME " and "acme" with the suffix both give the same address. A dot
    // inside the name is allowed, but a user part, path, fragment, port, plain http or asterisk is
    // refused.
    const std::pair<QString, QString> cases[] = {
        {" ACME ", instance},
        {"https://acme" + suffix + "/", instance},
        {"acme" + suffix, instance},
        {"dev.acme", QStringLiteral("https://dev.acme") + suffix},
        {"", ""},
        {placeholder, ""},
        {"user@acme", ""},
        {"acme/path", ""},
        {"acme#fragment", ""},
        {"acme:8443", ""},
        {"http://acme", ""},
        {"https://127.0.0.1:1/x?", ""},
    };
    for (const auto& [typed, address] : cases) {
        Type(QStringLiteral("Edit_Domain"), typed);
        // The address is worked out from the edit's current text, so no connection is needed to
        // test it.
        EXPECT_EQ(mPage->GetInstanceUrl(), address) << qPrintable(typed);
    }
    // Every edit must hold more than blanks.
    Type(QStringLiteral("Edit_Domain"), QStringLiteral("acme"));
    Type(QStringLiteral("Edit_TableName"), QStringLiteral("t"));
    Type(QStringLiteral("Edit_ClientId"), QStringLiteral("i"));
    // A single blank as the secret, with the other three edits valid, shows that the blanks rule
    // holds for this edit too.
    Type(QStringLiteral("Edit_ClientSecret"), QStringLiteral(" "));
    EXPECT_FALSE(Button("Button_Connect")->isEnabled());
    Type(QStringLiteral("Edit_ClientSecret"), QStringLiteral("s"));
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
}

TEST_F(SmokeballPageTest, RegionsByExactCodeAndConnectAlwaysEnabled) {
    MakeOAuthPage();
    EXPECT_TRUE(Button("Button_Connect")->isEnabled());
    EXPECT_EQ(Control<QLabel>("Label_HostUrl")->text(), QStringLiteral("Host URL"));
    EXPECT_EQ(Control<QLabel>("Label_Region")->text(), QStringLiteral("~Region"));
    // A new page starts on the third region, not the first; index 0 is Australia, as the
    // authorization test below uses it.
    EXPECT_EQ(Control<QComboBox>("ComboBox_Region")->currentIndex(), 2);
    // The codes are matched with their case, and unknown ones become "US". "uk" follows "UK" on
    // the same page, so the fallback has to change the selection.
    const std::pair<QString, QString> cases[] = {{"AU", "AU"}, {"UK", "UK"}, {"uk", "US"}, {"XX", "US"}};
    for (const auto& [stored, region] : cases) {
        mPage->SetDatasourceSettings({{QStringLiteral("HostUrl"), QStringLiteral("h")}, {"Region", stored}});
        EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()),
                  (QStringList{"HostUrl=h", "Region=" + region, "AccessToken=", "RefreshToken="}));
    }
    EXPECT_FALSE(mPage->ReadyToProceed());
}

// The Australian endpoints are the host's Australian counterpart.
TEST_F(SmokeballPageTest, AustralianAuthorizationGoesToTheAustralianHost) {
    MakeOAuthPage();
    Type(QStringLiteral("Edit_HostUrl"), QStringLiteral("h"));
    Control<QComboBox>("ComboBox_Region")->setCurrentIndex(0);
    const QString opened = Connect();
    // The prefix runs up to the question mark, so it fixes both the host and the whole path of the
    // opened address.
    EXPECT_TRUE(opened.startsWith(OAuthSettings().SmokeballAuthorizationHostAU + QStringLiteral("/oauth2/authorize?")))
        << qPrintable(opened);
    ConsentAsUser(opened);
    // An entry in mNexts marks the end of the exchange, after which the token request can be
    // examined.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !mNexts.empty(); }, 30000));
    ASSERT_EQ(mOAuth.Requests(QStringLiteral("/oauth2/token")).size(), 1u);
    // The Host header tells which vendor host the request was meant for, whichever server took it.
    // authority() keeps a port, as the header does, where host() would drop it.
    EXPECT_EQ(mOAuth.Requests(QStringLiteral("/oauth2/token"))[0].Header(QStringLiteral("Host")),
              QUrl(OAuthSettings().SmokeballAuthorizationHostAU).authority());
}

// ---- Hostile instance and tenant names: the secret and code go to the vendor's domain or nowhere ----

class HostileNamesTest : public OAuthPageTest<TWizardStepDataSourceSettingsServiceNowFrame> {
protected:
    // mOther is a second test cloud beside mOAuth. The names below lead to it, so a request that
    // followed one of them would be recorded there.
    HostileNamesTest() : mOther(TTestInstallation::Get().Server()) {}

    // Several of these would move the host if the suffix were simply appended: after "/x" it would
    // become part of the path and after "#" part of the fragment, leaving the other server as the
    // host. The rest try a user part, a port, a written scheme and the bare asterisks of the
    // placeholder.
    QStringList HostileNames() const {
        const QString other = QStringLiteral("127.0.0.1:%1").arg(QUrl(mOther.Url()).port());
        return {QStringLiteral("user@") + other,
                other + QStringLiteral("/x"),
                other + QStringLiteral("#"),
                QStringLiteral("acme:%1").arg(QUrl(mOther.Url()).port()),
                QStringLiteral("http://") + other,
                QStringLiteral("https://") + other + QStringLiteral("/?"),
                QStringLiteral("*****")};
    }

    // GoogleTest makes a new fixture object for each test, so its list of requests starts empty
    // every time.
    TTestCloud mOther;
};

TEST_F(HostileNamesTest, ServiceNowDomainTypedOrStoredOpensNothing) {
    MakeOAuthPage();
    // Fills all other edits with good values, so that the domain alone decides about Connect.
    Fill();
    for (const QString& hostile : HostileNames()) {
        Type(QStringLiteral("Edit_Domain"), hostile);
        EXPECT_FALSE(Button("Button_Connect")->isEnabled()) << qPrintable(hostile);
        // The same name comes in a second way, through stored settings, which must not get round
        // the rule for typed text.
        mPage->SetDatasourceSettings({{QStringLiteral("Domain"), hostile},
                                      {QStringLiteral("TableName"), QStringLiteral("t")},
                                      {QStringLiteral("ClientID"), mClient.Id},
                                      {QStringLiteral("ClientSecret"), mClient.Secret}});
        EXPECT_FALSE(Button("Button_Connect")->isEnabled()) << qPrintable(hostile);
        // Kept as typed.
        EXPECT_EQ(SettingsLines(mPage->DatasourceSettings()).first(), QStringLiteral("Domain=") + hostile);
        // click() does nothing on a disabled button. Should the button be enabled wrongly, this
        // would start a connection and the checks after the loop would fail.
        Button("Button_Connect")->click();
    }
    // Gives anything queued by the clicks a turn before the checks that nothing was opened or
    // sent.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(TStandInTestInstallation::Get().OpenedPath()));
    EXPECT_TRUE(mOther.Requests().empty());
}

// The domain is good when Connect is pressed and changes only while the page waits for consent.
// The page therefore has to judge the domain again before the token request, which would carry the
// secret and the code.
TEST_F(HostileNamesTest, ServiceNowDomainChangedWhileWaitingSendsNothing) {
    for (const QString& hostile : HostileNames()) {
        // Clears the record of the case before, so the check for token requests speaks of this
        // name alone.
        mOAuth.Reset();
        MakeOAuthPage();
        Fill();
        const QString opened = Connect();
        ASSERT_FALSE(opened.isEmpty());
        Type(QStringLiteral("Edit_Domain"), hostile);
        // Consent is really given at the address opened earlier, so the exchange doesn't fail for
        // want of a code.
        ConsentAsUser(opened);
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Button("Button_Connect")->isHidden(); }, 30000));
        EXPECT_EQ(StateText(), QStringLiteral("~Unable to connect. Please check your username/password"));
        EXPECT_TRUE(mNexts.empty());
        EXPECT_TRUE(mOAuth.Requests(QStringLiteral("/oauth_token.do")).empty());
    }
    // Checked once after the loop: mOther is never reset, so its record covers all the names.
    EXPECT_TRUE(mOther.Requests().empty());
}

class NeoCRMHostileTenantTest : public OAuthPageTest<TWizardStepDataSourceSettingsNeoCRMFrame> {
protected:
    NeoCRMHostileTenantTest() : mOther(TTestInstallation::Get().Server()) {}
    TTestCloud mOther;
};

// Covers the three ways a tenant can arrive: typed, loaded from settings, and changed after
// Connect. The first two are refused at the button, the third at the token exchange.
TEST_F(NeoCRMHostileTenantTest, TenantTypedStoredOrChangedWhileWaitingSendsNothing) {
    const QString other = QStringLiteral("127.0.0.1:%1").arg(QUrl(mOther.Url()).port());
    // The tenant becomes part of a host name, so signs that would end the host or add a user part
    // or port must be refused, even in short forms such as "a/b" that name no real server.
    const QStringList hostile{QStringLiteral("x@") + other + u'/', other + u'#', QStringLiteral("a/b"),
                              QStringLiteral("a?b"), QStringLiteral("acme:1")};
    MakeOAuthPage();
    Fill();
    for (const QString& tenant : hostile) {
        Type(QStringLiteral("Edit_TenantEnvironment"), tenant);
        EXPECT_FALSE(Button("Button_Connect")->isEnabled()) << qPrintable(tenant);
        mPage->SetDatasourceSettings({{QStringLiteral("TenantEnvironment"), tenant},
                                      {QStringLiteral("ClientID"), mClient.Id},
                                      {QStringLiteral("ClientSecret"), mClient.Secret}});
        EXPECT_FALSE(Button("Button_Connect")->isEnabled()) << qPrintable(tenant);
    }
    EXPECT_FALSE(QFile::exists(TStandInTestInstallation::Get().OpenedPath()));

    // A new page with good values, since the first one still holds the last refused tenant and
    // couldn't connect.
    MakeOAuthPage();
    Fill();
    const QString opened = Connect();
    ASSERT_FALSE(opened.isEmpty());
    // Puts a user part before the other server's address, so a request built from it could reach
    // mOther, which is checked at the end.
    Type(QStringLiteral("Edit_TenantEnvironment"), hostile.first());
    ConsentAsUser(opened);
    ASSERT_TRUE(ProcessEventsUntil([this] { return !Button("Button_Connect")->isHidden(); }, 30000));
    EXPECT_EQ(StateText(), QStringLiteral("~Unable to connect. Please check your username/password"));
    EXPECT_EQ(StatePlace(), QPoint(12, 200));
    // The page must give up before the request, not merely fail after it: the vendor's own token
    // endpoint gets nothing either.
    EXPECT_TRUE(mOAuth.Requests(QStringLiteral("/auc/oauth2/token")).empty());
    EXPECT_TRUE(mOther.Requests().empty());
}

// ---- Token endpoint failures ----

TEST_F(AdsolutPageTest, FailedTokenRequestsShowTheTextAndKeepNextDisabled) {
    const QString failed = QStringLiteral("~Unable to connect. Please check your username/password");
    // The vendor turns the code down with the standard OAuth error for an invalid grant.
    TTestCloudReply refused;
    refused.Status = 400;
    refused.Body = R"({"error":"invalid_grant"})";
    // Readable JSON without tokens counts as a failure, the same as a refusal.
    TTestCloudReply empty;
    empty.Body = "{}";
    TTestCloudReply stalled;
    stalled.Body = R"({"access_token":"a","refresh_token":"r"})";
    // The body holds two good tokens, so only the delay can make this case fail: the page has to
    // give up before the 6 seconds are over.
    stalled.DelayMs = 6000;
    TTestCloudReply accessOnly;
    // Without a refresh token the page still shows its success text, but it isn't ready and starts
    // no test read, so the text alone doesn't tell whether the wizard can go on.
    accessOnly.Body = R"({"access_token":"a"})";
    const std::pair<TTestCloudReply, QString> cases[] = {
        {refused, failed},
        {empty, failed},
        {stalled, failed},
        {accessOnly, QStringLiteral("~Adsolut connection token received succesfully")},
    };
    for (const auto& [reply, text] : cases) {
        mOAuth.Reset();
        mOAuth.AddReply(QStringLiteral("/auth/core/connect/token"), reply);
        MakeOAuthPage();
        Fill();
        ConsentAsUser(Connect());
        // The 30 seconds are a limit for the test and leave ample room for the stalled case, which
        // ends by the page's own time-out.
        ASSERT_TRUE(ProcessEventsUntil([this] { return !Button("Button_Connect")->isHidden(); }, 30000));
        EXPECT_EQ(StateText(), text);
        EXPECT_EQ(StatePlace(), QPoint(12, 160));
        // These last checks hold for all four cases, the one with the success text included.
        EXPECT_TRUE(mNexts.empty());
        EXPECT_FALSE(mPage->ReadyToProceed());
        EXPECT_TRUE(mRequests.empty());
    }
}

} // namespace
