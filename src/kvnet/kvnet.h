#pragma once

// The companion HTTPS library libkvnet.so: plain C calls over libcurl, no Qt.
//
// Texts are zero-terminated UTF-16 (char16_t); a null text counts as empty. Every request function returns a
// zero-terminated UTF-16 JSON object {"ResponseStatus":n,"ResponseCode":n,"ResponseBody":"..."} that the library
// keeps per calling thread until that thread's next call: copy it at once and never free it.
//   ResponseStatus: a value of THttpsWithCertCheckResponseStatusEnum below; ProtocolError when the server answered
//     with a status outside 200-299, the body then being its reply.
//   ResponseCode: the HTTP status code, 0 when there was none.
//   ResponseBody: the reply body as UTF-8 decoded text, or an error text.
// Only https URLs are accepted, also for redirects; the server's certificate and host name are always verified.
// aTimeout is the limit of the whole request in milliseconds; 0 or less means no limit.
// The functions may be called from several threads at once. Requests keep their connections alive for the next
// request to the same host and share TLS sessions and one parsed copy of the trusted bundle, which is read again
// when its file changes.

#include <cstdint>

// The status of a reply.
enum THttpsWithCertCheckResponseStatusEnum : int {
    eHttpsWithCertCheckResponseStatusSuccess = 0,
    eHttpsWithCertCheckResponseStatusNameResolutionFailure = 1,
    eHttpsWithCertCheckResponseStatusConnectFailure = 2,
    eHttpsWithCertCheckResponseStatusReceiveFailure = 3,
    eHttpsWithCertCheckResponseStatusSendFailure = 4,
    eHttpsWithCertCheckResponseStatusPipelineFailure = 5,
    eHttpsWithCertCheckResponseStatusRequestCanceled = 6,
    eHttpsWithCertCheckResponseStatusProtocolError = 7,
    eHttpsWithCertCheckResponseStatusConnectionClosed = 8,
    eHttpsWithCertCheckResponseStatusTrustFailure = 9,
    eHttpsWithCertCheckResponseStatusSecureChannelFailure = 10,
    eHttpsWithCertCheckResponseStatusServerProtocolViolation = 11,
    eHttpsWithCertCheckResponseStatusKeepAliveFailure = 12,
    eHttpsWithCertCheckResponseStatusPending = 13,
    eHttpsWithCertCheckResponseStatusTimeout = 14,
    eHttpsWithCertCheckResponseStatusProxyNameResolutionFailure = 15,
    eHttpsWithCertCheckResponseStatusUnknownError = 16,
    eHttpsWithCertCheckResponseStatusMessageLengthLimitExceeded = 17,
    eHttpsWithCertCheckResponseStatusCacheEntryNotFound = 18,
    eHttpsWithCertCheckResponseStatusRequestProhibitedByCachePolicy = 19,
    eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy = 20,
};

#if defined(KVNET_BUILDING)
#define KVNET_EXPORT __attribute__((visibility("default")))
#else
#define KVNET_EXPORT
#endif

extern "C" {

// The PEM file of the certificates that HTTPS peers must chain to; without it the system's default set is used.
// Call it once before the first request. Optional for callers: a replacement library may lack it.
KVNET_EXPORT void KvnetSetTrustedCaBundle(const char16_t* aPath);
// The size above which HttpDownloadFile stops and fails with MessageLengthLimitExceeded, leaving the destination as
// it was; 64 MiB unless set, and a value of 0 or less changes nothing. Optional for callers like the call above.
KVNET_EXPORT void KvnetSetMaxDownloadSize(std::int64_t aBytes);

KVNET_EXPORT const char16_t* HttpGetNoAuth(const char16_t* aUrl, const char16_t* aContentType, std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpGetBasicAuth(const char16_t* aUrl, const char16_t* aUserName,
                                              const char16_t* aPassword, const char16_t* aContentType,
                                              std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpGetBearerAuth(const char16_t* aUrl, const char16_t* aToken,
                                               const char16_t* aContentType, std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPostNoAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aContentType,
                                            std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPostBasicAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aUserName,
                                               const char16_t* aPassword, const char16_t* aContentType,
                                               std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPostBearerAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aToken,
                                                const char16_t* aContentType, std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPutNoAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aContentType,
                                           std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPutBasicAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aUserName,
                                              const char16_t* aPassword, const char16_t* aContentType,
                                              std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpPutBearerAuth(const char16_t* aUrl, const char16_t* aBody, const char16_t* aToken,
                                               const char16_t* aContentType, std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpDeleteNoAuth(const char16_t* aUrl, const char16_t* aContentType,
                                              std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpDeleteBasicAuth(const char16_t* aUrl, const char16_t* aUserName,
                                                 const char16_t* aPassword, const char16_t* aContentType,
                                                 std::int32_t aTimeout);
KVNET_EXPORT const char16_t* HttpDeleteBearerAuth(const char16_t* aUrl, const char16_t* aToken,
                                                  const char16_t* aContentType, std::int32_t aTimeout);
// Stores the reply body of a successful download at aDestination (replacing it only when the download succeeded);
// the body of the returned object is then empty.
KVNET_EXPORT const char16_t* HttpDownloadFile(const char16_t* aUrl, const char16_t* aDestination,
                                              std::int32_t aTimeout);
}
