/*
 * Turns a status, an HTTP code and received bytes into one UTF-16 JSON text. Code units pass
 * through callbacks one at a time: UTF-8 decoding, then JSON escaping, then a final consumer.
 * MakeReplyJson runs this chain twice, first to count and then to store, so both runs must emit
 * the same units.
 */
#include "KvnetReply.h"

namespace {

// Hands every UTF-16 code unit of aUtf8's text to aPut, in order.
template <typename TPut> void DecodeUtf8(std::string_view aUtf8, TPut&& aPut) {
    // Read as unsigned, because plain char may be signed and bytes from 0x80 up would then compare
    // as negative.
    const auto* bytes = reinterpret_cast<const unsigned char*>(aUtf8.data());
    const std::size_t size = aUtf8.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            aPut(static_cast<char16_t>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        char32_t codePoint = 0;
        char32_t minimum = 0;
        // 0xC0 and 0xC1 could only start overlong forms; like stray continuation bytes they keep
        // length 0, which counts as invalid.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            codePoint = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            codePoint = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            codePoint = lead & 0x07;
            minimum = 0x10000;
        }
        // The length is checked first, so a sequence cut off at the end is never read past it.
        bool valid = length != 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (bytes[i + k] & 0xC0) == 0x80;
            codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
        }
        // Overlong forms fall below the minimum: E0 80 80 decodes to 0, under 0x800. ED A0 80
        // gives 0xD800, a surrogate, and is refused too.
        valid = valid && codePoint >= minimum && codePoint <= 0x10FFFF && (codePoint < 0xD800 || codePoint > 0xDFFF);
        if (!valid) {
            aPut(u'\uFFFD');
            // Only one byte is skipped, so the next may start a character: E2 41 gives U+FFFD and
            // then "A".
            ++i;
        } else if (codePoint < 0x10000) {
            aPut(static_cast<char16_t>(codePoint));
            i += length;
        } else {
            // U+1F600 leaves 0xF600 after the subtraction, which gives the pair D83D DE00.
            aPut(static_cast<char16_t>(0xD800 + ((codePoint - 0x10000) >> 10)));
            aPut(static_cast<char16_t>(0xDC00 + ((codePoint - 0x10000) & 0x3FF)));
            i += length;
        }
    }
}

// Hands the units of aUnit as it stands inside a JSON string to aPut.
template <typename TPut> void PutEscaped(char16_t aUnit, TPut& aPut) {
    static constexpr char16_t cHex[] = u"0123456789ABCDEF";
    char16_t code = 0;
    switch (aUnit) {
    case u'"':
    case u'\\':
        code = aUnit;
        break;
    case u'\n':
        code = u'n';
        break;
    case u'\r':
        code = u'r';
        break;
    case u'\t':
        code = u't';
        break;
    }
    if (code != 0) {
        aPut(u'\\');
        aPut(code);
    } else if (aUnit < 0x20) {
        for (const char16_t unit : {u'\\', u'u', u'0', u'0', cHex[aUnit >> 4], cHex[aUnit & 0xF]})
            aPut(unit);
    } else {
        aPut(aUnit);
    }
}

template <typename TPut> void PutAscii(std::string_view aText, TPut& aPut) {
    for (const char character : aText)
        aPut(static_cast<char16_t>(character));
}

template <typename TPut>
void PutReply(THttpsWithCertCheckResponseStatusEnum aStatus, long aCode, std::string_view aBody, TPut&& aPut) {
    PutAscii("{\"ResponseStatus\":", aPut);
    PutAscii(std::to_string(static_cast<int>(aStatus)), aPut);
    PutAscii(",\"ResponseCode\":", aPut);
    PutAscii(std::to_string(aCode), aPut);
    PutAscii(",\"ResponseBody\":\"", aPut);
    DecodeUtf8(aBody, [&](char16_t aUnit) { PutEscaped(aUnit, aPut); });
    PutAscii("\"}", aPut);
}

} // namespace

void MakeReplyJson(THttpsWithCertCheckResponseStatusEnum aStatus, long aCode, std::string_view aBody,
                   std::u16string& aReply) {
    std::size_t length = 0;
    PutReply(aStatus, aCode, aBody, [&](char16_t) { ++length; });
    // The second pass writes through a bare pointer with no bounds check, so it relies on this
    // exact length.
    aReply.assign(length, u'\0');
    char16_t* out = aReply.data();
    PutReply(aStatus, aCode, aBody, [&](char16_t aUnit) { *out++ = aUnit; });
}
