#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <sys/types.h>
#include <vector>

// A security identifier in the system's layout.
struct TSid {
    std::uint8_t Revision = 1;
    std::array<std::uint8_t, 6> IdentifierAuthority{}; // big-endian
    std::vector<std::uint32_t> SubAuthorities;
};

// The well-known identifiers the tool can name, numbered as the system numbers them.
enum TWellKnownSidType {
    WinWorldSid = 1,
    WinAuthenticatedUserSid = 17,
    WinLocalSystemSid = 22,
    WinBuiltinAdministratorsSid = 26,
};

std::optional<TSid> NewWellKnownSid(TWellKnownSidType aType);

// The text form "S-1-authority-sub-sub...". False for an invalid identifier (another revision, more than 15
// sub-authorities).
bool SidToText(const TSid& aSid, QString& aText);

// The identifier of a user account: "S-1-22-1-" followed by the user id.
bool TokenUserSidText(uid_t aUser, QString& aText);

// The text of the identity this process acts as; empty on failure.
QString CurrentUserSidText();
