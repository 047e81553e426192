#include "../StandInTestInstallation.h"
#include "unit_NumberWizard2015.h"

#include "Unit_SystemHelpers.h"
#include "unit_Countrylist2015.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One number with its expected results. International holds the bare digits without "+" or access
// code. National is what is dialled from home, so a foreign number keeps an access code there, as
// in "0049301234567".
struct TFormatCase {
    QString Number;
    QString International;
    QString National;
    TNumberFormatEnum Format;
};

// The area code is given with its trunk digit, "020" for instance, as a user would write it, and
// the wizard has to strip that digit itself.
struct THome {
    QString CountryCode;
    QString AreaCode;
    std::vector<TFormatCase> Cases;
};

class HomeCountryFormats : public testing::TestWithParam<THome> {};

// Sends each number through both formatters and then through CleanNumber and AnalyseNumber, so
// that a wrong text can be told from a wrong classification.
TEST_P(HomeCountryFormats, CleanClassifyAndCompose) {
    TNumberWizard2013 wizard;
    wizard.SetCountryCode(GetParam().CountryCode);
    wizard.SetAreaCode(GetParam().AreaCode);
    for (const TFormatCase& c : GetParam().Cases) {
        // Adds the number to the failure message, as all rows of a country run within one test.
        SCOPED_TRACE(c.Number.toStdString());
        QString info;
        QString error;
        EXPECT_EQ(wizard.InternationalFormatEx(c.Number, info, error), c.International);
        // Checked for the service numbers too, whose forms are empty. An empty form without an
        // error therefore means "cannot be written that way", not a failure.
        EXPECT_EQ(error, "");
        EXPECT_EQ(wizard.NationalFormat(c.Number), c.National);
        // AnalyseNumber is given the cleaned number. The argument false drops the commas, as the
        // expected forms of "020 123 4567,,12" require.
        const TNumberInfoRecord record = wizard.AnalyseNumber(wizard.CleanNumber(c.Number, false), info, error);
        EXPECT_EQ(record.NumberFormat, c.Format);
    }
}

// Short names for the tables. The length helps to tell the kinds apart: at home 32 the five digits
// "12345" are internal, while "123456" is a short national number that gets the area code.
constexpr auto Internal = eNumberInfoFormatInternal;
constexpr auto International = eNumberInfoFormatInternational;
constexpr auto DialableOnly = eNumberInfoFormatNationalDialableOnly;
constexpr auto Full = eNumberInfoFormatNationalFull;
constexpr auto Short = eNumberInfoFormatNationalShort;

// Without this GoogleTest would print the parameter as raw bytes. It sits in the same namespace as
// THome, where argument-dependent lookup finds it.
void PrintTo(const THome& aHome, std::ostream* aStream) {
    *aStream << "home " << aHome.CountryCode.toStdString();
}

// Becomes part of the test name, which may hold letters, digits and underscores and must be
// unique. A second entry for the same country code would need another name here.
std::string HomeName(const testing::TestParamInfo<THome>& aInfo) {
    return "Home" + aInfo.param.CountryCode.toStdString();
}

// The home decides how equal digits are read. A "tel:" link loses its "+", so "31201234567" is
// international at home 31, but at home 49 it counts as a local number and becomes
// "4931201234567". At home 31, "123 456 7" gets 31 and 20 in front, giving "31201234567". At home
// 7 a foreign number is dialled with 810, and a national one starts with 8.
INSTANTIATE_TEST_SUITE_P(
    NumberWizard2015, HomeCountryFormats,
    testing::Values(THome{"31",
                          "020",
                          {
                              {"+31 (0)20 123 456 7", "31201234567", "0201234567", International},
                              {"0031 20 123 456 7", "31201234567", "0201234567", International},
                              {"+0031 20 123 456 7", "31201234567", "0201234567", International},
                              {"123 456 7", "31201234567", "0201234567", Short}, // needs the area code
                              {"06 123 456 78", "31612345678", "0612345678", Full},
                              {"612345678", "31612345678", "0612345678", Full}, // nine digits get the trunk zero
                              {"49301234567", "49301234567", "0049301234567", International},
                              {"11600012345", "", "", DialableOnly}, // service: no "+" in front
                              {"0800 1234", "", "", DialableOnly},
                              {"14020", "", "", DialableOnly}, // public authority
                              {"tel:+31201234567?call", "31201234567", "0201234567", International},
                              {"callto:0031-20?call", "3120", "020", International}, // no "+" to cut at
                              {"%2B31%2020%20123%204567", "31201234567", "0201234567", International},
                              {"%zz%30201234567", "30201234567", "0030201234567", International}, // first "%" no escape
                              {"#12#020 123 4567", "31201234567", "0201234567", Full},
                              {"020 123 4567,,12", "3120123456712", "020123456712", Full}, // commas not allowed here
                              {"1234", "1234", "1234", Internal},
                          }},
                    THome{"49",
                          "030",
                          {
                              {"+49 0 30 123", "4930123", "030123", International},
                              {"030 1234567", "49301234567", "0301234567", Full},
                              {"0049 (30) 1234567", "49301234567", "0301234567", International},
                              {"1234567", "491234567", "01234567", Short}, // no area code rule at home 49
                              {"+44 20 7946 0000", "442079460000", "00442079460000", International},
                              {"+44 (0)20 7946 0000", "442079460000", "00442079460000", International},
                              {"+999 123456", "0999123456", "000999123456",
                               International}, // unknown code keeps its digits
                              {"tel:+31201234567?call", "4931201234567", "031201234567", Short},
                          }},
                    THome{"1",
                          "212",
                          {
                              {"(212) 555-0123", "12125550123", "2125550123", Full},
                              {"555-0123", "15550123", "5550123", Full}, // no long-distance code: never short
                              {"1 212 555 0123", "12125550123", "2125550123", International},
                              {"011 49 30 1234567", "49301234567", "01149301234567", International},
                          }},
                    THome{"353",
                          "01",
                          {
                              {"1234567", "35311234567", "011234567", Short},
                              {"12345", "12345", "12345", Internal},
                              {"871234567", "353871234567", "0871234567", Full},
                              {"1512 12", "", "", DialableOnly},
                              {"0800 123 456", "", "", DialableOnly},
                              {"+353 (0)1 234 5678", "35312345678", "012345678", International},
                              {"35312345678", "35312345678", "012345678", International},
                          }},
                    THome{"44",
                          "020",
                          {
                              {"020 7946 0000", "442079460000", "02079460000", Full},
                              {"+44 (0) 20 7946 0000", "442079460000", "02079460000", International},
                              {"00 33 1 23 45 67 89", "33123456789", "0033123456789", International},
                          }},
                    THome{"33",
                          "",
                          {
                              {"01 23 45 67 89", "33123456789", "0123456789", Full},
                              {"+33 1 23 45 67 89", "33123456789", "0123456789", International},
                              // France's international rule has no digits, so "00" is no access code at home.
                              {"+49 30 1234567", "49301234567", "49301234567", International},
                              {"00 49 30 1234567", "33049301234567", "0049301234567", Full},
                          }},
                    THome{"32",
                          "02",
                          {
                              {"123456", "322123456", "02123456", Short},
                              {"12345", "12345", "12345", Internal},
                              {"2 123 45 67", "3221234567", "021234567", Full},
                              {"470 12 34 56", "32470123456", "0470123456", Full},
                              {"3212345678", "3212345678", "012345678", International},
                              {"32470123456", "32470123456", "0470123456", International},
                          }},
                    THome{"55",
                          "011",
                          {
                              {"12345678", "551112345678", "01112345678", Short},
                              {"1123456789", "551123456789", "01123456789", Full},
                              {"5511987654321", "5511987654321", "011987654321", International},
                          }},
                    THome{"7",
                          "8812",
                          {
                              {"+7 812 123 4567", "78121234567", "88121234567", International},
                              {"8 812 123 4567", "78121234567", "88121234567", Full},
                              {"+375 17 123 4567", "375171234567", "810375171234567", International},
                          }}),
    HomeName);

// The long-distance digit of 7 and 370 is 8, but an 8 after these codes may just as well begin the
// number itself, as in 812 or 800. It must stay, or "+7 812 123 4567" would lose a digit.
TEST(NumberWizard2015, ZoneSevenKeepsTheFirstDigitAfterTheCountryCode) {
    TNumberWizard2013 wizard;
    wizard.SetCountryCode("49");
    EXPECT_EQ(wizard.InternationalFormat(u"+7 812 123 4567"), "78121234567");
    EXPECT_EQ(wizard.InternationalFormat(u"+7 800 555 3535"), "78005553535");
    EXPECT_EQ(wizard.InternationalFormat(u"+370 800 12345"), "37080012345");
    // Trunk prefixes that start with "0" are still dropped after the country code.
    EXPECT_EQ(wizard.InternationalFormat(u"+36 06 1 234 5678"), "3612345678");
    // Both digits of the long-distance code 01 go: 52, 01, 55 and the rest become 52, 55 and the
    // rest.
    EXPECT_EQ(wizard.InternationalFormat(u"+52 01 55 1234 5678"), "525512345678");
}

TEST(NumberWizard2015, SettersNormaliseCountryAndAreaCodes) {
    TNumberWizard2013 wizard;
    wizard.SetAreaCode("020"); // no country yet: kept as written
    EXPECT_EQ(wizard.AreaCode(), "020");
    // Leading zeros and a "+" are taken off the country code, so "0031" and "+31" mean the same.
    wizard.SetCountryCode("0031");
    EXPECT_EQ(wizard.CountryCode(), "31");
    // The area code was stored before the country was known. Setting the country is what makes its
    // leading 0 a trunk digit that can be removed.
    EXPECT_EQ(wizard.AreaCode(), "20");
    // Access codes come from the dialling rules as bare digits: "00EFG" gives "00" and "0FG" gives
    // "0".
    EXPECT_EQ(wizard.InternationalAccessCode(), "00");
    EXPECT_EQ(wizard.LongDistanceAccessCode(), "0");
    EXPECT_EQ(wizard.GetMinimalSubscriberLength(), 5);

    wizard.SetCountryCode("+7");
    // The rule "8W10EFG" contains a control letter between the digits, which is gone here.
    EXPECT_EQ(wizard.InternationalAccessCode(), "810");
    // The trunk digit is that of the country, not just a zero: at home 7 the leading 8 is removed
    // and 812 remains.
    wizard.SetAreaCode("8812");
    EXPECT_EQ(wizard.AreaCode(), "812");

    // An empty code is stored, but the dialling rules of the last country stay.
    wizard.SetCountryCode("+00");
    EXPECT_EQ(wizard.CountryCode(), "");
    EXPECT_EQ(wizard.InternationalAccessCode(), "810");
    // Without a country code the leading 8 is not taken for a trunk digit, so the text is kept
    // whole.
    wizard.SetAreaCode("8812");
    EXPECT_EQ(wizard.AreaCode(), "8812");

    wizard.SetCountryCode("1");
    // The row of country 1 has no long-distance rule, so there is nothing to strip and the area
    // code "8812" stays as it was.
    EXPECT_EQ(wizard.LongDistanceAccessCode(), "");
    EXPECT_EQ(wizard.AreaCode(), "8812");
}

// Cleaning keeps three things apart: a "#digits#" group in front, the number, and a suffix that
// starts at the first comma. The suffix survives if commas are allowed, otherwise its digits join
// the number, so "030 123,45,6" becomes "030123456".
TEST(NumberWizard2015, CleanNumberSetsAsideDtmfGroupAndCommaSuffix) {
    TNumberWizard2013 wizard;
    wizard.SetCountryCode("49");
    // Further rules shown here: an access code "00" turns into "+", a zero in brackets after the
    // country code goes, and a later "+" is dropped. Percent escapes are decoded first, so
    // "%23%31%32%230301" is read as "#12#0301".
    const struct {
        QString Number;
        bool AllowCommas;
        QString Cleaned;
    } cases[] = {
        {"#12#0301234567", false, "#12#0301234567"},
        {"x#12#y#34#(030) 123", true, "#34#030123"}, // the last group before the number counts
        {"#1a#030123", false, "1030123"},            // no group: its digits are the number's
        {"030 123,45,6", true, "030123,45,6"},
        {"030 123,45,6", false, "030123456"},
        {"+49 30 123 + 4", false, "+49301234"},
        {"0049 (0) 30 123", false, "+4930123"},
        {"%23%31%32%230301", false, "#12#0301"},
        {"%41%", false, ""},
        {"tel:%2B49%20030?call", false, "49030"},
        {"\u00a0 +0301", false, "+0301"}, // "+0" only right at the start
        {"+123", false, "123"},           // four characters count as a "?call" link
        {"", true, ""},
        {",,,", true, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wizard.CleanNumber(c.Number, c.AllowCommas), c.Cleaned) << c.Number.toStdString();
    }
}

// The info text is compared character for character, so any change to its wording or punctuation
// has to be made here too.
TEST(NumberWizard2015, AnalyseNumberDescribesTheNumber) {
    TNumberWizard2013 wizard;
    wizard.SetCountryCode("1");
    QString info;
    QString error;
    // At home 1 ten digits are a full national number although no area code is set. The empty
    // long-distance code leaves the end of the info text blank.
    TNumberInfoRecord record = wizard.AnalyseNumber(u"2125550123", info, error);
    EXPECT_EQ(record.NumberFormat, eNumberInfoFormatNationalFull);
    EXPECT_EQ(info, "national format; CountryCode=1 (United States);unknown numbertype; BasePart=2125550123; "
                    "Native international access code=011; Native long distance access code=");
    EXPECT_EQ(error, "");

    wizard.SetCountryCode("31");
    // Split from left to right: the group "#12#", the international sign, country code 31, the
    // trunk digit 0, and 2012 as the rest. The trunk digit is reported on its own and is not part
    // of the national number.
    record = wizard.AnalyseNumber(u"#12#+3102012", info, error);
    EXPECT_EQ(record.Prefix, "#12#");
    EXPECT_EQ(record.CountryCode, "31");
    EXPECT_EQ(record.LongDistanceAccessCode, "0");
    EXPECT_EQ(record.NationalNumberPart, "2012");
    EXPECT_EQ(info, "international format; CountryCode=31 (Netherlands); BasePart=2012; "
                    "Native international access code=00; Native long distance access code=0");

    // A lone "+" is classed as international, but no country can be found. The country code is
    // then "0", the number of an empty table record, and not an empty text.
    record = wizard.AnalyseNumber(u"+", info, error);
    EXPECT_EQ(record.CountryCode, "0");
    EXPECT_EQ(info, "international format; CountryCode=0 (); BasePart=; Native international access code=00; "
                    "Native long distance access code=");
    EXPECT_EQ(error, "Number too short");

    // A service number keeps all its digits in BasePart, since nothing may be split off a number
    // that can just be dialled as it is.
    record = wizard.AnalyseNumber(u"140201", info, error);
    EXPECT_EQ(info, "public authority;dialable only number; BasePart=140201; Native international access code=00; "
                    "Native long distance access code=0");
    record = wizard.AnalyseNumber(u"0800123", info, error);
    EXPECT_EQ(info, "national format; CountryCode=31 (Netherlands);dialable only number; BasePart=0800123; "
                    "Native international access code=00; Native long distance access code=0");
    // No country is named for an internal number, as it means nothing outside the own exchange.
    record = wizard.AnalyseNumber(u"12345", info, error);
    EXPECT_EQ(record.NumberFormat, eNumberInfoFormatInternal);
    EXPECT_EQ(info, "internal number; BasePart=12345; Native international access code=00; "
                    "Native long distance access code=0");
}

// Without options a number of the home country comes out in national form and a foreign one with
// the access code. A short number stays short: "1234567" is returned without the area code.
TEST(NumberWizard2015, OptionsChooseTheForm) {
    TNumberWizard2013 wizard;
    wizard.SetCountryCode("31");
    wizard.SetAreaCode("020");
    // Changes how an international result begins, "+" instead of "00".
    const TNumberWizardOptions plus = eNumberWizardAllowPlusSign;
    // Leaves a number of the home country international if it was written that way.
    const TNumberWizardOptions own = eNumberWizardAllowInternationalFormatInOwnCountry;
    // Goes further and also turns national and short numbers into international ones: "1234567"
    // becomes "+31201234567" with the plus option. Service and internal numbers have no such form
    // and stay as they are.
    const TNumberWizardOptions force = eNumberWizardForceInternationalFormat;
    // The "#12#" group is put back in front of the finished number, even before a "+". The comma
    // suffix returns unchanged if commas are allowed.
    const struct {
        QString Number;
        TNumberWizardOptions Options;
        QString Result;
    } cases[] = {
        {"+31 20 1234567", {}, "0201234567"},
        {"+31 20 1234567", own, "0031201234567"},
        {"+31 20 1234567", own | plus, "+31201234567"},
        {"+31 20 1234567", force | plus, "+31201234567"},
        {"+49 30 1234567", {}, "0049301234567"},
        {"+49 30 1234567", plus, "+49301234567"},
        {"020 1234567", {}, "0201234567"},
        {"020 1234567", force, "0031201234567"},
        {"1234567", {}, "1234567"},
        {"1234567", force | plus, "+31201234567"},
        {"0800 1234", force, "08001234"},
        {"1234", force, "1234"},
        {"#12#020 1234567", force | plus, "#12#+31201234567"},
        {"#12#020 1234567", {}, "#12#0201234567"},
        {"020 1234567,,12", eNumberWizardAllowCommas, "0201234567,,12"},
        {"020 1234567,,12", {}, "020123456712"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(wizard.NumberWizard(c.Number, c.Options), c.Result)
            << c.Number.toStdString() << " options " << c.Options.toInt();
    }
}

// The two format functions answer a failure with an empty text, whereas NumberWizardEx falls back
// to the cleaned number, so its caller has to look at the error to notice the failure.
TEST(NumberWizard2015, FailuresGiveAnEmptyFormAndAnError) {
    TNumberWizard2013 wizard; // no home country
    QString info;
    QString error;
    EXPECT_EQ(wizard.InternationalFormatEx(u"020 1234567", info, error), "");
    EXPECT_EQ(error, "Country code not recognized");
    EXPECT_EQ(wizard.NumberWizardEx(u"#12#020 1234567", {}, info, error), "#12#0201234567"); // the cleaned number
    EXPECT_EQ(error, "Country code not recognized");
    EXPECT_EQ(wizard.NationalFormatEx(u"123", info, error), "");
    EXPECT_EQ(error, "Country code not recognized");
    // An international number needs no home country.
    EXPECT_EQ(wizard.InternationalFormatEx(u"+49 30 1234567", info, error), "49301234567");
    EXPECT_EQ(error, "");

    wizard.SetCountryCode("49");
    // Inputs that leave no digits to work with once the signs, letters, group or access code are
    // taken away. A home country is set, so the error is about the length this time.
    for (const QStringView lost : {u"", u"abc", u"#12#", u"+", u"00"}) {
        EXPECT_EQ(wizard.InternationalFormatEx(lost, info, error), "") << lost.toString().toStdString();
        EXPECT_EQ(error, "Number too short");
    }
    // Nothing follows the group, so the fallback is the group itself.
    EXPECT_EQ(wizard.NumberWizardEx(u"#12#", {}, info, error), "#12#");
    EXPECT_EQ(wizard.NumberWizardEx(u"+49 30 1234567", {}, info, error), "0301234567");
    EXPECT_EQ(error, ""); // cleared by the next call
}

// The preview takes its home from the two global defaults at the time of the call, so a change
// shows up in the next preview.
TEST(NumberWizard2015, PreviewUsesTheDefaults) {
    DefaultCountryCode = "31";
    DefaultAreaCode = "020";
    EXPECT_EQ(FormatPreviewNumber(u"123 456 7"), "31201234567");
    DefaultCountryCode = "49";
    DefaultAreaCode = "";
    EXPECT_EQ(FormatPreviewNumber(u"030 1234567"), "49301234567");
    // Without a default country a national number cannot be completed and gives an empty text,
    // while one that brings its own country code still works.
    DefaultCountryCode = "";
    EXPECT_EQ(FormatPreviewNumber(u"030 1234567"), "");
    EXPECT_EQ(FormatPreviewNumber(u"+44 20 7946 0000"), "442079460000");
}

// The country in the record is a list entry of the dialling table, which is looked up to get the
// code. Entry 441 has code 44, so the default becomes "44" and not "441".
TEST(NumberWizard2015, TelephonyLocationSetsTheDefaults) {
    ReadTelephonyLocation(TTelephonyLocationRecord{49, "030"});
    EXPECT_EQ(DefaultCountryCode, "49");
    EXPECT_EQ(DefaultAreaCode, "030");
    ReadTelephonyLocation(TTelephonyLocationRecord{441, ""}); // an id that is not the dialling code
    EXPECT_EQ(DefaultCountryCode, "44");
    // No row has the entry 5, so the country becomes "0", yet the area code is still taken over.
    ReadTelephonyLocation(TTelephonyLocationRecord{5, "1"});
    EXPECT_EQ(DefaultCountryCode, "0");
    EXPECT_EQ(DefaultAreaCode, "1");
    ReadTelephonyLocation(TTelephonyLocationRecord{});
    EXPECT_EQ(DefaultCountryCode, "0");
    // Without any location the country of the user's region is used and the area code is emptied.
    // The expected value is computed, since it depends on the machine that runs the test.
    ReadTelephonyLocation(std::nullopt);
    EXPECT_EQ(DefaultCountryCode, GeoIdToCountryCode(GetUserNationGeoId()));
    EXPECT_EQ(DefaultAreaCode, "");
    EXPECT_EQ(GetDefaultCountryCode(), DefaultCountryCode); // the system helpers use the same table
}

// Follows the two steps of the lookup: CurrentID names the current location, and its number is
// added to "Location" to find the key with the country and the area code. With 7 that is
// Location7.
TEST(NumberWizard2015, CurrentTelephonyLocationComesFromTheMachineRegistry) {
    TStandInTestInstallation::Get();
    TMachineRegistryFiles files;
    // With no registry content written yet there is no location at all, which differs from a
    // location without details.
    EXPECT_FALSE(ReadCurrentTelephonyLocation().has_value());
    // The doubled backslashes are meant for the JSON reader. The raw string passes them on as they
    // are, and the reader makes single ones of them.
    files.Write("telephony.json",
                R"({"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations": )"
                R"({"CurrentID": {"Type": "dword", "Data": 7}},)"
                R"("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations\\Location7": )"
                R"({"Country": {"Type": "dword", "Data": 32}, "AreaCode": {"Type": "string", "Data": "02"}}})");
    const std::optional<TTelephonyLocationRecord> location = ReadCurrentTelephonyLocation();
    // ASSERT ends the test here, because the next lines dereference the optional.
    ASSERT_TRUE(location.has_value());
    EXPECT_EQ(location->Country, 32);
    EXPECT_EQ(location->AreaCode, "02");
    // CurrentID now points to a Location3 key that is not in the file. A location is still
    // returned, with -1 as its country.
    files.Write("telephony.json", R"({"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations": )"
                                  R"({"CurrentID": {"Type": "dword", "Data": 3}}})");
    ASSERT_TRUE(ReadCurrentTelephonyLocation().has_value());
    EXPECT_EQ(ReadCurrentTelephonyLocation()->Country, -1);
}

} // namespace
