/*
 * Reduces phone numbers from free text or links to digits, classifies them against a home country
 * and area, and joins the pieces into the form asked for. The formatting methods all go through
 * Compose: CleanNumber normalises the text, Analyse splits it into country code, trunk prefix and
 * national part, and a switch on the resulting format builds the answer. CleanNumber has to run
 * first, as it also sets mFillAreaCode, which Compose reads afterwards. The functions at the end
 * fill two global defaults from the telephony location, and previews are formatted from these
 * defaults with one shared wizard.
 */
#include "unit_NumberWizard2015.h"

#include "Unit_Registry.h"
#include "Unit_SystemHelpers.h"
#include "unit_Countrylist2015.h"

#include <QByteArray>

#include <initializer_list>

using namespace Qt::StringLiterals;

QString DefaultCountryCode;
QString DefaultAreaCode;

namespace {

// ASCII digits only; QChar::isDigit would also let digits of other scripts into the number.
bool IsDigit(QChar aChar) {
    return aChar >= u'0' && aChar <= u'9';
}

// Gives 0 to 15, or -1 for anything else, so callers test for >= 0 before they combine two digits.
int HexValue(char aChar) {
    if (aChar >= '0' && aChar <= '9') {
        return aChar - '0';
    }
    if (aChar >= 'a' && aChar <= 'f') {
        return aChar - 'a' + 10;
    }
    if (aChar >= 'A' && aChar <= 'F') {
        return aChar - 'A' + 10;
    }
    return -1;
}

// The range check comes before the narrowing to char: U+0130 would otherwise be cut to 0x30 and
// pass as "0".
bool IsHexDigit(QChar aChar) {
    return aChar.unicode() < 0x80 && HexValue(char(aChar.unicode())) >= 0;
}

// Link texts are decoded only when their first "%" starts an escape.
bool NeedsUrlDecoding(QStringView aText) {
    // "%2B31" is decoded, while "50% %2B" is left alone because a blank follows its first "%".
    const qsizetype percent = aText.indexOf(u'%');
    return percent >= 0 && percent + 2 < aText.size() && IsHexDigit(aText[percent + 1]) &&
           IsHexDigit(aText[percent + 2]);
}

// Percent escapes are UTF-8 bytes; "+" stays "+", and a "%" without two hex digits is kept as it is.
QString UrlDecode(QStringView aText) {
    // Decoding works on bytes because one character may be spread over several escapes; only the
    // complete byte string is turned back into text.
    const QByteArray utf8 = aText.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] == '%' && i + 2 < utf8.size() && HexValue(utf8[i + 1]) >= 0 && HexValue(utf8[i + 2]) >= 0) {
            // "%2B" gives 2 * 16 + 11 = 43, the "+" sign. The extra step of 2 skips the hex
            // digits, and the loop's own increment skips the "%".
            bytes += char(HexValue(utf8[i + 1]) * 16 + HexValue(utf8[i + 2]));
            i += 2;
        } else {
            bytes += utf8[i];
        }
    }
    return QString::fromUtf8(bytes);
}

// The first "?call" ends the text (blanks aside); as it always was, so does any four-character text.
bool IsCallLink(QStringView aText) {
    constexpr QStringView cCall = u"?call";
    const QStringView trimmed = aText.trimmed();
    return trimmed.size() == 4 || (trimmed.endsWith(cCall) && trimmed.indexOf(cCall) == trimmed.size() - cCall.size());
}

// Matches "#", two digits and "#", as in "#12#". The length test comes first, so no character past
// the end is read.
bool IsDtmfGroup(QStringView aText, qsizetype aPosition) {
    return aPosition + 3 < aText.size() && aText[aPosition] == u'#' && IsDigit(aText[aPosition + 1]) &&
           IsDigit(aText[aPosition + 2]) && aText[aPosition + 3] == u'#';
}

// How a home country completes a national number without prefix, by its length.
struct TCountryCleanRule {
    // The limits are number lengths in digits, both ends included. A length outside the three
    // ranges leaves the number as it is.
    QStringView Country;
    int FillAreaMin, FillAreaMax;
    int ZeroMin, ZeroMax;
    int PlusMin, PlusMax;
    bool PlusUnlessService;
    bool ZeroStartAllowed; // in zone 1 a leading "0" is no trunk prefix
};

// As both limits of a range this switches the step off, since a length is never negative.
constexpr int cNone = -1;
// A country may have several rows, which are applied in order. For "32" the second row covers the
// lengths 5, 8 and 10 that the first leaves open. Nine digits get a "0" from the first row, and
// that "0" makes the second row skip the number, which now has ten characters and would otherwise
// get a "+" too.
constexpr TCountryCleanRule cCountryCleanRules[] = {
    {u"31", 6, 7, 9, 9, 11, 20, true, false},   {u"55", 6, 9, 10, 11, 12, 20, true, false},
    {u"32", 6, 7, 9, 9, 11, 20, false, false},  {u"1", 7, 7, cNone, cNone, 11, 20, true, true},
    {u"353", 5, 7, 8, 9, 10, 20, false, false}, {u"32", 5, 7, 8, 9, 10, 20, false, false},
};

bool InRange(qsizetype aValue, int aMin, int aMax) {
    return aValue >= aMin && aValue <= aMax;
}

// Adds up the sizes first so that the result is allocated once. The parts are only views and must
// stay alive during the call; the result is a copy of its own.
QString Concat(std::initializer_list<QStringView> aParts) {
    qsizetype size = 0;
    for (const QStringView part : aParts) {
        size += part.size();
    }
    QString result;
    result.reserve(size);
    for (const QStringView part : aParts) {
        result += part;
    }
    return result;
}

// An empty view means no error. The texts are literals, so the view stays valid after aRecord is
// gone.
QStringView NumberError(const TNumberInfoRecord& aRecord) {
    if (aRecord.CountryCode.isEmpty()) {
        return u"Country code not recognized";
    }
    if (aRecord.NationalNumberPart.isEmpty()) {
        return u"Number too short";
    }
    return {};
}

// Takes no arguments so that its address can be registered as the lookup in ReadTelephonyLocation,
// which also uses it as its fallback.
QString UserNationCountryCode() {
    return GeoIdToCountryCode(GetUserNationGeoId());
}

// Created on first use and kept with its state, so the caller sets country and area before each
// formatting.
TNumberWizard2013& SharedNumberWizard() {
    static TNumberWizard2013 wizard;
    return wizard;
}

} // namespace

// "+31" and "0031" both become "31". The name, the access codes and the service prefixes are then
// derived from the country table and must change together with the code.
void TNumberWizard2013::SetCountryCode(const QString& aValue) {
    qsizetype start = 0;
    while (start < aValue.size() && (aValue[start] == u'+' || aValue[start] == u'0')) {
        ++start;
    }
    mCountryCode = aValue.mid(start);
    if (mCountryCode.isEmpty()) {
        return;
    }
    const TCountryDialRecord row = FindCountryByNumber(mCountryCode);
    mCountryName = row.Name.toString();
    mInternationalAccessCode = DigitsOf(row.InternationalRule);
    mLongDistanceAccessCode = DigitsOf(row.LongDistanceRule);
    mServiceNumberCodeArray = GetServiceNumberCodes(row.CountryCode);
    // The area code is cut again because the trunk prefix may have changed: "020" set before any
    // country stays whole until a country with prefix "0" arrives, then becomes "20".
    // mLongDistanceAccessCode must already be updated here.
    SetAreaCode(mAreaCode);
}

// With an empty country code the area stays untouched, since mLongDistanceAccessCode may still
// belong to the previous country.
void TNumberWizard2013::SetAreaCode(const QString& aValue) {
    mAreaCode = aValue;
    if (!mCountryCode.isEmpty() && !mLongDistanceAccessCode.isEmpty() &&
        mAreaCode.startsWith(mLongDistanceAccessCode)) {
        mAreaCode.remove(0, mLongDistanceAccessCode.size());
    }
}

// Compares prefixes only, so the length of the number plays no part. Without a list for the
// country the answer is false.
bool TNumberWizard2013::IsServiceNumber(QStringView aNumber) const {
    for (const QString& code : mServiceNumberCodeArray) {
        if (aNumber.startsWith(code)) {
            return true;
        }
    }
    return false;
}

// Needs the bare number, without DTMF group or comma suffix, because the rules go by its length.
// For home country "31", "1234567" only sets mFillAreaCode, "201234567" becomes "0201234567", and
// "31201234567" becomes "+31201234567".
void TNumberWizard2013::ApplyCountryRules(QString& aNumber) {
    for (const TCountryCleanRule& rule : cCountryCleanRules) {
        // A leading "+" or trunk "0" shows that the number is already complete. The test is
        // repeated for each row because an earlier row may have added one.
        if (rule.Country != mCountryCode || aNumber.isEmpty() || aNumber.front() == u'+' ||
            (aNumber.front() == u'0' && !rule.ZeroStartAllowed)) {
            continue;
        }
        const qsizetype length = aNumber.size();
        if (InRange(length, rule.FillAreaMin, rule.FillAreaMax)) {
            mFillAreaCode = true;
        } else if (InRange(length, rule.ZeroMin, rule.ZeroMax)) {
            aNumber.prepend(u'0');
        } else if (InRange(length, rule.PlusMin, rule.PlusMax) &&
                   !(rule.PlusUnlessService && IsServiceNumber(aNumber))) {
            aNumber.prepend(u'+');
        }
    }
}

QString TNumberWizard2013::CleanNumber(QStringView aNumber, bool aAllowCommas) {
    // The flag describes the latest number only; a value left from the previous call would put an
    // area code into the wrong number.
    mFillAreaCode = false;
    // Declared outside the block because text becomes a view into it and is read until the digits
    // are copied.
    QString decoded;
    QStringView text = aNumber;
    if (NeedsUrlDecoding(text)) {
        decoded = UrlDecode(text);
        text = decoded;
    }

    // A "tel:" link keeps what follows its first "+".
    if (IsCallLink(text)) {
        // Without a "+" indexOf gives -1, so the text is kept from position 0. The "+" itself is
        // dropped as well; ApplyCountryRules can restore it from the length.
        text = text.mid(text.indexOf(u'+') + 1);
    } else if (text.startsWith(u"+0")) {
        // "+0031..." becomes "0031...", so the access code is recognised below.
        text = text.mid(1);
    }

    QStringView dtmfGroup;
    qsizetype position = 0;
    // Skips everything before the first digit or "+". A DTMF group is stepped over as a whole,
    // since its digits would otherwise be taken for the start of the number; of several groups the
    // last one is kept.
    while (position < text.size() && !IsDigit(text[position]) && text[position] != u'+') {
        if (IsDtmfGroup(text, position)) {
            dtmfGroup = text.mid(position, 4);
            position += 4;
        } else {
            ++position;
        }
    }

    // Sized for the longest possible result and left uninitialised; truncate cuts it to the
    // characters actually written.
    QString result(text.size() - position, Qt::Uninitialized);
    qsizetype kept = 0;
    // The first character is a digit or "+" because the loop above stopped there. Later plus signs
    // are dropped: "+31 (20) 123-4567" gives "+31201234567".
    if (position < text.size()) {
        result[kept++] = text[position++];
    }
    for (; position < text.size(); ++position) {
        const QChar c = text[position];
        if (IsDigit(c) || (aAllowCommas && c == u',')) {
            result[kept++] = c;
        }
    }
    result.truncate(kept);

    QString suffix;
    // The suffix is taken off, comma included, so that it does not count towards the length in the
    // country rules. It is put back at the end.
    const qsizetype comma = result.indexOf(u',');
    if (comma > 0) {
        suffix = result.mid(comma);
        result.truncate(comma);
    }

    // With access code "00", "0031201234567" becomes "+31201234567". The empty test is needed
    // because every text starts with an empty string, and a "+" would be inserted before each
    // number.
    if (!mInternationalAccessCode.isEmpty() && result.startsWith(mInternationalAccessCode)) {
        result.replace(0, mInternationalAccessCode.size(), u'+');
    }
    // Germany's trunk zero written after the country code.
    if (result.startsWith(u"+490")) {
        result.remove(3, 1);
    }
    // Comes after the access code has become "+", which makes the rules skip such numbers. Where
    // ZeroStartAllowed is set, an access code starting with "0" would otherwise be counted as part
    // of the number.
    ApplyCountryRules(result);

    if (dtmfGroup.isEmpty() && suffix.isEmpty()) {
        return result;
    }
    // The group has to stand in front: Analyse takes the first four characters as prefix when it
    // sees "#".
    QString cleaned = dtmfGroup.toString();
    cleaned += result;
    cleaned += suffix;
    return cleaned;
}

// Changes no state and does not clean; it expects text as CleanNumber returns it. aInfo may be
// null, and then no description is handed out.
TNumberInfoRecord TNumberWizard2013::Analyse(QStringView aNumber, QString* aInfo) const {
    TNumberInfoRecord record;
    QStringView number = aNumber;
    if (number.startsWith(u'#')) {
        record.Prefix = number.left(4).toString();
        number = number.mid(4);
    }

    QString info;
    if (number.startsWith(u'+')) {
        record.NumberFormat = eNumberInfoFormatInternational;
        number = number.mid(1);
        const TCountryDialRecord row = FindCountryByNumber(number);
        record.CountryCode = QString::number(row.CountryCode);
        if (aInfo) {
            info = u"international format; CountryCode="_s + record.CountryCode + u" ("_s + row.Name.toString() + u')';
        }
        // CountryCode 0 stands for no matching row. Its text "0" is one character long, so cutting
        // without this test would lose a real digit. For "+31201234567" two digits are cut and
        // "201234567" remains.
        if (row.CountryCode != 0) {
            number = number.mid(record.CountryCode.size());
        }
        record.LongDistanceAccessCode = DigitsOf(row.LongDistanceRule);
        // A trunk prefix written after the country code ("+31 (0)20") is dropped. Long-distance digits
        // that do not start with "0" ("8" in zone 7) can begin the national number itself.
        if (record.LongDistanceAccessCode.startsWith(u'0') && number.startsWith(record.LongDistanceAccessCode)) {
            number = number.mid(record.LongDistanceAccessCode.size());
        }
        record.NationalNumberPart = number.toString();
    } else {
        record.CountryCode = mCountryCode;
        record.LongDistanceAccessCode = mLongDistanceAccessCode;
        record.NationalNumberPart = number.toString();
        // Tested before the minimum length, because a five-digit number such as "14020" would
        // otherwise be classed as internal.
        if (mCountryCode == u"31" && number.startsWith(u"140") && (number.size() == 5 || number.size() == 6)) {
            record.NumberFormat = eNumberInfoFormatNationalDialableOnly;
            info = u"public authority;dialable only number"_s;
        } else if (number.size() > mMinimalSubscriberLength) {
            // Reached from six digits on with the default minimum of 5. Shorter numbers keep the
            // record's initial format, eNumberInfoFormatInternal.
            QStringView numberType;
            // Service prefixes are checked before the trunk prefix, so that such a number is
            // neither cut nor completed with an area code.
            if (IsServiceNumber(number)) {
                record.NumberFormat = eNumberInfoFormatNationalDialableOnly;
                numberType = u";dialable only number";
            } else if (!mLongDistanceAccessCode.isEmpty() && !number.startsWith(mLongDistanceAccessCode)) {
                record.NumberFormat = eNumberInfoFormatNationalShort;
                numberType = u";local number";
            } else if (!mLongDistanceAccessCode.isEmpty()) {
                record.NumberFormat = eNumberInfoFormatNationalFull;
                numberType = u";full number";
                // The trunk prefix is kept apart in the record: "0201234567" leaves "201234567"
                // when the prefix is "0", and Compose puts it back where needed.
                record.NationalNumberPart.remove(0, mLongDistanceAccessCode.size());
            } else {
                record.NumberFormat = eNumberInfoFormatNationalFull;
                numberType = u";unknown numbertype";
            }
            if (aInfo) {
                info = u"national format; CountryCode="_s + mCountryCode + u" ("_s + mCountryName + u')' +
                       numberType.toString();
            }
        } else {
            info = u"internal number"_s;
        }
    }

    if (aInfo) {
        *aInfo = info + u"; BasePart="_s + record.NationalNumberPart + u"; Native international access code="_s +
                 mInternationalAccessCode + u"; Native long distance access code="_s + record.LongDistanceAccessCode;
    }
    return record;
}

// aNumber is analysed as passed, without cleaning, so punctuation would count towards its length.
// aError is empty when no error was found.
TNumberInfoRecord TNumberWizard2013::AnalyseNumber(QStringView aNumber, QString& aInfo, QString& aError) const {
    TNumberInfoRecord record = Analyse(aNumber, &aInfo);
    aError = NumberError(record).toString();
    return record;
}

// Shared by the three kinds of composition. aInfo and aError may be null. On an error, Options
// returns the cleaned number and the other two return an empty string.
QString TNumberWizard2013::Compose(TComposition aComposition, QStringView aNumber, TNumberWizardOptions aOptions,
                                   QString* aInfo, QString* aError) {
    if (aError) {
        aError->clear();
    }
    // Forcing includes allowing; otherwise a "+" number of the home country would be shortened to
    // its national form below.
    if (aOptions.testFlag(eNumberWizardForceInternationalFormat)) {
        aOptions |= eNumberWizardAllowInternationalFormatInOwnCountry;
    }
    const bool byOptions = aComposition == TComposition::Options;
    const QString cleaned = CleanNumber(aNumber, byOptions && aOptions.testFlag(eNumberWizardAllowCommas));
    const TNumberInfoRecord record = Analyse(cleaned, aInfo);
    const QStringView error = NumberError(record);
    if (!error.isEmpty()) {
        if (aError) {
            *aError = error.toString();
        }
        return byOptions ? cleaned : QString();
    }

    const bool international = aComposition == TComposition::International;
    const bool national = aComposition == TComposition::National;
    // Only the Options form keeps a DTMF group. The views here point into record and the members,
    // both of which outlive them.
    const QStringView prefix = byOptions ? QStringView(record.Prefix) : QStringView();
    const QStringView countryCode = record.CountryCode;
    const QStringView nationalPart = record.NationalNumberPart;
    const QStringView longDistance = record.LongDistanceAccessCode;
    // Filled only if CleanNumber has just judged the number to be a local one by its length.
    const QStringView areaCode = mFillAreaCode ? QStringView(mAreaCode) : QStringView();
    const QStringView plus =
        aOptions.testFlag(eNumberWizardAllowPlusSign) ? QStringView(u"+") : QStringView(mInternationalAccessCode);
    const bool force = aOptions.testFlag(eNumberWizardForceInternationalFormat);
    const bool foreign = countryCode != mCountryCode;

    switch (record.NumberFormat) {
    case eNumberInfoFormatInternal:
        // An internal number stays as it is in every composition, without country or area code.
        return Concat({prefix, nationalPart});
    case eNumberInfoFormatInternational:
        if (international) {
            // Digits only, with neither "+" nor access code in front.
            return Concat({countryCode, nationalPart});
        }
        // The national form writes a country code only for foreign numbers; Options also does so
        // at home when allowed. With home "31", access code "00" and trunk "0", the national form
        // of "+49301234567" is "0049301234567", and that of "+31201234567" is "0201234567".
        if (national ? foreign : foreign || aOptions.testFlag(eNumberWizardAllowInternationalFormatInOwnCountry)) {
            return Concat({prefix, national ? QStringView(mInternationalAccessCode) : plus, countryCode, nationalPart});
        }
        return Concat({prefix, longDistance, nationalPart});
    case eNumberInfoFormatNationalDialableOnly:
        // The other two compositions give an empty string here, without setting aError.
        return byOptions ? Concat({prefix, nationalPart}) : QString();
    case eNumberInfoFormatNationalFull:
        if (international) {
            return Concat({countryCode, nationalPart});
        }
        if (national) {
            return Concat({mLongDistanceAccessCode, nationalPart});
        }
        // With home "31" and trunk "0", "0201234567" becomes "+31201234567" when forced with the
        // plus option; otherwise the trunk prefix that Analyse removed is put back.
        return force ? Concat({prefix, plus, mCountryCode, nationalPart})
                     : Concat({prefix, longDistance, nationalPart});
    case eNumberInfoFormatNationalShort:
        if (international) {
            // With home "31", area "20" and trunk "0", "1234567" becomes "31201234567" here and
            // "0201234567" in the national form below.
            return Concat({countryCode, areaCode, nationalPart});
        }
        if (national) {
            return Concat({longDistance, areaCode, nationalPart});
        }
        // The forced form takes mAreaCode itself, whatever mFillAreaCode says; unforced, the
        // number stays local.
        return force ? Concat({prefix, plus, mCountryCode, mAreaCode, nationalPart}) : Concat({prefix, nationalPart});
    }
    return {};
}

// Not const, like the other formatting methods, because cleaning writes mFillAreaCode.
QString TNumberWizard2013::InternationalFormat(QStringView aNumber) {
    return Compose(TComposition::International, aNumber, {}, nullptr, nullptr);
}

QString TNumberWizard2013::InternationalFormatEx(QStringView aNumber, QString& aInfo, QString& aError) {
    return Compose(TComposition::International, aNumber, {}, &aInfo, &aError);
}

QString TNumberWizard2013::NationalFormat(QStringView aNumber) {
    return Compose(TComposition::National, aNumber, {}, nullptr, nullptr);
}

QString TNumberWizard2013::NationalFormatEx(QStringView aNumber, QString& aInfo, QString& aError) {
    return Compose(TComposition::National, aNumber, {}, &aInfo, &aError);
}

QString TNumberWizard2013::NumberWizard(QStringView aNumber, TNumberWizardOptions aNumberWizardOptions) {
    return Compose(TComposition::Options, aNumber, aNumberWizardOptions, nullptr, nullptr);
}

QString TNumberWizard2013::NumberWizardEx(QStringView aNumber, TNumberWizardOptions aNumberWizardOptions,
                                          QString& aInfo, QString& aError) {
    return Compose(TComposition::Options, aNumber, aNumberWizardOptions, &aInfo, &aError);
}

QString FormatPreviewNumber(QStringView aNumber) {
    TNumberWizard2013& wizard = SharedNumberWizard();
    // The country comes first: SetAreaCode cuts the trunk prefix of whichever country is set at
    // that moment.
    wizard.SetCountryCode(DefaultCountryCode);
    wizard.SetAreaCode(DefaultAreaCode);
    return wizard.InternationalFormat(aNumber);
}

void ReadTelephonyLocation(const std::optional<TTelephonyLocationRecord>& aLocation) {
    // The system helpers answer the user's dialling code from this unit's table.
    SetDefaultCountryCodeLookup(&UserNationCountryCode);
    // Cleared first so that a repeated call keeps nothing of the earlier location.
    DefaultCountryCode.clear();
    DefaultAreaCode.clear();
    if (aLocation) {
        // The location holds a telephony country id, which need not equal the dialling code, so
        // the code is taken from the table row.
        DefaultCountryCode = QString::number(FindCountryDialRecord(QString::number(aLocation->Country)).CountryCode);
        DefaultAreaCode = aLocation->AreaCode;
    }
    if (DefaultCountryCode.isEmpty()) {
        DefaultCountryCode = UserNationCountryCode();
    }
}

std::optional<TTelephonyLocationRecord> ReadCurrentTelephonyLocation() {
    const QString locations = QStringLiteral("\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations\\");
    const std::optional<quint32> currentId =
        RegistryReadDWord(TRegistryRoot::HKEY_LOCAL_MACHINE, locations, QStringLiteral("CurrentID"));
    // The current id is part of the key name read next, so nothing can be looked up without it.
    if (!currentId)
        return std::nullopt;
    // Id 1 leads to the subkey "Location1".
    const QString location = locations + QStringLiteral("Location") + QString::number(*currentId);
    TTelephonyLocationRecord record;
    // A missing country leaves -1 and a missing area code an empty string; neither discards the
    // record.
    if (const std::optional<quint32> country =
            RegistryReadDWord(TRegistryRoot::HKEY_LOCAL_MACHINE, location, QStringLiteral("Country")))
        record.Country = static_cast<int>(*country);
    record.AreaCode =
        RegistryReadString(TRegistryRoot::HKEY_LOCAL_MACHINE, location, QStringLiteral("AreaCode")).value_or(QString());
    return record;
}
