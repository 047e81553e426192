/*
 * Loads libcurl at run time and hands out a table of its functions. The first call of Curl runs
 * Load, which opens the library, fills the table by name and does the global set-up; later calls
 * return the same pointer. The outcome is all or nothing, so a caller needs one null check and not
 * one for each function.
 */
#include "CurlLibrary.h"

#include <dlfcn.h>

namespace {

// The cast takes the field's type on trust: a signature in TCurlLibrary that differs from
// libcurl's own compiles and links, and fails only when called.
template <class TFunction> bool Resolve(void* aLibrary, const char* aName, TFunction& aFunction) {
    aFunction = reinterpret_cast<TFunction>(::dlsym(aLibrary, aName));
    return aFunction != nullptr;
}

const TCurlLibrary* Load() {
    // Kept for the process: handles and callbacks of it may live until the end.
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return nullptr;
    static TCurlLibrary sCurl;
    // The chain stops at the first name not found and leaves the later fields null, which is why a
    // partly filled table is not handed out.
    const bool complete = Resolve(library, "curl_global_init", sCurl.GlobalInit) &&
                          Resolve(library, "curl_version_info", sCurl.VersionInfo) &&
                          Resolve(library, "curl_easy_init", sCurl.EasyInit) &&
                          Resolve(library, "curl_easy_setopt", sCurl.EasySetopt) &&
                          Resolve(library, "curl_easy_getinfo", sCurl.EasyGetinfo) &&
                          Resolve(library, "curl_easy_reset", sCurl.EasyReset) &&
                          Resolve(library, "curl_easy_cleanup", sCurl.EasyCleanup) &&
                          Resolve(library, "curl_easy_strerror", sCurl.EasyStrerror) &&
                          Resolve(library, "curl_multi_init", sCurl.MultiInit) &&
                          Resolve(library, "curl_multi_add_handle", sCurl.MultiAddHandle) &&
                          Resolve(library, "curl_multi_remove_handle", sCurl.MultiRemoveHandle) &&
                          Resolve(library, "curl_multi_perform", sCurl.MultiPerform) &&
                          Resolve(library, "curl_multi_poll", sCurl.MultiPoll) &&
                          Resolve(library, "curl_multi_info_read", sCurl.MultiInfoRead) &&
                          Resolve(library, "curl_multi_wakeup", sCurl.MultiWakeup) &&
                          Resolve(library, "curl_multi_cleanup", sCurl.MultiCleanup) &&
                          Resolve(library, "curl_share_init", sCurl.ShareInit) &&
                          Resolve(library, "curl_share_setopt", sCurl.ShareSetopt) &&
                          Resolve(library, "curl_share_cleanup", sCurl.ShareCleanup) &&
                          Resolve(library, "curl_slist_append", sCurl.SlistAppend) &&
                          Resolve(library, "curl_slist_free_all", sCurl.SlistFreeAll);
    // The global set-up goes through the table itself, so it runs only once the table is known to
    // be complete.
    if (!complete || sCurl.GlobalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return nullptr;
    return &sCurl;
}

} // namespace

const TCurlLibrary* Curl() {
    // Initialisation of a local static runs once even when threads arrive together; the others
    // wait for it. A null result is kept too, so a failed load is not tried again in this process.
    static const TCurlLibrary* const sCurl = Load();
    return sCurl;
}
