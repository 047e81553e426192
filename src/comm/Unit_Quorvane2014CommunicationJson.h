#pragma once

#include "Unit_JsonModel.h"
#include "Unit_Quorvane2014CommunicationApi.h"

#include <QByteArray>
#include <QString>

#include <vector>

// JSON bodies of the cloud messages and of the records they carry. Readers take UTF-8 text, never throw,
// and give the record's initial state for text that is not a JSON object. Writers leave out texts that are
// empty, numbers that are 0 and Booleans that are false unless a message says otherwise.

// ---- Text form ---------------------------------------------------------------------------------------------

QString JsonObjectToText(const TJsonValue& aObject);
QString JsonArrayToText(const TJsonValue& aArray);
// A scalar's text as written (a string's content, a number's digits, true, false, null); empty for a container.
QString JsonElementText(const TJsonValue& aValue);

// ---- Member helpers (the first member whose name equals aKey exactly) --------------------------------------

QString ReadJsonString(const TJsonValue& aObject, const QString& aKey, const QString& aDefault);
// The member's value when it is a JSON number with a whole value in the 64-bit range.
qint64 ReadJsonInteger(const TJsonValue& aObject, const QString& aKey, qint64 aDefault);
double ReadJsonDouble(const TJsonValue& aObject, const QString& aKey, double aDefault);
bool ReadJsonBoolean(const TJsonValue& aObject, const QString& aKey, bool aDefault);
// A string "yyyy-mm-dd" or "yyyy-mm-dd hh:nn:ss" as a date-time. Switches the date-time display format to
// the cloud's form (see GetDateTimeDisplayFormat) before its first reading.
double ReadJsonDateTimeText(const TJsonValue& aObject, const QString& aKey, double aDefault);
// Comma text of the string elements of an array member; aDefault when the member is missing or no array.
QString ReadJsonStringArray(const TJsonValue& aObject, const QString& aKey, const QString& aDefault);
// The member when it is an object, else nullptr.
const TJsonValue* ReadJsonObject(const TJsonValue& aObject, const QString& aKey);

void WriteJsonString(TJsonValue& aObject, const QString& aKey, const QString& aValue, const QString& aDefault);
void WriteJsonInteger(TJsonValue& aObject, const QString& aKey, qint64 aValue, qint64 aDefault);
// A value that is not finite has no JSON form and is never written.
void WriteJsonDouble(TJsonValue& aObject, const QString& aKey, double aValue, double aDefault);
void WriteJsonBoolean(TJsonValue& aObject, const QString& aKey, bool aValue, bool aDefault);

// ---- Date-time display format --------------------------------------------------------------------------------

// The program's own date and time display settings, in the format-string notation yyyy mm dd hh nn ss.
// Empty fields mean the user's own locale settings; from the first date-time text read on they are the
// cloud's form: "yyyy-mm-dd", "-", "hh:nn:ss", ":".
struct TDateTimeDisplayFormat {
    QString ShortDateFormat;
    QString DateSeparator;
    QString ShortTimeFormat;
    QString TimeSeparator;
};
TDateTimeDisplayFormat GetDateTimeDisplayFormat();

// ---- Record converters ---------------------------------------------------------------------------------------
// Readers take the model value or nullptr; a value of another JSON type reads as missing.

QString IdentifierValueArrayToJson(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray);
TQuorvane2014CommunicationIdentifierValueRecordArray IdentifierValueArrayFromJson(const QByteArray& aUtf8);
TJsonValue WriteIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray);
TQuorvane2014CommunicationIdentifierValueRecordArray ReadIdentifierValueArray(const TJsonValue* aObject);

TJsonValue WriteDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aFields);
TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray ReadDatasourceFieldArray(const TJsonValue* aArray);

TJsonValue WriteKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aKeystrokes);
TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray ReadKeystrokeArray(const TJsonValue* aArray);

TJsonValue WriteNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aTemplate);
TQuorvane2014CommunicationNotificationTemplateRecord ReadNotificationTemplateRecord(const TJsonValue* aObject);

TJsonValue WriteScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
TQuorvane2014CommunicationReplicatorScriptRecord ReadScriptRecord(const TJsonValue* aObject);
TJsonValue WriteScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScripts);
TQuorvane2014CommunicationReplicatorScriptRecordArray ReadScriptArray(const TJsonValue* aArray);

QString ScriptRecordToJson(const TQuorvane2014CommunicationReplicatorScriptRecord& aScript);
TQuorvane2014CommunicationReplicatorScriptRecord ScriptRecordFromJson(const QByteArray& aUtf8);

// ---- Messages ------------------------------------------------------------------------------------------------

QString GetTokenCommandToJson(const TQuorvane2014CommunicationCommandGetTokenRecord& aCommand);
TQuorvane2014CommunicationEventGetTokenResultRecord GetTokenResultFromJson(const QByteArray& aUtf8);
TQuorvane2014CommunicationEventProductResultRecord ProductResultFromJson(const QByteArray& aUtf8);
QString IntegrationCreateCommandToJson(const TQuorvane2014CommunicationCommandIntegrationCreateRecord& aCommand);
QString IntegrationUpdateCommandToJson(const TQuorvane2014CommunicationCommandIntegrationUpdateRecord& aCommand);
// The list reply: date-times as "yyyy-mm-dd hh:nn:ss" texts. aReadable, when given, tells whether the text was a
// list at all (an object with an "InfoRecords" array); an unreadable text gives the empty list.
TQuorvane2014CommunicationEventReplicatorListResultRecord ReplicatorListResultFromJson(const QByteArray& aUtf8,
                                                                                       bool* aReadable = nullptr);
// The create reply: date-times as JSON numbers (days since 1899-12-30).
TQuorvane2014CommunicationEventReplicatorListResultRecord CreatedReplicatorListFromJson(const QByteArray& aUtf8,
                                                                                        bool* aReadable = nullptr);
QString LogCommandListToJson(const std::vector<TQuorvane2014CommunicationCommandLogRecord>& aRecords);
QString TriggerScriptCommandToJson(const TQuorvane2014CommunicationCommandTriggerScriptRecord& aCommand);
