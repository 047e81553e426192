/*
 * Checks a table of country dialling rules and the lookups built on it. The whole table is boiled
 * down to compact strings and compared with a second, hand-written list, and a few telling rows
 * are then compared text for text. The other tests ask for rows by exact list entry and by the
 * first digits of a number, and check the service codes, the digit filter and the way from a
 * territory through a GeoId to a dialling code. The tests share constant data alone, so they can
 * run in any order.
 */
#include "unit_Countrylist2015.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// Every row as ListEntry and CountryCode / long-distance digits / international digits ("-" for none),
// written independently of the table in code.
constexpr const char* cCompactRows =
    "1 1/-/011; 101 1/1/011; 102 1/1/011; 103 1/1/011; 104 1/1/011; 105 1/1/011; 106 1/1/011; 107 1/1/011; 108 1/1/011;"
    "109 1/1/011; 110 1/1/011; 111 1/1/011; 112 1/1/011; 113 1/1/011; 115 1/1/011; 116 1/1/0; 117 1/1/011; 118 1/1/0;"
    "121 1/1/011; 122 1/1/011; 123 1/1/011; 124 1/1/011; 20 20/0/00; 212 212/0/00; 213 213/0/00; 216 216/-/00; 218 "
    "218/0/00;"
    "220 220/-/00; 221 221/-/00; 222 222/-/00; 223 223/-/00; 224 224/-/00; 225 225/-/00; 226 226/-/00; 227 227/-/00; "
    "228 228/-/00;"
    "229 229/-/00; 230 230/-/00; 231 231/-/0; 232 232/-/00; 233 233/-/00; 234 234/0/009; 235 235/-/15; 236 236/-/19; "
    "237 237/-/00;"
    "238 238/-/0; 239 239/-/00; 240 240/-/00; 241 241/-/00; 242 242/-/00; 243 243/-/00; 244 244/0/00; 245 245/-/099; "
    "246 246/-/00;"
    "247 247/-/01; 248 248/-/00; 249 249/0/00; 250 250/-/00; 251 251/0/00; 252 252/-/19; 253 253/-/00; 254 254/0/000; "
    "255 255/0/000;"
    "256 256/0/000; 257 257/-/00; 258 258/-/00; 260 260/0/00; 261 261/-/00; 262 262/0/00; 263 263/0/00; 264 264/0/00; "
    "265 265/-/101;"
    "266 266/-/00; 267 267/0/00; 268 268/-/00; 269 269/-/00; 2691 269/-/10; 27 27/0/09; 290 290/-/00; 291 291/0/00; "
    "297 297/-/00;"
    "298 298/-/00; 299 299/-/009; 30 30/-/00; 31 31/0/00; 32 32/0/00; 33 33/0/-; 34 34/-/00; 350 350/-/00; 351 "
    "351/-/00;"
    "352 352/-/00; 353 353/0/00; 354 354/0/00; 355 355/0/00; 356 356/-/00; 357 357/-/00; 358 358/0/00; 359 359/0/00; "
    "36 36/06/00;"
    "370 370/8/810; 371 371/8/00; 372 372/0/00; 373 373/8/810; 374 374/0/00; 375 375/8/810; 376 376/-/00; 377 "
    "377/-/00; 378 378/-/00;"
    "379 39/-/00; 380 380/8/810; 381 381/0/99; 382 382/0/99; 385 385/0/00; 386 386/0/00; 387 387/0/00; 389 389/0/00; "
    "39 39/-/00;"
    "40 40/0/00; 41 41/0/00; 420 420/-/00; 421 421/0/00; 423 423/-/00; 43 43/0/00; 44 44/0/00; 441 44/0/00; 442 "
    "44/0/00;"
    "443 44/0/00; 444 44/0/00; 45 45/-/00; 46 46/0/00; 47 47/-/00; 471 47/-/00; 48 48/0/00; 49 49/0/00; 500 500/-/0;"
    "501 501/-/00; 502 502/-/00; 503 503/-/0; 504 504/-/00; 505 505/0/00; 506 506/-/00; 507 507/-/00; 508 508/-/00; "
    "509 509/-/00;"
    "51 51/0/00; 52 52/01/00; 53 53/0/119; 5399 53/0/00; 54 54/0/00; 55 55/0/00; 56 56/-/00; 57 57/09/009; 58 58/0/00;"
    "590 590/0/00; 591 591/0/00; 592 592/0/001; 593 593/0/00; 594 594/0/00; 595 595/0/00; 596 596/0/00; 597 597/-/00; "
    "598 598/0/00;"
    "599 599/0/00; 60 60/0/00; 61 61/0/0011; 6101 61/0/00; 6102 61/0/00; 62 62/0/001; 63 63/0/00; 64 64/0/00; 65 "
    "65/-/001;"
    "66 66/0/001; 670 670/-/00; 6701 670/1/011; 6702 670/1/011; 6703 670/1/011; 6704 670/1/011; 672 672/-/0101; 6721 "
    "672/-/00; 673 673/0/00;"
    "674 674/-/00; 675 675/-/05; 676 676/-/00; 677 677/-/00; 678 678/-/00; 679 679/-/05; 680 680/-/00; 681 681/-/00; "
    "682 682/-/00;"
    "683 683/-/00; 684 684/-/1; 685 685/-/0; 686 686/-/00; 687 687/-/00; 688 688/-/00; 689 689/-/00; 690 690/-/00; 691 "
    "691/-/011;"
    "692 692/1/011; 7 7/8/810; 705 7/8/810; 800 800/-/-; 81 81/0/010; 82 82/0/-; 84 84/0/00; 850 850/-/00; 852 "
    "852/-/001;"
    "853 853/-/00; 855 855/0/00; 856 856/-/14; 86 86/0/00; 870 870/00/00; 871 871/00/00; 872 872/00/00; 873 873/00/00; "
    "874 874/00/00;"
    "880 880/0/00; 886 886/0/-; 90 90/0/00; 91 91/0/00; 92 92/0/00; 93 93/0/00; 94 94/0/00; 95 95/-/0; 960 960/-/00;"
    "961 961/0/00; 962 962/0/00; 963 963/0/00; 964 964/-/00; 965 965/-/00; 966 966/0/00; 967 967/0/00; 968 968/-/00; "
    "970 970/0/00;"
    "971 971/0/00; 972 972/0/00; 973 973/-/0; 974 974/-/0; 975 975/-/00; 976 976/0/00; 977 977/-/00; 98 98/0/00; 992 "
    "992/8/810;"
    "993 993/8/810; 994 994/8/810; 995 995/8/810; 996 996/0/00; 998 998/8/810";

// Gives a hyphen both for an empty rule and for one that holds control letters but no digits. The
// rule "SEFG" of France and the empty rule of list entry 800 therefore look alike in the compact
// form.
QString DigitsOrHyphen(QStringView aRule) {
    const QString digits = DigitsOf(aRule);
    return digits.isEmpty() ? QStringLiteral("-") : digits;
}

// Compares list entry, country code and the digits of two rules. Names, same-area rules and
// control letters are not covered here, so a change to those passes this test unnoticed.
TEST(Countrylist2015, TableHoldsEveryRowInOrder) {
    QStringList expected;
    for (const QString& row : QString::fromLatin1(cCompactRows).split(u';')) {
        // The literals are joined without a separator, so rows may have a space around them, which
        // goes here. The space inside a row stays, as it parts the list entry from the country
        // code. The last row has no semicolon after it, because split() would then give an extra
        // empty entry.
        expected << row.trimmed();
    }
    QStringList actual;
    for (const TCountryDialRecord& row : CountryDialTable()) {
        actual << row.ListEntry.toString() + u' ' + QString::number(row.CountryCode) + u'/' +
                      DigitsOrHyphen(row.LongDistanceRule) + u'/' + DigitsOrHyphen(row.InternationalRule);
    }
    // Comparing whole lists also catches a row that is missing, doubled or out of place, so a new
    // table row needs its counterpart at the same position in the compact list.
    EXPECT_EQ(actual, expected);
}

// Fills the gap left by the compact comparison: "0FG" of Belgium and "0IG" of France both shrink
// to the digit 0 there, while here the control letters must match as well, together with the name
// and the same-area rule.
TEST(Countrylist2015, TellingRowsKeepTheirRuleTexts) {
    // Country codes need not be unique: list entries 44 and 441 both carry code 44, so the list
    // entry is the key of a row.
    struct TCase {
        QStringView ListEntry, Name;
        quint32 CountryCode;
        QStringView SameArea, LongDistance, International;
    };
    const TCase cases[] = {
        {u"1", u"United States", 1, u"G", u"", u"S011EFG"},
        {u"101", u"Anguilla", 1, u"G", u"1FG", u"011EFG"},
        {u"2691", u"Comoros", 269, u"G", u"", u"10EFG"},
        {u"31", u"Netherlands", 31, u"G", u"0FG", u"00EFG"},
        {u"32", u"Belgium", 32, u"0FG", u"0FG", u"00EFG"},
        {u"33", u"France", 33, u"0IG", u"0IG", u"SEFG"},
        {u"353", u"Ireland", 353, u"G", u"0FG", u"00EFG"},
        {u"36", u"Hungary", 36, u"G", u"06,FG", u"00EFG"},
        {u"44", u"United Kingdom", 44, u"G", u"0FG", u"00EFG"},
        {u"441", u"Channel Islands", 44, u"G", u"0FG", u"00EFG"},
        {u"49", u"Germany", 49, u"G", u"0FG", u"00EFG"},
        {u"55", u"Brazil", 55, u"G", u"0LFG", u"00MEFG"},
        {u"7", u"Russia", 7, u"G", u"8WFG", u"8W10EFG"},
        {u"800", u"International Freephone Service", 800, u"", u"", u""},
        {u"870", u"INMARSAT", 870, u"00EFG#", u"00EFG#", u"00EFG#"},
    };
    for (const TCase& c : cases) {
        const TCountryDialRecord row = FindCountryDialRecord(c.ListEntry);
        EXPECT_EQ(row.ListEntry, c.ListEntry);
        EXPECT_EQ(row.Name, c.Name) << c.ListEntry.toString().toStdString();
        EXPECT_EQ(row.CountryCode, c.CountryCode);
        EXPECT_EQ(row.SameAreaRule, c.SameArea);
        EXPECT_EQ(row.LongDistanceRule, c.LongDistance);
        EXPECT_EQ(row.InternationalRule, c.International);
    }
}

TEST(Countrylist2015, FindCountryDialRecordMatchesExactlyOnly) {
    // Near misses of real rows: "4" merely begins several entries, "0031" has an access code in
    // front and "31 " a space behind. The lookup neither trims nor matches a part, and a miss
    // gives a record with code 0 and an empty name.
    for (const QStringView missing : {u"", u"4", u"0031", u"31 ", u"9999", u"12"}) {
        const TCountryDialRecord row = FindCountryDialRecord(missing);
        EXPECT_EQ(row.CountryCode, 0u) << missing.toString().toStdString();
        EXPECT_TRUE(row.Name.isEmpty());
    }
    EXPECT_EQ(FindCountryDialRecord(u"998").CountryCode, 998u);    // last row
    EXPECT_EQ(FindCountryDialRecord(u"1").Name, u"United States"); // first row
}

// The shortest match wins, so longer entries are not reached from a number. "4412345" finds 44
// although the table has 441, "26912345" finds 269 and not 2691, and "70512345678" stops at zone 7
// before 705 is looked at.
TEST(Countrylist2015, FindCountryByNumberTriesZonesThenTwoThreeFourDigits) {
    // The last rows are misses: no entry fits the start of "999123456", "3" is too short, and a
    // leading "+" is not skipped, so a caller has to remove it first.
    const struct {
        QStringView Digits, ListEntry;
    } cases[] = {
        {u"12125550123", u"1"},
        {u"18765551234", u"1"},
        {u"70512345678", u"7"},
        {u"78121234567", u"7"},
        {u"442079460000", u"44"},
        {u"4412345", u"44"},
        {u"35312345678", u"353"},
        {u"26912345", u"269"},
        {u"539912345", u"53"},
        {u"80012345678", u"800"},
        {u"6721234", u"672"},
        {u"49", u"49"},
        {u"999123456", u""},
        {u"3", u""},
        {u"", u""},
        {u"+49301234", u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindCountryByNumber(c.Digits).ListEntry, c.ListEntry) << c.Digits.toString().toStdString();
    }
}

// Takes the numeric country code. A country without a list gives an empty result, and so does 0,
// the code a failed row lookup returns.
TEST(Countrylist2015, ServiceNumberCodes) {
    EXPECT_EQ(GetServiceNumberCodes(31), (QStringList{"0800", "0900", "0906", "0909", "116"}));
    const QStringList ireland = GetServiceNumberCodes(353);
    // For Ireland the length and both ends are pinned, not the codes in between.
    EXPECT_EQ(ireland.size(), 20);
    EXPECT_EQ(ireland.first(), "0800");
    EXPECT_EQ(ireland.last(), "1599");
    EXPECT_TRUE(GetServiceNumberCodes(49).isEmpty());
    EXPECT_TRUE(GetServiceNumberCodes(0).isEmpty());
}

// Digits are kept in their order and joined across the letters between them: "8W10EFG" gives 8,
// then 10, so "810".
TEST(Countrylist2015, DigitsOfDropsDiallingControls) {
    EXPECT_EQ(DigitsOf(u"8W10EFG"), "810");
    EXPECT_EQ(DigitsOf(u"06,FG"), "06");
    EXPECT_EQ(DigitsOf(u"SEFG"), "");
    // The first two characters are Unicode digits that QChar::isDigit() accepts, so a filter built
    // on that call would return three characters here instead of one.
    EXPECT_EQ(DigitsOf(u"\u0663\uff11 1"), "1"); // only ASCII digits dial
}

// Several GeoIds may lead to one dialling code, as 269 and 271 both do to 381, so the way back is
// not unique. Ids without an entry, zero and negative ones included, give an empty text.
TEST(Countrylist2015, GeoIdsMapToDiallingCodes) {
    const struct {
        int GeoId;
        QStringView CountryCode;
    } cases[] = {{6, u"355"},   {10, u"1"},    {94, u"49"},   {176, u"31"}, {242, u"44"}, {244, u"1"}, {108, u"385"},
                 {269, u"381"}, {271, u"381"}, {302, u"297"}, {0, u""},     {-1, u""},    {7, u""},    {303, u""}};
    for (const auto& c : cases) {
        EXPECT_EQ(GeoIdToCountryCode(c.GeoId), c.CountryCode) << c.GeoId;
    }
}

// First half of the way from a locale to a dialling code: Germany gives 94 here, and the GeoId
// test turns 94 into "49".
TEST(Countrylist2015, TerritoriesMapToGeoIds) {
    EXPECT_EQ(GeoIdOfTerritory(QLocale::Germany), 94);
    EXPECT_EQ(GeoIdOfTerritory(QLocale::UnitedStates), 244);
    EXPECT_EQ(GeoIdOfTerritory(QLocale::Croatia), 108);
    EXPECT_EQ(GeoIdOfTerritory(QLocale::Serbia), 271);
    EXPECT_EQ(GeoIdOfTerritory(QLocale::Curacao), 273);
    // The "C" locale has no territory; it must not pick the row without one.
    EXPECT_EQ(GeoIdOfTerritory(QLocale::AnyTerritory), cGeoIdNotAvailable);
    // A real territory without a row gives the same constant as no territory at all.
    EXPECT_EQ(GeoIdOfTerritory(QLocale::Antarctica), cGeoIdNotAvailable);
}

} // namespace
