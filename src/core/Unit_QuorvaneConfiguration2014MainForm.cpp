/*
 * Ties the controller's life to this window: construction loads the branding and then starts the
 * controller, destruction stops and frees it. In between, a posted activation event is handed on
 * to the controller, and a close request is first put to FormCloseQuery.
 */
#include "Unit_QuorvaneConfiguration2014MainForm.h"

#include "Unit_BrandingConfig.h"
#include "Unit_ProgramFolder.h"
#include "Unit_QuorvaneConfiguration2014.h"

#include <QCloseEvent>

TQuorvaneConfiguration2014MainForm::TQuorvaneConfiguration2014MainForm() {
    setWindowTitle(QStringLiteral("Quorvane Configuration 2014"));
    // A tool window stays out of the task bar and the task switcher.
    setWindowFlag(Qt::Tool);
    resize(554, 290);
    FormCreate(this);
}

TQuorvaneConfiguration2014MainForm::~TQuorvaneConfiguration2014MainForm() {
    FormDestroy(this);
}

void TQuorvaneConfiguration2014MainForm::FormCreate(QObject*) {
    mQuorvaneConfiguration2014.reset();
    // A missing, refused or broken branding file leaves the built-in brand; the tool starts either way.
    try {
        LoadBrandingConfig(ProgramFolder());
    } catch (...) {
    }
    // Built after the branding attempt, so the controller starts with whichever brand that left in
    // place.
    mQuorvaneConfiguration2014 = std::make_unique<TQuorvaneConfiguration2014>();
    mQuorvaneConfiguration2014->Start();
}

void TQuorvaneConfiguration2014MainForm::FormDestroy(QObject*) {
    if (!mQuorvaneConfiguration2014)
        return;
    // Stop runs while the pointer still owns the controller. A repeated call finds the pointer
    // empty and returns above.
    mQuorvaneConfiguration2014->Stop();
    mQuorvaneConfiguration2014.reset();
}

void TQuorvaneConfiguration2014MainForm::FormCloseQuery(QObject*, bool& aCanClose) {
    aCanClose = true;
}

void TQuorvaneConfiguration2014MainForm::FormClose(QObject*, QCloseEvent*) {}

bool TQuorvaneConfiguration2014MainForm::event(QEvent* aEvent) {
    // 4025 lies in Qt's range for user events (1000 to 65535), so no built-in event type can match
    // it.
    if (aEvent->type() != WM_ACTIVATE_APPLICATION)
        return QWidget::event(aEvent);
    WMActivateApplication();
    return true;
}

void TQuorvaneConfiguration2014MainForm::closeEvent(QCloseEvent* aEvent) {
    bool canClose = false;
    FormCloseQuery(this, canClose);
    aEvent->setAccepted(canClose);
    if (canClose)
        FormClose(this, aEvent);
}

void TQuorvaneConfiguration2014MainForm::WMActivateApplication() {
    if (mQuorvaneConfiguration2014)
        mQuorvaneConfiguration2014->ActivateApplication();
}
