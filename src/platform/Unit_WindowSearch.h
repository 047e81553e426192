#pragma once

#include "Unit_X11Connection.h"

#include <QString>
#include <QStringList>

#include <vector>

// Finding running applications by caption and program path, and bringing their windows to the front, on X11.
// Top-level windows come from front to back: the window manager's stacking list reversed, or without one the root
// window's children reversed. A window with a transient-for owner counts as having a parent; a minimised one counts
// as visible. Captions are "_NET_WM_NAME", else "WM_NAME"; a window's program comes from "_NET_WM_PID" and only for
// windows of this host. The foreground window is "_NET_ACTIVE_WINDOW", else the top level of the focus window.

struct TApplicationSearchRecord {
    // The texts looked for, lower-cased with "/" replaced by "\"; empty: no test.
    QString SearchByCaption;
    QString SearchByExeFile;
    // The first window that matched one of two set texts, and the window that matched every set text; 0 when none.
    TX11Window FirstMatch = 0;
    TX11Window PerfectMatch = 0;
};

// A visible top-level window without a parent.
struct TApplicationWindowRecord {
    TX11Window Window = 0;
    // At most 128 UTF-16 units.
    QString Caption;
    // 0 and empty when unknown or on another host.
    qint64 ProcessId = 0;
    QString ExePath;
};

// The visible top-level windows without a parent, from front to back; none without an X server.
std::vector<TApplicationWindowRecord> VisibleApplicationWindows();

// Looks for a window whose caption contains aCaption and whose program path contains aExePath, both ignoring case
// and "/" against "\"; an empty text is no test. A window matching both set texts is preferred anywhere; otherwise
// the frontmost window matching one of two set texts is the first match.
TApplicationSearchRecord SearchApplicationWindow(const QString& aCaption, const QString& aExePath);

// Restores aWindow when minimised and makes it the foreground window: asks the window manager, then raises and
// focuses it, each waiting at most 200 ms; three attempts in all (aAttempt counts them). True when it is the
// foreground window at the end.
bool BringApplicationToFront(TX11Window aWindow, int aAttempt = 0);

// The top-level windows without a parent of the process, as decimal texts, from front to back.
void GetProcessTopLevelWindows(qint64 aProcessId, QStringList& aList);

// Whether the process shows a visible top-level window, or can show none: it has ended, or there is no X server.
bool ProcessShowsWindowOrEnded(qint64 aProcessId);

// After a program was started: brings the process's frontmost visible window to the front unless a window of the
// process already is the foreground window; nothing when it shows none. Looks once: a caller that needs the window
// waits for it first (ProcessShowsWindowOrEnded).
void ActivateProcessWindow(qint64 aProcessId);

// The "_NET_WM_ICON" image of aWindow whose width is nearest to aSize: its size and ARGB pixels, row by row; false
// when it has none.
bool ReadWindowIcon(TX11Window aWindow, int aSize, int& aWidth, int& aHeight, std::vector<quint32>& aPixels);
