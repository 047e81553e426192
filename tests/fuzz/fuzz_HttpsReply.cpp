#include "Unit_HttpsWithCertCheck.h"

#include <cstdint>
#include <cstdlib>

// The companion library's reply is read as UTF-16 text, lone surrogates included. Whatever it holds, the result is
// a status of the enumeration, and anything but a readable reply object is UnknownError.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    QString text;
    for (std::size_t i = 0; i + 1 < aSize; i += 2)
        text.append(QChar(static_cast<char16_t>(aData[i] | (aData[i + 1] << 8))));
    const THttpsWithCertCheckResponse response = ParseHttpsResponseJson(text);
    if (response.ResponseStatus < eHttpsWithCertCheckResponseStatusSuccess ||
        response.ResponseStatus > eHttpsWithCertCheckResponseStatusRequestProhibitedByProxy)
        std::abort();
    const bool failed = response.ResponseBody.startsWith(QStringLiteral("Invalid response: ")) ||
                        response.ResponseBody.startsWith(QStringLiteral("Error reading response: "));
    if (failed && response.ResponseStatus != eHttpsWithCertCheckResponseStatusUnknownError &&
        !text.contains(QStringLiteral("ResponseBody")))
        std::abort();
    return 0;
}
