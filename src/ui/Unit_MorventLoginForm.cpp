/*
 * Runs a browser sign-in as a switch between two states, idle and waiting, where waiting means
 * that mPollingThread is set. Connect makes a state value, opens the browser with it and starts a
 * thread polling for the same value. The result comes back as an event to the form, and success,
 * failure, cancelling and destruction all pass through StopWaiting, which restores the idle state.
 */
#include "Unit_MorventLoginForm.h"

#include "Unit_BorderlessFormMover.h"
#include "Unit_BrandingConfig.h"
#include "Unit_BrowserHandOver.h"
#include "Unit_OAuthSettings.h"

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>

namespace {

// The controls are placed in fixed pixels to fit this size: the large button runs from 18 to 355
// of 372 across and from 96 to 151 of 169 down, so a change here means moving them too.
constexpr int cClientWidth = 372;
constexpr int cClientHeight = 169;

QPushButton* MakeFormButton(QWidget* aParent, const QString& aName, const QRect& aBounds) {
    auto* button = new QPushButton(aParent);
    button->setObjectName(aName);
    button->setGeometry(aBounds);
    button->setFont(PixelFont(BrandFontRegular, 19));
    return button;
}

} // namespace

TMorventLoginForm::TMorventLoginForm(QWidget* aOwner) : QWidget(aOwner, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MorventLoginForm"));
    setFixedSize(cClientWidth, cClientHeight);
    setFont(PixelFont(BrandFontRegular, 13));

    QPixmap background(cClientWidth, cClientHeight);
    background.fill(WindowsColorToQColor(BrandColorSignInBackground).darker(300));
    // Made before the other children, so that they stack above it.
    MakeImage(this, QStringLiteral("Image_Background"), background, QRect(0, 0, cClientWidth, cClientHeight));
    new TBorderlessFormMover(this);

    mLabelHeader = MakeSignInHeader(this);
    mPanelSubHeader = MakeSignInStatusLine(this);
    mPanelSubHeader->ShowState(QStringLiteral("Sign in with your morvent credentials"), clWhite);

    // The settings button and its menu have no action on this form.
    mButtonSettings = new QPushButton(this);
    mButtonSettings->setObjectName(QStringLiteral("Button_Settings"));
    mButtonSettings->setGeometry(323, 56, 32, 25);
    mButtonSettings->setFocusPolicy(Qt::NoFocus);
    mPopupMenuSettings = new QMenu(this);
    mPopupMenuSettings->setObjectName(QStringLiteral("PopupMenu_Settings"));
    mMenuItemCheckForUpdates = mPopupMenuSettings->addAction(QString());
    mMenuItemCheckForUpdates->setObjectName(QStringLiteral("MenuItem_CheckForUpdates"));

    mButtonConnect = MakeFormButton(this, QStringLiteral("Button_Connect"), QRect(18, 96, 337, 55));
    // Shares Connect's rectangle: one of the two is hidden whenever the other shows, and
    // Button_ConnectClick and StopWaiting do the swapping.
    mButtonStopWaiting = MakeFormButton(this, QStringLiteral("Button_StopWaiting"), QRect(18, 96, 337, 55));
    mButtonStopWaiting->setText(QStringLiteral("Stop waiting"));
    mButtonStopWaiting->hide();
    connect(mButtonConnect, &QPushButton::clicked, this, [this] { Button_ConnectClick(); });
    connect(mButtonStopWaiting, &QPushButton::clicked, this, [this] { Button_StopWaitingClick(); });

    // Needs the labels, the menu item and the buttons, so it comes after them. No translate
    // callback can be set yet; an owner that sets one calls LanguageChanged again to see its
    // texts.
    LanguageChanged();
    CenterOnScreen(*this);
}

TMorventLoginForm::~TMorventLoginForm() {
    // The form's Qt children are destroyed only after this body, so the buttons that StopWaiting
    // touches still exist.
    StopWaiting();
}

void TMorventLoginForm::LanguageChanged() {
    setWindowTitle(Translate(QStringLiteral("$BrandApplication")));
    mLabelHeader->setText(Translate(QStringLiteral("Sign in")));
    ShowState(Translate(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);
    mMenuItemCheckForUpdates->setText(Translate(QStringLiteral("Check for updates")));
    mButtonConnect->setText(Translate(QStringLiteral("Connect")));
}

void TMorventLoginForm::ShowEx() {
    show();
}

void TMorventLoginForm::ShowState(const QString& aText, quint32 aColor) {
    mPanelSubHeader->ShowState(aText, aColor);
}

QString TMorventLoginForm::Translate(const QString& aText) {
    return TranslateText(mTranslateEvent, this, aText);
}

// The type is compared before the cast, as only WM_OAUTH_CODE_RECEIVED carries a record. Returning
// true marks the event as handled.
bool TMorventLoginForm::event(QEvent* aEvent) {
    if (aEvent->type() == WM_OAUTH_CODE_RECEIVED) {
        WMOAuthCodeReceived(static_cast<TOAUTHCodeReceivedMessage*>(aEvent)->Record());
        return true;
    }
    if (aEvent->type() == WM_OAUTH_FAILED) {
        WMOAuthFailed();
        return true;
    }
    return QWidget::event(aEvent);
}

void TMorventLoginForm::Button_ConnectClick() {
    // Ends an earlier wait first, so that its thread and queued events cannot mix with the new
    // sign-in.
    StopWaiting();
    // The state comes from the same cryptographic source as the OAuth pages' states.
    mWaitingForState = CreateOAuthState();
    if (mWaitingForState.isEmpty()) {
        WMOAuthFailed();
        return;
    }
    // The relay hands the sign-in token to whoever polls with the state: it must not stand in the opener's arguments.
    OpenInBrowserPrivately(OAuthSettings().PartnerIdentityService + QStringLiteral("/signin/api/openidtoken?state=") +
                               mWaitingForState,
                           this, [this, state = mWaitingForState] { BrowserNotOpened(state); });
    mButtonConnect->hide();
    mButtonStopWaiting->show();
    ShowState(QStringLiteral("Waiting for OneLogin verification"), clWhite);
    // Polls for the same state that went into the browser's address; that value is what links the
    // token to this sign-in.
    mPollingThread = TDllSafeThread::Create<TOAUTHPollingThread>(this, mWaitingForState);
    mPollingThread->Start();
}

void TMorventLoginForm::Button_StopWaitingClick() {
    StopWaiting();
    ShowState(Translate(QStringLiteral("Enter your $BrandProductHeader credentials")), clWhite);
}

// The thread goes before its events: in the opposite order it could post another one after the
// queue was cleared. Calling this while idle is harmless. mWaitingForState keeps its value, so it
// does not tell whether a wait is running.
void TMorventLoginForm::StopWaiting() {
    mPollingThread.reset();
    QCoreApplication::removePostedEvents(this, WM_OAUTH_CODE_RECEIVED);
    QCoreApplication::removePostedEvents(this, WM_OAUTH_FAILED);
    mButtonStopWaiting->hide();
    mButtonConnect->show();
}

void TMorventLoginForm::WMOAuthCodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord) {
    // Copied out first, so that nothing reads aRecord once the thread has been freed.
    const QString token = aRecord.Code;
    StopWaiting();
    mOpenIdToken = token;
    // An empty token replaces the previous one but is not reported to the owner.
    if (!mOpenIdToken.isEmpty() && mSignInEvent)
        mSignInEvent(this);
}

// aState is the copy captured at Connect. If A is followed by a Connect with B, a late failure of
// A differs from B and is dropped; after Stop waiting the state is still A, so the missing thread
// is what rules it out.
void TMorventLoginForm::BrowserNotOpened(const QString& aState) {
    // A later Connect, or Stop waiting, has left that sign-in behind.
    if (aState != mWaitingForState || !mPollingThread)
        return;
    StopWaiting();
    ShowState(Translate(QStringLiteral("Unable to open the url")), BrandColorStatus);
}

// Reached from the polling thread's failure event and directly from Button_ConnectClick when no
// state could be made.
void TMorventLoginForm::WMOAuthFailed() {
    StopWaiting();
    ShowState(Translate(QStringLiteral("Kan het token niet opvragen")), BrandColorStatus);
}
