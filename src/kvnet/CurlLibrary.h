#pragma once

// libcurl, loaded at its first use instead of with the program: loading it and the libraries it needs would
// otherwise delay the first window of a program that has not yet spoken HTTPS.

#include <curl/curl.h>

struct TCurlLibrary {
    CURLcode (*GlobalInit)(long aFlags);
    curl_version_info_data* (*VersionInfo)(CURLversion aVersion);
    CURL* (*EasyInit)();
    CURLcode (*EasySetopt)(CURL* aCurl, CURLoption aOption, ...);
    CURLcode (*EasyGetinfo)(CURL* aCurl, CURLINFO aInfo, ...);
    void (*EasyReset)(CURL* aCurl);
    void (*EasyCleanup)(CURL* aCurl);
    const char* (*EasyStrerror)(CURLcode aCode);
    CURLM* (*MultiInit)();
    CURLMcode (*MultiAddHandle)(CURLM* aMulti, CURL* aCurl);
    CURLMcode (*MultiRemoveHandle)(CURLM* aMulti, CURL* aCurl);
    CURLMcode (*MultiPerform)(CURLM* aMulti, int* aRunning);
    CURLMcode (*MultiPoll)(CURLM* aMulti, curl_waitfd aExtra[], unsigned int aExtraCount, int aTimeoutMs, int* aReady);
    CURLMsg* (*MultiInfoRead)(CURLM* aMulti, int* aQueued);
    CURLMcode (*MultiWakeup)(CURLM* aMulti);
    CURLMcode (*MultiCleanup)(CURLM* aMulti);
    CURLSH* (*ShareInit)();
    CURLSHcode (*ShareSetopt)(CURLSH* aShare, CURLSHoption aOption, ...);
    CURLSHcode (*ShareCleanup)(CURLSH* aShare);
    curl_slist* (*SlistAppend)(curl_slist* aList, const char* aText);
    void (*SlistFreeAll)(curl_slist* aList);
};

// The functions, loaded once for the process (libcurl's global set-up done); null when libcurl or one of them is
// missing. Safe to call from any thread.
const TCurlLibrary* Curl();
