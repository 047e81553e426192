#pragma once

#include "Unit_OAUTHPollingThread.h"
#include "Unit_OAuthTokenRequest.h"
#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <initializer_list>
#include <vector>

class QPushButton;

// Where an OAuth page puts its connection controls and texts, all at left 12 but the waiting label (left 146).
struct TOAuthPageLayout {
    int ButtonTop;       // Connect and Cancel, 128 x 25, in one place
    int WaitingLabelTop; // "Waiting for OAUTH verification"
    int StateTop;        // Checking, success, "Unable to connect ..." and the empty text at Connect
    int FailureTop;      // the relay's failure, "Unable to retrieve token. ..."
};

// The authorization-code flow that the OAuth settings pages share: Connect opens the vendor's authorize page in the
// browser with a new state and waits, with a polling thread, for the relay to hand over the code of that state; the
// code is exchanged for tokens at the vendor's token endpoint on a thread of its own, and a page that then holds its
// tokens starts the test read (Next). Cancel, a new Connect and the page's end stop the wait, the exchange included;
// Connect, which empties the tokens, is disabled while the test read that carries them runs. A page describes its
// vendor: the authorize address, the token request, when Connect may start, its settings and when Next is allowed.
class TWizardStepDataSourceSettingsOAuthFrame : public TWizardStepDataSourceSettingsFrame {
public:
    // aKeepsAccessToken: the page keeps the access token besides the refresh token (all but Clio).
    TWizardStepDataSourceSettingsOAuthFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader, const TOAuthPageLayout& aLayout,
                                            bool aKeepsAccessToken);
    // No thread outlives its page.
    ~TWizardStepDataSourceSettingsOAuthFrame() override;

    void ApplyStaticLanguage() override;
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override;
    void SecondTick() override;
    void StartDatasourceCheck() override;

    // Ends a pending wait, a token exchange included: its threads are destroyed, nothing they posted arrives, and
    // Connect shows again.
    void StopPolling();

protected:
    // The vendor's authorize address for aState, every value encoded; empty when the page's settings give none.
    virtual QString AuthorizationUrl(const QString& aState) const = 0;
    // The token request for aCode; one without address sends nothing and fails.
    virtual TOAuthTokenRequest TokenRequest(const QString& aCode) const = 0;
    // Whether the page's settings let Connect start.
    virtual bool ConnectAllowed() const = 0;

    // A setting control changed: Connect is enabled as ConnectAllowed says, and OnStateChanged fires.
    void SettingEditChanged();
    // Connect is enabled as ConnectAllowed says, once no test read runs.
    void UpdateConnectButton();
    // These inputs keep the page's right margin when the page's width changes.
    void StretchWithPage(std::initializer_list<QWidget*> aInputs);
    // aCaption translated, with its first "$Application" replaced by the kind's header.
    QString TranslatedWithHeader(const QString& aCaption);
    // A name that can stand in front of a vendor's domain and lead nowhere else: letters, digits, "-" and "." only,
    // so no user info, port, path, query or fragment rides along.
    static bool IsPlainHostName(const QString& aName);

    bool event(QEvent* aEvent) override;
    void resizeEvent(QResizeEvent* aEvent) override;
    // A page the wizard leaves stops waiting, as one it destroys.
    void hideEvent(QHideEvent* aEvent) override;

    QString mAccessToken;
    QString mRefreshToken;
    QString mWaitingForState;
    TDllSafeThread::TPtr<TOAUTHPollingThread> mPollingThread;
    TDllSafeThread::TPtr<TOAuthTokenExchangeThread> mTokenExchange;
    int mWaitingForResponseLabelDots = 0;

    QPushButton* mButtonConnect;

private:
    void Button_ConnectClick();
    void Button_StopWaitingClick();
    void OpenAuthorizationPage();
    void StartPolling();
    // Connect as the page's settings last said, disabled while the test read runs; asks the page nothing, so the
    // destructor may call it.
    void RefreshConnectButton();
    // Ends the relay's polling thread and drops what it posted.
    void EndPollingThread();
    void ShowConnectButton();
    void RequestTokens(const QString& aCode);
    void WMOAuthCodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord);
    void WMOAuthTokensReceived(const TOAuthTokenExchangeRecord& aRecord);
    // The exchange's end: the tokens it gave, the texts that say so and, when the page is ready, the test read.
    void ShowConnectionResult();
    void WMOAuthFailed(const TOAUTHPollingThreadFailedMessageRecord& aRecord);
    // The opener of the authorization for aState could not open the browser.
    void BrowserNotOpened(const QString& aState);
    // The token that tells a successful connection: the access token, or the refresh token on a page without one.
    bool HoldsToken() const;

    const TOAuthPageLayout mLayout;
    const bool mKeepsAccessToken;
    // What the page's settings say of Connect; a new page lets it start.
    bool mConnectAllowed = true;
    std::vector<QWidget*> mStretching;
    QPushButton* mButtonStopWaiting;
    QLabel* mLabelWaitingForOAUTHVerification;
};
