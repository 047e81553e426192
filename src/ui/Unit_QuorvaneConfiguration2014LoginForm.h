#pragma once

#include "Unit_FormSupport.h"
#include "Unit_QuorvaneConfiguration2014Support.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class TPanelEx;

// The borderless sign-in form: user name, password, remember-me, a status line and a settings menu. It does no
// work itself; signing in, the stored credentials and the update check are its owner's, reached through events.
class TQuorvaneConfiguration2014LoginForm : public QWidget {
public:
    explicit TQuorvaneConfiguration2014LoginForm(QWidget* aOwner = nullptr);

    // Puts every text in again through OnTranslate.
    void LanguageChanged();
    // Shows the form with the focus in the password when a user name is filled in, else in the user name.
    void ShowEx();
    // The status line under the header; aColor is a Windows colour value.
    void ShowState(const QString& aText, quint32 aColor);

    QString Username() const;
    void SetUsername(const QString& aUsername);
    QString Password() const;
    // A password written here is taken as remembered: it cannot be shown in clear until the field was emptied.
    void SetPassword(const QString& aPassword);
    bool RememberMe() const;
    void SetRememberMe(bool aRememberMe);

    void SetOnCheckForUpdates(TNotifyEvent aEvent) { mCheckForUpdatesEvent = std::move(aEvent); }
    void SetOnClearSignInData(TNotifyEvent aEvent) { mClearSignInDataEvent = std::move(aEvent); }
    void SetOnSignIn(TNotifyEvent aEvent) { mSignInEvent = std::move(aEvent); }
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

protected:
    bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

private:
    QString Translate(const QString& aText);
    void Fire(const TNotifyEvent& aEvent);
    // The character filter and the placeholder of one edit; aWarning introduces the list of allowed characters.
    void FilterEdit(QLineEdit* aEdit, QLabel* aPlaceholder, const QString& aWarning);
    void EditEmailChange();
    void EditPasswordChange();
    void PasswordEyePanelPaint(QObject* aSender, QPixmap& aBitmap, bool aSelected, bool aMouseOver);

    TPanelEx* mPasswordEyePanel = nullptr;
    bool mPasswordEyePanelNeverShow = true;
    TNotifyEvent mCheckForUpdatesEvent;
    TNotifyEvent mClearSignInDataEvent;
    TNotifyEvent mSignInEvent;
    TStringToStringEvent mTranslateEvent;

    QLabel* mLabelHeader = nullptr;
    TStatusLine* mPanelSubHeader = nullptr;
    QPushButton* mButtonSettings = nullptr;
    QMenu* mPopupMenuSettings = nullptr;
    QAction* mMenuItemClearSignInData = nullptr;
    QAction* mMenuItemCheckForUpdates = nullptr;
    QLineEdit* mEditEmail = nullptr;
    QLabel* mPanelEmail = nullptr;
    QLineEdit* mEditPassword = nullptr;
    QLabel* mPanelPassword = nullptr;
    QCheckBox* mCheckBoxRememberMe = nullptr;
    QPushButton* mButtonSignIn = nullptr;
};
