/*
 * Measures how fast TNumberWizard2013 brings phone numbers into international form, beside
 * libphonenumber parsing the same numbers and writing them as E.164. Samples() builds one list of
 * texts at its first use, and both benchmarks walk that whole list in each iteration. Each sample
 * names the home country it is read from: one side picks the wizard set up for that country, the
 * other passes its region to the parser. The reporter keeps the runs, from which main() prints the
 * rates and their ratio.
 */
#include "BenchRatio.h"
#include "unit_NumberWizard2015.h"

#include <benchmark/benchmark.h>
#include <phonenumbers/phonenumberutil.h>

#include <QString>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

constexpr int cNumberCount = 100000;

// Region is what libphonenumber is given, the two codes are what the wizard is given. An empty
// area code is passed on as it is.
struct THomeCountry {
    const char* Region;
    const char* CountryCode;
    const char* AreaCode;
};

constexpr THomeCountry cHomes[] = {
    {"NL", "31", "020"}, {"DE", "49", "030"}, {"US", "1", "212"},  {"GB", "44", "020"},
    {"FR", "33", ""},    {"BE", "32", "02"},  {"IE", "353", "01"},
};

// Home is an index into cHomes and into the wizards. The text is held in both encodings so that
// neither side spends timed work on converting it.
struct TSample {
    int Home;
    QString Text;
    std::string Utf8;
};

// Fixed-line and mobile numbers of the home countries and of each other, written nationally ("020 123 4567"),
// internationally ("+31 20 123 4567") and as E.164, with random subscriber digits.
const std::vector<TSample>& Samples() {
    static const std::vector<TSample> samples = [] {
        const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
        std::vector<PhoneNumber> examples;
        for (const THomeCountry& home : cHomes) {
            for (const auto type : {PhoneNumberUtil::FIXED_LINE, PhoneNumberUtil::MOBILE}) {
                PhoneNumber example;
                // A region without an example of the type adds nothing, so there are at most 7 * 2
                // = 14 examples.
                if (util.GetExampleNumberForType(home.Region, type, &example)) {
                    examples.push_back(example);
                }
            }
        }
        // The fixed seed gives the same samples in each run. An added or dropped draw below
        // changes all the samples after it.
        std::mt19937 random(2015);
        std::vector<TSample> result;
        result.reserve(cNumberCount);
        for (int i = 0; i < cNumberCount; ++i) {
            const int home = int(random() % std::size(cHomes));
            PhoneNumber number = examples[random() % examples.size()];
            // Replaces the last four digits and keeps the rest: 201234567 becomes 201230000 plus 0
            // to 9999, such as 201230042.
            number.set_national_number(number.national_number() / 10000 * 10000 + random() % 10000);
            std::string region;
            // The region is taken from the changed number. A national form lacks the country code,
            // so one from another country would be read as a number of the home country.
            util.GetRegionCodeForNumber(number, &region);
            // National forms only of numbers of the home country itself.
            const auto format = region == cHomes[home].Region && random() % 2 == 0
                                    ? PhoneNumberUtil::NATIONAL
                                    : (random() % 2 == 0 ? PhoneNumberUtil::INTERNATIONAL : PhoneNumberUtil::E164);
            std::string text;
            util.Format(number, format, &text);
            result.push_back({home, QString::fromStdString(text), text});
        }
        return result;
    }();
    return samples;
}

void BM_NumberWizardInternationalFormat(benchmark::State& aState) {
    const std::vector<TSample>& samples = Samples();
    std::vector<TNumberWizard2013> wizards(std::size(cHomes));
    for (std::size_t i = 0; i < std::size(cHomes); ++i) {
        wizards[i].SetCountryCode(QString::fromLatin1(cHomes[i].CountryCode));
        wizards[i].SetAreaCode(QString::fromLatin1(cHomes[i].AreaCode));
    }
    for (auto _ : aState) {
        for (const TSample& sample : samples) {
            benchmark::DoNotOptimize(wizards[sample.Home].InternationalFormat(sample.Text));
        }
    }
    aState.SetItemsProcessed(aState.iterations() * std::int64_t(samples.size()));
}
BENCHMARK(BM_NumberWizardInternationalFormat)->Unit(benchmark::kMillisecond);

// A text that does not parse leaves e164 empty and still counts as an item, so both sides divide
// by the same number of samples.
void BM_LibphonenumberParseAndE164(benchmark::State& aState) {
    const std::vector<TSample>& samples = Samples();
    const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
    for (auto _ : aState) {
        for (const TSample& sample : samples) {
            PhoneNumber number;
            std::string e164;
            if (util.Parse(sample.Utf8, cHomes[sample.Home].Region, &number) == PhoneNumberUtil::NO_PARSING_ERROR) {
                util.Format(number, PhoneNumberUtil::E164, &e164);
            }
            benchmark::DoNotOptimize(e164);
        }
    }
    aState.SetItemsProcessed(aState.iterations() * std::int64_t(samples.size()));
}
BENCHMARK(BM_LibphonenumberParseAndE164)->Unit(benchmark::kMillisecond);

} // namespace

int main(int aArgc, char** aArgv) {
    benchmark::Initialize(&aArgc, aArgv);
    // Initialize() has removed the options it knows; anything left over is a mistyped one.
    if (benchmark::ReportUnrecognizedArguments(aArgc, aArgv)) {
        return 1;
    }
    TBenchRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The figures as numbers per second, and our rate as a multiple of libphonenumber's.
    for (const auto& [name, run] : reporter.Runs()) {
        const auto rate = run.counters.find("items_per_second");
        if (rate != run.counters.end()) {
            std::printf("%s: %.0f numbers per second\n", name.c_str(), rate->second.value);
        }
    }
    // Ratio() compares times per iteration, which equals the ratio of the rates because both sides
    // handle the same samples: 20 ms against 100 ms gives 5.0.
    const double ratio = reporter.Ratio("BM_NumberWizardInternationalFormat", "BM_LibphonenumberParseAndE164");
    if (ratio > 0) {
        std::printf("ratio: %.1f times libphonenumber's rate\n", ratio);
    }
    benchmark::Shutdown();
    return 0;
}
