#include "KvnetReply.h"
#include "Unit_HttpsWithCertCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The companion library's reply made from any received body reads back with its status, code and body: the body as
// it was when it is UTF-8, else with U+FFFD in place of what is not, and never a lone surrogate.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize < 3)
        return 0;
    const auto status = static_cast<THttpsWithCertCheckResponseStatusEnum>(aData[0] % 21);
    const long code = aData[1] * 256 + aData[2];
    const std::string_view body(reinterpret_cast<const char*>(aData + 3), aSize - 3);
    std::u16string reply;
    MakeReplyJson(status, code, body, reply);
    const THttpsWithCertCheckResponse response = ParseHttpsResponseJson(QStringView(reply.data(), reply.size()));
    if (response.ResponseStatus != status || response.ResponseCode != code)
        std::abort();
    const QByteArray bytes(body.data(), static_cast<qsizetype>(body.size()));
    const bool isUtf8 = QString::fromUtf8(bytes).toUtf8() == bytes;
    if (isUtf8 ? response.ResponseBody.toUtf8() != bytes : response.ResponseBody.size() > bytes.size())
        std::abort();
    for (qsizetype i = 0; i < response.ResponseBody.size(); ++i) {
        const QChar unit = response.ResponseBody.at(i);
        if (unit.isHighSurrogate()
                ? i + 1 == response.ResponseBody.size() || !response.ResponseBody.at(++i).isLowSurrogate()
                : unit.isLowSurrogate())
            std::abort();
    }
    return 0;
}
