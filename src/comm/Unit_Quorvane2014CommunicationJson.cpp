/*
 * Converts the records exchanged with the cloud to JSON text and back, by way of a TJsonValue
 * tree. Going out, a command function builds an object with the WriteJson helpers and the nested
 * record writers, then turns the tree into text. Coming in, the UTF-8 text is parsed, must be a
 * JSON object, and is read member by member into a record that was initialised first, so a missing
 * or mistyped member yields a default instead of an error. Writers omit members that equal their
 * default, so a writer and its reader have to agree on it. The one piece of shared state is the
 * date-time display format, guarded by a mutex and switched by the first date-time text read.
 */
#include "Unit_Quorvane2014CommunicationJson.h"

#include <cmath>
#include <mutex>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// 2^63, which a double holds exactly. The largest qint64, 2^63 - 1, has no exact double, so the
// range check in ReadJsonInteger uses this value as an exclusive upper bound.
constexpr double cTwoPow63 = 9223372036854775808.0;

// A reader's whole number that must also fit the field's type; else the default.
template <typename T> T ReadJsonWhole(const TJsonValue& aObject, const QString& aKey, T aDefault) {
    // The value is read at 64 bits first and narrowed only after the range test, so it cannot
    // wrap. For quint32, -1 and 4294967296 both give the default, not 4294967295 and 0.
    const qint64 value = ReadJsonInteger(aObject, aKey, aDefault);
    return std::in_range<T>(value) ? static_cast<T>(value) : aDefault;
}

// Valid JSON is not enough: a top-level array, string or number is refused as well. aObject is to
// be used only when the result is true.
bool ParseJsonObject(const QByteArray& aUtf8, TJsonValue& aObject) {
    return JsonParse(aUtf8, aObject) && aObject.IsObject();
}

// A message that must be one JSON object: aRead fills the initial record from it; any other text leaves the
// record initial.
template <typename TRecord, typename TRead>
TRecord ReadObjectMessage(const QByteArray& aUtf8, void (*aInit)(TRecord&), TRead aRead) {
    // The record is initialised before parsing, so the failing path returns a fully set record
    // too. The caller gets no sign of the failure from here; ReadReplicatorList reports it through
    // its own flag.
    TRecord record;
    aInit(record);
    TJsonValue object;
    if (ParseJsonObject(aUtf8, object))
        aRead(object, record);
    return record;
}

// Gives one record per element, in array order, and an empty list for nullptr or a value that is
// no array. Elements are not filtered by kind, so aRead receives whatever the array holds and the
// record count equals the element count.
template <typename TRecord, typename TRead>
std::vector<TRecord> ReadEachElement(const TJsonValue* aArray, TRead aRead) {
    std::vector<TRecord> records;
    if (aArray == nullptr || !aArray->IsArray())
        return records;
    records.reserve(aArray->Items().size());
    for (const TJsonValue& element : aArray->Items())
        records.push_back(aRead(element));
    return records;
}

// Keeps the order of aRecords. An empty list gives an empty array, not a missing value, so a
// member built from it is still present in the message.
template <typename TArray, typename TWrite> TJsonValue WriteEachElement(const TArray& aRecords, TWrite aWrite) {
    TJsonValue array = TJsonValue::MakeArray();
    for (const auto& record : aRecords)
        array.Append(aWrite(record));
    return array;
}

// The display format with what protects it: Lock guards each access to Format, and Switched lets
// the change to the cloud's form happen once per process.
struct TDisplayFormatState {
    std::mutex Lock;
    std::once_flag Switched;
    TDateTimeDisplayFormat Format;
};

TDisplayFormatState& DisplayFormatState() {
    // A function-local static is built on first use, and C++ makes that construction thread-safe,
    // so the state is ready even for a call made during static initialisation elsewhere.
    static TDisplayFormatState state;
    return state;
}

// Cheap to call before each date-time reading: after the first run call_once returns at once.
// Threads that arrive during the first run wait for it, so on return the cloud's format is in
// place for every caller.
void SwitchToCloudDateTimeDisplayFormat() {
    TDisplayFormatState& state = DisplayFormatState();
    std::call_once(state.Switched, [&state] {
        // call_once orders only the threads that pass through it. GetDateTimeDisplayFormat reads
        // Format without touching the flag, so the four strings must also be replaced under the
        // mutex or a reader could see half of them changed.
        const std::lock_guard<std::mutex> lock(state.Lock);
        state.Format = {u"yyyy-mm-dd"_s, u"-"_s, u"hh:nn:ss"_s, u":"_s};
    });
}

// The settings of an integration; the update request carries neither "TimeZone" nor "CloudSync".
TJsonValue WriteIntegrationSettings(const TQuorvane2014CommunicationIntegrationBaseRecord& aSettings,
                                    bool aWithTimeZoneAndCloudSync) {
    // Texts and Booleans at their default are omitted, but the nested objects and arrays are added
    // even when empty. Settings with nothing filled in therefore still carry "NumberSettings",
    // "NotificationTemplate", "Scripts" and the other containers.
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, u"IntegrationGuid"_s, aSettings.IntegrationGuid, {});
    WriteJsonString(object, u"ApplicationName"_s, aSettings.ApplicationName, {});
    object.Add(u"NumberSettings"_s, WriteIdentifierValueArray(aSettings.NumberSettings));
    object.Add(u"NotificationTemplate"_s, WriteNotificationTemplateRecord(aSettings.NotificationTemplate));
    WriteJsonString(object, u"DatasourceType"_s, aSettings.DatasourceType, {});
    object.Add(u"DatasourceFields"_s, WriteDatasourceFieldArray(aSettings.DatasourceFields));
    object.Add(u"DatasourceSettings"_s, WriteIdentifierValueArray(aSettings.DatasourceSettings));
    object.Add(u"Scripts"_s, WriteScriptArray(aSettings.Scripts));
    object.Add(u"WizardSettings"_s, WriteIdentifierValueArray(aSettings.WizardSettings));
    WriteJsonString(object, u"AutoUpdateFlags"_s, aSettings.AutoUpdateFlags, {});
    WriteJsonBoolean(object, u"Enabled"_s, aSettings.Enabled, false);
    // IntegrationCreateCommandToJson passes true and IntegrationUpdateCommandToJson passes false.
    // Even with true, an empty time zone and a CloudSync of false are left out by the helpers.
    if (aWithTimeZoneAndCloudSync) {
        WriteJsonString(object, u"TimeZone"_s, aSettings.TimeZone, {});
        WriteJsonBoolean(object, u"CloudSync"_s, aSettings.CloudSync, false);
    }
    return object;
}

// The list reply and the create reply differ only in how their date-times are written.
TQuorvane2014CommunicationEventReplicatorListResultRecord ReadReplicatorList(const QByteArray& aUtf8,
                                                                             bool aDateTimesAsNumbers, bool* aReadable) {
    // Picks the notation for all date-times of one reply, with 0 for a missing or unreadable one.
    // Only the chosen branch runs, so a reply with numeric date-times does not switch the display
    // format.
    const auto readDateTime = [aDateTimesAsNumbers](const TJsonValue& aObject, const QString& aKey) {
        return aDateTimesAsNumbers ? ReadJsonDouble(aObject, aKey, 0) : ReadJsonDateTimeText(aObject, aKey, 0);
    };
    // Reads one element of "InfoRecords". It borrows readDateTime by reference, which holds
    // because the lambda is used only while ReadReplicatorList is still running.
    const auto readInfo = [&readDateTime](const TJsonValue& aObject) {
        TQuorvane2014CommunicationEventReplicatorInfoRecord info;
        InitReplicatorInfoRecord(info);
        info.ReplicatorId = ReadJsonString(aObject, u"ReplicatorId"_s, {});
        // The id may come under either name. "IntegrationGuid" is consulted when "ReplicatorId" is
        // missing, is not a string or is an empty string; a non-empty "ReplicatorId" wins when
        // both are present.
        if (info.ReplicatorId.isEmpty())
            info.ReplicatorId = ReadJsonString(aObject, u"IntegrationGuid"_s, {});
        info.ApplicationName = ReadJsonString(aObject, u"ApplicationName"_s, {});
        info.Enabled = ReadJsonBoolean(aObject, u"Enabled"_s, false);
        info.AutoUpdateFlags = ReadJsonString(aObject, u"AutoUpdateFlags"_s, {});
        info.NumberSettings = ReadIdentifierValueArray(aObject.Find(u"NumberSettings"_s));
        info.NotificationTemplate = ReadNotificationTemplateRecord(aObject.Find(u"NotificationTemplate"_s));
        info.DatasourceType = ReadJsonString(aObject, u"DatasourceType"_s, {});
        info.DatasourceFields = ReadDatasourceFieldArray(aObject.Find(u"DatasourceFields"_s));
        info.DatasourceSettings = ReadIdentifierValueArray(aObject.Find(u"DatasourceSettings"_s));
        info.Scripts = ReadScriptArray(aObject.Find(u"Scripts"_s));
        info.WizardSettings = ReadIdentifierValueArray(aObject.Find(u"WizardSettings"_s));
        info.TimeZone = ReadJsonString(aObject, u"TimeZone"_s, {});
        info.CloudSync = ReadJsonBoolean(aObject, u"CloudSync"_s, false);
        info.LastUpdateRemark = ReadJsonString(aObject, u"LastUpdateRemark"_s, {});
        info.LastUpdateStarted = readDateTime(aObject, u"LastUpdateStarted"_s);
        info.LastUpdateFinished = readDateTime(aObject, u"LastUpdateFinished"_s);
        info.NextUpdate = readDateTime(aObject, u"NextUpdate"_s);
        info.SynchronizedTimeStamp = readDateTime(aObject, u"SynchronizedTimeStamp"_s);
        // Narrowed to int by range test: a count of 3000000000 reads as 0 and not as a negative
        // number.
        info.RecordCount = ReadJsonWhole<int>(aObject, u"RecordCount"_s, 0);
        info.ProgressUrl = ReadJsonString(aObject, u"ProgressUrl"_s, {});
        info.CreatorComputerName = ReadJsonString(aObject, u"CreatorComputerName"_s, {});
        info.CreatorWindowsUserName = ReadJsonString(aObject, u"CreatorWindowsUserName"_s, {});
        info.AutoUpdateDelta = ReadJsonBoolean(aObject, u"AutoUpdateDelta"_s, false);
        return info;
    };

    // Cleared before parsing because the lambda below does not run for text that is no JSON
    // object; without this the caller's flag would keep its old value.
    if (aReadable != nullptr)
        *aReadable = false;
    return ReadObjectMessage(aUtf8, InitReplicatorListResultRecord, [&](const TJsonValue& aObject, auto& aResult) {
        // Readable means that "InfoRecords" is an array, even an empty one, which lets the caller
        // tell "no replicators" from "not a list". For an object without that array the flag stays
        // false and the list is empty, yet "ServerTime" is still read.
        const TJsonValue* records = aObject.Find(u"InfoRecords"_s);
        if (aReadable != nullptr)
            *aReadable = records != nullptr && records->IsArray();
        aResult.InfoRecords = ReadEachElement<TQuorvane2014CommunicationEventReplicatorInfoRecord>(records, readInfo);
        aResult.ServerTime = readDateTime(aObject, u"ServerTime"_s);
    });
}

} // namespace

// ---- Text form -------------------------------------------------------------------------------------------------

QString JsonObjectToText(const TJsonValue& aObject) {
    // The kind of aObject is not checked: this function and JsonArrayToText hand the value on in
    // the same way, and the name only states what the caller passes.
    return JsonToText(aObject);
}

QString JsonArrayToText(const TJsonValue& aArray) {
    return JsonToText(aArray);
}

QString JsonElementText(const TJsonValue& aValue) {
    switch (aValue.GetKind()) {
    case TJsonValue::Kind::String:
    case TJsonValue::Kind::Number:
        return aValue.Text();
    case TJsonValue::Kind::True:
        return u"true"_s;
    case TJsonValue::Kind::False:
        return u"false"_s;
    case TJsonValue::Kind::Null:
        return u"null"_s;
    // Arrays and objects end here. Their empty text is the same as that of an empty string, so a
    // caller that must tell them apart has to look at the kind.
    default:
        return {};
    }
}

// ---- Member helpers ----------------------------------------------------------------------------------------------

QString ReadJsonString(const TJsonValue& aObject, const QString& aKey, const QString& aDefault) {
    // No conversion takes place: a number, Boolean or null under this name gives aDefault. A
    // member that is present as an empty string gives the empty string, not aDefault.
    const TJsonValue* member = aObject.Find(aKey);
    return member != nullptr && member->IsString() ? member->Text() : aDefault;
}

qint64 ReadJsonInteger(const TJsonValue& aObject, const QString& aKey, qint64 aDefault) {
    const TJsonValue* member = aObject.Find(aKey);
    if (member == nullptr || !member->IsNumber())
        return aDefault;
    bool ok = false;
    // Tried before the double route because a double holds whole numbers exactly only up to 2^53.
    // Read as a double, 9007199254740993 would come back as 9007199254740992.
    const qint64 whole = member->Text().toLongLong(&ok);
    if (ok)
        return whole;
    // Written with a fraction or an exponent: whole only when the value has no fraction.
    const double value = member->Text().toDouble(&ok);
    // "1.5e3" passes as 1500, while "1.5" fails the trunc test. 9223372036854775808 overflows
    // toLongLong, arrives here as exactly 2^63 and is refused by the upper bound. The range must
    // be tested before the cast, since casting an out-of-range double to an integer is undefined
    // behaviour.
    if (!ok || !std::isfinite(value) || value != std::trunc(value) || value < -cTwoPow63 || value >= cTwoPow63)
        return aDefault;
    return static_cast<qint64>(value);
}

double ReadJsonDouble(const TJsonValue& aObject, const QString& aKey, double aDefault) {
    const TJsonValue* member = aObject.Find(aKey);
    if (member == nullptr || !member->IsNumber())
        return aDefault;
    bool ok = false;
    const double value = member->Text().toDouble(&ok);
    // Digits that do not fit a double, such as 1e999, give aDefault, so no infinity reaches the
    // records.
    return ok && std::isfinite(value) ? value : aDefault;
}

bool ReadJsonBoolean(const TJsonValue& aObject, const QString& aKey, bool aDefault) {
    const TJsonValue* member = aObject.Find(aKey);
    // Strict about the type: the number 1 and the string "true" both give aDefault.
    return member != nullptr && member->IsBoolean() ? member->AsBoolean() : aDefault;
}

double ReadJsonDateTimeText(const TJsonValue& aObject, const QString& aKey, double aDefault) {
    // Runs before the member is looked up, so a missing or malformed date-time switches the
    // display format as well.
    SwitchToCloudDateTimeDisplayFormat();
    const TJsonValue* member = aObject.Find(aKey);
    double value = 0;
    // The tests run left to right and value counts only when parsing succeeded, so whatever a
    // failed parse leaves in it is not returned.
    return member != nullptr && member->IsString() && TryParseCloudDateTime(member->Text(), value) ? value : aDefault;
}

QString ReadJsonStringArray(const TJsonValue& aObject, const QString& aKey, const QString& aDefault) {
    const TJsonValue* member = aObject.Find(aKey);
    if (member == nullptr || !member->IsArray())
        return aDefault;
    // Elements that are not strings are skipped, not converted: ["a", 5, "b"] yields the two texts
    // a and b. An array without strings gives the comma text of an empty list, not aDefault.
    QStringList texts;
    for (const TJsonValue& element : member->Items())
        if (element.IsString())
            texts.append(element.Text());
    return StringsToCommaText(texts);
}

// Hands out the pointer obtained from Find without copying the member, so it should be used only
// while aObject exists and is left unchanged.
const TJsonValue* ReadJsonObject(const TJsonValue& aObject, const QString& aKey) {
    const TJsonValue* member = aObject.Find(aKey);
    return member != nullptr && member->IsObject() ? member : nullptr;
}

// A value equal to aDefault is left out, so the reader must use the same default to get it back.
// QString compares null and empty as equal, so a default of {} omits both.
void WriteJsonString(TJsonValue& aObject, const QString& aKey, const QString& aValue, const QString& aDefault) {
    if (aValue != aDefault)
        aObject.Add(aKey, TJsonValue::MakeString(aValue));
}

void WriteJsonInteger(TJsonValue& aObject, const QString& aKey, qint64 aValue, qint64 aDefault) {
    if (aValue != aDefault)
        aObject.Add(aKey, TJsonValue::MakeInteger(aValue));
}

void WriteJsonDouble(TJsonValue& aObject, const QString& aKey, double aValue, double aDefault) {
    // The finite test cannot be left to the comparison: NaN differs from every value, the default
    // included, and would otherwise be added.
    if (std::isfinite(aValue) && aValue != aDefault)
        aObject.Add(aKey, TJsonValue::MakeDouble(aValue));
}

// The default decides which of the two values appears. With false only true is written; with true,
// as for "Enabled" in WriteScriptRecord, only false is.
void WriteJsonBoolean(TJsonValue& aObject, const QString& aKey, bool aValue, bool aDefault) {
    if (aValue != aDefault)
        aObject.Add(aKey, TJsonValue::MakeBoolean(aValue));
}

// ---- Date-time display format ---------------------------------------------------------------------------------

TDateTimeDisplayFormat GetDateTimeDisplayFormat() {
    TDisplayFormatState& state = DisplayFormatState();
    // The lock is held until the returned copy has been made, so the caller gets four strings that
    // belong together and can use them without locking.
    const std::lock_guard<std::mutex> lock(state.Lock);
    return state.Format;
}

// ---- Record converters ----------------------------------------------------------------------------------------

QString IdentifierValueArrayToJson(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray) {
    // Despite the name, the text is a JSON object: each identifier is a member name with its value
    // beside it, as in {"Line":"5"}.
    return JsonObjectToText(WriteIdentifierValueArray(aArray));
}

TQuorvane2014CommunicationIdentifierValueRecordArray IdentifierValueArrayFromJson(const QByteArray& aUtf8) {
    TJsonValue object;
    // Text that is no JSON object gives an empty list, the same result as for {}.
    return ParseJsonObject(aUtf8, object) ? ReadIdentifierValueArray(&object)
                                          : TQuorvane2014CommunicationIdentifierValueRecordArray{};
}

// Each entry becomes a member whose JSON type follows the kind of its variant. Zero numbers and
// empty texts are dropped but Booleans are kept: A = 0, B = false, C = "x" becomes
// {"B":false,"C":"x"}. A reader therefore cannot tell an omitted zero from an entry that was never
// there.
TJsonValue WriteIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray) {
    TJsonValue object = TJsonValue::MakeObject();
    for (const auto& entry : aArray) {
        switch (VariantKind(entry.Value)) {
        case TVariantKind::Whole:
        case TVariantKind::Single: {
            // The exact whole number: a value beyond 32 bits is kept rather than wrapped.
            QString text;
            // The digits are placed in the JSON as text, with no detour through a narrower number:
            // 5000000000 stays 5000000000. An entry that has no whole-number text is left out,
            // like a zero.
            if (VariantWholeNumberText(entry.Value, text) && text != "0"_L1)
                object.Add(entry.Identifier, TJsonValue::MakeNumberText(text));
            break;
        }
        case TVariantKind::Double:
            WriteJsonDouble(object, entry.Identifier, entry.Value.toDouble(), 0);
            break;
        case TVariantKind::Boolean:
            // Added directly and not through WriteJsonBoolean, which would drop false.
            object.Add(entry.Identifier, TJsonValue::MakeBoolean(entry.Value.toBool()));
            break;
        case TVariantKind::Text:
            WriteJsonString(object, entry.Identifier, entry.Value.toString(), {});
            break;
        // A variant of any other kind has no JSON form here, and its entry is left out with its
        // identifier.
        default:
            break;
        }
    }
    return object;
}

// The inverse of WriteIdentifierValueArray in names and order, but not in types: Booleans stay
// Booleans while numbers become texts, so 5 comes back as "5". Callers must convert such an entry
// before calculating with it.
TQuorvane2014CommunicationIdentifierValueRecordArray ReadIdentifierValueArray(const TJsonValue* aObject) {
    TQuorvane2014CommunicationIdentifierValueRecordArray entries;
    if (aObject == nullptr || !aObject->IsObject())
        return entries;
    entries.reserve(aObject->Items().size());
    // Names and values are two parallel lists of the object, so one index has to address both.
    for (std::size_t i = 0; i < aObject->Items().size(); ++i) {
        const TJsonValue& value = aObject->Items()[i];
        // A null, an array or an object ends as an empty text. The entry is still added, so its
        // identifier is not lost.
        QVariant entryValue;
        if (value.IsBoolean())
            entryValue = value.AsBoolean();
        else if (value.IsString() || value.IsNumber())
            entryValue = value.Text();
        else
            entryValue = QString();
        entries.push_back({aObject->Names()[i], entryValue});
    }
    return entries;
}

TJsonValue WriteDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields) {
    // A field with nothing filled in becomes {} and keeps its place, so positions in the array
    // match positions in aFields.
    return WriteEachElement(aFields, [](const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aField) {
        TJsonValue object = TJsonValue::MakeObject();
        WriteJsonString(object, u"FieldLabel"_s, aField.FieldLabel, {});
        WriteJsonString(object, u"Identifier"_s, aField.Identifier, {});
        WriteJsonString(object, u"FieldType"_s, aField.FieldType, {});
        WriteJsonString(object, u"FieldDefinition"_s, aField.FieldDefinition, {});
        WriteJsonString(object, u"DefaultTestValue"_s, aField.DefaultTestValue, {});
        WriteJsonBoolean(object, u"Disabled"_s, aField.Disabled, false);
        return object;
    });
}

TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray ReadDatasourceFieldArray(const TJsonValue* aArray) {
    return ReadEachElement<TQuorvane2014CommunicationReplicatorDatasourceFieldRecord>(
        aArray, [](const TJsonValue& aObject) {
            // There is no Init call for this record. Instead each field that
            // WriteDatasourceFieldArray writes is assigned below, with the default the writer
            // leaves out.
            TQuorvane2014CommunicationReplicatorDatasourceFieldRecord field;
            field.FieldLabel = ReadJsonString(aObject, u"FieldLabel"_s, {});
            field.Identifier = ReadJsonString(aObject, u"Identifier"_s, {});
            field.FieldType = ReadJsonString(aObject, u"FieldType"_s, {});
            field.FieldDefinition = ReadJsonString(aObject, u"FieldDefinition"_s, {});
            field.DefaultTestValue = ReadJsonString(aObject, u"DefaultTestValue"_s, {});
            field.Disabled = ReadJsonBoolean(aObject, u"Disabled"_s, false);
            return field;
        });
}

TJsonValue WriteKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aKeystrokes) {
    return WriteEachElement(aKeystrokes, [](const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aKey) {
        TJsonValue object = TJsonValue::MakeObject();
        // Both numbers go out through a 64-bit integer, so a quint32 value with its top bit set,
        // such as 4294967295, is written as a positive number.
        WriteJsonInteger(object, u"Modifiers"_s, aKey.Modifiers, 0);
        WriteJsonInteger(object, u"VirtualKey"_s, aKey.VirtualKey, 0);
        WriteJsonString(object, u"ExtraValue"_s, aKey.ExtraValue, {});
        return object;
    });
}

TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray ReadKeystrokeArray(const TJsonValue* aArray) {
    return ReadEachElement<TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord>(
        aArray, [](const TJsonValue& aObject) {
            TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord key;
            InitKeystrokeRecord(key);
            // A negative number or one above 4294967295 reads as 0, which is also what a missing
            // member gives.
            key.Modifiers = ReadJsonWhole<quint32>(aObject, u"Modifiers"_s, 0);
            key.VirtualKey = ReadJsonWhole<quint32>(aObject, u"VirtualKey"_s, 0);
            key.ExtraValue = ReadJsonString(aObject, u"ExtraValue"_s, {});
            return key;
        });
}

TJsonValue WriteNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aTemplate) {
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, u"Header"_s, aTemplate.Header, {});
    // "Body" is added even without lines. Add returns a reference to the stored array, so the
    // lines are appended in place; the object gets no further member while that reference is in
    // use.
    TJsonValue& body = object.Add(u"Body"_s, TJsonValue::MakeArray());
    for (const QString& line : aTemplate.Body)
        body.Append(TJsonValue::MakeString(line));
    return object;
}

TQuorvane2014CommunicationNotificationTemplateRecord ReadNotificationTemplateRecord(const TJsonValue* aObject) {
    TQuorvane2014CommunicationNotificationTemplateRecord notificationTemplate;
    InitNotificationTemplateRecord(notificationTemplate);
    // With no template the caller gets the initial record. ReadIntegration data such as
    // "NotificationTemplate" can therefore be passed straight from Find without a test.
    if (aObject == nullptr)
        return notificationTemplate;
    notificationTemplate.Header = ReadJsonString(*aObject, u"Header"_s, {});
    // Every element yields a line, unlike ReadJsonStringArray, which skips what is not a string.
    // ["Hi", 5, null, {}] gives the lines Hi, 5, null and an empty one, so the line count is kept.
    const TJsonValue* body = aObject->Find(u"Body"_s);
    if (body != nullptr && body->IsArray())
        for (const TJsonValue& element : body->Items())
            notificationTemplate.Body.append(JsonElementText(element));
    return notificationTemplate;
}

TJsonValue WriteScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, u"Name"_s, aScript.Name, {});
    WriteJsonString(object, u"SubHeader"_s, aScript.SubHeader, {});
    // Enumerations travel by name, not by number. ReadScriptRecord turns the name back with
    // ScriptTypeFromName, so both functions must know the same names.
    WriteJsonString(object, u"ScriptType"_s, ScriptTypeToName(aScript.ScriptType), {});
    WriteJsonString(object, u"ScriptSubType"_s, aScript.ScriptSubType, {});
    WriteJsonString(object, u"XmlFile"_s, aScript.XmlFile, {});
    // "Enabled" and "Primary" default to true, so they appear only when false. ReadScriptRecord
    // uses the same default; changing one side alone would flip scripts whose text lacks the
    // member.
    WriteJsonBoolean(object, u"Enabled"_s, aScript.Enabled, true);
    WriteJsonBoolean(object, u"Primary"_s, aScript.Primary, true);
    WriteJsonString(object, u"CSDFileName"_s, aScript.CSDFileName, {});
    object.Add(u"CSDParams"_s, WriteIdentifierValueArray(aScript.CSDParams));
    WriteJsonString(object, u"ApplicationCaption"_s, aScript.ApplicationCaption, {});
    WriteJsonString(object, u"ApplicationExePath"_s, aScript.ApplicationExePath, {});
    WriteJsonBoolean(object, u"ApplicationStartWhenNotActive"_s, aScript.ApplicationStartWhenNotActive, false);
    WriteJsonString(object, u"ApplicationArguments"_s, aScript.ApplicationArguments, {});
    WriteJsonString(object, u"WebPage"_s, aScript.WebPage, {});
    object.Add(u"Keystrokes"_s, WriteKeystrokeArray(aScript.KeyStrokes));
    WriteJsonBoolean(object, u"XmlSkipKeys"_s, aScript.XmlSkipKeys, false);
    WriteJsonString(object, u"XmlApplication"_s, aScript.XmlApplication, {});
    WriteJsonBoolean(object, u"IncludeCallFields"_s, aScript.IncludeCallFields, false);
    WriteJsonBoolean(object, u"IncludeRecognitionFields"_s, aScript.IncludeRecognitionFields, false);
    object.Add(u"RecognitionFields"_s, WriteIdentifierValueArray(aScript.RecognitionFields));
    object.Add(u"CallFields"_s, WriteIdentifierValueArray(aScript.CallFields));
    WriteJsonBoolean(object, u"AutoExecute"_s, aScript.AutoExecute, false);
    // Written as a plain JSON number and read back with ReadJsonDouble, so this date-time involves
    // neither date text nor the display format.
    WriteJsonDouble(object, u"LastModified"_s, aScript.LastModified, 0);
    return object;
}

TQuorvane2014CommunicationReplicatorScriptRecord ReadScriptRecord(const TJsonValue* aObject) {
    TQuorvane2014CommunicationReplicatorScriptRecord script;
    // Initialised before the nullptr test, so a missing script gives the initial record. For an
    // object, the assignments below then replace those values, with defaults where members are
    // missing.
    InitScriptRecord(script);
    if (aObject == nullptr)
        return script;
    const TJsonValue& object = *aObject;
    script.Name = ReadJsonString(object, u"Name"_s, {});
    script.SubHeader = ReadJsonString(object, u"SubHeader"_s, {});
    // A missing or non-string type is passed on as an empty name, and ScriptTypeFromName decides
    // what that becomes.
    script.ScriptType = ScriptTypeFromName(ReadJsonString(object, u"ScriptType"_s, {}));
    script.ScriptSubType = ReadJsonString(object, u"ScriptSubType"_s, {});
    script.XmlFile = ReadJsonString(object, u"XmlFile"_s, {});
    script.Enabled = ReadJsonBoolean(object, u"Enabled"_s, true);
    script.Primary = ReadJsonBoolean(object, u"Primary"_s, true);
    script.CSDFileName = ReadJsonString(object, u"CSDFileName"_s, {});
    script.CSDParams = ReadIdentifierValueArray(object.Find(u"CSDParams"_s));
    script.ApplicationCaption = ReadJsonString(object, u"ApplicationCaption"_s, {});
    script.ApplicationExePath = ReadJsonString(object, u"ApplicationExePath"_s, {});
    script.ApplicationStartWhenNotActive = ReadJsonBoolean(object, u"ApplicationStartWhenNotActive"_s, false);
    script.ApplicationArguments = ReadJsonString(object, u"ApplicationArguments"_s, {});
    script.WebPage = ReadJsonString(object, u"WebPage"_s, {});
    // Older texts spell the member "KeyStrokes".
    const TJsonValue* keystrokes = object.Find(u"Keystrokes"_s);
    // Presence decides, not type: if "Keystrokes" exists but is not an array, the list is empty
    // and the older spelling is not consulted. Member names match exactly, so the second lookup is
    // needed for that single letter.
    script.KeyStrokes = ReadKeystrokeArray(keystrokes != nullptr ? keystrokes : object.Find(u"KeyStrokes"_s));
    script.XmlSkipKeys = ReadJsonBoolean(object, u"XmlSkipKeys"_s, false);
    script.XmlApplication = ReadJsonString(object, u"XmlApplication"_s, {});
    script.IncludeRecognitionFields = ReadJsonBoolean(object, u"IncludeRecognitionFields"_s, false);
    script.IncludeCallFields = ReadJsonBoolean(object, u"IncludeCallFields"_s, false);
    script.RecognitionFields = ReadIdentifierValueArray(object.Find(u"RecognitionFields"_s));
    script.CallFields = ReadIdentifierValueArray(object.Find(u"CallFields"_s));
    script.AutoExecute = ReadJsonBoolean(object, u"AutoExecute"_s, false);
    script.LastModified = ReadJsonDouble(object, u"LastModified"_s, 0);
    return script;
}

TJsonValue WriteScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts) {
    return WriteEachElement(aScripts, WriteScriptRecord);
}

TQuorvane2014CommunicationReplicatorScriptRecordArray ReadScriptArray(const TJsonValue* aArray) {
    // ReadEachElement passes a reference while ReadScriptRecord takes a pointer that may be null;
    // the lambda bridges the two.
    return ReadEachElement<TQuorvane2014CommunicationReplicatorScriptRecord>(
        aArray, [](const TJsonValue& aObject) { return ReadScriptRecord(&aObject); });
}

QString ScriptRecordToJson(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript) {
    return JsonObjectToText(WriteScriptRecord(aScript));
}

TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecordFromJson(const QByteArray& aUtf8) {
    TJsonValue object;
    // A failed parse is passed on as nullptr, which makes ReadScriptRecord return the initial
    // script.
    return ReadScriptRecord(ParseJsonObject(aUtf8, object) ? &object : nullptr);
}

// ---- Messages ---------------------------------------------------------------------------------------------------

QString GetTokenCommandToJson(const TQuorvane2014CommunicationCommandGetTokenRecord& aCommand) {
    TJsonValue object = TJsonValue::MakeObject();
    // An empty name is omitted like the other texts, so a command with nothing filled in becomes
    // {}.
    WriteJsonString(object, u"ApplicationType"_s, ApplicationToName(aCommand.ApplicationType), {});
    WriteJsonString(object, u"SigninMethod"_s, aCommand.SigninMethod, {});
    WriteJsonString(object, u"SigninMethodUrl"_s, aCommand.SigninMethodUrl, {});
    WriteJsonString(object, u"ProductName"_s, aCommand.ProductName, {});
    WriteJsonString(object, u"ComputerDescription"_s, aCommand.ComputerDescription, {});
    WriteJsonString(object, u"SessionCookie"_s, aCommand.SessionCookie, {});
    return JsonObjectToText(object);
}

TQuorvane2014CommunicationEventGetTokenResultRecord GetTokenResultFromJson(const QByteArray& aUtf8) {
    // Text that is no JSON object leaves the initial record, and no flag tells the caller so.
    return ReadObjectMessage(aUtf8, InitGetTokenResultRecord, [](const TJsonValue& aObject, auto& aResult) {
        aResult.Exception = ReadJsonString(aObject, u"Exception"_s, {});
        aResult.ImportantMessage = ReadJsonString(aObject, u"ImportantMessage"_s, {});
        aResult.SecurityToken = ReadJsonString(aObject, u"SecurityToken"_s, {});
        aResult.SigninMethod = ReadJsonString(aObject, u"SigninMethod"_s, {});
        aResult.SessionCookie = ReadJsonString(aObject, u"SessionCookie"_s, {});
        // This reading switches the display format to the cloud's form for the whole process, even
        // when the reply carries no expiration time.
        aResult.SecurityTokenExpirationTime = ReadJsonDateTimeText(aObject, u"SecurityTokenExpirationTime"_s, 0);
        aResult.Email = ReadJsonString(aObject, u"Email"_s, {});
        aResult.UserName = ReadJsonString(aObject, u"UserName"_s, {});
        aResult.UserIsAdmin = ReadJsonBoolean(aObject, u"UserIsAdmin"_s, false);
        aResult.UserGuid = ReadJsonString(aObject, u"UserGuid"_s, {});
        aResult.TenantName = ReadJsonString(aObject, u"TenantName"_s, {});
        aResult.TenantGuid = ReadJsonString(aObject, u"TenantGuid"_s, {});
        aResult.BrandName = ReadJsonString(aObject, u"BrandName"_s, {});
        aResult.BrandLogoUrl = ReadJsonString(aObject, u"BrandLogoUrl"_s, {});
        aResult.BrandWebsiteUrl = ReadJsonString(aObject, u"BrandWebsiteUrl"_s, {});
        aResult.BrandSupportUrl = ReadJsonString(aObject, u"BrandSupportUrl"_s, {});
        aResult.CurrentVersion = ReadJsonString(aObject, u"CurrentVersion"_s, {});
        aResult.CurrentVersionUpdateLink = ReadJsonString(aObject, u"CurrentVersionUpdateLink"_s, {});
        aResult.BetaVersions = ReadJsonString(aObject, u"BetaVersions"_s, {});
        aResult.ApiSettings = ReadJsonString(aObject, u"ApiSettings"_s, {});
        aResult.UserSettings = ReadJsonString(aObject, u"UserSettings"_s, {});
        aResult.Host = ReadJsonString(aObject, u"Host"_s, {});
        aResult.DantroHost = ReadJsonString(aObject, u"DantroHost"_s, {});
        // The array is flattened into one comma text. A missing member or one that is no array
        // gives an empty text.
        aResult.WhitelistedFingerprints = ReadJsonStringArray(aObject, u"WhitelistedFingerprints"_s, {});
    });
}

TQuorvane2014CommunicationEventProductResultRecord ProductResultFromJson(const QByteArray& aUtf8) {
    // Only texts are read here, so a product reply, unlike a token reply, leaves the date-time
    // display format as it is.
    return ReadObjectMessage(aUtf8, InitProductResultRecord, [](const TJsonValue& aObject, auto& aResult) {
        aResult.Product = ReadJsonString(aObject, u"Product"_s, {});
        aResult.Application = ReadJsonString(aObject, u"Application"_s, {});
        aResult.CurrentVersion = ReadJsonString(aObject, u"CurrentVersion"_s, {});
        aResult.CurrentVersionUpdateLink = ReadJsonString(aObject, u"CurrentVersionUpdateLink"_s, {});
        aResult.BetaVersions = ReadJsonString(aObject, u"BetaVersions"_s, {});
    });
}

QString IntegrationCreateCommandToJson(const TQuorvane2014CommunicationCommandIntegrationCreateRecord& aCommand) {
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, u"UserGuid"_s, aCommand.UserGuid, {});
    WriteJsonString(object, u"TenantGuid"_s, aCommand.TenantGuid, {});
    // The nested object is added in any case, and true lets it carry the time zone and the cloud
    // flag.
    object.Add(u"IntegrationSettings"_s, WriteIntegrationSettings(aCommand.IntegrationSettings, true));
    WriteJsonString(object, u"ComputerName"_s, aCommand.ComputerName, {});
    WriteJsonString(object, u"WindowsUserName"_s, aCommand.WindowsUserName, {});
    return JsonObjectToText(object);
}

QString IntegrationUpdateCommandToJson(const TQuorvane2014CommunicationCommandIntegrationUpdateRecord& aCommand) {
    TJsonValue object = TJsonValue::MakeObject();
    WriteJsonString(object, u"UserGuid"_s, aCommand.UserGuid, {});
    WriteJsonString(object, u"TenantGuid"_s, aCommand.TenantGuid, {});
    // Passing false keeps "TimeZone" and "CloudSync" out, so values set for them in the record are
    // not sent with an update.
    object.Add(u"IntegrationSettings"_s, WriteIntegrationSettings(aCommand.IntegrationSettings, false));
    WriteJsonString(object, u"UpdateType"_s, ReplicatorInfoUpdateToName(aCommand.UpdateType), {});
    WriteJsonString(object, u"ComputerName"_s, aCommand.ComputerName, {});
    WriteJsonString(object, u"WindowsUserName"_s, aCommand.WindowsUserName, {});
    return JsonObjectToText(object);
}

TQuorvane2014CommunicationEventReplicatorListResultRecord ReplicatorListResultFromJson(const QByteArray& aUtf8, bool* aReadable) {
    // false selects date-times written as texts, so reading a list with at least one date-time
    // lookup also switches the display format.
    return ReadReplicatorList(aUtf8, false, aReadable);
}

TQuorvane2014CommunicationEventReplicatorListResultRecord CreatedReplicatorListFromJson(const QByteArray& aUtf8, bool* aReadable) {
    // true selects numeric date-times. A date-time given as text in this reply reads as 0.
    return ReadReplicatorList(aUtf8, true, aReadable);
}

QString LogCommandListToJson(const std::vector<TQuorvane2014CommunicationCommandLogRecord>& aRecords) {
    // The top level is an array with one object per log record, in the order of aRecords; an empty
    // vector gives an empty array.
    return JsonArrayToText(WriteEachElement(aRecords, [](const TQuorvane2014CommunicationCommandLogRecord& aRecord) {
        TJsonValue object = TJsonValue::MakeObject();
        WriteJsonString(object, u"ClientTime"_s, aRecord.ClientTime, {});
        WriteJsonString(object, u"Message"_s, aRecord.Message, {});
        WriteJsonString(object, u"MessageType"_s, LogTypeToName(aRecord.MessageType), {});
        return object;
    }));
}

QString TriggerScriptCommandToJson(const TQuorvane2014CommunicationCommandTriggerScriptRecord& aCommand) {
    TJsonValue object = TJsonValue::MakeObject();
    // Spelled with a small n here, while the script record uses "CSDFileName". Names are matched
    // exactly, so the two are not interchangeable.
    WriteJsonString(object, u"CSDFilename"_s, aCommand.CSDFilename, {});
    // This object and the two after it are added even when empty. Inside them
    // WriteIdentifierValueArray still drops zeros and empty texts, so a call field with an empty
    // value does not appear.
    object.Add(u"CSDParams"_s, WriteIdentifierValueArray(aCommand.CSDParams));
    object.Add(u"CallFields"_s, WriteIdentifierValueArray(aCommand.CallFields));
    object.Add(u"RecognitionFields"_s, WriteIdentifierValueArray(aCommand.RecognitionFields));
    return JsonObjectToText(object);
}
