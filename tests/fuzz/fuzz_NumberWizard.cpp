#include "unit_Countrylist2015.h"
#include "unit_NumberWizard2015.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// One wizard for every dialling code of the table, each with a digit-only area code.
std::vector<TNumberWizard2013>& HomeWizards() {
    static std::vector<TNumberWizard2013> wizards = [] {
        std::vector<TNumberWizard2013> result;
        QSet<quint32> seen;
        for (const TCountryDialRecord& row : CountryDialTable()) {
            if (seen.contains(row.CountryCode)) {
                continue;
            }
            seen.insert(row.CountryCode);
            TNumberWizard2013& wizard = result.emplace_back();
            wizard.SetCountryCode(QString::number(row.CountryCode));
            wizard.SetAreaCode(QStringLiteral("020"));
        }
        return result;
    }();
    return wizards;
}

bool OnlyOf(const QString& aText, QStringView aAllowed) {
    for (const QChar c : aText) {
        if (!(c >= u'0' && c <= u'9') && !aAllowed.contains(c)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Any text cleans and composes without failing at any home country of the table; the two plain forms hold only
// digits, the options-driven form only what a dialler understands. The first byte holds the options and how the
// text is encoded, the second picks the home country.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize < 2) {
        return 0;
    }
    std::vector<TNumberWizard2013>& wizards = HomeWizards();
    TNumberWizard2013& wizard = wizards[aData[1] % wizards.size()];
    const TNumberWizardOptions options = TNumberWizardOptions::fromInt(aData[0] & 0x0f);
    const char* bytes = reinterpret_cast<const char*>(aData + 2);
    const qsizetype length = static_cast<qsizetype>(aSize - 2);
    // Raw UTF-16 as well, so lone surrogates and any code unit reach the cleaner.
    const QString number = (aData[0] & 0x10) ? QString(reinterpret_cast<const QChar*>(bytes), length / 2)
                                             : QString::fromUtf8(bytes, length);
    QString info;
    QString error;
    wizard.AnalyseNumber(wizard.CleanNumber(number, true), info, error);
    wizard.AnalyseNumber(number, info, error);
    if (!OnlyOf(wizard.InternationalFormat(number), u"") ||
        !OnlyOf(wizard.NationalFormatEx(number, info, error), u"") ||
        !OnlyOf(wizard.NumberWizardEx(number, options, info, error), u"+#,")) {
        std::abort();
    }
    return 0;
}
