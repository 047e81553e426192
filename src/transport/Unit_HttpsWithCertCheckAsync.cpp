/*
 * Supplies the error text of a background HTTPS client: the log text, handed on unchanged.
 */
#include "Unit_HttpsWithCertCheckAsync.h"

namespace {

QString LogTextAsError(const THttpsWithCertCheckResponse&, const QString& aLogText) {
    return aLogText;
}

} // namespace

THttpsWithCertCheckAsync::THttpsWithCertCheckAsync(const TCompanionLibrary& aLibrary)
    : THttpsWithCertCheckAsyncClient(LogTextAsError, aLibrary) {}
