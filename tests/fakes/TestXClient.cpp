// A small X client for the window search and typed-key tests. It makes the windows that the environment variable
// QRV_TEST_X_WINDOWS lists, one a line as "kind:caption" (kinds: normal, transient (of the first normal window),
// minimised, hidden (never mapped), legacy (only a Latin-1 WM_NAME), remote (another host's name), badicon (an icon
// property that claims more pixels than it holds)); without it one normal window "Test X client". Each window carries
// _NET_WM_PID and WM_CLIENT_MACHINE as real clients do, and an icon of 16 x 16 blue and 32 x 32 green pixels.
// It appends what happens to the file QRV_TEST_X_LOG, one line each, fields tab-separated, texts percent-encoded:
//   pid <number>                     its process id, first
//   arg <text>                       every command-line argument after the program's name
//   window <id> <kind> <caption>     a window it made
//   ready                            all its windows are mapped
//   focus <id>                       a window of it got the focus
//   key <press|release> <keysym name> <text> <milliseconds>   a key event as read with the modifiers held
// It ends after a minute, or when closed.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSysInfo>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

QFile sLog;

void Log(const QList<QByteArray>& aFields) {
    sLog.write(aFields.join('\t') + '\n');
    sLog.flush();
}

QByteArray Encoded(const QByteArray& aText) {
    return aText.toPercentEncoding(" ");
}

long long Milliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000LL + now.tv_nsec / 1000000;
}

// The character of a keysym: Latin-1 ones are their own number, Unicode ones 0x1000000 + the number.
QByteArray KeysymText(KeySym aKeysym) {
    unsigned long codePoint = 0;
    if ((aKeysym >= 0x20 && aKeysym <= 0x7E) || (aKeysym >= 0xA0 && aKeysym <= 0xFF))
        codePoint = aKeysym;
    else if ((aKeysym & 0xFF000000) == 0x01000000)
        codePoint = aKeysym & 0xFFFFFF;
    else
        return {};
    const char32_t character = static_cast<char32_t>(codePoint);
    return QString::fromUcs4(&character, 1).toUtf8();
}

struct TWindow {
    Window Id = 0;
    QByteArray Kind;
    QByteArray Caption;
};

void SetText(Display* aDisplay, Window aWindow, Atom aProperty, Atom aType, const QByteArray& aText) {
    XChangeProperty(aDisplay, aWindow, aProperty, aType, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(aText.constData()), static_cast<int>(aText.size()));
}

} // namespace

int main(int aArgumentCount, char** aArguments) {
    sLog.setFileName(QFile::decodeName(qgetenv("QRV_TEST_X_LOG")));
    if (!sLog.open(QIODevice::Append))
        return 2;
    Log({"pid", QByteArray::number(getpid())});
    for (int i = 1; i < aArgumentCount; ++i)
        Log({"arg", Encoded(aArguments[i])});
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return 3;
    const QByteArray spec = qEnvironmentVariableIsSet("QRV_TEST_X_WINDOWS") ? qgetenv("QRV_TEST_X_WINDOWS")
                                                                            : QByteArray("normal:Test X client");
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom netWmName = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom netWmPid = XInternAtom(display, "_NET_WM_PID", False);
    const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();

    std::vector<TWindow> windows;
    Window firstNormal = 0;
    for (const QByteArray& line : spec.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        TWindow window{0, line.left(colon), line.mid(colon + 1)};
        window.Id = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 300, 120, 1, 0, 0xFFFFFF);
        if (window.Kind == "legacy") {
            SetText(display, window.Id, XA_WM_NAME, XA_STRING, QString::fromUtf8(window.Caption).toLatin1());
        } else {
            SetText(display, window.Id, XA_WM_NAME, XA_STRING, window.Caption);
            SetText(display, window.Id, netWmName, utf8, window.Caption);
        }
        SetText(display, window.Id, XA_WM_CLIENT_MACHINE, XA_STRING,
                window.Kind == "remote" ? QByteArray("elsewhere.invalid") : host);
        const unsigned long pid = static_cast<unsigned long>(getpid());
        XChangeProperty(display, window.Id, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pid), 1);
        std::vector<unsigned long> icon{1000, 1000, 1, 2, 3};
        if (window.Kind != "badicon") {
            icon = {16, 16};
            icon.insert(icon.end(), 16 * 16, 0xFF0000FF);
            icon.insert(icon.end(), {32, 32});
            icon.insert(icon.end(), 32 * 32, 0xFF00FF00);
        }
        XChangeProperty(display, window.Id, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                        static_cast<int>(icon.size()));
        XClassHint classHint{const_cast<char*>("qrv-test-x-client"), const_cast<char*>("QrvTestXClient")};
        XSetClassHint(display, window.Id, &classHint);
        XWMHints hints{};
        hints.flags = InputHint | StateHint;
        hints.input = True;
        hints.initial_state = window.Kind == "minimised" ? IconicState : NormalState;
        XSetWMHints(display, window.Id, &hints);
        Atom protocols[] = {deleteWindow};
        XSetWMProtocols(display, window.Id, protocols, 1);
        if (window.Kind == "transient" && firstNormal != 0)
            XSetTransientForHint(display, window.Id, firstNormal);
        XSelectInput(display, window.Id, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
        if (window.Kind == "normal" && firstNormal == 0)
            firstNormal = window.Id;
        windows.push_back(window);
        Log({"window", QByteArray::number(static_cast<qulonglong>(window.Id)), window.Kind, Encoded(window.Caption)});
    }
    // A window manager does not map a window that starts minimised.
    std::set<Window> waitingForMap;
    for (const TWindow& window : windows) {
        if (window.Kind == "hidden")
            continue;
        XMapWindow(display, window.Id);
        if (window.Kind != "minimised")
            waitingForMap.insert(window.Id);
    }
    XFlush(display);

    const long long end = Milliseconds() + 60000;
    long long nextMapRequest = Milliseconds() + 2000;
    bool ready = false;
    for (;;) {
        if (!ready && waitingForMap.empty()) {
            ready = true;
            Log({"ready"});
        }
        while (XPending(display) == 0) {
            const long long left = end - Milliseconds();
            if (left <= 0)
                return 0;
            // Now and then the window manager of a loaded test machine leaves a map request unanswered: ask again.
            if (!waitingForMap.empty() && Milliseconds() >= nextMapRequest) {
                for (const Window window : waitingForMap)
                    XMapWindow(display, window);
                XFlush(display);
                nextMapRequest = Milliseconds() + 2000;
            }
            pollfd descriptor{ConnectionNumber(display), POLLIN, 0};
            poll(&descriptor, 1, static_cast<int>(std::min(left, 100LL)));
        }
        XEvent event;
        XNextEvent(display, &event);
        switch (event.type) {
        case MapNotify:
            waitingForMap.erase(event.xmap.window);
            break;
        case MappingNotify:
            // Keys are read against the map of now.
            XRefreshKeyboardMapping(&event.xmapping);
            break;
        case FocusIn:
            Log({"focus", QByteArray::number(static_cast<qulonglong>(event.xfocus.window))});
            break;
        case KeyPress:
        case KeyRelease: {
            KeySym keysym = NoSymbol;
            char buffer[16];
            XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
            const char* name = XKeysymToString(keysym);
            Log({"key", event.type == KeyPress ? "press" : "release", name != nullptr ? name : "?",
                 Encoded(KeysymText(keysym)), QByteArray::number(Milliseconds())});
            break;
        }
        case ClientMessage:
            if (static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow)
                return 0;
            break;
        default:
            break;
        }
    }
}
