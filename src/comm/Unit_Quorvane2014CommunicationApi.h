#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>
#include <vector>

// The data model shared by every part of the tool: recognitions (integrations, replicators), their settings,
// fields, notification template and scripts, and the requests and replies exchanged with the cloud.
// Date-times are reals counting days since 1899-12-30 with the time of day as fraction; 0 means not set.

// ---- Enumerations ----------------------------------------------------------------------------------------
// Each has int as its underlying type: values read from outside may lie beyond the named ones and must stay valid.

enum TQuorvane2014CommunicationReplicatorScriptTypeEnum : int {
    eQuorvane2014CommunicationReplicatorScriptTypeServerCSD,
    eQuorvane2014CommunicationReplicatorScriptTypeCSD,
    eQuorvane2014CommunicationReplicatorScriptTypeFindApplication,
    eQuorvane2014CommunicationReplicatorScriptTypeOpenApplication,
    eQuorvane2014CommunicationReplicatorScriptTypeOpenWebPage,
    eQuorvane2014CommunicationReplicatorScriptTypeNone
};

enum TQuorvane2014CommunicationDatasourceFieldTypeEnum : int {
    eQuorvane2014CommunicationDatasourceFieldTypePhoneNumber,
    eQuorvane2014CommunicationDatasourceFieldTypeName,
    eQuorvane2014CommunicationDatasourceFieldTypeEmail,
    eQuorvane2014CommunicationDatasourceFieldTypeAddress,
    eQuorvane2014CommunicationDatasourceFieldTypeCity,
    eQuorvane2014CommunicationDatasourceFieldTypeCountry,
    eQuorvane2014CommunicationDatasourceFieldTypeDestination,
    eQuorvane2014CommunicationDatasourceFieldTypeURI,
    eQuorvane2014CommunicationDatasourceFieldTypeOrganization,
    eQuorvane2014CommunicationDatasourceFieldTypeCustomField
};

enum TQuorvane2014CommunicationCSDParamValueTypeEnum : int {
    eQuorvane2014CommunicationCSDParamValueTypeBoolean,
    eQuorvane2014CommunicationCSDParamValueTypeInteger,
    eQuorvane2014CommunicationCSDParamValueTypeString
};

enum TQuorvane2014CommunicationCSDParamPresentationTypeEnum : int {
    eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox,
    eQuorvane2014CommunicationCSDParamPresentationTypeEdit,
    eQuorvane2014CommunicationCSDParamPresentationTypeEditPassword,
    eQuorvane2014CommunicationCSDParamPresentationTypeListbox,
    eQuorvane2014CommunicationCSDParamPresentationTypeListboxFixed,
    eQuorvane2014CommunicationCSDParamPresentationTypeHidden
};

enum TQuorvane2014CommunicationApplicationEnum : int {
    eQuorvane2014CommunicationApplicationClient,
    eQuorvane2014CommunicationApplicationQuorvaneConfigurationTool,
    eQuorvane2014CommunicationApplicationCRMConnector,
    eQuorvane2014CommunicationApplicationUnknown
};

enum TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum : int {
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateApplicationName,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateClientNotification,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateEnabled,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateNumberSettings,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateScripts,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronizationInfo,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateSynchronize,
    eQuorvane2014CommunicationCommandReplicatorInfoUpdateReplicatorName
};

enum TQuorvane2014CommunicationLogTypeEnum : int {
    eQuorvane2014CommunicationLogTypeOlvan,
    eQuorvane2014CommunicationLogTypeVimo,
    eQuorvane2014CommunicationLogTypeSelvor,
    eQuorvane2014CommunicationLogTypeScheduler,
    eQuorvane2014CommunicationLogTypePlugin,
    eQuorvane2014CommunicationLogTypeMakeCall,
    eQuorvane2014CommunicationLogTypeZARNPipe,
    eQuorvane2014CommunicationLogTypeZARNDatasource,
    eQuorvane2014CommunicationLogTypeZARN,
    eQuorvane2014CommunicationLogTypeClient,
    eQuorvane2014CommunicationLogTypeQuib,
    eQuorvane2014CommunicationLogTypeOther
};

// Text tables, indexed by the enumeration values above.
const QStringList& ReplicatorScriptTypeNames(); // None has the empty text
const QStringList& DatasourceFieldTypeNames();
const QStringList& ApplicationNames(); // Unknown has the empty text
const QStringList& ReplicatorInfoUpdateNames();
const QStringList& LogTypeNames(); // the log tags, "[OL]" ...

QString ScriptTypeToName(TQuorvane2014CommunicationReplicatorScriptTypeEnum aType);
QString FieldTypeToName(TQuorvane2014CommunicationDatasourceFieldTypeEnum aType);
QString ApplicationToName(TQuorvane2014CommunicationApplicationEnum aApplication);
QString ReplicatorInfoUpdateToName(TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdate);
QString LogTypeToName(TQuorvane2014CommunicationLogTypeEnum aType);

// Index of the first entry equal to aText ignoring ASCII case, else aDefault.
int IndexOfTextInArray(const QString& aText, const QStringList& aArray, int aDefault);
TQuorvane2014CommunicationReplicatorScriptTypeEnum ScriptTypeFromName(const QString& aName);
TQuorvane2014CommunicationDatasourceFieldTypeEnum FieldTypeFromName(const QString& aName);

// The call-field identifiers, stored untranslated: "Caller number" ... "Application name".
const QStringList& CallFieldIdentifiers();

// ---- Records ---------------------------------------------------------------------------------------------

struct TQuorvane2014CommunicationIdentifierValueRecord {
    QString Identifier;
    QVariant Value;
};
using TQuorvane2014CommunicationIdentifierValueRecordArray =
    std::vector<TQuorvane2014CommunicationIdentifierValueRecord>;
using PQuorvane2014CommunicationIdentifierValueRecordArray = TQuorvane2014CommunicationIdentifierValueRecordArray*;

struct TQuorvane2014CommunicationReplicatorDatasourceFieldRecord {
    QString FieldLabel;
    QString Identifier;
    QString FieldType; // a name of DatasourceFieldTypeNames()
    QString FieldDefinition;
    QString DefaultTestValue;
    bool Disabled = false;
};
using TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray =
    std::vector<TQuorvane2014CommunicationReplicatorDatasourceFieldRecord>;

struct TQuorvane2014CommunicationNotificationTemplateRecord {
    QString Header;
    QStringList Body; // one element per line
};

struct TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord {
    quint32 Modifiers = 0;
    quint32 VirtualKey = 0;
    QString ExtraValue;
};
using TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray =
    std::vector<TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord>;

struct TQuorvane2014CommunicationScriptCSDFieldRecord {
    QString Identifier;
    QVariant DefaultValue;
    TQuorvane2014CommunicationCSDParamValueTypeEnum ValueType = eQuorvane2014CommunicationCSDParamValueTypeBoolean;
    TQuorvane2014CommunicationCSDParamPresentationTypeEnum PresentationType =
        eQuorvane2014CommunicationCSDParamPresentationTypeCheckbox;
    QStringList Options;
};
using TQuorvane2014CommunicationScriptCSDFieldRecordArray = std::vector<TQuorvane2014CommunicationScriptCSDFieldRecord>;

// Default member values are the initial state of InitScriptRecord.
struct TQuorvane2014CommunicationReplicatorScriptRecord {
    QString Name;
    QString SubHeader;
    TQuorvane2014CommunicationReplicatorScriptTypeEnum ScriptType = eQuorvane2014CommunicationReplicatorScriptTypeNone;
    QString ScriptSubType;
    QString XmlFile;
    bool Enabled = true;
    bool Primary = false;
    QString CSDFileName;
    TQuorvane2014CommunicationIdentifierValueRecordArray CSDParams;
    TQuorvane2014CommunicationScriptCSDFieldRecordArray CSDParamDefinitions;
    QString ApplicationCaption;
    QString ApplicationExePath;
    bool ApplicationStartWhenNotActive = false;
    QString ApplicationArguments;
    QString WebPage;
    TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray KeyStrokes;
    bool XmlSkipKeys = false;
    QString XmlApplication;
    bool IncludeRecognitionFields = false;
    bool IncludeCallFields = false;
    TQuorvane2014CommunicationIdentifierValueRecordArray RecognitionFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray CallFields;
    bool AutoExecute = false;
    double LastModified = 0;
};
using TQuorvane2014CommunicationReplicatorScriptRecordArray =
    std::vector<TQuorvane2014CommunicationReplicatorScriptRecord>;
using PQuorvane2014CommunicationReplicatorScriptRecord = TQuorvane2014CommunicationReplicatorScriptRecord*;

// Default member values are the initial state of InitIntegrationBaseRecord.
struct TQuorvane2014CommunicationIntegrationBaseRecord {
    QString IntegrationGuid;
    QString ApplicationName;
    TQuorvane2014CommunicationIdentifierValueRecordArray NumberSettings;
    TQuorvane2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType; // "none" for a scripts-only recognition
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray DatasourceFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TQuorvane2014CommunicationReplicatorScriptRecordArray Scripts;
    TQuorvane2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString AutoUpdateFlags;
    bool Enabled = true;
    QString TimeZone;
    bool CloudSync = true;
};

struct TQuorvane2014CommunicationCommandIntegrationCreateRecord {
    QString UserGuid;
    QString TenantGuid;
    TQuorvane2014CommunicationIntegrationBaseRecord IntegrationSettings;
    QString ComputerName;
    QString WindowsUserName;
};

struct TQuorvane2014CommunicationCommandIntegrationUpdateRecord {
    QString UserGuid;
    QString TenantGuid;
    TQuorvane2014CommunicationIntegrationBaseRecord IntegrationSettings;
    TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum UpdateType =
        eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll;
    QString ComputerName;
    QString WindowsUserName;
};

// Default member values are the initial state of InitReplicatorInfoCommandRecord.
struct TQuorvane2014CommunicationCommandReplicatorInfoRecord {
    QString TenantGuid;
    QString SecurityToken;
    double SecurityTokenExpirationTime = 0;
    QString ComputerName;
    QString WindowsUserName;
    QString ReplicatorId;
    TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum UpdateType =
        eQuorvane2014CommunicationCommandReplicatorInfoUpdateAll;
    QString ApplicationName;
    bool Enabled = true;
    QString AutoUpdateFlags;
    bool CloudSync = false;
    TQuorvane2014CommunicationIdentifierValueRecordArray NumberSettings;
    TQuorvane2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType;
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray DatasourceFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TQuorvane2014CommunicationReplicatorScriptRecordArray Scripts;
    TQuorvane2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString LogInfo;
};
using PQuorvane2014CommunicationCommandReplicatorInfoRecord = TQuorvane2014CommunicationCommandReplicatorInfoRecord*;

struct TQuorvane2014CommunicationCommandTriggerScriptRecord {
    QString CSDFilename;
    TQuorvane2014CommunicationIdentifierValueRecordArray CSDParams;
    TQuorvane2014CommunicationIdentifierValueRecordArray CallFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray RecognitionFields;
};

struct TQuorvane2014CommunicationCommandLogRecord {
    QString UserGuid;
    QString ClientTime; // "yyyy-mm-dd hh:nn:ss"
    QString Email;
    QString TenantGuid;
    TQuorvane2014CommunicationLogTypeEnum MessageType = eQuorvane2014CommunicationLogTypeOlvan;
    QString Message;
};

struct TQuorvane2014CommunicationCommandGetTokenRecord {
    TQuorvane2014CommunicationApplicationEnum ApplicationType = eQuorvane2014CommunicationApplicationUnknown;
    QString SigninMethod;
    QString SigninMethodUrl;
    QString ProductName;
    QString ComputerDescription;
    QString SessionCookie;
};

struct TQuorvane2014CommunicationEventGetTokenResultRecord {
    QString Exception; // error text of a refused sign-in
    QString ImportantMessage;
    QString SecurityToken;
    QString SigninMethod;
    QString SessionCookie;
    double SecurityTokenExpirationTime = 0;
    QString Email;
    QString UserName;
    QString UserGuid;
    bool UserIsAdmin = false;
    QString TenantName;
    QString TenantGuid;
    QString BrandName;
    QString BrandLogoUrl;
    QString BrandWebsiteUrl;
    QString BrandSupportUrl;
    QString CurrentVersion;
    QString CurrentVersionUpdateLink;
    QString BetaVersions;
    QString ApiSettings; // name=value lines
    QString UserSettings;
    QString Host;                    // configuration API
    QString DantroHost;              // log service
    QString WhitelistedFingerprints; // comma text
};
using PQuorvane2014CommunicationEventGetTokenResultRecord = TQuorvane2014CommunicationEventGetTokenResultRecord*;

struct TQuorvane2014CommunicationEventProductResultRecord {
    QString Product;
    QString Application;
    QString CurrentVersion;
    QString CurrentVersionUpdateLink;
    QString BetaVersions;
};

// Default member values are the initial state of InitReplicatorInfoRecord.
struct TQuorvane2014CommunicationEventReplicatorInfoRecord {
    QString ReplicatorId;
    QString ApplicationName;
    bool Enabled = false;
    QString AutoUpdateFlags;
    TQuorvane2014CommunicationIdentifierValueRecordArray NumberSettings;
    TQuorvane2014CommunicationNotificationTemplateRecord NotificationTemplate;
    QString DatasourceType;
    TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray DatasourceFields;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings;
    TQuorvane2014CommunicationReplicatorScriptRecordArray Scripts;
    TQuorvane2014CommunicationIdentifierValueRecordArray WizardSettings;
    QString TimeZone;
    bool CloudSync = false;
    QString LastUpdateRemark;
    double LastUpdateStarted = 0;
    double LastUpdateFinished = 0;
    double NextUpdate = 0;
    double SynchronizedTimeStamp = 0;
    int RecordCount = -1; // -1 = unknown
    QString ProgressUrl;
    QString CreatorComputerName;
    QString CreatorWindowsUserName;
    bool AutoUpdateDelta = false;
};

struct TQuorvane2014CommunicationEventReplicatorListResultRecord {
    std::vector<TQuorvane2014CommunicationEventReplicatorInfoRecord> InfoRecords;
    double ServerTime = 0;
};

// ---- Initialisers ----------------------------------------------------------------------------------------

void InitScriptRecord(TQuorvane2014CommunicationReplicatorScriptRecord& aRecord);
void InitKeystrokeRecord(TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aRecord);
void InitNotificationTemplateRecord(TQuorvane2014CommunicationNotificationTemplateRecord& aRecord);
void InitIntegrationBaseRecord(TQuorvane2014CommunicationIntegrationBaseRecord& aRecord);
void InitReplicatorInfoCommandRecord(TQuorvane2014CommunicationCommandReplicatorInfoRecord& aRecord);
void InitGetTokenCommandRecord(TQuorvane2014CommunicationCommandGetTokenRecord& aRecord);
void InitGetTokenResultRecord(TQuorvane2014CommunicationEventGetTokenResultRecord& aRecord);
void InitProductResultRecord(TQuorvane2014CommunicationEventProductResultRecord& aRecord);
void InitReplicatorInfoRecord(TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord);
void InitReplicatorListResultRecord(TQuorvane2014CommunicationEventReplicatorListResultRecord& aRecord);

// ---- Identifier-value routines ---------------------------------------------------------------------------

// The value of the first entry whose identifier equals aIdentifier exactly, else aDefault.
QVariant GetIdentifierValue(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray,
                            const QString& aIdentifier, const QVariant& aDefault);
// Replaces the value of the first entry with aIdentifier, or appends a new entry.
void SetIdentifierValue(TQuorvane2014CommunicationIdentifierValueRecordArray& aArray, const QString& aIdentifier,
                        const QVariant& aValue);
TQuorvane2014CommunicationIdentifierValueRecordArray
CopyIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aSource);
bool SameIdentifierValueArray(const TQuorvane2014CommunicationIdentifierValueRecordArray& aA,
                              const TQuorvane2014CommunicationIdentifierValueRecordArray& aB);
// name=value comma text, as handed to a macro library.
QString IdentifierValueArrayToCommaText(const TQuorvane2014CommunicationIdentifierValueRecordArray& aArray);
// One assignment to a name=value list whose names are compared without regard to case: a name already there keeps its
// place and takes the new spelling and value; an empty value removes the name.
void AssignNameValue(std::vector<std::pair<QString, QString>>& aItems, const QString& aName, const QString& aValue);
// The comma text of such a list after the assignments in order.
QString NameValueListToCommaText(const std::vector<std::pair<QString, QString>>& aAssignments);

// Joins items with commas; an item holding a character up to blank, a comma or a double quote is quoted
// with inner quotes doubled.
QString StringsToCommaText(const QStringList& aItems);
// The items of a comma text: blanks (any character up to blank) around items are skipped and end an unquoted item;
// a quoted item keeps its blanks and commas and turns doubled quotes into one; a comma at the very end adds an
// empty item.
QStringList CommaTextToStrings(const QString& aText);

// ---- Variant values --------------------------------------------------------------------------------------

// The value kinds the model distinguishes. Whole: qint8, qint16, int, qint64, quint64. Other: every other
// type, among them the unsigned 8-, 16- and 32-bit numbers. (QVariant has no constructor for qint8 and
// qint16: make those with QVariant::fromValue.)
enum class TVariantKind { Empty, Whole, Single, Double, Boolean, Text, Other };
TVariantKind VariantKind(const QVariant& aValue);
// Decimal text of a whole number, or of a single real rounded to a whole number; false for other kinds
// and for values that have no whole-number form (not finite, out of 64-bit range).
bool VariantWholeNumberText(const QVariant& aValue, QString& aText);
// The model's own value equality: texts with regard to case, numbers by value, Booleans, and a text
// against a number when the text reads as that number. Empty equals only empty; other kinds equal nothing.
bool SameVariantValue(const QVariant& aA, const QVariant& aB);

// ---- Copy routines (every result owns its arrays) ---------------------------------------------------------

TQuorvane2014CommunicationReplicatorScriptRecord
CopyScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aSource);
TQuorvane2014CommunicationReplicatorScriptRecordArray
CopyScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aSource);
TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray
CopyKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aSource);
TQuorvane2014CommunicationReplicatorDatasourceFieldRecord
CopyDatasourceFieldRecord(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aSource);
TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray
CopyDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aSource);
TQuorvane2014CommunicationNotificationTemplateRecord
CopyNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aSource);

// ---- Compare routines (texts compared with regard to case) -------------------------------------------------

// Leaves out XmlSkipKeys, XmlApplication, IncludeRecognitionFields, IncludeCallFields, RecognitionFields
// and CallFields.
bool SameScriptRecord(const TQuorvane2014CommunicationReplicatorScriptRecord& aA,
                      const TQuorvane2014CommunicationReplicatorScriptRecord& aB);
bool SameScriptArray(const TQuorvane2014CommunicationReplicatorScriptRecordArray& aA,
                     const TQuorvane2014CommunicationReplicatorScriptRecordArray& aB);
bool SameKeystrokeRecord(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aA,
                         const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecord& aB);
bool SameKeystrokeArray(const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aA,
                        const TQuorvane2014CommunicationReplicatorScriptKeystrokeRecordArray& aB);
bool SameCSDFieldRecord(const TQuorvane2014CommunicationScriptCSDFieldRecord& aA,
                        const TQuorvane2014CommunicationScriptCSDFieldRecord& aB);
bool SameCSDFieldArray(const TQuorvane2014CommunicationScriptCSDFieldRecordArray& aA,
                       const TQuorvane2014CommunicationScriptCSDFieldRecordArray& aB);
// Leaves out DefaultTestValue and Disabled.
bool SameDatasourceFieldRecord(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aA,
                               const TQuorvane2014CommunicationReplicatorDatasourceFieldRecord& aB);
bool SameDatasourceFieldArray(const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aA,
                              const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aB);
bool SameNotificationTemplateRecord(const TQuorvane2014CommunicationNotificationTemplateRecord& aA,
                                    const TQuorvane2014CommunicationNotificationTemplateRecord& aB);

// ---- Date-times and log records ----------------------------------------------------------------------------

// The date and time that aDateTime shows in its own time zone, as days since 1899-12-30.
double DateTimeToDays(const QDateTime& aDateTime);
// "yyyy-mm-dd hh:nn:ss"; the empty text for a value outside the years 1 to 9999.
QString FormatCloudDateTime(double aDateTime);
// Reads "yyyy-mm-dd" optionally followed by a blank and "hh:nn:ss"; false when the text is not of that form.
bool TryParseCloudDateTime(const QString& aText, double& aDateTime);

TQuorvane2014CommunicationCommandLogRecord MakeLogCommandRecord(const QString& aUserGuid, const QString& aTenantGuid,
                                                                const QString& aEmail, double aTime,
                                                                TQuorvane2014CommunicationLogTypeEnum aLogType,
                                                                const QString& aMessage);

// ---- Process-wide texts, set from the sign-in result at every sign-in -------------------------------------

void SetConfigurationHost(const QString& aHost);
QString GetConfigurationHost();
void SetSecurityToken(const QString& aToken);
QString GetSecurityToken();
void SetTenantGuid(const QString& aTenantGuid);
QString GetTenantGuid();
// Empties all three (at program end).
void ClearCommunicationProcessTexts();
