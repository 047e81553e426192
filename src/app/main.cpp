#include "Unit_FormSupport.h"
#include "Unit_InstallationSettings.h"
#include "Unit_InstanceWindow.h"
#include "Unit_MorventLoginForm.h"
#include "Unit_QuorvaneApplication.h"
#include "Unit_QuorvaneConfiguration2014MainForm.h"
#include "Unit_StandInSettings.h"
#include "Unit_SystemHelpers.h"
#include "Unit_TerminationSignals.h"
#include "unit_NumberWizard2015.h"

#include <QEvent>

#include <csignal>
#include <memory>
#include <sys/prctl.h>

// Before any library's initialiser: they take tens of milliseconds in which every local user could read a password
// argument from the process list.
using TPreinitFunction = void (*)(int, char**, char**);
[[gnu::section(".preinit_array"), gnu::used]] static TPreinitFunction sTakeSecrets = &TakeCommandLineSecretsEarly;

int main(int argc, char* argv[]) {
    // Before anything else: a core file would hold the password.
    TakeCommandLineSecrets();
    ::prctl(PR_SET_DUMPABLE, 0);
    // A parent that ignores SIGCHLD passes that on; the kernel would then reap what the tool starts, and an opener's
    // exit status, which tells whether it opened anything, would never be known.
    ::signal(SIGCHLD, SIG_DFL);
    MakeInstallationSettingsPathAbsolute();

    // Decided before the application object exists: a second start creates nothing else.
    auto instanceWindow =
        std::make_unique<TInstanceWindow>(StandInSettings().PipeDirectory, SINGLE_INSTANCE_CLASS_NAME);
    switch (instanceWindow->Claim(WM_ACTIVATE_APPLICATION)) {
    case TInstanceWindow::eInstanceClaimSecond:
        return 0;
    case TInstanceWindow::eInstanceClaimFailed:
        // Better a second running tool than none at all.
        qWarning("Single-instance check failed, starting anyway: %s", qUtf8Printable(instanceWindow->ErrorText()));
        break;
    case TInstanceWindow::eInstanceClaimFirst:
        break;
    }

    TQuorvaneApplication application(argc, argv);
    // Ends before the application object does.
    const std::jthread fontList = ReadFontListInBackground();
    // The main window is never shown, so the tool ends only when one of its windows asks for it.
    QApplication::setQuitOnLastWindowClosed(false);
    // Being told to end is no user's close: every loop ends, also a modal one, without asking the windows, whose
    // close questions would keep the tool running. An open wizard's run is dropped as Cancel drops it; the way out
    // after the loop is the one of a closed window, the last log records sent.
    TTerminationSignals terminationSignals;
    terminationSignals.SetOnSignal([](int) { QCoreApplication::exit(0); });
    // The phone-number defaults come from the machine's telephony location, read once.
    ReadTelephonyLocation(ReadCurrentTelephonyLocation());
    auto mainForm = std::make_unique<TQuorvaneConfiguration2014MainForm>();
    // The partner brand's sign-in form stays hidden: nothing in this tool shows it or listens to it.
    auto partnerSignInForm = std::make_unique<TMorventLoginForm>();
    instanceWindow->SetOnMessage([form = mainForm.get()](QObject*, quint32 aMessage) {
        if (aMessage == WM_ACTIVATE_APPLICATION)
            QCoreApplication::postEvent(form, new QEvent(static_cast<QEvent::Type>(aMessage)));
    });
    instanceWindow->StartReceiving();
    const int result = QApplication::exec();
    // From here on a new start must not wait for this one: it becomes a first instance of its own.
    instanceWindow.reset();
    // The forms and the controller end while the application object still exists.
    partnerSignInForm.reset();
    mainForm.reset();
    return result;
}
