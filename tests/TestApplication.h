#pragma once

#include <QCoreApplication>

// Test programs share one application object; the first test that needs one makes it, of the kind it needs.
template <class TApplication> void EnsureTestApplication() {
    if (QCoreApplication::instance() != nullptr)
        return;
    static int argc = 1;
    static char name[] = "qrv_tests";
    static char* argv[] = {name, nullptr};
    new TApplication(argc, argv);
}
