/*
 * Sends HTTPS requests through libcurl for C callers and returns the outcome as JSON text. The
 * exported request functions fill a TRequest and pass it to Run, which calls Perform and has
 * MakeReplyJson build the text in a per-thread buffer. Perform leases a handle from TKvnetHandles,
 * sets its options and blocks until the transfer ends, while Receive puts the arriving body into a
 * TSink, in memory or in a file. Threads share the handles' pool, the download limit and the
 * counter for partial file names.
 */
#include "kvnet.h"

#include "KvnetHandles.h"
#include "KvnetReply.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <curl/curl.h>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

// Replies are held in memory and handed over as one text; anything larger is refused rather than exhausting memory.
constexpr std::size_t cMaxReplySize = std::size_t(64) << 20;
// Downloads go to a file; without KvnetSetMaxDownloadSize they are limited all the same.
constexpr std::int64_t cDefaultMaxDownloadSize = std::int64_t(64) << 20;
// One redirect more ends the transfer with CURLE_TOO_MANY_REDIRECTS, which StatusOf reports as
// ProtocolError.
constexpr long cMaxRedirects = 5;

// Body carries the server's reply or, when the transfer failed, an error text; after a successful
// download it is empty.
struct TReply {
    THttpsWithCertCheckResponseStatusEnum Status = eHttpsWithCertCheckResponseStatusUnknownError;
    long Code = 0;
    std::string Body; // UTF-8
};

enum class TAuth { None, Basic, Bearer };

// Borrows the caller's texts without copying them, so it must not outlive the exported call that
// filled it. Perform converts them to UTF-8 before the transfer starts.
struct TRequest {
    const char* Method = "GET";
    const char16_t* Url = nullptr;
    const char16_t* Body = nullptr; // null: no body is sent
    const char16_t* ContentType = nullptr;
    TAuth Auth = TAuth::None;
    const char16_t* Credential = nullptr; // user name or bearer token
    const char16_t* Password = nullptr;
    const char16_t* Destination = nullptr; // downloads only
    // In milliseconds; at 0 or less Perform sets no limit.
    std::int32_t Timeout = 0;
};

// Atomic, because one thread may set it while others start downloads. A download reads it once, so
// a later change does not touch a transfer already under way.
std::atomic<std::int64_t> gMaxDownloadSize{cDefaultMaxDownloadSize};

// Expects a code point up to 0x10FFFF that is no surrogate, which Utf8 ensures. U+20AC, for
// example, takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(std::string& aText, char32_t aCodePoint) {
    if (aCodePoint < 0x80) {
        aText += static_cast<char>(aCodePoint);
    } else if (aCodePoint < 0x800) {
        aText += static_cast<char>(0xC0 | (aCodePoint >> 6));
        aText += static_cast<char>(0x80 | (aCodePoint & 0x3F));
    } else if (aCodePoint < 0x10000) {
        aText += static_cast<char>(0xE0 | (aCodePoint >> 12));
        aText += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
        aText += static_cast<char>(0x80 | (aCodePoint & 0x3F));
    } else {
        aText += static_cast<char>(0xF0 | (aCodePoint >> 18));
        aText += static_cast<char>(0x80 | ((aCodePoint >> 12) & 0x3F));
        aText += static_cast<char>(0x80 | ((aCodePoint >> 6) & 0x3F));
        aText += static_cast<char>(0x80 | (aCodePoint & 0x3F));
    }
}

// A lone surrogate becomes U+FFFD.
std::string Utf8(const char16_t* aText) {
    std::string text;
    // A null text gives an empty string. Looking at unit[1] stays within the text, since behind
    // the last unit there is still the terminating zero, which is no low surrogate.
    for (const char16_t* unit = aText; unit != nullptr && *unit != 0; ++unit) {
        char32_t codePoint = *unit;
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF && unit[1] >= 0xDC00 && unit[1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step then passes over
            // the low half.
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10) + (unit[1] - 0xDC00);
            ++unit;
        } else if (codePoint >= 0xD800 && codePoint <= 0xDFFF) {
            codePoint = 0xFFFD;
        }
        AppendUtf8(text, codePoint);
    }
    return text;
}

// Perform asks this only for failed transfers that Receive did not stop for size. A write error
// has no case of its own and ends as UnknownError.
THttpsWithCertCheckResponseStatusEnum StatusOf(CURLcode aResult) {
    switch (aResult) {
    case CURLE_OK:
        return eHttpsWithCertCheckResponseStatusSuccess;
    case CURLE_COULDNT_RESOLVE_HOST:
        return eHttpsWithCertCheckResponseStatusNameResolutionFailure;
    case CURLE_COULDNT_RESOLVE_PROXY:
        return eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure;
    case CURLE_COULDNT_CONNECT:
        return eHttpsWithCertCheckResponseStatusConnectFailure;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
        return eHttpsWithCertCheckResponseStatusReceiveFailure;
    case CURLE_SEND_ERROR:
        return eHttpsWithCertCheckResponseStatusSendFailure;
    case CURLE_GOT_NOTHING:
        return eHttpsWithCertCheckResponseStatusConnectionClosed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
        return eHttpsWithCertCheckResponseStatusTrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_USE_SSL_FAILED:
        return eHttpsWithCertCheckResponseStatusSecureChannelFailure;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return eHttpsWithCertCheckResponseStatusServerProtocolViolation;
    case CURLE_TOO_MANY_REDIRECTS:
        return eHttpsWithCertCheckResponseStatusProtocolError;
    case CURLE_OPERATION_TIMEDOUT:
        return eHttpsWithCertCheckResponseStatusTimeout;
    // Comes from CURLOPT_MAXFILESIZE_LARGE, which Perform sets for downloads only.
    case CURLE_FILESIZE_EXCEEDED:
        return eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded;
    default:
        return eHttpsWithCertCheckResponseStatusUnknownError;
    }
}

// A successful download goes to a new file beside the destination, which replaces the destination only at the end;
// every other reply stays in memory.
struct TSink {
    // Lets Receive ask for the status code and the announced length while the transfer is running.
    CURL* Handle = nullptr;
    // Stays -1 for requests that are no download, and is -1 again once Perform has closed the
    // finished file.
    int File = -1;
    std::int64_t FileLimit = 0;
    std::int64_t FileSize = 0;
    // Tells a stop for size from a failed write; libcurl sees the same write error in both cases.
    bool LimitExceeded = false;
    bool Reserved = false;
    std::string Memory;
};

// Receive and Perform share this test, so what is written to the file and what counts as a success
// cannot drift apart.
bool IsSuccessCode(long aCode) {
    return aCode >= 200 && aCode <= 299;
}

// The write callback, called by libcurl for one piece of the body after another. Returning less
// than the piece's size makes libcurl end the transfer with CURLE_WRITE_ERROR.
std::size_t Receive(char* aData, std::size_t aSize, std::size_t aCount, void* aSink) {
    auto* sink = static_cast<TSink*>(aSink);
    const std::size_t size = aSize * aCount;
    long code = 0;
    // The status line comes before the body, so the code is known here. A download answered with
    // 404 thus collects the error page in Memory and leaves the file empty.
    curl_easy_getinfo(sink->Handle, CURLINFO_RESPONSE_CODE, &code);
    if (sink->File >= 0 && IsSuccessCode(code)) {
        // Checked before writing, so the file never grows past the limit: with a limit of 100 and
        // 90 bytes stored, a piece of 10 is taken and one of 11 refused.
        if (sink->FileSize + static_cast<std::int64_t>(size) > sink->FileLimit) {
            sink->LimitExceeded = true;
            return 0;
        }
        sink->FileSize += static_cast<std::int64_t>(size);
        // write may take only part of the data, so the rest is offered again until the whole piece
        // is stored.
        for (std::size_t written = 0; written < size;) {
            const ssize_t count = ::write(sink->File, aData + written, size - written);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return 0; // the transfer then ends with a write error
            written += static_cast<std::size_t>(count);
        }
        return size;
    }
    if (sink->Memory.size() + size > cMaxReplySize) {
        sink->LimitExceeded = true;
        return 0;
    }
    // A reply of announced length is received into one block of that size, not into ever larger copies.
    if (!sink->Reserved) {
        // Set before the length is known, so it is asked for once per transfer. Without a usable
        // length, Memory simply grows as pieces arrive.
        sink->Reserved = true;
        curl_off_t length = -1;
        if (curl_easy_getinfo(sink->Handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length > 0 &&
            static_cast<std::size_t>(length) <= cMaxReplySize)
            sink->Memory.reserve(static_cast<std::size_t>(length));
    }
    sink->Memory.append(aData, size);
    return size;
}

// A line break inside a header value would end that header and start another one.
bool HasLineBreak(const std::string& aText) {
    return aText.find_first_of("\r\n") != std::string::npos;
}

// The code 0 tells the caller that no HTTP status belongs to this failure.
TReply Failure(THttpsWithCertCheckResponseStatusEnum aStatus, const std::string& aText) {
    return TReply{aStatus, 0, aText};
}

// Creates the partial file of a download beside aDestination, with the permissions of a normally created file.
int CreatePartialFile(const std::string& aDestination, std::string& aPartialPath) {
    // Shared by all threads, so that simultaneous downloads to one destination get different
    // names. The process id keeps other running processes apart.
    static std::atomic<unsigned> sCounter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        aPartialPath = aDestination + ".part-" + std::to_string(::getpid()) + "-" + std::to_string(++sCounter);
        // O_EXCL makes the call fail with EEXIST rather than open a file that is already there,
        // and the next counter value is then tried. O_CLOEXEC keeps the descriptor out of programs
        // started meanwhile.
        const int fd = ::open(aPartialPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Other errors, such as a missing directory, would not go away with another name, so they
        // are returned at once with errno left for the caller's message.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Runs one request from start to end on the calling thread. Checks come first, then the options,
// then the partial file, so a request that cannot work fails before anything is sent.
TReply Perform(const TRequest& aRequest) {
    const std::string url = Utf8(aRequest.Url);
    const std::string contentType = Utf8(aRequest.ContentType);
    const std::string credential = Utf8(aRequest.Credential);
    const std::string password = Utf8(aRequest.Password);
    // Must live until the transfer has ended, because CURLOPT_POSTFIELDS keeps the pointer and
    // does not copy the text.
    const std::string body = Utf8(aRequest.Body);
    // Basic credentials need no such check: they are sent Base64-encoded, which leaves no line
    // break from the text in the header.
    if (HasLineBreak(contentType) || (aRequest.Auth == TAuth::Bearer && HasLineBreak(credential)))
        return Failure(eHttpsWithCertCheckResponseStatusUnknownError, "A header value contains a line break");

    // Comes with peer and host verification against the trusted certificates.
    const TKvnetHandles::TLease handle = TKvnetHandles::Take();
    CURL* curl = handle.Handle();
    if (curl == nullptr)
        return Failure(eHttpsWithCertCheckResponseStatusUnknownError, "The HTTP client could not be created");
    // Starts empty, since libcurl does not fill it for every error; the generic text of the result
    // code is used then.
    char error[CURL_ERROR_SIZE] = "";
    TSink sink;
    sink.Handle = curl;
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error);
    // Keeps libcurl from using signals for its timeouts, as signals act on the whole process and
    // this code runs on several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, cMaxRedirects);
    if (aRequest.Timeout > 0)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(aRequest.Timeout));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Receive);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    // libcurl does not copy the list, so it has to stay alive until the transfer has ended; the
    // pointer frees it on every way out.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, curl_slist_free_all);
    // A header with nothing after the colon tells libcurl to leave it out. With no content type
    // given, this drops the form type that libcurl would otherwise add to a POST; the empty
    // "Expect:" likewise avoids the wait for a "100 Continue" before larger bodies.
    const std::string contentTypeHeader = "Content-Type:" + (contentType.empty() ? "" : " " + contentType);
    // The list is released before appending, because curl_slist_append returns the same head for a
    // list that already has entries, and reset would otherwise free the list it has just been
    // given.
    for (const char* header : {contentTypeHeader.c_str(), "Expect:"})
        headers.reset(curl_slist_append(headers.release(), header));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());

    // GET is libcurl's default and the body options below select POST. PUT and DELETE only replace
    // the method's name on such a request.
    if (std::strcmp(aRequest.Method, "GET") != 0 && std::strcmp(aRequest.Method, "POST") != 0)
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, aRequest.Method);
    if (aRequest.Body != nullptr) {
        // The size is given explicitly, so an empty body is sent as one of length 0. Setting the
        // fields also turns the request into a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    // Credentials passed as options, not as a header of our own, are by default withheld by
    // libcurl from other hosts that a redirect leads to.
    if (aRequest.Auth == TAuth::Basic) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, credential.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    } else if (aRequest.Auth == TAuth::Bearer) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BEARER);
        curl_easy_setopt(curl, CURLOPT_XOAUTH2_BEARER, credential.c_str());
    }

    const std::string destination = Utf8(aRequest.Destination);
    std::string partialPath;
    // A null destination means no download, whereas an empty one is a download without a path and
    // fails here.
    if (aRequest.Destination != nullptr) {
        if (destination.empty())
            return Failure(eHttpsWithCertCheckResponseStatusUnknownError, "No destination file");
        // Created before the request, so a destination that cannot be written to costs no
        // transfer.
        sink.File = CreatePartialFile(destination, partialPath);
        if (sink.File < 0)
            return Failure(eHttpsWithCertCheckResponseStatusUnknownError,
                           "Cannot create " + destination + ": " + std::strerror(errno));
        sink.FileLimit = gMaxDownloadSize;
        // A file of announced length above the limit is refused before its first byte.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(sink.FileLimit));
    }

    const CURLcode result = curl_easy_perform(curl);
    TReply reply;
    // Filled in for failed transfers too: a timeout in the middle of a body can come with code
    // 200, so Status decides and not Code.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.Code);
    if (result == CURLE_OK) {
        // For libcurl any completely received reply is a success. A 404 arrives here with CURLE_OK
        // and becomes ProtocolError, with the server's page as the body.
        reply.Status = IsSuccessCode(reply.Code) ? eHttpsWithCertCheckResponseStatusSuccess
                                                 : eHttpsWithCertCheckResponseStatusProtocolError;
        reply.Body = std::move(sink.Memory);
    } else {
        // The sink's flag goes first, because StatusOf would turn the write error caused by
        // Receive into UnknownError.
        reply.Status =
            sink.LimitExceeded ? eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded : StatusOf(result);
        reply.Body = error[0] != 0 ? error : curl_easy_strerror(result);
        // Reached both when the announced length was too large and when Receive counted past the
        // limit.
        if (reply.Status == eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded && sink.File >= 0)
            reply.Body = "The download is larger than " + std::to_string(sink.FileLimit) + " bytes";
    }
    // The order matters: fsync puts the data on disk before the rename makes it visible, and close
    // can still report a write error. The chain stops at the first failure. File is set to -1
    // before close runs, so the descriptor is not closed a second time below, when its number may
    // already belong to another thread's file.
    if (sink.File >= 0) {
        // Only a complete, successful download replaces the destination; anything else leaves it as it was.
        if (reply.Status == eHttpsWithCertCheckResponseStatusSuccess &&
            (::fsync(sink.File) != 0 || ::close(std::exchange(sink.File, -1)) != 0 ||
             ::rename(partialPath.c_str(), destination.c_str()) != 0))
            reply = Failure(eHttpsWithCertCheckResponseStatusUnknownError,
                            "Cannot store " + destination + ": " + std::strerror(errno));
        // Still open when the transfer failed or fsync did.
        if (sink.File >= 0)
            ::close(sink.File);
        // The status is read again, since storing the file may just have turned a success into a
        // failure. After a successful rename the partial name is gone and nothing needs removing.
        if (reply.Status != eHttpsWithCertCheckResponseStatusSuccess)
            ::unlink(partialPath.c_str());
    }
    return reply;
}

// The reply text is kept per thread until that thread's next call. Nothing may escape into the C caller.
const char16_t* Run(const TRequest& aRequest) noexcept {
    try {
        // One buffer per thread, so requests on other threads leave this reply alone. Swapping
        // gives the memory back, which clear() need not do. It also means that no argument may
        // point into this thread's previous reply, as that is freed before Perform reads the
        // request.
        thread_local std::u16string sReply;
        // The previous reply is the caller's no longer: its memory goes before this request takes more.
        std::u16string().swap(sReply);
        const TReply reply = Perform(aRequest);
        MakeReplyJson(reply.Status, reply.Code, reply.Body, sReply);
        return sReply.c_str();
    } catch (...) {
        // Reached on an exception, such as running out of memory; callers must be ready for null
        // in place of a JSON text.
        return nullptr;
    }
}

// Leaves Destination null, so the reply is kept in memory unless HttpDownloadFile sets a path
// afterwards.
TRequest Request(const char* aMethod, const char16_t* aUrl, const char16_t* aBody, const char16_t* aContentType,
                 std::int32_t aTimeout, TAuth aAuth = TAuth::None, const char16_t* aCredential = nullptr,
                 const char16_t* aPassword = nullptr) {
    TRequest request;
    request.Method = aMethod;
    request.Url = aUrl;
    request.Body = aBody;
    request.ContentType = aContentType;
    request.Timeout = aTimeout;
    request.Auth = aAuth;
    request.Credential = aCredential;
    request.Password = aPassword;
    return request;
}

// Methods that send a body always send one, also when the caller passes no text.
const char16_t* BodyOf(const char16_t* aBody) {
    // Null would make Perform skip the body options, and a POST would then go out as a GET. The
    // literal has static storage, so the pointer stays valid.
    return aBody != nullptr ? aBody : u"";
}

} // namespace

extern "C" {

#if !defined(KVNET_WITHOUT_TRUST_SETTING) // left out only by a test build that stands for a library without it
// A null path is converted to an empty one, which selects libcurl's default certificates.
void KvnetSetTrustedCaBundle(const char16_t* aPath) {
    try {
        TKvnetHandles::SetTrustedCaBundle(Utf8(aPath));
    } catch (...) {
        // Out of memory: the previous bundle stays; verification itself is never affected.
    }
}
#endif

void KvnetSetMaxDownloadSize(std::int64_t aBytes) {
    if (aBytes > 0)
        gMaxDownloadSize = aBytes;
}

// The content type is sent as a header even though a GET has no body here; null or empty sends
// none.
const char16_t* HttpGetNoAuth(const char16_t* aUrl, const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("GET", aUrl, nullptr, aContentType, aTimeout));
}
const char16_t* HttpGetBasicAuth(const char16_t* aUrl, const char16_t* aUserName, const char16_t* aPassword,
                                 const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("GET", aUrl, nullptr, aContentType, aTimeout, TAuth::Basic, aUserName, aPassword));
}
const char16_t* HttpGetBearerAuth(const char16_t* aUrl, const char16_t* aToken, const char16_t* aContentType,
                                  std::int32_t aTimeout) {
    return Run(Request("GET", aUrl, nullptr, aContentType, aTimeout, TAuth::Bearer, aToken));
}
const char16_t* HttpPostNoAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aContentType,
                               std::int32_t aTimeout) {
    return Run(Request("POST", aUrl, BodyOf(aBody), aContentType, aTimeout));
}
const char16_t* HttpPostBasicAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aUserName,
                                  const char16_t* aPassword, const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("POST", aUrl, BodyOf(aBody), aContentType, aTimeout, TAuth::Basic, aUserName, aPassword));
}
const char16_t* HttpPostBearerAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aToken,
                                   const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("POST", aUrl, BodyOf(aBody), aContentType, aTimeout, TAuth::Bearer, aToken));
}
const char16_t* HttpPutNoAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aContentType,
                              std::int32_t aTimeout) {
    return Run(Request("PUT", aUrl, BodyOf(aBody), aContentType, aTimeout));
}
const char16_t* HttpPutBasicAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aUserName,
                                 const char16_t* aPassword, const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("PUT", aUrl, BodyOf(aBody), aContentType, aTimeout, TAuth::Basic, aUserName, aPassword));
}
const char16_t* HttpPutBearerAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aToken,
                                  const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("PUT", aUrl, BodyOf(aBody), aContentType, aTimeout, TAuth::Bearer, aToken));
}
// Unlike POST and PUT, the DELETE calls pass a null body on purpose, so no body options are set.
const char16_t* HttpDeleteNoAuth(const char16_t* aUrl, const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("DELETE", aUrl, nullptr, aContentType, aTimeout));
}
const char16_t* HttpDeleteBasicAuth(const char16_t* aUrl, const char16_t* aUserName, const char16_t* aPassword,
                                    const char16_t* aContentType, std::int32_t aTimeout) {
    return Run(Request("DELETE", aUrl, nullptr, aContentType, aTimeout, TAuth::Basic, aUserName, aPassword));
}
const char16_t* HttpDeleteBearerAuth(const char16_t* aUrl, const char16_t* aToken, const char16_t* aContentType,
                                     std::int32_t aTimeout) {
    return Run(Request("DELETE", aUrl, nullptr, aContentType, aTimeout, TAuth::Bearer, aToken));
}
// Sends neither credentials nor a content type. A null destination becomes an empty text, so that
// Perform refuses it instead of treating the call as a plain GET and returning the file's content
// in the reply.
const char16_t* HttpDownloadFile(const char16_t* aUrl, const char16_t* aDestination, std::int32_t aTimeout) {
    TRequest request = Request("GET", aUrl, nullptr, nullptr, aTimeout);
    request.Destination = aDestination != nullptr ? aDestination : u"";
    return Run(request);
}
}
