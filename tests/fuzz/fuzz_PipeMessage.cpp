#include "unit_PipeLib2019.h"

#include <cstdint>
#include <cstdlib>

// A message as the pipe server receives it, any bytes (odd byte counts, lone surrogates, broken sequences), decodes
// without failing: UTF-16 gives back every whole code unit as it came, valid UTF-8 every character.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(aData + 1), static_cast<qsizetype>(aSize - 1));
    if (aData[0] % 2 == 0) {
        const QString text = DecodePipeMessage(bytes, QStringConverter::Utf16LE);
        if (QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) != bytes.left(bytes.size() & ~1))
            std::abort();
    } else {
        const QString text = DecodePipeMessage(bytes, QStringConverter::Utf8);
        if (QByteArrayView(bytes).isValidUtf8() && text.toUtf8() != bytes)
            std::abort();
    }
    return 0;
}
