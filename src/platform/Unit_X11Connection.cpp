/*
 * Owns one display connection and reads window properties through it, copying them out of Xlib's
 * memory into Qt and standard types. Xlib has a single error handler for the whole process, so the
 * connections share one that adds up errors per display, and Sync reports whether new ones came
 * in. The constructor may end without a display; the other methods pass the display straight to
 * Xlib, so callers test IsOpen first.
 */
#include "Unit_X11Connection.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <map>

namespace {

// Errors per open connection; the handler is ours while at least one is open.
std::map<Display*, unsigned long>& ErrorCounts() {
    static std::map<Display*, unsigned long> sCounts;
    return sCounts;
}
XErrorHandler sPreviousHandler = nullptr;

int CountError(Display* aDisplay, XErrorEvent* aEvent) {
    const auto count = ErrorCounts().find(aDisplay);
    // Errors on displays that were not opened here go on to the handler that was installed before.
    if (count != ErrorCounts().end()) {
        ++count->second;
        return 0;
    }
    return sPreviousHandler != nullptr ? sPreviousHandler(aDisplay, aEvent) : 0;
}

} // namespace

TX11Connection::TX11Connection() : mDisplay(XOpenDisplay(nullptr)) {
    if (mDisplay == nullptr)
        return;
    // Only the first connection saves the old handler. A second save would store CountError
    // itself, which would then call itself for a foreign display.
    if (ErrorCounts().empty())
        sPreviousHandler = XSetErrorHandler(&CountError);
    ErrorCounts()[mDisplay] = 0;
}

TX11Connection::~TX11Connection() {
    if (mDisplay == nullptr)
        return;
    // Requests still queued may fail too; they are counted before the handler goes.
    XSync(mDisplay, False);
    // The entry goes before the emptiness test, so that the last connection to close puts the old
    // handler back.
    ErrorCounts().erase(mDisplay);
    if (ErrorCounts().empty())
        XSetErrorHandler(sPreviousHandler);
    XCloseDisplay(mDisplay);
}

TX11Window TX11Connection::Root() const {
    return DefaultRootWindow(mDisplay);
}

TX11Atom TX11Connection::InternAtom(const char* aName) const {
    // False creates the atom when the server does not know the name yet.
    return XInternAtom(mDisplay, aName, False);
}

bool TX11Connection::Sync() {
    // XSync returns after the server has handled all earlier requests, so their errors are already
    // counted. Each call covers the time since the previous one: after a failure, a second call
    // without new errors gives true.
    XSync(mDisplay, False);
    const unsigned long errors = ErrorCounts()[mDisplay];
    const bool failed = errors != mErrorsSeen;
    mErrorsSeen = errors;
    return !failed;
}

std::optional<std::vector<unsigned long>> TX11Connection::ListProperty(TX11Window aWindow, TX11Atom aProperty,
                                                                       TX11Atom aType, long aMaxItems) const {
    ::Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is in 32-bit units, so it equals the item count here, and a longer property is
    // cut there. A property of another type still returns Success, which is why the type is
    // compared as well. A present but empty list gives an empty vector, not nullopt.
    const int status = XGetWindowProperty(mDisplay, aWindow, aProperty, 0, aMaxItems, False, aType, &actualType,
                                          &actualFormat, &count, &remaining, &data);
    std::optional<std::vector<unsigned long>> items;
    // Xlib hands 32-bit items over as longs.
    if (status == Success && actualType == aType && actualFormat == 32 && data != nullptr) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.emplace(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return items;
}

QString TX11Connection::TextProperty(TX11Window aWindow, TX11Atom aProperty, long aMaxBytes) const {
    ::Atom actualType = None;
    int actualFormat = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    // The length is rounded up to whole units: a limit of 10 bytes asks for 3 units, or 12 bytes,
    // and the copy below cuts them back to 10.
    const int status = XGetWindowProperty(mDisplay, aWindow, aProperty, 0, (aMaxBytes + 3) / 4, False, AnyPropertyType,
                                          &actualType, &actualFormat, &count, &remaining, &data);
    QString text;
    if (status == Success && actualFormat == 8 && data != nullptr) {
        const QByteArray bytes(reinterpret_cast<const char*>(data),
                               static_cast<qsizetype>(std::min<unsigned long>(count, aMaxBytes)));
        // The property's own type picks the decoding; a type outside these three leaves the text
        // empty.
        if (actualType == InternAtom("UTF8_STRING")) {
            text = QString::fromUtf8(bytes);
        } else if (actualType == XA_STRING) {
            text = QString::fromLatin1(bytes);
        } else if (actualType == InternAtom("COMPOUND_TEXT")) {
            XTextProperty property{data, actualType, actualFormat, count};
            char** list = nullptr;
            int items = 0;
            // A positive result counts characters that could not be converted, so a partly
            // converted text is still used. Only the first text of the list is taken.
            if (Xutf8TextPropertyToTextList(mDisplay, &property, &list, &items) >= Success && list != nullptr) {
                if (items > 0)
                    text = QString::fromUtf8(list[0]);
                XFreeStringList(list);
            }
        }
    }
    if (data != nullptr)
        XFree(data);
    // A text ends at its first NUL, as a C string would.
    const qsizetype nul = text.indexOf(QChar(0));
    return nul < 0 ? text : text.left(nul);
}
