#pragma once

// The libcurl handles of the companion library and of the program's small HTTPS client, shared by every thread of the
// process (each of the two has its own pool): idle handles keep their kept-alive connections for the next request,
// and all share TLS sessions, name lookups and one parsed trust store.
// The trusted bundle's file is looked at before every request; when it changed, it is read again, and the sessions
// and connections made under the old certificates are dropped, so nothing verified against them is used again.

#include <curl/curl.h>

#include <memory>
#include <string>

class TKvnetHandles {
public:
    // The PEM file of the certificates that peers must chain to; empty: libcurl's default set.
    static void SetTrustedCaBundle(const std::string& aPath);

    struct THandle;
    struct TTrust;

    // One handle, the calling thread's alone until the lease ends. It comes with peer and host verification on
    // against the trusted certificates; the caller adds the request's own options. At its end the handle's options
    // are reset and it waits, with its connections, for the next request.
    class TLease {
    public:
        ~TLease();
        TLease(TLease&&) noexcept;
        TLease(const TLease&) = delete;
        TLease& operator=(const TLease&) = delete;
        TLease& operator=(TLease&&) = delete;

        // Null when no handle could be made.
        CURL* Handle() const;
        // A multi handle of this handle's own, for a transfer that another thread may interrupt; made at the first
        // call and kept with the handle, since the connections of its transfers stay with it. Null when it could
        // not be made. The easy handle must be removed from it before the lease ends.
        CURLM* Multi() const;

    private:
        friend class TKvnetHandles;
        explicit TLease(std::unique_ptr<THandle> aHandle);
        std::unique_ptr<THandle> mHandle;
    };

    static TLease Take();
};
