/*
 * Checks the text form of Windows security identifiers. Identifiers built by hand or taken from
 * the well-known ones go through SidToText, and a second test checks the texts made from Unix user
 * ids.
 */
#include "SPGetSid.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

QString Text(const TSid& aSid) {
    // The start value would show up in a row's result if SidToText reported success without
    // setting the text.
    QString text = QStringLiteral("untouched");
    return SidToText(aSid, text) ? text : QStringLiteral("<invalid>");
}

TEST(SidTest, TextForms) {
    TSid noSubAuthorities;
    noSubAuthorities.IdentifierAuthority = {0, 0, 0, 0, 0, 5};
    TSid wideAuthority;
    // The six authority bytes run from high to low. With one of the top two set, they are written
    // as twelve hexadecimal digits, here 0x0001ab000cff; otherwise as a decimal number, so
    // 0x12345678 below becomes 305419896.
    wideAuthority.IdentifierAuthority = {0, 1, 0xAB, 0, 0x0C, 0xFF};
    wideAuthority.SubAuthorities = {4294967295u};
    TSid fourByteAuthority;
    fourByteAuthority.IdentifierAuthority = {0, 0, 0x12, 0x34, 0x56, 0x78};
    fourByteAuthority.SubAuthorities = {0, 7};
    TSid maxSubAuthorities;
    // Fifteen sub-authorities are the most that are accepted; sixteen make the conversion fail.
    maxSubAuthorities.SubAuthorities.assign(15, 1);
    TSid tooManySubAuthorities;
    tooManySubAuthorities.SubAuthorities.assign(16, 1);
    TSid otherRevision;
    otherRevision.Revision = 2;

    const struct {
        const char* Case;
        TSid Sid;
        QString Expected;
    } cases[] = {
        {"local system", *NewWellKnownSid(WinLocalSystemSid), QStringLiteral("S-1-5-18")},
        {"everyone", *NewWellKnownSid(WinWorldSid), QStringLiteral("S-1-1-0")},
        {"administrators", *NewWellKnownSid(WinBuiltinAdministratorsSid), QStringLiteral("S-1-5-32-544")},
        {"no sub-authorities", noSubAuthorities, QStringLiteral("S-1-5")},
        {"authority with a top byte set", wideAuthority, QStringLiteral("S-1-0x0001ab000cff-4294967295")},
        {"authority in the low four bytes", fourByteAuthority, QStringLiteral("S-1-305419896-0-7")},
        {"fifteen sub-authorities", maxSubAuthorities, QStringLiteral("S-1-0") + QStringLiteral("-1").repeated(15)},
        {"sixteen sub-authorities", tooManySubAuthorities, QStringLiteral("<invalid>")},
        {"other revision", otherRevision, QStringLiteral("<invalid>")},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(Text(testCase.Sid), testCase.Expected) << testCase.Case;
}

TEST(SidTest, UserIdentifiersCarryTheUserId) {
    QString text;
    // This id is beyond the signed 32-bit range, so it would come out negative if it were handled
    // as a signed number.
    ASSERT_TRUE(TokenUserSidText(4294967294u, text));
    EXPECT_EQ(text, QStringLiteral("S-1-22-1-4294967294"));
    // The effective user id counts, which differs from the real one in a program that runs with
    // another user's rights.
    EXPECT_EQ(CurrentUserSidText(), QStringLiteral("S-1-22-1-") + QString::number(::geteuid()));
}

} // namespace
