/*
 * Describes for each OAuth settings page the requests it must send, and drives such a page through
 * connecting. The specialisations of TOAuthPageCase hold hosts, edits and the exact authorize and
 * token texts; the fixture is written once and reads them through TCase. Its constructor gives the
 * test vendor a secret and code full of reserved characters, whose encoded forms are spelled out
 * in the token bodies, so both places must change together. A test makes the page, then fills it,
 * then connects, because the later steps act on the page made last.
 */
#pragma once

#include "../EventLoopTestSupport.h"
#include "../OAuthTestEnvironment.h"
#include "../StandInTestInstallation.h"
#include "SettingsPageTestSupport.h"
#include "TestOAuth.h"
#include "Unit_OAuthSettings.h"
#include "Unit_WizardStepDataSourceSettingsAdsolutFrame.h"
#include "Unit_WizardStepDataSourceSettingsClioFrame.h"
#include "Unit_WizardStepDataSourceSettingsHelpScoutFrame.h"
#include "Unit_WizardStepDataSourceSettingsNeoCRMFrame.h"
#include "Unit_WizardStepDataSourceSettingsServiceNowFrame.h"
#include "Unit_WizardStepDataSourceSettingsSmokeballFrame.h"

#include <QComboBox>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

// The OAuth settings pages against the test relay and vendors (TTestOAuth), with the stand-in opener that records the
// address it was asked to open.

const QString cPollPath = QStringLiteral("/api/oauth/getcodeClient");

// Encodes everything but letters, digits and the marks - . _ ~ so a whole address fits into one
// parameter: a colon becomes %3A, a slash %2F. A space becomes %20, not a plus sign.
inline QString Encoded(const QString& aText) {
    return QString::fromLatin1(QUrl::toPercentEncoding(aText));
}

// What each page is told and what it must send. A client's secret is "&+% " and every code "/+=%", so that a value
// that is not encoded once shows.
template <class TPage> struct TOAuthPageCase;

// Both hosts are the same here. The scope list is written already encoded, with %20 between its
// entries, and must not go through Encoded again, which would turn each %20 into %2520.
template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsAdsolutFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::Adsolut;
    static constexpr int cStateTop = 160;
    static constexpr int cFailureTop = 160;
    static QString Kind() { return QStringLiteral("Adsolut"); }
    static QString Host() { return QStringLiteral("adsolut.localhost"); }
    static QString TokenHost() { return Host(); }
    static QStringList Edits() { return {"Edit_ClientId", "Edit_ClientSecret"}; }
    // The result is a path with its query, without scheme or host. aState is appended as it
    // stands, so it has to be passed in the form it has in the address, such as the one StateOf
    // extracts.
    static QString Authorize(const QString& aClient, const QString& aState) {
        return QStringLiteral("/auth/core/connect/authorize?response_type=code&client_id=") + Encoded(aClient) +
               QStringLiteral("&scope=IDLang%20WK.GraphAPI.User%20openid%20offline_access%20WK.BE.Documents%20"
                              "WK.BE.Administrations%20WK.BE.ERP%20WK.BE.ERP.Base%20WK.BE.ERP.Base.Read%20"
                              "WK.BE.ERP.Read%20WK.BE.ERP.Webshop%20WK.BE.ERP.Customer%20WK.BE.ERP.Beta%20profile") +
               QStringLiteral("&redirect_uri=") + Encoded(RedirectUri()) + QStringLiteral("&state=") + aState;
    }
    static QString TokenPath() { return QStringLiteral("/auth/core/connect/token"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        // Character by character the secret gives %26 for the ampersand, %2B for the plus, %25 for
        // the percent sign and %20 for the space; the code gives %2F, %2B, %3D and %25. A value
        // encoded twice would show %2526 at the start.
        return QStringLiteral("client_id=") + Encoded(aClient.Id) + QStringLiteral("&client_secret=%26%2B%25%20") +
               QStringLiteral("&grant_type=authorization_code&code=%2F%2B%3D%25&redirect_uri=") +
               Encoded(RedirectUri());
    }
    static QStringList Keys() { return {"ClientId", "ClientSecret", "AccessToken", "RefreshToken"}; }
    static QString RedirectUri() { return TTestOAuth::Shared().RelayUrl() + QStringLiteral("/webapi/oauth2"); }
};

template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsClioFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::Clio;
    static constexpr int cStateTop = 180;
    // Clio is the one case here where this differs from cStateTop, so mixing up the two values
    // goes unnoticed on the other pages and shows on this one.
    static constexpr int cFailureTop = 131;
    static QString Kind() { return QStringLiteral("Clio"); }
    static QString Host() { return QStringLiteral("us.clio.localhost"); }
    static QString TokenHost() { return Host(); }
    static QStringList Edits() { return {"Edit_ClientId", "Edit_ClientSecret"}; }
    static QString Authorize(const QString& aClient, const QString& aState) {
        return QStringLiteral("/oauth/authorize?response_type=code&client_id=") + Encoded(aClient) +
               QStringLiteral("&redirect_uri=") + Encoded(RedirectUri()) + QStringLiteral("&state=") + aState;
    }
    static QString TokenPath() { return QStringLiteral("/oauth/token"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        return QStringLiteral("grant_type=authorization_code&client_id=") + Encoded(aClient.Id) +
               QStringLiteral("&client_secret=%26%2B%25%20&code=%2F%2B%3D%25&redirect_uri=") + Encoded(RedirectUri());
    }
    // Domain is listed although no edit in Edits supplies it, and there is no AccessToken. The
    // spelling is ClientID here but ClientId for Adsolut, so these lists cannot be shared between
    // pages.
    static QStringList Keys() { return {"Domain", "ClientID", "ClientSecret", "RefreshToken"}; }
    static QString RedirectUri() { return TTestOAuth::Shared().RelayUrl() + QStringLiteral("/webapi/oauth2"); }
};

// Authorizing and fetching the token go to different hosts, which is why Host and TokenHost are
// separate. Neither request carries a redirect address, so this case has no RedirectUri, and
// template code that uses TCase::RedirectUri() will not compile for it.
template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsHelpScoutFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::HelpScout;
    static constexpr int cStateTop = 160;
    static constexpr int cFailureTop = 160;
    static QString Kind() { return QStringLiteral("HelpScout"); }
    static QString Host() { return QStringLiteral("secure.helpscout.localhost"); }
    static QString TokenHost() { return QStringLiteral("api.helpscout.localhost"); }
    static QStringList Edits() { return {"Edit_AppId", "Edit_AppSecret"}; }
    static QString Authorize(const QString& aClient, const QString& aState) {
        return QStringLiteral("/authentication/authorizeClientApplication?client_id=") + Encoded(aClient) +
               QStringLiteral("&state=") + aState;
    }
    static QString TokenPath() { return QStringLiteral("/v2/oauth2/token"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        return QStringLiteral("client_id=") + Encoded(aClient.Id) +
               QStringLiteral("&client_secret=%26%2B%25%20&grant_type=authorization_code&code=%2F%2B%3D%25");
    }
    static QStringList Keys() { return {"AppID", "AppSecret", "AccessToken", "RefreshToken"}; }
};

template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsNeoCRMFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::NeoCRM;
    static constexpr int cStateTop = 200;
    static constexpr int cFailureTop = 200;
    static QString Kind() { return QStringLiteral("NeoCRM"); }
    static QString Host() { return QStringLiteral("login-acme.neocrm.localhost"); }
    static QString TokenHost() { return Host(); }
    // The tenant typed here reappears in Host: acme gives login-acme. Changing one without the
    // other breaks the match.
    static QStringList Edits() { return {"Edit_TenantEnvironment=acme", "Edit_ClientId", "Edit_ClientSecret"}; }
    static QString Authorize(const QString& aClient, const QString& aState) {
        // Here the state is not last: response_type follows it, so the state cannot be read as the
        // rest of the address after its name.
        return QStringLiteral("/auc/oauth2/auth?client_id=") + Encoded(aClient) + QStringLiteral("&redirect_uri=") +
               Encoded(RedirectUri()) + QStringLiteral("&scope=all&oauthType=standard&access_type=offline&state=") +
               aState + QStringLiteral("&response_type=code");
    }
    static QString TokenPath() { return QStringLiteral("/auc/oauth2/token"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        return QStringLiteral("client_id=") + Encoded(aClient.Id) + QStringLiteral("&client_secret=%26%2B%25%20") +
               QStringLiteral("&redirect_uri=") + Encoded(RedirectUri()) +
               QStringLiteral("&code=%2F%2B%3D%25&grant_type=authorization_code");
    }
    // The tokens come before the tenant and client entries here, while the Adsolut and HelpScout
    // lists end with them.
    static QStringList Keys() {
        return {"AccessToken", "RefreshToken", "TenantEnvironment", "ClientID", "ClientSecret"};
    }
    static QString RedirectUri() { return TTestOAuth::Shared().RelayUrl() + QStringLiteral("/webapi/oauth2"); }
};

template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsServiceNowFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::ServiceNow;
    static constexpr int cStateTop = 200;
    static constexpr int cFailureTop = 200;
    static QString Kind() { return QStringLiteral("ServiceNow"); }
    static QString Host() { return QStringLiteral("acme.servicenow.localhost"); }
    static QString TokenHost() { return Host(); }
    static QStringList Edits() {
        // The spaces and capitals around the domain are deliberate input: Host expects plain acme,
        // so the page has to trim and lower the text before it builds the address. Trimming the
        // entry here would lose that check.
        return {"Edit_Domain= ACME ", "Edit_TableName=contacts", "Edit_ClientId", "Edit_ClientSecret"};
    }
    static QString Authorize(const QString& aClient, const QString& aState) {
        return QStringLiteral("/oauth_auth.do?client_id=") + Encoded(aClient) + QStringLiteral("&redirect_uri=") +
               Encoded(RedirectUri()) + QStringLiteral("&state=") + aState + QStringLiteral("&response_type=code");
    }
    static QString TokenPath() { return QStringLiteral("/oauth_token.do"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        return QStringLiteral("client_id=") + Encoded(aClient.Id) + QStringLiteral("&client_secret=%26%2B%25%20") +
               QStringLiteral("&redirect_uri=") + Encoded(RedirectUri()) +
               QStringLiteral("&grant_type=authorization_code&code=%2F%2B%3D%25");
    }
    static QStringList Keys() {
        return {"Domain", "AccessToken", "RefreshToken", "TableName", "ClientID", "ClientSecret"};
    }
    static QString RedirectUri() { return TTestOAuth::Shared().RelayUrl() + QStringLiteral("/webapi/oauth2"); }
};

// There is no edit for a client id or secret, so Fill types the host address alone. The token body
// accordingly has a client_id but no client_secret, and Keys names no client entries.
template <> struct TOAuthPageCase<TWizardStepDataSourceSettingsSmokeballFrame> {
    static constexpr TTestOAuthVendor cVendor = TTestOAuthVendor::Smokeball;
    static constexpr int cStateTop = 160;
    static constexpr int cFailureTop = 160;
    static QString Kind() { return QStringLiteral("Smokeball"); }
    static QString Host() { return QStringLiteral("auth.smokeball.localhost"); }
    static QString TokenHost() { return Host(); }
    static QStringList Edits() { return {"Edit_HostUrl=https://app.smokeball.test"}; }
    static QString Authorize(const QString& aClient, const QString& aState) {
        return QStringLiteral("/oauth2/authorize?client_id=") + Encoded(aClient) + QStringLiteral("&redirect_uri=") +
               Encoded(RedirectUri()) + QStringLiteral("&state=") + aState + QStringLiteral("&response_type=code");
    }
    static QString TokenPath() { return QStringLiteral("/oauth2/token"); }
    static QString TokenBody(const TTestOAuthClient& aClient) {
        return QStringLiteral("client_id=") + Encoded(aClient.Id) + QStringLiteral("&redirect_uri=") +
               Encoded(RedirectUri()) + QStringLiteral("&grant_type=authorization_code&code=%2F%2B%3D%25");
    }
    static QStringList Keys() { return {"HostUrl", "Region", "AccessToken", "RefreshToken"}; }
    static QString RedirectUri() { return TTestOAuth::Shared().RelayUrl() + QStringLiteral("/webapi/oauth2"); }
};

// A page of the kind TPage with the test vendor and relay; the test installation's settings point at both.
template <class TPage> class OAuthPageTest : public SettingsPageTest<TPage> {
protected:
    using TCase = TOAuthPageCase<TPage>;

    // The comma operator fixes the order: the installation is obtained first and its result
    // dropped, then the shared relay is bound to the reference.
    OAuthPageTest() : mOAuth((TStandInTestInstallation::Get(), TTestOAuth::Shared())) {
        mOAuth.Reset();
        mClient = mOAuth.Client(TCase::cVendor);
        // A client without a secret keeps none, so the vendor goes on treating it as such. For the
        // others mClient is a changed copy, and SetClient must hand it back, or the vendor would
        // hold another secret than the one Fill types.
        if (!mClient.Secret.isEmpty())
            mClient.Secret = QStringLiteral("&+% ");
        mOAuth.SetClient(TCase::cVendor, mClient);
        mOAuth.SetNextCode(QStringLiteral("/+=%"));
        // An address left by an earlier test could otherwise be taken for one this test opened.
        // Removing a file that does not exist just returns false.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
    }

    // The relay and vendors outlive the test: the replies it held must not keep their workers from the next.
    ~OAuthPageTest() override { mOAuth.EndDelays(); }

    // A new page as the wizard makes it; Next, as the wizard does, starts the test read at once.
    void MakeOAuthPage() {
        this->MakePage(TCase::Kind(), TCase::Kind());
        // MakePage has already installed a recording handler and run Initialize; this one replaces
        // it, so it must be set afterwards and has to record the call in mNexts itself.
        this->mPage->SetOnCommandNext([this](QObject*, bool aForce) {
            this->mNexts.push_back(aForce);
            // Text and place are taken before FinishConfiguration, because the test read it starts
            // may change the state label. A forced Next is recorded but starts no read.
            mStateTextAtNext = this->StateText();
            mStatePlaceAtNext = this->StatePlace();
            if (!aForce)
                this->mPage->FinishConfiguration();
        });
    }

    // Fills the edits: "Edit_X=value" types the value, a bare name the client id or secret.
    void Fill() {
        for (const QString& edit : TCase::Edits()) {
            const QString name = edit.section(u'=', 0, 0);
            // Only the first equals sign separates, so a value may contain more of them:
            // Edit_X=a=b types a=b. Without one, Edit_AppSecret gets the secret because its name
            // contains Secret, and Edit_AppId falls through to the id.
            const QString value = edit.contains(u'=')                       ? edit.section(u'=', 1)
                                  : name.contains(QStringLiteral("Secret")) ? mClient.Secret
                                                                            : mClient.Id;
            // Type empties the edit before typing, so filling a page a second time replaces the
            // values instead of appending to them.
            this->Type(name, value);
        }
    }

    // Control is a template member of a base that depends on TPage, so the word template is
    // needed; without it the angle bracket would be read as a comparison.
    QPushButton* Button(const char* aName) const { return this->template Control<QPushButton>(aName); }

    // Clicks Connect and waits for the address the page opens.
    QString Connect() {
        // Removed again for each click, so that a second Connect in one test waits for its own
        // address and does not return the first one.
        QFile::remove(TStandInTestInstallation::Get().OpenedPath());
        QTest::mouseClick(Button("Button_Connect"), Qt::LeftButton);
        return WaitForOpenedAddress();
    }

    // Gives the value the page chose for this attempt, for building the expected Authorize text: a
    // query of client_id=a&state=x1 yields x1. The result is empty when the address has no state.
    static QString StateOf(const QString& aAddress) {
        return QUrlQuery(QUrl(aAddress).query()).queryItemValue(QStringLiteral("state"));
    }

    // Refers to the shared object and does not own it; whatever a test changes there stays until
    // the next constructor calls Reset.
    TTestOAuth& mOAuth;
    TTestOAuthClient mClient;
    // Both keep the values of the latest Next and stay empty or at the origin until one happens,
    // so check mNexts before relying on them.
    QString mStateTextAtNext;
    QPoint mStatePlaceAtNext;
};
