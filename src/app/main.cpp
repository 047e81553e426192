#include "Unit_InstanceWindow.h"
#include "Unit_QuorvaneConfiguration2014MainForm.h"
#include "Unit_StandInSettings.h"
#include "unit_NumberWizard2015.h"

#include <QApplication>
#include <QEvent>

#include <memory>

int main(int argc, char* argv[]) {
    // Decided before the application object exists: a second start creates nothing else.
    TInstanceWindow instanceWindow(StandInSettings().PipeDirectory, SINGLE_INSTANCE_CLASS_NAME);
    switch (instanceWindow.Claim(WM_ACTIVATE_APPLICATION)) {
    case TInstanceWindow::eInstanceClaimSecond:
        return 0;
    case TInstanceWindow::eInstanceClaimFailed:
        // Better a second running tool than none at all.
        qWarning("Single-instance check failed, starting anyway: %s", qUtf8Printable(instanceWindow.ErrorText()));
        break;
    case TInstanceWindow::eInstanceClaimFirst:
        break;
    }

    QApplication application(argc, argv);
    // The main window is never shown, so the tool ends only when one of its windows asks for it.
    QApplication::setQuitOnLastWindowClosed(false);
    // The phone-number defaults come from the machine's telephony location, read once.
    ReadTelephonyLocation(ReadCurrentTelephonyLocation());
    auto mainForm = std::make_unique<TQuorvaneConfiguration2014MainForm>();
    instanceWindow.SetOnMessage([form = mainForm.get()](QObject*, quint32 aMessage) {
        if (aMessage == WM_ACTIVATE_APPLICATION)
            QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(aMessage)));
    });
    instanceWindow.StartReceiving();
    const int result = QApplication::exec();
    // The controller ends while the application object still exists.
    mainForm.reset();
    return result;
}
