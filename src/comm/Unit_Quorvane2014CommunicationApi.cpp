/*
 * Helpers for the communication records: they map enums to names and back, reset, copy and compare
 * records, and turn values and date-times into text. Value comparison and comma text both begin
 * with VariantKind, which sorts a QVariant by its stored type; numbers being compared then go
 * through TNumberValue, so signed, unsigned, real and textual forms meet by value. Script
 * comparison descends through the nested arrays to SameVariantValue. Comma text runs from entries
 * through name assignment to quoting, and CommaTextToStrings splits such text again. The
 * changeable state kept here is three process-wide texts behind one mutex.
 */
#include "Unit_Quorvane2014CommunicationApi.h"

#include "Unit_JsonModel.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace {

// Julian day of 1899-12-30, day 0 of the date-time values.
constexpr qint64 cDateTimeBaseJulianDay = 2415019;
constexpr qint64 cMSecsPerDay = 86400000;
// Both powers of two are exact as double, whereas 2^63 - 1 and 2^64 - 1 are not. The range checks
// therefore use >= against the first value that no longer fits.
constexpr double cTwoPow63 = 9223372036854775808.0;
constexpr double cTwoPow64 = 18446744073709551616.0;

// The enum's numeric value is the position in the table, so a table must list its names in the
// order of the enum's values. A value outside the table, negative ones included, gives an empty
// text instead of an out-of-range access.
template <typename TEnum> QString TextAt(const QStringList& aTable, TEnum aValue) {
    const int index = static_cast<int>(aValue);
    return index >= 0 && index < aTable.size() ? aTable.at(index) : QString();
}

// Folds only A to Z, so the result does not depend on the locale; other letters, accented ones for
// example, must match exactly.
bool SameTextIgnoringAsciiCase(const QString& aA, const QString& aB) {
    if (aA.size() != aB.size())
        return false;
    const auto lower = [](char16_t aChar) -> char16_t { return aChar >= u'A' && aChar <= u'Z' ? aChar + 32 : aChar; };
    for (qsizetype i = 0; i < aA.size(); ++i)
        if (lower(aA.at(i).unicode()) != lower(aB.at(i).unicode()))
            return false;
    return true;
}

// A number kept exactly: whole numbers as 64-bit signed or unsigned, reals as double (a single widens exactly).
struct TNumberValue {
    // Form tells which one of the three number fields counts. The others may hold leftovers of a
    // failed conversion and must not be read.
    enum class TForm { Signed, Unsigned, Real } Form = TForm::Real;
    qint64 Signed = 0;
    quint64 Unsigned = 0;
    double Real = 0;
};

// Returns false and leaves aNumber as it was for kinds that are no number; Boolean and Text belong
// to these, so a caller has to treat them separately.
bool VariantNumber(const QVariant& aValue, TNumberValue& aNumber) {
    switch (VariantKind(aValue)) {
    case TVariantKind::Whole:
        // Unsigned 64-bit values need their own form because those from 2^63 up would turn
        // negative as qint64. The other whole types fit the signed form.
        if (aValue.metaType().id() == QMetaType::ULongLong) {
            aNumber.Form = TNumberValue::TForm::Unsigned;
            aNumber.Unsigned = aValue.value<quint64>();
        } else {
            aNumber.Form = TNumberValue::TForm::Signed;
            aNumber.Signed = aValue.value<qint64>();
        }
        return true;
    case TVariantKind::Single:
    case TVariantKind::Double:
        aNumber.Form = TNumberValue::TForm::Real;
        aNumber.Real = aValue.toDouble();
        return true;
    default:
        return false;
    }
}

// Tries signed, then unsigned, then real, and the first conversion that succeeds sets the form.
// "-7" becomes Signed, "18446744073709551615" overflows the signed form and becomes Unsigned, and
// "1e3" becomes Real 1000, which still equals a whole 1000 in SameNumber.
bool TextNumber(const QString& aText, TNumberValue& aNumber) {
    bool ok = false;
    aNumber.Signed = aText.toLongLong(&ok);
    if (ok) {
        aNumber.Form = TNumberValue::TForm::Signed;
        return true;
    }
    aNumber.Unsigned = aText.toULongLong(&ok);
    if (ok) {
        aNumber.Form = TNumberValue::TForm::Unsigned;
        return true;
    }
    // Real has to come last: a double cannot hold every whole number above 2^53, so
    // "9007199254740993" read as a double would become 9007199254740992 and equal the wrong value.
    aNumber.Real = aText.toDouble(&ok);
    aNumber.Form = TNumberValue::TForm::Real;
    // The conversion also accepts texts such as "inf" and "nan", which are not to count as numbers
    // here.
    return ok && std::isfinite(aNumber.Real);
}

// A whole number as unsigned magnitude and sign, so that signed and unsigned values compare exactly.
bool WholeParts(const TNumberValue& aNumber, bool& aNegative, quint64& aMagnitude) {
    switch (aNumber.Form) {
    case TNumberValue::TForm::Signed:
        aNegative = aNumber.Signed < 0;
        // Negating after the cast to unsigned is well defined for the lowest qint64 too, whose
        // magnitude 2^63 has no signed counterpart. For -5 the cast gives 2^64 - 5, and 0 minus
        // that wraps round to 5.
        aMagnitude = aNegative ? 0 - static_cast<quint64>(aNumber.Signed) : static_cast<quint64>(aNumber.Signed);
        return true;
    case TNumberValue::TForm::Unsigned:
        aNegative = false;
        aMagnitude = aNumber.Unsigned;
        return true;
    case TNumberValue::TForm::Real: {
        const double value = aNumber.Real;
        // A real with a fraction has no whole parts, and one of 2^64 or more does not fit the
        // magnitude. The check must precede the cast below, since converting an out-of-range
        // double to an integer is undefined.
        if (!std::isfinite(value) || value != std::trunc(value) || std::fabs(value) >= cTwoPow64)
            return false;
        aNegative = value < 0;
        aMagnitude = static_cast<quint64>(std::fabs(value));
        return true;
    }
    }
    return false;
}

// Two reals compare directly, so NaN equals nothing, itself included. Other pairs compare sign and
// magnitude without converting the whole number to double: signed -1 and unsigned
// 18446744073709551615 share their bits but have magnitudes 1 and 18446744073709551615, hence
// differ. A whole number against 3.5 fails in WholeParts.
bool SameNumber(const TNumberValue& aA, const TNumberValue& aB) {
    if (aA.Form == TNumberValue::TForm::Real && aB.Form == TNumberValue::TForm::Real)
        return aA.Real == aB.Real;
    bool negativeA = false;
    bool negativeB = false;
    quint64 magnitudeA = 0;
    quint64 magnitudeB = 0;
    if (!WholeParts(aA, negativeA, magnitudeA) || !WholeParts(aB, negativeB, magnitudeB))
        return false;
    return magnitudeA == magnitudeB && (negativeA == negativeB || magnitudeA == 0);
}

// Compares by value, not by spelling: 1.5 equals the text "1.50". A text that does not parse as a
// number makes the result false.
bool SameNumberAndText(const QVariant& aNumber, const QString& aText) {
    TNumberValue number;
    TNumberValue text;
    return VariantNumber(aNumber, number) && TextNumber(aText, text) && SameNumber(number, text);
}

// The text a value takes in the comma text; false when the entry is skipped.
bool CommaTextValue(const QVariant& aValue, QString& aText) {
    switch (VariantKind(aValue)) {
    case TVariantKind::Text:
        aText = aValue.toString();
        return true;
    case TVariantKind::Boolean:
        aText = aValue.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
        return true;
    case TVariantKind::Whole:
    case TVariantKind::Single:
        // A single is written as a rounded whole number here, while a double keeps its decimals in
        // the case below.
        return VariantWholeNumberText(aValue, aText);
    case TVariantKind::Double: {
        const double value = aValue.toDouble();
        if (!std::isfinite(value))
            return false;
        // JsonDoubleText writes a point, which is exchanged for the system's decimal separator, so
        // the output depends on the machine's locale. Where that separator is a comma, 1.5 becomes
        // "1,5", and StringsToCommaText later quotes the item because of the comma.
        aText = JsonDoubleText(value).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
        return true;
    }
    default:
        return false;
    }
}

// Compares position by position, so the same elements in another order count as different. The
// size check comes first because the loop indexes both arrays with the same bound.
template <typename TArray, typename TSame> bool SameArray(const TArray& aA, const TArray& aB, TSame aSame) {
    if (aA.size() != aB.size())
        return false;
    for (std::size_t i = 0; i < aA.size(); ++i)
        if (!aSame(aA[i], aB[i]))
            return false;
    return true;
}

// Every identifier of aFrom is in aIn, and the first entries with it hold equal values. Only the first entry
// with an identifier counts, so a later duplicate is not held against it: an array always equals its copy.
bool IdentifierValuesFoundIn(const TQuorvane2014CommunicationIdentifierValueRecordArray& aFrom,
                             const TQuorvane2014CommunicationIdentifierValueRecordArray& aIn) {
    const auto firstWith = [](const auto& aArray, const QString& aIdentifier) {
        return std::find_if(aArray.begin(), aArray.end(),
                            [&](const auto& aEntry) { return aEntry.Identifier == aIdentifier; });
    };
    for (const auto& entry : aFrom) {
        const auto found = firstWith(aIn, entry.Identifier);
        // The lookup in aFrom cannot fail, because entry itself lies in aFrom; its result may be
        // dereferenced unchecked. The lookup in aIn can fail and is tested before found is used.
        if (found == aIn.end() || !SameVariantValue(firstWith(aFrom, entry.Identifier)->Value, found->Value))
            return false;
    }
    return true;
}

// Lock guards the three texts together. Reach them through StoreProcessText and LoadProcessText,
// which hold it during the access.
struct TProcessTexts {
    std::mutex Lock;
    QString ConfigurationHost;
    QString SecurityToken;
    QString TenantGuid;
};

TProcessTexts& ProcessTexts() {
    // Created on the first call, and C++ guarantees that concurrent first calls construct it only
    // once. This also makes it usable while other static objects are still being initialised.
    static TProcessTexts texts;
    return texts;
}

// The member pointer chooses the text to write, so the locking is written once for the three
// fields.
void StoreProcessText(QString TProcessTexts::*aField, const QString& aValue) {
    TProcessTexts& texts = ProcessTexts();
    const std::lock_guard<std::mutex> lock(texts.Lock);
    texts.*aField = aValue;
}

// Returns a copy, which is made before the lock is released. Handing out a reference instead would
// let the caller read the text while another thread replaces it.
QString LoadProcessText(QString TProcessTexts::*aField) {
    TProcessTexts& texts = ProcessTexts();
    const std::lock_guard<std::mutex> lock(texts.Lock);
    return texts.*aField;
}

} // namespace

// ---- Text tables -------------------------------------------------------------------------------------------

const QStringList& ReplicatorScriptTypeNames() {
    // Positions in these name tables are enum values: TextAt uses them to find a name, and the
    // FromName functions cast a found position back to the enum. Inserting or moving an entry
    // changes both directions and has to go together with the enum.
    static const QStringList names{"ServerCSD", "CSD", "FindApplication", "OpenApplication", "OpenWebPage", ""};
    return names;
}

const QStringList& DatasourceFieldTypeNames() {
    static const QStringList names{"Phone number", "Name",        "Email", "Address",      "City",
                                   "Country",      "Destination", "Uri",   "Organization", "Custom field"};
    return names;
}

const QStringList& ApplicationNames() {
    static const QStringList names{"Client", "QuorvaneConfigurationTool", "CRMConnector", ""};
    return names;
}

const QStringList& ReplicatorInfoUpdateNames() {
    static const QStringList names{
        "All",     "ApplicationName",     "ClientNotification", "Enabled",       "NumberSettings",
        "Scripts", "SynchronizationInfo", "Synchronize",        "ReplicatorName"};
    return names;
}

const QStringList& LogTypeNames() {
    static const QStringList names{"[OL]",   "[VI]", "[SE]",   "[SC]",     "[PL]",   "[MK]",
                                   "[PIPE]", "[DS]", "[ZARN]", "[CLIENT]", "[QUIB]", "[OT]"};
    return names;
}

QString ScriptTypeToName(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType) {
    return TextAt(ReplicatorScriptTypeNames(), aType);
}

QString FieldTypeToName(TQuorvane2014CommunicationDatasourceFieldTypeEnum aType) {
    return TextAt(DatasourceFieldTypeNames(), aType);
}

QString ApplicationToName(TQuorvane2014CommunicationApplicationEnum aApplication) {
    return TextAt(ApplicationNames(), aApplication);
}

QString ReplicatorInfoUpdateToName(TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdate) {
    return TextAt(ReplicatorInfoUpdateNames(), aUpdate);
}

QString LogTypeToName(TQuorvane2014CommunicationLogTypeEnum aType) {
    return TextAt(LogTypeNames(), aType);
}

// Returns the first position whose text matches without regard to ASCII case: "email" gives 2 in
// the datasource field names. aDefault is returned unchecked, so it need not be a valid position.
int IndexOfTextInArray(const QString& aText, const QStringList& aArray, int aDefault) {
    for (int i = 0; i < aArray.size(); ++i)
        if (SameTextIgnoringAsciiCase(aText, aArray.at(i)))
            return i;
    return aDefault;
}

// An unknown name is not reported as an error but becomes the None type, so a caller cannot tell
// the two apart.
TQuorvane2014CommunicationReplicatorScriptTypeEnum ScriptTypeFromName(const QString& aName) {
    return static_cast<TQuorvane2014CommunicationReplicatorScriptTypeEnum>(
        IndexOfTextInArray(aName, ReplicatorScriptTypeNames(), eQuorvane2014CommunicationReplicatorScriptTypeNone));
}

// A name missing from the table is taken as a custom field, since field names outside the fixed
// set are expected to reach this point as ordinary input.
TQuorvane2014CommunicationDatasourceFieldTypeEnum FieldTypeFromName(const QString& aName) {
    return static_cast<TQuorvane2014CommunicationDatasourceFieldTypeEnum>(IndexOfTextInArray(
        aName, DatasourceFieldTypeNames(), eQuorvane2014CommunicationDatasourceFieldTypeCustomField));
}

const QStringList& CallFieldIdentifiers() {
    static const QStringList identifiers{"Caller number", "Caller name",     "Device number",   "Device name",
                                         "Ddi number",    "Ddi name",        "CallRecordingId", "Last contact",
                                         "Start time",    "Application name"};
    return identifiers;
}

// ---- Initialisers --------------------------------------------------------------------------------------------
// The records' default member values are their initial states.

void InitScriptRecord(TQuorvane2014CommunicationReplicatorScriptRecord& aRecord) {
    // Assigning a fresh record replaces the earlier contents as a whole, so a record that was
    // already in use can be initialised again. The routines below work the same way.
    aRecord = {};
}
void InitKeystrokeRecord(TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aRecord) {
    aRecord = {};
}
void InitNotificationTemplateRecord(TQuorvane2014CommunicationNotificationTemplateRecord& aRecord) {
    aRecord = {};
}
void InitIntegrationBaseRecord(TQuorvane2014CommunicationIntegrationBaseRecord& aRecord) {
    aRecord = {};
}
void InitReplicatorInfoCommandRecord(TQuorvane2014CommunicationCommandReplicatorInfoRecord& aRecord) {
    aRecord = {};
}
void InitGetTokenCommandRecord(TQuorvane2014CommunicationCommandGetTokenRecord& aRecord) {
    aRecord = {};
}
void InitGetTokenResultRecord(TQuorvane2014CommunicationEventGetTokenResultRecord& aRecord) {
    aRecord = {};
}
void InitProductResultRecord(TQuorvane2014CommunicationEventProductResultRecord& aRecord) {
    aRecord = {};
}
void InitReplicatorInfoRecord(TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord) {
    aRecord = {};
}
void InitReplicatorListResultRecord(TQuorvane2014CommunicationEventReplicatorListResultRecord& aRecord) {
    aRecord = {};
}

// ---- Identifier-value routines ---------------------------------------------------------------------------------

QVariant GetIdentifierValue(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray,
                            const QString& aIdentifier, const QVariant& aDefault) {
    // Identifiers match exactly, case included, and the first match wins. aDefault stands in only
    // for a missing identifier: an entry that holds an empty variant is returned as that empty
    // variant.
    for (const auto& entry : aArray)
        if (entry.Identifier == aIdentifier)
            return entry.Value;
    return aDefault;
}

void SetIdentifierValue(TQuorvane2014CommunicationIdentifierValueRecordArray& aArray, const QString& aIdentifier,
                        const QVariant& aValue) {
    for (auto& entry : aArray)
        if (entry.Identifier == aIdentifier) {
            // Only the first match changes. Later duplicates stay as they are, and
            // GetIdentifierValue does not see them either, as it too stops at the first.
            entry.Value = aValue;
            return;
        }
    aArray.push_back({aIdentifier, aValue});
}

TQuorvane2014CommunicationIdentifierValueRecordArray
CopyIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSource) {
    return aSource;
}

bool SameIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aA,
                              const TQuorvane2014CommunicationIdentifierValueRecordArray& aB) {
    // Order does not matter, but both directions are needed because duplicates can hide a missing
    // identifier: {a=1, a=1} is found completely in {a=1, b=2} at equal size, and only the reverse
    // search notices b.
    return aA.size() == aB.size() && IdentifierValuesFoundIn(aA, aB) && IdentifierValuesFoundIn(aB, aA);
}

// Entries without an identifier, or whose value has no text form, are left out. "Ddi name" with
// the text Sales and "Enabled" with true give "Ddi name=Sales",Enabled=-1, where the first item is
// quoted for its space.
QString IdentifierValueArrayToCommaText(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray) {
    std::vector<std::pair<QString, QString>> assignments;
    for (const auto& entry : aArray) {
        QString value;
        if (!entry.Identifier.isEmpty() && CommaTextValue(entry.Value, value))
            assignments.emplace_back(entry.Identifier, value);
    }
    return NameValueListToCommaText(assignments);
}

// Keeps names unique without regard to case. With a=1 and b=2 in the list, assigning A=3 gives
// A=3, b=2: the position stays, but the new spelling is taken over. Assigning an empty value to b
// then removes it, and for an absent name an empty value does nothing.
void AssignNameValue(std::vector<std::pair<QString, QString>>& aItems, const QString& aName, const QString& aValue) {
    const auto found = std::find_if(aItems.begin(), aItems.end(), [&](const auto& aItem) {
        return aItem.first.compare(aName, Qt::CaseInsensitive) == 0;
    });
    if (aValue.isEmpty()) {
        if (found != aItems.end())
            aItems.erase(found);
    } else if (found != aItems.end()) {
        *found = {aName, aValue};
    } else {
        aItems.emplace_back(aName, aValue);
    }
}

QString NameValueListToCommaText(const std::vector<std::pair<QString, QString>>& aAssignments) {
    std::vector<std::pair<QString, QString>> items;
    // Assignments are replayed in order, so the last one for a name decides, and an empty one
    // removes what came before it.
    for (const auto& [name, value] : aAssignments)
        AssignNameValue(items, name, value);
    QStringList lines;
    for (const auto& [name, value] : items)
        lines.append(name + QLatin1Char('=') + value);
    return StringsToCommaText(lines);
}

// Quotes an item only when it holds a comma, a quote, or a space or control character, since
// CommaTextToStrings would otherwise split it or misread it. Inner quotes are doubled: say "hi"
// becomes "say ""hi""".
QString StringsToCommaText(const QStringList& aItems) {
    QStringList quoted;
    for (const QString& item : aItems) {
        const bool needsQuotes = std::any_of(item.begin(), item.end(), [](QChar aChar) {
            return aChar.unicode() <= u' ' || aChar == QLatin1Char(',') || aChar == QLatin1Char('"');
        });
        if (needsQuotes)
            quoted.append(QLatin1Char('"') + QString(item).replace(QLatin1String("\""), QLatin1String("\"\"")) +
                          QLatin1Char('"'));
        else
            quoted.append(item);
    }
    return quoted.join(QLatin1Char(','));
}

// Commas and runs of blanks both separate items, blanks being the characters up to the space. The
// text a b,"c,d", gives four items: a, then b, then c,d and an empty one for the closing comma.
QStringList CommaTextToStrings(const QString& aText) {
    // The bounds test makes the end of the text count as not blank, which is what stops the
    // skipping loops there.
    const auto isBlank = [&](qsizetype aIndex) { return aIndex < aText.size() && aText.at(aIndex).unicode() <= u' '; };
    QStringList items;
    qsizetype index = 0;
    while (isBlank(index))
        ++index;
    while (index < aText.size()) {
        QString item;
        if (aText.at(index) == QLatin1Char('"')) {
            // Starts behind the opening quote. A doubled quote adds one quote to the item and a
            // single one ends it; if the closing quote is absent, the item runs to the end of the
            // text.
            for (++index; index < aText.size(); ++index) {
                if (aText.at(index) != QLatin1Char('"')) {
                    item.append(aText.at(index));
                } else if (index + 1 < aText.size() && aText.at(index + 1) == QLatin1Char('"')) {
                    item.append(QLatin1Char('"'));
                    ++index;
                } else {
                    // The break bypasses the loop's own increment, so the closing quote has to be
                    // stepped over here; otherwise it would be read as the start of another item.
                    ++index;
                    break;
                }
            }
        } else {
            const qsizetype start = index;
            // A quote inside an unquoted item is an ordinary character. The item can be empty only
            // when index already stands on a comma, and that comma is consumed below, so the outer
            // loop still advances: a,,b gives a, an empty item and b.
            while (index < aText.size() && !isBlank(index) && aText.at(index) != QLatin1Char(','))
                ++index;
            item = aText.mid(start, index - start);
        }
        items.append(item);
        while (isBlank(index))
            ++index;
        if (index < aText.size() && aText.at(index) == QLatin1Char(',')) {
            // The outer loop ends once the last comma is passed, so the empty item behind it must
            // be added now. This applies only when the comma is the very last character; blanks
            // following it add no item.
            if (index + 1 == aText.size())
                items.append(QString());
            do
                ++index;
            while (isBlank(index));
        }
    }
    return items;
}

// ---- Variant values ------------------------------------------------------------------------------------------

TVariantKind VariantKind(const QVariant& aValue) {
    // Decides by the stored type, not by what the variant could be converted to, so the text "5"
    // is Text and not Whole. Types not listed, such as UInt, are Other and take no part in number
    // comparison or comma text.
    switch (aValue.metaType().id()) {
    // This is the type id of a default-constructed variant. A variant holding an empty QString is
    // Text instead.
    case QMetaType::UnknownType:
        return TVariantKind::Empty;
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return TVariantKind::Whole;
    case QMetaType::Float:
        return TVariantKind::Single;
    case QMetaType::Double:
        return TVariantKind::Double;
    case QMetaType::Bool:
        return TVariantKind::Boolean;
    case QMetaType::QString:
        return TVariantKind::Text;
    default:
        return TVariantKind::Other;
    }
}

// Leaves aText unchanged when it returns false, which is also the answer for a Double: callers
// that want its text must format it themselves, as CommaTextValue does.
bool VariantWholeNumberText(const QVariant& aValue, QString& aText) {
    switch (VariantKind(aValue)) {
    case TVariantKind::Whole:
        aText = aValue.metaType().id() == QMetaType::ULongLong ? QString::number(aValue.value<quint64>())
                                                               : QString::number(aValue.value<qint64>());
        return true;
    // Under the default floating-point rounding mode 2.5 gives "2" and 3.5 gives "4".
    case TVariantKind::Single: {
        // Rounds half to even, as a variant conversion does.
        const double rounded = std::nearbyint(static_cast<double>(aValue.value<float>()));
        // Has to run before the cast to qint64, which is undefined for NaN, infinities and values
        // out of range. The test on the size also turns away -2^63.
        if (!std::isfinite(rounded) || std::fabs(rounded) >= cTwoPow63)
            return false;
        aText = QString::number(static_cast<qint64>(rounded));
        return true;
    }
    default:
        return false;
    }
}

// Empty equals only Empty, and Boolean equals only Boolean. Numbers compare by value across their
// types, and a number also equals a text that parses to it.
bool SameVariantValue(const QVariant& aA, const QVariant& aB) {
    const TVariantKind kindA = VariantKind(aA);
    const TVariantKind kindB = VariantKind(aB);
    const auto isNumber = [](TVariantKind aKind) {
        return aKind == TVariantKind::Whole || aKind == TVariantKind::Single || aKind == TVariantKind::Double;
    };
    if (kindA == TVariantKind::Empty || kindB == TVariantKind::Empty)
        return kindA == kindB;
    // Two texts compare character by character even when both look like numbers. The relation is
    // therefore not transitive: 1 equals both "1" and "1.0", but these two texts differ from each
    // other.
    if (kindA == TVariantKind::Text && kindB == TVariantKind::Text)
        return aA.toString() == aB.toString();
    if (kindA == TVariantKind::Boolean && kindB == TVariantKind::Boolean)
        return aA.toBool() == aB.toBool();
    if (isNumber(kindA) && isNumber(kindB)) {
        TNumberValue numberA;
        TNumberValue numberB;
        return VariantNumber(aA, numberA) && VariantNumber(aB, numberB) && SameNumber(numberA, numberB);
    }
    if (isNumber(kindA) && kindB == TVariantKind::Text)
        return SameNumberAndText(aA, aB.toString());
    if (kindA == TVariantKind::Text && isNumber(kindB))
        return SameNumberAndText(aB, aA.toString());
    // What arrives here is a Boolean paired with a number or text, or a pair with an Other value;
    // such pairs count as different without looking at the contents.
    return false;
}

// ---- Copy routines --------------------------------------------------------------------------------------------
// Records hold value types only, so a copy never shares an array with its source.

TQuorvane2014CommunicationReplicatorScriptRecord
CopyScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aSource) {
    return aSource;
}

TQuorvane2014CommunicationReplicatorScriptRecordArray
CopyScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aSource) {
    return aSource;
}

TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray
CopyKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aSource) {
    return aSource;
}

TQuorvane2014CommunicationReplicatorDatasourceFieldRecord
CopyDatasourceFieldRecord(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aSource) {
    return aSource;
}

TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray
CopyDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aSource) {
    return aSource;
}

TQuorvane2014CommunicationNotificationTemplateRecord
CopyNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aSource) {
    return aSource;
}

// ---- Compare routines -----------------------------------------------------------------------------------------

bool SameScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aA,
                      const TQuorvane2014CommunicationReplicatorScriptRecord& aB) {
    // The order of CSDParams is ignored, while the parameter definitions and keystrokes must match
    // position by position. LastModified takes part, so two scripts with the same content but
    // different stamps differ. A field added to the record must be added here as well, or changes
    // to it go unnoticed.
    return aA.Name == aB.Name && aA.SubHeader == aB.SubHeader && aA.ScriptType == aB.ScriptType &&
           aA.ScriptSubType == aB.ScriptSubType && aA.XmlFile == aB.XmlFile && aA.Enabled == aB.Enabled &&
           aA.Primary == aB.Primary && aA.CSDFileName == aB.CSDFileName &&
           SameIdentifierValueArray(aA.CSDParams, aB.CSDParams) &&
           SameCSDFieldArray(aA.CSDParamDefinitions, aB.CSDParamDefinitions) &&
           aA.ApplicationCaption == aB.ApplicationCaption && aA.ApplicationExePath == aB.ApplicationExePath &&
           aA.ApplicationStartWhenNotActive == aB.ApplicationStartWhenNotActive &&
           aA.ApplicationArguments == aB.ApplicationArguments && aA.WebPage == aB.WebPage &&
           SameKeystrokeArray(aA.KeyStrokes, aB.KeyStrokes) && aA.AutoExecute == aB.AutoExecute &&
           aA.LastModified == aB.LastModified;
}

bool SameScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aA,
                     const TQuorvane2014CommunicationReplicatorScriptRecordArray& aB) {
    // Scripts are compared in order, so moving one within the array makes the arrays different.
    return SameArray(aA, aB, SameScriptRecord);
}

bool SameKeystrokeRecord(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aA,
                         const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aB) {
    return aA.Modifiers == aB.Modifiers && aA.VirtualKey == aB.VirtualKey && aA.ExtraValue == aB.ExtraValue;
}

bool SameKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aA,
                        const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aB) {
    return SameArray(aA, aB, SameKeystrokeRecord);
}

bool SameCSDFieldRecord(const TQuorvane2014CommunicationScriptCSDFieldRecord& aA,
                        const TQuorvane2014CommunicationScriptCSDFieldRecord& aB) {
    // The default value goes through SameVariantValue, so a default of 5 equals a default of "5",
    // while the remaining fields must match exactly.
    return aA.Identifier == aB.Identifier && SameVariantValue(aA.DefaultValue, aB.DefaultValue) &&
           aA.ValueType == aB.ValueType && aA.PresentationType == aB.PresentationType && aA.Options == aB.Options;
}

bool SameCSDFieldArray(const TQuorvane2014CommunicationScriptCSDFieldRecordArray& aA,
                       const TQuorvane2014CommunicationScriptCSDFieldRecordArray& aB) {
    return SameArray(aA, aB, SameCSDFieldRecord);
}

bool SameDatasourceFieldRecord(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aA,
                               const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aB) {
    return aA.FieldLabel == aB.FieldLabel && aA.Identifier == aB.Identifier && aA.FieldType == aB.FieldType &&
           aA.FieldDefinition == aB.FieldDefinition;
}

bool SameDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aA,
                              const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aB) {
    return SameArray(aA, aB, SameDatasourceFieldRecord);
}

bool SameNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aA,
                                    const TQuorvane2014CommunicationNotificationTemplateRecord& aB) {
    return aA.Header == aB.Header && aA.Body == aB.Body;
}

// ---- Date-times and log records -------------------------------------------------------------------------------

double DateTimeToDays(const QDateTime& aDateTime) {
    // Whole days since 1899-12-30 plus the time of day as a fraction: 1900-01-01 06:00 gives 2 +
    // 21600000 / 86400000 = 2.25. Date and time are taken as the date-time shows them, without a
    // time zone conversion.
    return static_cast<double>(QDate(1899, 12, 30).daysTo(aDateTime.date())) +
           aDateTime.time().msecsSinceStartOfDay() / 86400000.0;
}

// Writes year-month-day and time with leading zeros, or returns an empty text for a value that is
// not finite or falls outside the years 1 to 9999.
QString FormatCloudDateTime(double aDateTime) {
    // Years 1 to 9999 lie well inside this bound; it keeps the millisecond count exact.
    if (!std::isfinite(aDateTime) || std::fabs(aDateTime) > 3.0e6)
        return {};
    // Rounded to the millisecond first, then split: the day truncated, the time of day from the fraction's size.
    const qint64 msecs = std::llround(aDateTime * cMSecsPerDay);
    // Integer division truncates toward zero. 2.25 is 194400000 ms, which gives day 2, 1900-01-01;
    // -1.25 is -108000000 ms, which gives day -1, 1899-12-29.
    const QDate date = QDate::fromJulianDay(cDateTimeBaseJulianDay + msecs / cMSecsPerDay);
    // Taking the absolute value first makes the remainder positive on both sides of day 0: 2.25
    // and -1.25 both leave 21600000 ms, or 06:00:00. Milliseconds are cut off, not rounded, so the
    // seconds cannot carry into the next minute.
    const qint64 timeOfDay = std::llabs(msecs) % cMSecsPerDay / 1000;
    // Still needed after the first bound, which lets some days past 9999-12-31 through (that date
    // is day 2958465). A year of five digits would not match the four digits TryParseCloudDateTime
    // expects.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return {};
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(),
                             static_cast<int>(timeOfDay / 3600), static_cast<int>(timeOfDay / 60 % 60),
                             static_cast<int>(timeOfDay % 60));
}

// Accepts a date alone or a date with a complete time; month, day and time parts may have one
// digit. On failure aDateTime keeps its previous value.
bool TryParseCloudDateTime(const QString& aText, double& aDateTime) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})(?: ([0-9]{1,2}):([0-9]{1,2}):([0-9]{1,2}))?$"));
    const QRegularExpressionMatch match = pattern.match(aText);
    if (!match.hasMatch())
        return false;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    // Without a time part these groups are empty, and toInt then gives 0, so a date alone means
    // midnight.
    const int hours = match.captured(4).toInt();
    const int minutes = match.captured(5).toInt();
    const int seconds = match.captured(6).toInt();
    // The pattern checks digits only. This rejects impossible dates such as 2014-02-30 as well as
    // an hour 24 or a second 60.
    if (!date.isValid() || date.year() < 1 || hours > 23 || minutes > 59 || seconds > 59)
        return false;
    const double days = static_cast<double>(date.toJulianDay() - cDateTimeBaseJulianDay);
    // Dividing by a real number keeps the fraction: 06:00:00 is 21600 / 86400.0 = 0.25. For
    // 1899-12-29 days is -1 and the result -1.25, the value FormatCloudDateTime turns back into
    // the same date and time.
    const double time = (hours * 3600 + minutes * 60 + seconds) / 86400.0;
    // Before day 0 the time of day counts away from zero, as the day does.
    aDateTime = days < 0 ? days - time : days + time;
    return true;
}

TQuorvane2014CommunicationCommandLogRecord MakeLogCommandRecord(const QString& aUserGuid, const QString& aTenantGuid,
                                                                const QString& aEmail, double aTime,
                                                                TQuorvane2014CommunicationLogTypeEnum aLogType,
                                                                const QString& aMessage) {
    TQuorvane2014CommunicationCommandLogRecord record;
    record.UserGuid = aUserGuid;
    // A time that cannot be formatted leaves this text empty; the record is still built and
    // returned, so a caller who needs the time must check it.
    record.ClientTime = FormatCloudDateTime(aTime);
    record.Email = aEmail;
    record.TenantGuid = aTenantGuid;
    record.MessageType = aLogType;
    record.Message = aMessage;
    return record;
}

// ---- Process-wide texts -----------------------------------------------------------------------------------------

void SetConfigurationHost(const QString& aHost) {
    // Replaces the text for the whole process, and later calls of the getter in any thread see the
    // new one. The other two setters work alike.
    StoreProcessText(&TProcessTexts::ConfigurationHost, aHost);
}
QString GetConfigurationHost() {
    // Empty until a host has been set. The caller owns the returned copy, which does not follow
    // later changes.
    return LoadProcessText(&TProcessTexts::ConfigurationHost);
}
void SetSecurityToken(const QString& aToken) {
    StoreProcessText(&TProcessTexts::SecurityToken, aToken);
}
QString GetSecurityToken() {
    return LoadProcessText(&TProcessTexts::SecurityToken);
}
void SetTenantGuid(const QString& aTenantGuid) {
    StoreProcessText(&TProcessTexts::TenantGuid, aTenantGuid);
}
QString GetTenantGuid() {
    return LoadProcessText(&TProcessTexts::TenantGuid);
}

// Each setter locks and unlocks on its own, so another thread may briefly see some texts cleared
// and others not. These calls must not be wrapped in a lock on the same mutex, because std::mutex
// cannot be taken twice by one thread.
void ClearCommunicationProcessTexts() {
    SetConfigurationHost({});
    SetSecurityToken({});
    SetTenantGuid({});
}
