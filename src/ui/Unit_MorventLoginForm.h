#pragma once

#include "Unit_FormSupport.h"
#include "Unit_OAUTHPollingThread.h"
#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The partner brand's sign-in form: its users sign in at an OpenID identity provider in the browser. Connect opens the
// provider's sign-in page with a new state and waits, through the OAuth polling thread, for the relay to hand over the
// token of that state; the token is then reported to the owner. Stop waiting ends the wait.
class TMorventLoginForm : public QWidget {
public:
    explicit TMorventLoginForm(QWidget* aOwner = nullptr);
    // No thread outlives the form.
    ~TMorventLoginForm() override;

    // Puts every text in again through OnTranslate.
    void LanguageChanged();
    void ShowEx();
    // The status line under the header; aColor is a Windows colour value.
    void ShowState(const QString& aText, quint32 aColor);

    // The last token received.
    QString OpenIdToken() const { return mOpenIdToken; }

    // Fired when a token that is not empty has arrived.
    void SetOnSignIn(TNotifyEvent aEvent) { mSignInEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

protected:
    bool event(QEvent* aEvent) override;

private:
    QString Translate(const QString& aText);
    void Button_ConnectClick();
    void Button_StopWaitingClick();
    // Frees the polling thread, drops what it posted, and shows Connect again.
    void StopWaiting();
    void WMOAuthCodeReceived(const TOAUTHPollingThreadCodeReceivedMessageRecord& aRecord);
    void WMOAuthFailed();
    // The opener of the sign-in for aState could not open the browser: Connect is offered again.
    void BrowserNotOpened(const QString& aState);

    QString mWaitingForState;
    TDllSafeThread::TPtr<TOAUTHPollingThread> mPollingThread;
    QString mOpenIdToken;
    TNotifyEvent mSignInEvent;
    TStringToStringEvent mTranslateEvent;

    QLabel* mLabelHeader;
    TStatusLine* mPanelSubHeader;
    QPushButton* mButtonConnect;
    QPushButton* mButtonStopWaiting;
    QPushButton* mButtonSettings;
    QMenu* mPopupMenuSettings;
    QAction* mMenuItemCheckForUpdates;
};
