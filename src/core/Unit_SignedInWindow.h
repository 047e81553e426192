#pragma once

#include "Unit_QuorvaneConfiguration2014Parts.h"

#include <QWidget>

class QLabel;
class QPushButton;

// Stands in for the configuration window until it exists: shows who is signed in and offers to sign out. Like the
// configuration window it shows itself at sign-in, hides at sign-out, and closing it ends the application.
class TSignedInWindow : public QWidget, public IQuorvaneConfiguration2014ConfigurationForm {
public:
    TSignedInWindow();

    void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) override;
    void SetMessageHandler(QObject* aMessageHandler) override { mMessageHandler = aMessageHandler; }
    void Initialize() override {}
    void SetVisible(bool aVisible) override { setVisible(aVisible); }
    void BringToFront() override;
    void LanguageChanged() override;
    void StateSignedIn() override;
    void StateSignedOut() override { hide(); }
    // The plain window shows neither recognitions nor connection states.
    void ZARNStartGracePeriod() override {}
    void SecondTick() override {}
    void RepaintOpenClient() override {}
    void RepaintReplicators() override {}
    void SelectReplicator(const QString&, int) override {}
    void SelvorStateChanged() override {}
    QString SelectedReplicatorId() const override { return QString(); }
    int SelectedScriptIndex() const override { return -1; }

protected:
    void closeEvent(QCloseEvent* aEvent) override;

private:
    QString Translate(const QString& aText);
    QString SignInResultText(const TGetStringEvent& aEvent);
    void ButtonSignOutClick();

    TQuorvaneConfiguration2014ConfigurationFormEvents mEvents;
    QObject* mMessageHandler = nullptr;
    QLabel* mLabelSignedInAs;
    QPushButton* mButtonSignOut;
};
