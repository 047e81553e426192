#pragma once

// System libraries that only some tasks need (cryptography, ODBC), loaded at their first call instead of with the
// program: loading them with it would delay the first window. A call site names the function as the library's own
// header declares it, so the compiler still checks every call.

#include <dlfcn.h>

#include <stdexcept>
#include <string>

class TLazyLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// aName of aLibrary; the library stays loaded for the process. Throws when either is missing, which only a broken
// installation can cause.
inline void* LazyLibrarySymbol(const char* aLibrary, const char* aName) {
    void* library = ::dlopen(aLibrary, RTLD_NOW | RTLD_LOCAL);
    void* symbol = library != nullptr ? ::dlsym(library, aName) : nullptr;
    if (symbol == nullptr) {
        const char* reason = ::dlerror();
        throw TLazyLibraryError(std::string(aLibrary) +
                                " could not be loaded: " + (reason != nullptr ? reason : aName));
    }
    return symbol;
}

// The function aName of aLibrary, looked up once per call site (thread-safe).
#define QRV_LAZY_FUNCTION(aLibrary, aName)                                                                             \
    ([] {                                                                                                              \
        static const auto sFunction = reinterpret_cast<decltype(&aName)>(LazyLibrarySymbol(aLibrary, #aName));         \
        return sFunction;                                                                                              \
    }())

// libssl brings libcrypto, so one name serves both.
#define QRV_OPENSSL(aName) QRV_LAZY_FUNCTION("libssl.so.3", aName)
#define QRV_ODBC(aName) QRV_LAZY_FUNCTION("libodbc.so.2", aName)
// The manager's reader of its own configuration files.
#define QRV_ODBCINST(aName) QRV_LAZY_FUNCTION("libodbcinst.so.2", aName)
