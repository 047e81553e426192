/*
 * Turns a failed request into a short error for the user; the full log text goes only to the log
 * event.
 */
#include "Unit_HttpsWithCertCheckAsyncWithErrors.h"

namespace {

// Never empty for a failure: the receiver takes an empty error for success.
QString ShortError(const THttpsWithCertCheckResponse& aResponse, const QString&) {
    // Returns early, so a timeout's text does not include the body.
    if (aResponse.ResponseStatus == eHttpsWithCertCheckResponseStatusTimeout)
        return QStringLiteral("Connect timeout");
    QString error = HttpsWithCertCheckResponseStatusText(aResponse.ResponseStatus);
    if (aResponse.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError) {
        error = THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode);
        // A status without a known phrase, say 599, reads "HTTP 599".
        if (error.isEmpty())
            error = QStringLiteral("HTTP %1").arg(aResponse.ResponseCode);
    }
    // "Not Found" with the body "no item" becomes "Not Found - no item".
    if (!aResponse.ResponseBody.isEmpty())
        error += QStringLiteral(" - ") + aResponse.ResponseBody;
    return error;
}

} // namespace

THttpsWithCertCheckAsyncWithErrors::THttpsWithCertCheckAsyncWithErrors(const TCompanionLibrary& aLibrary)
    : THttpsWithCertCheckAsyncClient(ShortError, aLibrary) {}
