#include "KvnetHandles.h"

#include "CurlLibrary.h"
#include "Unit_LazyLibrary.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>

#include <array>
#include <cstring>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The main thread and the two workers of the asynchronous clients need no more; more idle ones are closed.
constexpr std::size_t cMaxIdleHandles = 4;

// One version of a file: a change of its content changes at least its status change time.
struct TFileVersion {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    timespec Changed{};

    bool operator==(const TFileVersion& aOther) const {
        return Device == aOther.Device && Inode == aOther.Inode && Size == aOther.Size &&
               Modified.tv_sec == aOther.Modified.tv_sec && Modified.tv_nsec == aOther.Modified.tv_nsec &&
               Changed.tv_sec == aOther.Changed.tv_sec && Changed.tv_nsec == aOther.Changed.tv_nsec;
    }
};

std::optional<TFileVersion> VersionOf(const std::string& aPath) {
    struct stat status {};
    if (::stat(aPath.c_str(), &status) != 0)
        return std::nullopt;
    return TFileVersion{status.st_dev, status.st_ino, status.st_size, status.st_mtim, status.st_ctim};
}

// Whether libcurl verifies peers with the OpenSSL this library is linked with, so that a store parsed here can stand
// in for the bundle that libcurl would otherwise read for every new connection.
bool CurlUsesThisOpenSsl() {
    const curl_version_info_data* info = Curl()->VersionInfo(CURLVERSION_NOW);
    return info != nullptr && info->ssl_version != nullptr && std::strncmp(info->ssl_version, "OpenSSL/3.", 10) == 0;
}

} // namespace

// The trusted certificates of one version of the bundle, and the TLS sessions and name lookups made under them.
struct TKvnetHandles::TTrust {
    std::string Bundle;
    std::optional<TFileVersion> Version;
    // Null when libcurl reads the bundle itself: it could not be parsed here (libcurl then fails the request as it
    // would without this store), or no bundle is set.
    X509_STORE* Store = nullptr;
    CURLSH* Share = nullptr;
    // Taken by libcurl through the share, also on a trust that is otherwise never changed.
    mutable std::array<std::mutex, CURL_LOCK_DATA_LAST> Locks;

    TTrust(std::string aBundle, std::optional<TFileVersion> aVersion);
    ~TTrust();
    TTrust(const TTrust&) = delete;
    TTrust& operator=(const TTrust&) = delete;

    std::mutex& Lock(curl_lock_data aData) const {
        return Locks[aData >= 0 && aData < CURL_LOCK_DATA_LAST ? aData : 0];
    }
};

TKvnetHandles::TTrust::TTrust(std::string aBundle, std::optional<TFileVersion> aVersion)
    : Bundle(std::move(aBundle)), Version(aVersion) {
    if (!Bundle.empty() && CurlUsesThisOpenSsl()) {
        Store = QRV_OPENSSL(X509_STORE_new)();
        if (Store != nullptr && QRV_OPENSSL(X509_STORE_load_file)(Store, Bundle.c_str()) == 1) {
            // As libcurl sets up the store it reads itself for a verified peer.
            QRV_OPENSSL(X509_STORE_set_flags)(Store, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
        } else {
            QRV_OPENSSL(X509_STORE_free)(std::exchange(Store, nullptr));
        }
        // What failed here is no error of the request that comes next on this thread.
        QRV_OPENSSL(ERR_clear_error)();
    }
    Share = Curl()->ShareInit();
    if (Share == nullptr)
        return; // the handles then keep sessions and lookups each for themselves
    Curl()->ShareSetopt(
        Share, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data aData, curl_lock_access, void* aTrust) {
            static_cast<const TTrust*>(aTrust)->Lock(aData).lock();
        });
    Curl()->ShareSetopt(
        Share, CURLSHOPT_UNLOCKFUNC,
        +[](CURL*, curl_lock_data aData, void* aTrust) { static_cast<const TTrust*>(aTrust)->Lock(aData).unlock(); });
    Curl()->ShareSetopt(Share, CURLSHOPT_USERDATA, this);
    // Connections stay with their handle: libcurl's shared connection cache is not safe across threads.
    Curl()->ShareSetopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    Curl()->ShareSetopt(Share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
}

TKvnetHandles::TTrust::~TTrust() {
    if (Share != nullptr)
        Curl()->ShareCleanup(Share);
    QRV_OPENSSL(X509_STORE_free)(Store);
}

struct TKvnetHandles::THandle {
    CURL* Curl = nullptr;
    CURLM* Multi = nullptr;
    // Outlives the handles' cleanup, which still uses the share.
    std::shared_ptr<const TTrust> Trust;

    ~THandle() {
        if (Multi != nullptr)
            ::Curl()->MultiCleanup(Multi);
        if (Curl != nullptr)
            ::Curl()->EasyCleanup(Curl);
    }
};

namespace {

struct TPool {
    TPool() { Idle.reserve(cMaxIdleHandles); }

    std::mutex Lock;
    std::string Bundle;
    std::shared_ptr<const TKvnetHandles::TTrust> Trust;
    // The most recently used last, so that sequential requests from any thread go over one connection per host.
    std::vector<std::unique_ptr<TKvnetHandles::THandle>> Idle;
};

// Never destroyed: another thread may still make a request while the process ends.
TPool& Pool() {
    static TPool* const sPool = new TPool;
    return *sPool;
}

CURLcode UseTrustStore(CURL*, void* aContext, void* aStore) {
    QRV_OPENSSL(SSL_CTX_set1_cert_store)(static_cast<SSL_CTX*>(aContext), static_cast<X509_STORE*>(aStore));
    return CURLE_OK;
}

void ApplyTrust(CURL* aCurl, const TKvnetHandles::TTrust& aTrust) {
    // Peer and host verification are always on; no call of this library can turn them off.
    Curl()->EasySetopt(aCurl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl()->EasySetopt(aCurl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (aTrust.Bundle.empty())
        return;
    // Only the named bundle is trusted, not also the system's certificate folder.
    Curl()->EasySetopt(aCurl, CURLOPT_CAPATH, static_cast<char*>(nullptr));
    if (aTrust.Store != nullptr) {
        Curl()->EasySetopt(aCurl, CURLOPT_CAINFO, static_cast<char*>(nullptr));
        Curl()->EasySetopt(aCurl, CURLOPT_SSL_CTX_FUNCTION, UseTrustStore);
        Curl()->EasySetopt(aCurl, CURLOPT_SSL_CTX_DATA, aTrust.Store);
    } else {
        Curl()->EasySetopt(aCurl, CURLOPT_CAINFO, aTrust.Bundle.c_str());
    }
}

} // namespace

void TKvnetHandles::SetTrustedCaBundle(const std::string& aPath) {
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.Lock);
    pool.Bundle = aPath;
}

TKvnetHandles::TLease TKvnetHandles::Take() {
    if (Curl() == nullptr)
        return TLease(nullptr);
    TPool& pool = Pool();
    std::unique_ptr<THandle> handle;
    std::shared_ptr<const TTrust> trust;
    {
        const std::lock_guard<std::mutex> lock(pool.Lock);
        const std::optional<TFileVersion> version = pool.Bundle.empty() ? std::nullopt : VersionOf(pool.Bundle);
        if (!pool.Trust || pool.Trust->Bundle != pool.Bundle || pool.Trust->Version != version) {
            pool.Trust = std::make_shared<const TTrust>(pool.Bundle, version);
            pool.Idle.clear();
        }
        trust = pool.Trust;
        if (!pool.Idle.empty()) {
            handle = std::move(pool.Idle.back());
            pool.Idle.pop_back();
        }
    }
    if (!handle) {
        handle = std::make_unique<THandle>();
        handle->Curl = Curl()->EasyInit();
        handle->Trust = trust;
        if (handle->Curl != nullptr && trust->Share != nullptr)
            Curl()->EasySetopt(handle->Curl, CURLOPT_SHARE, trust->Share);
    }
    if (handle->Curl != nullptr)
        ApplyTrust(handle->Curl, *trust);
    return TLease(std::move(handle));
}

TKvnetHandles::TLease::TLease(std::unique_ptr<THandle> aHandle) : mHandle(std::move(aHandle)) {}

TKvnetHandles::TLease::TLease(TLease&&) noexcept = default;

TKvnetHandles::TLease::~TLease() {
    if (!mHandle || mHandle->Curl == nullptr)
        return;
    // The request's options point into its caller's memory: none stays set. Connections and the share stay.
    Curl()->EasyReset(mHandle->Curl);
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> lock(pool.Lock);
    if (mHandle->Trust == pool.Trust && pool.Idle.size() < cMaxIdleHandles)
        pool.Idle.push_back(std::move(mHandle));
}

CURL* TKvnetHandles::TLease::Handle() const {
    return mHandle ? mHandle->Curl : nullptr;
}

CURLM* TKvnetHandles::TLease::Multi() const {
    if (!mHandle || mHandle->Curl == nullptr)
        return nullptr;
    if (mHandle->Multi == nullptr)
        mHandle->Multi = Curl()->MultiInit();
    return mHandle->Multi;
}
