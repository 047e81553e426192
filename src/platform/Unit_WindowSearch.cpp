/*
 * Lists the X11 top-level windows from front to back, describes each by caption, process and
 * program, and searches or activates them. The public functions open a connection of their own for
 * each call, so no window state is kept between calls and each answer is a snapshot. Without an X
 * server they find nothing, and ProcessShowsWindowOrEnded answers true so that a waiting caller
 * stops. Both the window lists and Foreground end at client windows and not at the window
 * manager's frames, which is what lets their ids be compared.
 */
#include "Unit_WindowSearch.h"

#include "Unit_ProcessInformation.h"

#include <QElapsedTimer>
#include <QSysInfo>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <optional>
#include <thread>

namespace {

constexpr long cMaxWindows = 65536;
constexpr int cMaxCaption = 128;
// How long each way of activating a window is given to show its effect.
constexpr int cActivationWait = 200;
// An icon of up to 256 x 256 pixels in several sizes.
constexpr long cMaxIconItems = 4 * 256 * 256;

void Sleep(int aMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(aMilliseconds));
}

// The result is in X's stacking order, bottom to top. When the query fails the list is empty and
// aParent receives 0, which Foreground relies on to end its climb.
std::vector<TX11Window> Children(TX11Connection& aConnection, TX11Window aWindow, TX11Window* aParent = nullptr) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<TX11Window> result;
    if (XQueryTree(aConnection.Display(), aWindow, &root, &parent, &children, &count) != 0)
        result.assign(children, children + count);
    if (children != nullptr)
        XFree(children);
    if (aParent != nullptr)
        *aParent = parent;
    return result;
}

// The property's type is the WM_STATE atom itself, and its first item is the state. No value means
// that the window manager has not marked this window.
std::optional<unsigned long> WmState(TX11Connection& aConnection, TX11Window aWindow) {
    const TX11Atom wmState = aConnection.InternAtom("WM_STATE");
    const auto state = aConnection.ListProperty(aWindow, wmState, wmState, 1);
    return state && !state->empty() ? std::optional<unsigned long>((*state)[0]) : std::nullopt;
}

// The client window within a top-level window: the window itself or its first descendant that the window manager
// gave a WM_STATE, else the window itself.
TX11Window FindClient(TX11Connection& aConnection, TX11Window aWindow) {
    // Breadth first, so the shallowest marked window wins. A frame without WM_STATE around a
    // client that has one yields the client.
    std::deque<TX11Window> pending{aWindow};
    while (!pending.empty()) {
        const TX11Window window = pending.front();
        pending.pop_front();
        if (WmState(aConnection, window))
            return window;
        for (const TX11Window child : Children(aConnection, window))
            pending.push_back(child);
    }
    return aWindow;
}

// Front to back.
std::vector<TX11Window> TopLevelWindows(TX11Connection& aConnection) {
    std::vector<TX11Window> windows;
    // A list that is present but empty is also an answer: the window tree is searched only when
    // the property cannot be read.
    if (auto stacking = aConnection.ListProperty(
            aConnection.Root(), aConnection.InternAtom("_NET_CLIENT_LIST_STACKING"), XA_WINDOW, cMaxWindows)) {
        windows.assign(stacking->rbegin(), stacking->rend());
        return windows;
    }
    const std::vector<TX11Window> children = Children(aConnection, aConnection.Root());
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        XWindowAttributes attributes;
        // Menus and tips place themselves; they are no application's window.
        if (XGetWindowAttributes(aConnection.Display(), *child, &attributes) != 0 && !attributes.override_redirect)
            windows.push_back(FindClient(aConnection, *child));
    }
    return windows;
}

bool HasParent(TX11Connection& aConnection, TX11Window aWindow) {
    // Only the presence of the hint counts; the owner it names is not looked at.
    Window owner = 0;
    return XGetTransientForHint(aConnection.Display(), aWindow, &owner) != 0;
}

bool IsIconic(TX11Connection& aConnection, TX11Window aWindow) {
    // An absent state compares unequal to the number, so such a window goes on to the
    // _NET_WM_STATE test.
    if (WmState(aConnection, aWindow) == static_cast<unsigned long>(IconicState))
        return true;
    const auto states = aConnection.ListProperty(aWindow, aConnection.InternAtom("_NET_WM_STATE"), XA_ATOM, 64);
    return states &&
           std::find(states->begin(), states->end(), aConnection.InternAtom("_NET_WM_STATE_HIDDEN")) != states->end();
}

bool IsVisible(TX11Connection& aConnection, TX11Window aWindow) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(aConnection.Display(), aWindow, &attributes) == 0)
        return false;
    // IsViewable requires that all ancestors are mapped too.
    if (attributes.map_state == IsViewable)
        return true;
    // Managed windows that are minimised or on another desktop are unmapped, but shown there.
    const std::optional<unsigned long> state = WmState(aConnection, aWindow);
    // A window without WM_STATE equals neither value, so an unmapped window that is not managed
    // counts as invisible.
    return state == static_cast<unsigned long>(NormalState) || state == static_cast<unsigned long>(IconicState);
}

QString Caption(TX11Connection& aConnection, TX11Window aWindow) {
    QString caption = aConnection.TextProperty(aWindow, aConnection.InternAtom("_NET_WM_NAME"));
    if (caption.isEmpty())
        caption = aConnection.TextProperty(aWindow, XA_WM_NAME);
    return caption.left(cMaxCaption);
}

qint64 WindowProcessId(TX11Connection& aConnection, TX11Window aWindow) {
    // A process id means nothing on another host.
    if (aConnection.TextProperty(aWindow, XA_WM_CLIENT_MACHINE) != QSysInfo::machineHostName())
        return 0;
    // Windows that do not give a process id get 0, the same as windows of another host.
    const auto pid = aConnection.ListProperty(aWindow, aConnection.InternAtom("_NET_WM_PID"), XA_CARDINAL, 1);
    return pid && !pid->empty() ? static_cast<qint64>((*pid)[0]) : 0;
}

// Whether the window manager keeps "_NET_ACTIVE_WINDOW" and acts on requests to change it.
bool ManagesActiveWindow(TX11Connection& aConnection) {
    const auto supported =
        aConnection.ListProperty(aConnection.Root(), aConnection.InternAtom("_NET_SUPPORTED"), XA_ATOM, 4096);
    return supported && std::find(supported->begin(), supported->end(), aConnection.InternAtom("_NET_ACTIVE_WINDOW")) !=
                            supported->end();
}

TX11Window Foreground(TX11Connection& aConnection) {
    // Where the window manager keeps the property, its answer is final: an absent or zero value
    // means no foreground window, and the input focus is not consulted.
    if (ManagesActiveWindow(aConnection)) {
        const auto active =
            aConnection.ListProperty(aConnection.Root(), aConnection.InternAtom("_NET_ACTIVE_WINDOW"), XA_WINDOW, 1);
        return active && !active->empty() ? (*active)[0] : 0;
    }
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(aConnection.Display(), &focus, &revert);
    // None and PointerRoot are special values and not windows whose parents could be queried.
    if (focus == None || focus == PointerRoot)
        return 0;
    // The focus is often on a widget deep inside the application. The climb goes from it through
    // the client to the frame below the root, and FindClient then descends again to the client,
    // the id that the window lists use. A failed query gives parent 0 and ends the climb as well.
    for (;;) {
        TX11Window parent = 0;
        Children(aConnection, focus, &parent);
        if (parent == 0 || parent == aConnection.Root())
            return FindClient(aConnection, focus);
        focus = parent;
    }
}

// The window manager acts on requests in its own time, so the result is polled about every 10 ms.
// The look comes before the time test, so the window is checked at least once, and once more after
// the last pause.
bool WaitForForeground(TX11Connection& aConnection, TX11Window aWindow) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        aConnection.Sync();
        if (Foreground(aConnection) == aWindow)
            return true;
        if (timer.elapsed() >= cActivationWait)
            return false;
        Sleep(10);
    }
}

// "C:/Tools/App" becomes "c:\tools\app". Both sides of a comparison must go through here, or case
// and slashes would matter again.
QString SearchText(const QString& aText) {
    return aText.toLower().replace(u'/', u'\\');
}

// Keeps the front-to-back order of TopLevelWindows, which FrontmostWindowOf and the search depend
// on when they take the first match.
std::vector<TApplicationWindowRecord> ApplicationWindows(TX11Connection& aConnection, bool aVisibleOnly) {
    std::vector<TApplicationWindowRecord> records;
    for (const TX11Window window : TopLevelWindows(aConnection)) {
        if (HasParent(aConnection, window) || (aVisibleOnly && !IsVisible(aConnection, window)))
            continue;
        TApplicationWindowRecord record;
        record.Window = window;
        record.Caption = Caption(aConnection, window);
        record.ProcessId = WindowProcessId(aConnection, window);
        record.ExePath = ProcessImagePath(record.ProcessId);
        records.push_back(std::move(record));
    }
    return records;
}

// The process's frontmost visible top-level window; 0 when it shows none.
TX11Window FrontmostWindowOf(TX11Connection& aConnection, qint64 aProcessId) {
    for (const TApplicationWindowRecord& window : ApplicationWindows(aConnection, true))
        if (window.ProcessId == aProcessId)
            return window.Window;
    return 0;
}

bool ProcessEnded(qint64 aProcessId) {
    // Signal 0 delivers nothing and only checks that the process exists. A refusal with EPERM
    // still proves that it does, so only ESRCH counts as ended. The id must be positive, because
    // kill takes 0 and negative numbers as process groups.
    return ::kill(static_cast<pid_t>(aProcessId), 0) != 0 && errno == ESRCH;
}

} // namespace

std::vector<TApplicationWindowRecord> VisibleApplicationWindows() {
    TX11Connection connection;
    return connection.IsOpen() ? ApplicationWindows(connection, true) : std::vector<TApplicationWindowRecord>();
}

TApplicationSearchRecord SearchApplicationWindow(const QString& aCaption, const QString& aExePath) {
    TApplicationSearchRecord record;
    record.SearchByCaption = SearchText(aCaption);
    record.SearchByExeFile = SearchText(aExePath);
    const bool captionSet = !record.SearchByCaption.isEmpty();
    const bool pathSet = !record.SearchByExeFile.isEmpty();
    // With nothing to look for, each window would match, so the search ends before it opens a
    // connection.
    if (!captionSet && !pathSet)
        return record;
    for (const TApplicationWindowRecord& window : VisibleApplicationWindows()) {
        // An unset text counts as matched here, so a search by one text alone ends at the first
        // window that contains it.
        const bool caption = !captionSet || SearchText(window.Caption).contains(record.SearchByCaption);
        const bool path = !pathSet || SearchText(window.ExePath).contains(record.SearchByExeFile);
        if (caption && path) {
            record.PerfectMatch = window.Window;
            break;
        }
        // Partial matches make sense only with two set texts: with a caption alone, the path test
        // holds for each window and the frontmost one would be taken. The search goes on after a
        // partial match, so both fields may be set in the result, with FirstMatch the window
        // further in front.
        if (captionSet && pathSet && (caption || path) && record.FirstMatch == 0)
            record.FirstMatch = window.Window;
    }
    return record;
}

bool BringApplicationToFront(TX11Window aWindow, int aAttempt) {
    TX11Connection connection;
    if (!connection.IsOpen())
        return false;
    Display* display = connection.Display();
    // A window that is gone may still be named the active one for a while.
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, aWindow, &attributes) == 0)
        return false;
    // Mapping a minimised window restores it.
    if (IsIconic(connection, aWindow))
        XMapRaised(display, aWindow);
    // Sends the mapping request and waits until the server has handled it, before the foreground
    // window is asked for.
    connection.Sync();
    if (Foreground(connection) == aWindow)
        return true;
    bool front = false;
    if (ManagesActiveWindow(connection)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = aWindow;
        event.xclient.message_type = connection.InternAtom("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        // Asked for on the user's behalf, as a pager does: window managers refuse applications that steal focus.
        event.xclient.data.l[0] = 2;
        event.xclient.data.l[1] = CurrentTime;
        // Sent to the root window with the substructure masks, because that is where a window
        // manager listens for such requests.
        XSendEvent(display, connection.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        front = WaitForForeground(connection, aWindow);
    }
    // Reached when the window manager did not react in time, and directly when it does not handle
    // active-window requests.
    if (!front) {
        XRaiseWindow(display, aWindow);
        // X reports an error for focusing a window that is not viewable. The open connection's
        // handler counts it, where Xlib's default handler would end the program.
        XSetInputFocus(display, aWindow, RevertToParent, CurrentTime);
        front = WaitForForeground(connection, aWindow);
    }
    // Attempts 0, 1 and 2 run, each with up to two waits of 200 ms, so a window that refuses to
    // come forward holds the caller for about 1.2 seconds. Each attempt opens its own connection
    // and repeats the restore step.
    if (!front && aAttempt < 2)
        return BringApplicationToFront(aWindow, aAttempt + 1);
    return front;
}

void GetProcessTopLevelWindows(qint64 aProcessId, QStringList& aList) {
    // Cleared before the connection is tried, so that old entries do not survive when there is no
    // X server.
    aList.clear();
    TX11Connection connection;
    if (!connection.IsOpen())
        return;
    // Invisible windows are included here, unlike in VisibleApplicationWindows.
    for (const TApplicationWindowRecord& window : ApplicationWindows(connection, false))
        if (window.ProcessId == aProcessId)
            aList.append(QString::number(window.Window));
}

bool ProcessShowsWindowOrEnded(qint64 aProcessId) {
    // An id that is not positive names no process to wait for, so it answers true at once and does
    // not reach kill.
    if (aProcessId <= 0 || ProcessEnded(aProcessId))
        return true;
    TX11Connection connection;
    return !connection.IsOpen() || FrontmostWindowOf(connection, aProcessId) != 0;
}

void ActivateProcessWindow(qint64 aProcessId) {
    if (aProcessId <= 0)
        return;
    TX11Connection connection;
    if (!connection.IsOpen())
        return;
    const TX11Window first = FrontmostWindowOf(connection, aProcessId);
    if (first == 0)
        return;
    QStringList windows;
    GetProcessTopLevelWindows(aProcessId, windows);
    // Compared as decimal texts, the form in which the list holds the ids. With no foreground
    // window the text is "0", which matches none of them.
    if (!windows.contains(QString::number(Foreground(connection))))
        BringApplicationToFront(first);
}

// The output arguments are written only once an image has been chosen; on false they keep their
// values.
bool ReadWindowIcon(TX11Window aWindow, int aSize, int& aWidth, int& aHeight, std::vector<quint32>& aPixels) {
    TX11Connection connection;
    if (!connection.IsOpen())
        return false;
    const auto items =
        connection.ListProperty(aWindow, connection.InternAtom("_NET_WM_ICON"), XA_CARDINAL, cMaxIconItems);
    if (!items)
        return false;
    std::size_t best = 0;
    bool found = false;
    // Images one after the other: width, height, then width x height pixels.
    for (std::size_t at = 0; at + 2 <= items->size();) {
        const unsigned long width = (*items)[at];
        const unsigned long height = (*items)[at + 1];
        // The limit of 4096 a side keeps the product small enough not to overflow. An image that
        // claims more pixels than remain, for instance because the property was cut at
        // cMaxIconItems, ends the walk, and the images before it stay usable.
        if (width == 0 || height == 0 || width > 4096 || height > 4096 || width * height > items->size() - at - 2)
            break;
        const auto distance = [&](std::size_t aAt) { return std::labs(static_cast<long>((*items)[aAt]) - aSize); };
        // A tie keeps the earlier image: for aSize 40, widths 32 and 48 are both 8 away, and the
        // one listed first wins.
        if (!found || distance(at) < distance(best)) {
            best = at;
            found = true;
        }
        // A 16 x 16 image takes 2 + 256 items, so the next one starts 258 further on.
        at += 2 + width * height;
    }
    if (!found)
        return false;
    aWidth = static_cast<int>((*items)[best]);
    aHeight = static_cast<int>((*items)[best + 1]);
    aPixels.clear();
    // An item is a long whose lower 32 bits hold the pixel; the cast keeps just those.
    for (std::size_t pixel = 0; pixel < static_cast<std::size_t>(aWidth) * aHeight; ++pixel)
        aPixels.push_back(static_cast<quint32>((*items)[best + 2 + pixel]));
    return true;
}
