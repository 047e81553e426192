/*
 * Builds security identifiers and writes them as text. MakeSid fills a TSid, either for a
 * well-known type or for a user id, and SidToText checks and formats it; the functions for users
 * pass their identifier through it.
 */
#include "SPGetSid.h"

#include <unistd.h>

namespace {

constexpr std::size_t cMaxSubAuthorities = 15;

TSid MakeSid(std::uint8_t aAuthority, std::vector<std::uint32_t> aSubAuthorities) {
    TSid sid;
    // The authority is a 48-bit big-endian number, so a value below 256 belongs in the last byte.
    sid.IdentifierAuthority[5] = aAuthority;
    sid.SubAuthorities = std::move(aSubAuthorities);
    return sid;
}

} // namespace

std::optional<TSid> NewWellKnownSid(TWellKnownSidType aType) {
    switch (aType) {
    case WinWorldSid:
        return MakeSid(1, {0});
    case WinAuthenticatedUserSid:
        return MakeSid(5, {11});
    case WinLocalSystemSid:
        return MakeSid(5, {18});
    case WinBuiltinAdministratorsSid:
        return MakeSid(5, {32, 544});
    }
    return std::nullopt;
}

bool SidToText(const TSid& aSid, QString& aText) {
    if (aSid.Revision != 1 || aSid.SubAuthorities.size() > cMaxSubAuthorities)
        return false;
    const auto& authority = aSid.IdentifierAuthority;
    QString text = QStringLiteral("S-1-");
    // An authority of 2^32 or more is written as twelve hex digits: the bytes 1, 0, 0, 0, 0, 5
    // give 0x010000000005. A smaller one fits the 32 bits of low and is written in decimal.
    if (authority[0] != 0 || authority[1] != 0) {
        text += QStringLiteral("0x");
        for (const std::uint8_t byte : authority)
            text += QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
    } else {
        const std::uint32_t low = (std::uint32_t(authority[2]) << 24) | (std::uint32_t(authority[3]) << 16) |
                                  (std::uint32_t(authority[4]) << 8) | authority[5];
        text += QString::number(low);
    }
    for (const std::uint32_t subAuthority : aSid.SubAuthorities)
        text += '-' + QString::number(subAuthority);
    // Assigned only here, so a refused identifier leaves the caller's text as it was.
    aText = text;
    return true;
}

bool TokenUserSidText(uid_t aUser, QString& aText) {
    return SidToText(MakeSid(22, {1, aUser}), aText);
}

QString CurrentUserSidText() {
    QString text;
    return TokenUserSidText(::geteuid(), text) ? text : QString();
}
