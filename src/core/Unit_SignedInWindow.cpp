/*
 * Shows the signed-in user's name, email and tenant above a sign-out button. The texts come
 * through the callbacks that SetEvents stores, so it has to run before StateSignedIn or
 * LanguageChanged fills the window. A click only posts WM_SIGN_OUT to the message handler, while
 * closing the window quits the application.
 */
#include "Unit_SignedInWindow.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TSignedInWindow::TSignedInWindow() : mLabelSignedInAs(new QLabel(this)), mButtonSignOut(new QPushButton(this)) {
    setObjectName(QStringLiteral("SignedInWindow"));
    mLabelSignedInAs->setObjectName(QStringLiteral("Label_SignedInAs"));
    // Names come from the cloud: never read as rich text.
    mLabelSignedInAs->setTextFormat(Qt::PlainText);
    mButtonSignOut->setObjectName(QStringLiteral("Button_SignOut"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mLabelSignedInAs);
    layout->addWidget(mButtonSignOut, 0, Qt::AlignRight);
    resize(420, 120);
    QObject::connect(mButtonSignOut, &QPushButton::clicked, this, [this] { ButtonSignOutClick(); });
}

void TSignedInWindow::SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) {
    mEvents = aEvents;
}

void TSignedInWindow::BringToFront() {
    // Clears just the minimised bit, so a window that was maximised before comes back maximised.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TSignedInWindow::LanguageChanged() {
    setWindowTitle(Translate(QStringLiteral("$BrandApplication")));
    mButtonSignOut->setText(Translate(QStringLiteral("Sign out")));
}

void TSignedInWindow::StateSignedIn() {
    QStringList lines;
    lines << SignInResultText(mEvents.OnGetSigninResultUserName) << SignInResultText(mEvents.OnGetSigninResultEmail)
          << SignInResultText(mEvents.OnGetSigninResultTenantName);
    // Qt treats null and empty strings as equal, so both are dropped: a name, an empty email and a
    // tenant give two lines, with no gap between them.
    lines.removeAll(QString());
    mLabelSignedInAs->setText(lines.join(u'\n'));
    LanguageChanged();
    BringToFront();
}

void TSignedInWindow::closeEvent(QCloseEvent* aEvent) {
    QWidget::closeEvent(aEvent);
    QCoreApplication::quit();
}

QString TSignedInWindow::Translate(const QString& aText) {
    return TranslateText(mEvents.OnTranslate, this, aText);
}

QString TSignedInWindow::SignInResultText(const TGetStringEvent& aEvent) {
    return aEvent ? aEvent(this) : QString();
}

void TSignedInWindow::ButtonSignOutClick() {
    // postEvent takes ownership, hence the event on the heap, and delivers it from the event loop
    // after this click handler has returned. With no handler set, the click does nothing.
    if (mMessageHandler != nullptr)
        QCoreApplication::postEvent(mMessageHandler, new QEvent(static_cast<QEvent::Type>(WM_SIGN_OUT)));
}
