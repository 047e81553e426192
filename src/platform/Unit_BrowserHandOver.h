#pragma once

#include <QString>

#include <functional>

class QObject;

// Addresses that carry a secret (the web configurator's hand-over token, an OAuth authorization's state, a
// browser-script page's hash) reach the browser through a forwarding page of this user's (WriteForwardingPage): the
// opener, whose arguments every local account can read, gets only the page's path. A page lives only as long as the
// browser needs to read it: it is removed a minute after it was opened, and all pages of this run at sign-out and at
// the end; pages an earlier run left behind are removed at the start.

// How long a page outlives its opening.
constexpr int cForwardingPageLifetimeMs = 60000;
// An opener that ends with an error within this time could not open the browser.
constexpr int cOpenerGraceMs = 5000;

// Opens aFile (a document, address or program) as ShellOpen does; call it on the main thread. aFailed, when set, runs
// later on the main thread when it could not be opened (the opener or program could not be started, or it ended with
// an error within cOpenerGraceMs), unless aContext is gone by then.
void OpenReportingFailure(const QString& aFile, QObject* aContext = nullptr, std::function<void()> aFailed = {});

// Opens aAddress in the browser through a new forwarding page; call it on the main thread. aFailed, when set, runs
// later on the main thread when the browser could not be opened (the page could not be written, the opener could
// not be started, or it ended with an error within cOpenerGraceMs), unless aContext is gone by then.
void OpenInBrowserPrivately(const QString& aAddress, QObject* aContext = nullptr, std::function<void()> aFailed = {});

// Writes a forwarding page to aAddress that lives as every page above, for the caller to open; its path, empty when
// it cannot be written. Main thread.
QString AddForwardingPage(const QString& aAddress);

// Removes every forwarding page this run has written and not yet removed.
void RemoveForwardingPages();

// Removes the forwarding pages that an earlier run left in the private directory.
void RemoveLeftForwardingPages();
