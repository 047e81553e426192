#include "Unit_HttpsWithCertCheckAsyncWithErrors.h"

namespace {

QString ShortError(const THttpsWithCertCheckResponse& aResponse, const QString&) {
    if (aResponse.ResponseStatus == eHttpsWithCertCheckResponseStatusTimeout)
        return QStringLiteral("Connect timeout");
    QString error = aResponse.ResponseStatus == eHttpsWithCertCheckResponseStatusProtocolError
                        ? THttpsWithCertCheck::ResponseCodeText(aResponse.ResponseCode)
                        : HttpsWithCertCheckResponseStatusText(aResponse.ResponseStatus);
    if (!aResponse.ResponseBody.isEmpty())
        error += QStringLiteral(" - ") + aResponse.ResponseBody;
    return error;
}

} // namespace

THttpsWithCertCheckAsyncWithErrors::THttpsWithCertCheckAsyncWithErrors(const TCompanionLibrary& aLibrary)
    : THttpsWithCertCheckAsyncClient(ShortError, aLibrary) {}
