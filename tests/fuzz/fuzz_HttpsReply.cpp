#include "Unit_BrowserScriptAddress.h"
#include "Unit_HttpsWithCertCheck.h"

#include <QUrl>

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

    // The body of a reply may be the browser-script service's page: what is taken is a page of that host, which
    // reads back as itself.
    const QString host = QStringLiteral("browserscript.quorvane.com");
    for (const QString& answer : {text, response.ResponseBody}) {
        const QString address = BrowserScriptAddress(answer, host);
        if (address.isEmpty())
            continue;
        const QUrl url(address);
        if ((url.host() != host && !url.host().endsWith(QStringLiteral(".browserscript.quorvane.com"))) ||
            url.port() != -1 || !url.userInfo().isEmpty() || BrowserScriptAddress(address, host) != address)
            std::abort();
    }
    return 0;
}
