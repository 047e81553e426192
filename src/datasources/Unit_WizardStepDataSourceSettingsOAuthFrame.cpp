/*
 * Runs the OAuth connection shared by the vendor pages. Connect creates a state, opens the
 * vendor's page in the browser and starts a polling thread; the code that thread posts starts a
 * second thread, which exchanges it for tokens, and a usable token moves the wizard on. The
 * threads report through events posted to this widget, so the handlers run on its own thread and
 * may touch the controls. mWaitingForState ties answers to the current authorization, and
 * StopPolling is the common way back to the idle page. Vendor pages supply the addresses and
 * decide when connecting is allowed.
 */
#include "Unit_WizardStepDataSourceSettingsOAuthFrame.h"

#include "Unit_BrowserHandOver.h"
#include "Unit_DatasourceSettingsControls.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int cButtonWidth = 128;
constexpr int cButtonHeight = 25;
constexpr int cWaitingLabelLeft = 146;
// The page's right margin, which stretching inputs keep.
constexpr int cRightMargin = 21;

} // namespace

// Connect and Cancel share one rectangle and are shown in turn, so only one of them is visible at
// a time.
TWizardStepDataSourceSettingsOAuthFrame::TWizardStepDataSourceSettingsOAuthFrame(QWidget* aOwner,
                                                                                 const QString& aDatasourceIdentifier,
                                                                                 const QString& aDatasourceHeader,
                                                                                 const TOAuthPageLayout& aLayout,
                                                                                 bool aKeepsAccessToken)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonConnect(MakeButton(this, QStringLiteral("Button_Connect"),
                                QRect(12, aLayout.ButtonTop, cButtonWidth, cButtonHeight))),
      mLayout(aLayout), mKeepsAccessToken(aKeepsAccessToken),
      mButtonStopWaiting(MakeButton(this, QStringLiteral("Button_StopWaiting"),
                                    QRect(12, aLayout.ButtonTop, cButtonWidth, cButtonHeight))),
      mLabelWaitingForOAUTHVerification(MakeCaption(this, QStringLiteral("Label_WaitingForOAUTHVerification"),
                                                    cWaitingLabelLeft, aLayout.WaitingLabelTop)) {
    mButtonStopWaiting->hide();
    mLabelWaitingForOAUTHVerification->hide();
    connect(mButtonConnect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    connect(mButtonStopWaiting, &QPushButton::clicked, this, [this] { Button_StopWaitingClick(); });
}

// Both threads were given this page to post to, so they end before it goes. The vendor part is
// already destroyed here, which is why StopPolling must reach no virtual of that part;
// RefreshConnectButton uses the stored mConnectAllowed instead.
TWizardStepDataSourceSettingsOAuthFrame::~TWizardStepDataSourceSettingsOAuthFrame() {
    StopPolling();
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOAuthFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetButtonTextAtLeft(mButtonConnect, FireTranslateEvent(QStringLiteral("Connect")), cButtonWidth);
    SetButtonTextAtLeft(mButtonStopWaiting, FireTranslateEvent(QStringLiteral("Cancel")), cButtonWidth);
    SetCaption(mLabelWaitingForOAUTHVerification, FireTranslateEvent(QStringLiteral("Waiting for OAUTH verification")));
}

void TWizardStepDataSourceSettingsOAuthFrame::DatasourceRequestDataResponse(const QString& aFailReason,
                                                                            const TJsonValue* aDataResult) {
    // The base class handles the answer first, because the button depends on mState as it stands
    // afterwards.
    TWizardStepDataSourceSettingsFrame::DatasourceRequestDataResponse(aFailReason, aDataResult);
    RefreshConnectButton();
}

void TWizardStepDataSourceSettingsOAuthFrame::SecondTick() {
    TWizardStepDataSourceSettingsFrame::SecondTick();
    // isHidden reports the label's own flag, which StartPolling and ShowConnectButton switch, so
    // it tells whether a connection is under way.
    if (mLabelWaitingForOAUTHVerification->isHidden())
        return;
    // The dots run 0, 1, 2, 3, 4 and back to 0, since (4 + 1) % 5 is 0.
    mWaitingForResponseLabelDots = (mWaitingForResponseLabelDots + 1) % 5;
    SetCaption(mLabelWaitingForOAUTHVerification, FireTranslateEvent(QStringLiteral("Waiting for OAUTH verification")) +
                                                      QString(mWaitingForResponseLabelDots, u'.'));
}

void TWizardStepDataSourceSettingsOAuthFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // A new connection now would empty the tokens that the test read's success stores.
    RefreshConnectButton();
    ShowStateTextAt(TranslatedWithHeader(QStringLiteral("Checking $Application")), true, 12, mLayout.StateTop);
}

// Each record belongs to its event and is handled before this returns; true tells Qt that the
// event needs no further handling.
bool TWizardStepDataSourceSettingsOAuthFrame::event(QEvent* aEvent) {
    if (aEvent->type() == WM_OAUTH_CODE_RECEIVED) {
        WMOAuthCodeReceived(static_cast<TOAUTHCodeReceivedMessage*>(aEvent)->Record());
        return true;
    }
    if (aEvent->type() == WM_OAUTH_TOKENS_RECEIVED) {
        WMOAuthTokensReceived(static_cast<TOAuthTokensReceivedMessage*>(aEvent)->Record());
        return true;
    }
    if (aEvent->type() == WM_OAUTH_FAILED) {
        WMOAuthFailed(static_cast<TOAUTHFailedMessage*>(aEvent)->Record());
        return true;
    }
    return TWizardStepDataSourceSettingsFrame::event(aEvent);
}

void TWizardStepDataSourceSettingsOAuthFrame::resizeEvent(QResizeEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    // A page 758 wide with an input at x 146 gives it 758 - 146 - 21 = 591. The current x is read
    // each time, so a column moved for longer captions still ends at the margin.
    for (QWidget* input : mStretching)
        input->resize(width() - input->x() - cRightMargin, input->height());
}

// Ends a running flow when the page is left; otherwise a late token could fire the next command
// from a page the user no longer sees.
void TWizardStepDataSourceSettingsOAuthFrame::hideEvent(QHideEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::hideEvent(aEvent);
    // A minimised wizard still shows the page.
    if (!aEvent->spontaneous() && (mPollingThread || mTokenExchange))
        StopPolling();
    // The page forgot its test read.
    RefreshConnectButton();
}

// ---- For the vendor pages ----------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOAuthFrame::SettingEditChanged() {
    UpdateConnectButton();
    FireStateChangedEvent();
}

// The only place that asks the vendor page; call it whenever something ConnectAllowed reads has
// changed.
void TWizardStepDataSourceSettingsOAuthFrame::UpdateConnectButton() {
    mConnectAllowed = ConnectAllowed();
    RefreshConnectButton();
}

// Works from the stored answer, so it can be called on a mere change of mState and during
// destruction.
void TWizardStepDataSourceSettingsOAuthFrame::RefreshConnectButton() {
    mButtonConnect->setEnabled(mConnectAllowed && mState == eDataSourceSettingsFrameStateIdle);
}

// Keeps plain pointers and resizes nothing yet: the widths follow with the next resize event, and
// the inputs must live as long as the page receives them.
void TWizardStepDataSourceSettingsOAuthFrame::StretchWithPage(std::initializer_list<QWidget*> aInputs) {
    mStretching.insert(mStretching.end(), aInputs);
}

QString TWizardStepDataSourceSettingsOAuthFrame::TranslatedWithHeader(const QString& aCaption) {
    // Translated before the header goes in, so the lookup text is the same for every data source.
    return ReplaceFirstApplication(FireTranslateEvent(aCaption), mDatasourceHeader);
}

// Accepts ASCII letters, digits, hyphen and dot: "eu-1.crm" passes, while "a/b", "a:80", "a b" and
// an empty name do not.
bool TWizardStepDataSourceSettingsOAuthFrame::IsPlainHostName(const QString& aName) {
    if (aName.isEmpty())
        return false;
    for (const QChar character : aName)
        if (!((character >= u'a' && character <= u'z') || (character >= u'A' && character <= u'Z') ||
              (character >= u'0' && character <= u'9') || character == u'-' || character == u'.'))
            return false;
    return true;
}

// ---- The flow ----------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOAuthFrame::Button_ConnectClick() {
    // Cleared first, so that a failure shown by OpenAuthorizationPage stays visible.
    ShowStateTextAt(QString(), false, 12, mLayout.StateTop);
    OpenAuthorizationPage();
    // The old tokens are gone by now, so a page that was ready may not be any more.
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsOAuthFrame::Button_StopWaitingClick() {
    StopPolling();
}

void TWizardStepDataSourceSettingsOAuthFrame::OpenAuthorizationPage() {
    // Ends an earlier attempt before the state changes, so its answers cannot be taken for the new
    // one.
    StopPolling();
    mWaitingForState = CreateOAuthState();
    mAccessToken.clear();
    mRefreshToken.clear();
    // Settings that name no acceptable vendor address open nothing: no state leaves the page.
    const QString url = mWaitingForState.isEmpty() ? QString() : AuthorizationUrl(mWaitingForState);
    // Returning before StartPolling leaves Connect visible, as StopPolling has just shown it.
    if (url.isEmpty()) {
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to retrieve token")), false, 12, mLayout.FailureTop);
        return;
    }
    // The state buys the code at the relay: it must not stand in the opener's arguments.
    OpenInBrowserPrivately(url, this, [this, state = mWaitingForState] { BrowserNotOpened(state); });
    StartPolling();
}

void TWizardStepDataSourceSettingsOAuthFrame::StartPolling() {
    mButtonConnect->hide();
    mButtonStopWaiting->show();
    mLabelWaitingForOAUTHVerification->show();
    // The thread gets the state of this authorization, which the code it fetches must belong to.
    mPollingThread = TDllSafeThread::Create<TOAUTHPollingThread>(this, mWaitingForState);
    mPollingThread->Start();
}

void TWizardStepDataSourceSettingsOAuthFrame::EndPollingThread() {
    // The thread goes first: if the queue were emptied before, it could still post another answer
    // in between.
    mPollingThread.reset();
    // What the ended thread posted before it ended is no answer any more.
    QCoreApplication::removePostedEvents(this, WM_OAUTH_CODE_RECEIVED);
    QCoreApplication::removePostedEvents(this, WM_OAUTH_FAILED);
}

// Can be called at any time, also with nothing running. It keeps mWaitingForState, so a null
// mPollingThread, not an empty state, is what marks an ended wait.
void TWizardStepDataSourceSettingsOAuthFrame::StopPolling() {
    EndPollingThread();
    mTokenExchange.reset();
    QCoreApplication::removePostedEvents(this, WM_OAUTH_TOKENS_RECEIVED);
    ShowConnectButton();
}

void TWizardStepDataSourceSettingsOAuthFrame::ShowConnectButton() {
    RefreshConnectButton();
    mButtonConnect->show();
    mButtonStopWaiting->hide();
    mLabelWaitingForOAUTHVerification->hide();
}

// Runs after EndPollingThread, so from here on mTokenExchange alone marks the flow as running;
// hideEvent therefore tests both threads.
void TWizardStepDataSourceSettingsOAuthFrame::RequestTokens(const QString& aCode) {
    // The page keeps waiting, with Cancel, while the vendor answers.
    mTokenExchange = TDllSafeThread::Create<TOAuthTokenExchangeThread>(this, mWaitingForState, TokenRequest(aCode));
    mTokenExchange->Start();
}

// Decides by the token the page type relies on: the access token where it is kept, the refresh
// token elsewhere.
bool TWizardStepDataSourceSettingsOAuthFrame::HoldsToken() const {
    return mKeepsAccessToken ? !mAccessToken.isEmpty() : !mRefreshToken.isEmpty();
}

void TWizardStepDataSourceSettingsOAuthFrame::WMOAuthCodeReceived(
    const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // The record belongs to the message, which the thread's destruction leaves alone.
    const QString code = aRecord.Code;
    // Not StopPolling, which would bring Connect back while the exchange is still to come.
    EndPollingThread();
    // Connect emptied both tokens, so ShowConnectionResult finds none and reports the failure.
    if (code.isEmpty()) {
        StopPolling();
        ShowConnectionResult();
        return;
    }
    RequestTokens(code);
}

void TWizardStepDataSourceSettingsOAuthFrame::WMOAuthTokensReceived(const TOAuthTokenExchangeRecord& aRecord) {
    // Only the answer for the authorization the page now waits for.
    if (!mTokenExchange || aRecord.State != mWaitingForState)
        return;
    const TOAuthTokens tokens = aRecord.Tokens;
    // Ends the exchange and restores the buttons before the tokens are stored, so the page is idle
    // when the wizard is told to go on.
    StopPolling();
    if (mKeepsAccessToken)
        mAccessToken = tokens.AccessToken;
    mRefreshToken = tokens.RefreshToken;
    ShowConnectionResult();
}

void TWizardStepDataSourceSettingsOAuthFrame::ShowConnectionResult() {
    if (!HoldsToken()) {
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to connect. Please check your username/password")),
                        false, 12, mLayout.StateTop);
        return;
    }
    ShowStateTextAt(TranslatedWithHeader(QStringLiteral("$Application connection token received succesfully")), false,
                    12, mLayout.StateTop);
    // The tokens are in place, but a setting the vendor page requires may still be missing; the
    // wizard then stays here with the success message.
    if (!ReadyToProceed())
        return;
    // The test read carries the access token; the settings stored after it carry only the refresh token.
    FireCommandNextEvent(false);
    // Has to follow the command, which still needs the token. HoldsToken is false afterwards on a
    // page that keeps access tokens, so readiness has to rest on the refresh token.
    mAccessToken.clear();
}

void TWizardStepDataSourceSettingsOAuthFrame::WMOAuthFailed(const TOAUTHPollingThreadFailedMessageRecord& aRecord) {
    const QString error = aRecord.Error;
    StopPolling();
    QString text = FireTranslateEvent(QStringLiteral("Unable to retrieve token"));
    // An error "Access denied" gives "Unable to retrieve token. Access denied"; without one, the
    // general sentence stands alone.
    if (!error.isEmpty())
        text += QStringLiteral(". ") + TranslatedWithHeader(error);
    ShowStateTextAt(text, false, 12, mLayout.FailureTop);
}

// The state comparison catches a later Connect; the thread test catches Cancel, which leaves the
// state unchanged, and a code that has already arrived.
void TWizardStepDataSourceSettingsOAuthFrame::BrowserNotOpened(const QString& aState) {
    // A later Connect, or Cancel, has left that authorization behind.
    if (aState != mWaitingForState || !mPollingThread)
        return;
    StopPolling();
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to open the url")), false, 12, mLayout.StateTop);
}
