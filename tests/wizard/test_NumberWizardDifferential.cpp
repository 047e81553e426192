#include "unit_Countrylist2015.h"
#include "unit_NumberWizard2015.h"

#include <gtest/gtest.h>

#include <phonenumbers/phonenumberutil.h>

#include <set>
#include <string>
#include <vector>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

struct TCorpusNumber {
    PhoneNumber Number;
    std::string E164;
};

// Valid numbers of every region and non-geographic service the library knows: its example numbers and
// neighbours of them that it also accepts as valid.
std::vector<TCorpusNumber> ValidNumbers() {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    std::vector<PhoneNumber> examples;
    std::set<std::string> regions;
    util.GetSupportedRegions(&regions);
    for (const std::string& region : regions) {
        std::set<PhoneNumberUtil::PhoneNumberType> types;
        util.GetSupportedTypesForRegion(region, &types);
        for (const PhoneNumberUtil::PhoneNumberType type : types) {
            PhoneNumber example;
            if (util.GetExampleNumberForType(region, type, &example)) {
                examples.push_back(example);
            }
        }
    }
    std::set<int> services;
    util.GetSupportedGlobalNetworkCallingCodes(&services);
    for (const int code : services) {
        PhoneNumber example;
        if (util.GetExampleNumberForNonGeoEntity(code, &example)) {
            examples.push_back(example);
        }
    }

    std::vector<TCorpusNumber> corpus;
    std::set<std::string> seen;
    for (const PhoneNumber& example : examples) {
        for (int lastDigit = 0; lastDigit < 10; ++lastDigit) {
            PhoneNumber number = example;
            number.set_national_number(example.national_number() / 10 * 10 + lastDigit);
            std::string e164;
            util.Format(number, PhoneNumberUtil::E164, &e164);
            if (util.IsValidNumber(number) && seen.insert(e164).second) {
                corpus.push_back({number, e164});
            }
        }
    }
    return corpus;
}

// The one way we read a valid number differently: long-distance digits that start with "0" written after
// the country code are taken for the habit "+31 (0)20 ...", as people write them, and dropped.
bool DiffersByDesign(const TCountryDialRecord& aRow, const std::string& aNationalSignificantNumber) {
    const QString longDistance = DigitsOf(aRow.LongDistanceRule);
    return longDistance.startsWith(u'0') && QString::fromStdString(aNationalSignificantNumber).startsWith(longDistance);
}

TEST(NumberWizardDifferential, InternationalFormatEqualsE164) {
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    const QStringList homes{"49", "1", "7", "61", "33"};
    std::vector<TNumberWizard2013> wizards(homes.size());
    for (qsizetype i = 0; i < homes.size(); ++i) {
        wizards[i].SetCountryCode(homes[i]);
    }

    int compared = 0;
    std::set<int> countryCodes;
    for (const TCorpusNumber& entry : ValidNumbers()) {
        const QString digits = QString::fromStdString(entry.E164.substr(1));
        const TCountryDialRecord row = FindCountryByNumber(digits);
        std::string nationalSignificant;
        util.GetNationalSignificantNumber(entry.Number, &nationalSignificant);
        if (row.CountryCode != quint32(entry.Number.country_code()) || DiffersByDesign(row, nationalSignificant)) {
            continue;
        }
        std::string international;
        util.Format(entry.Number, PhoneNumberUtil::INTERNATIONAL, &international);
        std::string link;
        util.Format(entry.Number, PhoneNumberUtil::RFC3966, &link);

        SCOPED_TRACE(entry.E164);
        for (const std::string& written : {entry.E164, international, link}) {
            EXPECT_EQ(wizards[0].InternationalFormat(QString::fromStdString(written)), digits) << written;
        }
        // Dialled with each home's international access code, where it has one.
        for (TNumberWizard2013& wizard : wizards) {
            if (!wizard.InternationalAccessCode().isEmpty()) {
                EXPECT_EQ(wizard.InternationalFormat(wizard.InternationalAccessCode() + digits), digits)
                    << "home " << wizard.CountryCode().toStdString();
            }
        }
        ++compared;
        countryCodes.insert(entry.Number.country_code());
    }
    // The corpus must reach nearly every code of the table, not just a few.
    EXPECT_GT(compared, 2000);
    EXPECT_GT(countryCodes.size(), 200u);
}

} // namespace
