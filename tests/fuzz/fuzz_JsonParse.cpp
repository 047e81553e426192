#include "Unit_JsonModel.h"

#include <cstdint>
#include <cstdlib>

// Whatever parses must write as ASCII text that parses again to the same text; a copy writes the same.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    // Raw data without a terminating zero, so any read past the end shows.
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    TJsonValue value;
    if (!JsonParse(input, value)) {
        if (!value.IsNull())
            std::abort();
        return 0;
    }
    const QString text = JsonToText(value);
    for (const QChar unit : text) {
        if (unit.unicode() > 0x7F)
            std::abort();
    }
    TJsonValue again;
    if (!JsonParse(text, again) || JsonToText(again) != text)
        std::abort();
    if (JsonToText(TJsonValue(value)) != text)
        std::abort();
    return 0;
}
