#pragma once

#include "Unit_Quorvane2014CommunicationApi.h"
#include "Unit_ZARNApi.h" // the synchronisation progress record

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class QObject;

// The vocabulary shared by the controller, the windows, the wizards and the data-source pages beside the
// communication records: wizard steps, application presets, script availability, synchronisation progress, the
// state of the cloud configuration service and the events through which every form talks to its owner.

// ---- Wizard steps ----------------------------------------------------------------------------------------

enum TQuorvane2014ConfigurationStepEnum : int {
    eQuorvane2014ConfigurationStepApplication,
    eQuorvane2014ConfigurationStepApplicationDatasource,
    eQuorvane2014ConfigurationStepClientNotification,
    eQuorvane2014ConfigurationStepDatasourceFields,
    eQuorvane2014ConfigurationStepDatasourceInformation,
    eQuorvane2014ConfigurationStepDatasourceOptions,
    eQuorvane2014ConfigurationStepDatasourceSettings,
    eQuorvane2014ConfigurationStepDatasourceType,
    eQuorvane2014ConfigurationStepFinish,
    eQuorvane2014ConfigurationStepScripts,
    eQuorvane2014ConfigurationStepScriptCSDParams,
    eQuorvane2014ConfigurationStepScriptFindApplication,
    eQuorvane2014ConfigurationStepScriptKeystrokes,
    eQuorvane2014ConfigurationStepScriptOpenApplication,
    eQuorvane2014ConfigurationStepScriptOpenWebpage,
    eQuorvane2014ConfigurationStepScriptType,
    eQuorvane2014ConfigurationStepUndefined
};

// The step names, lower case, indexed by step; Undefined has the empty text.
const QStringList& ConfigurationStepNames();
// The first step whose name equals aName exactly (case counts); Undefined when none does.
TQuorvane2014ConfigurationStepEnum ConfigurationStepFromName(const QString& aName);

struct TStepHeaderRecord {
    TQuorvane2014ConfigurationStepEnum Step = eQuorvane2014ConfigurationStepUndefined;
    QString Header;
};

// One list of texts per recognition field kind, indexed by the field kind.
using TFieldTypesArray = std::array<QStringList, eQuorvane2014CommunicationDatasourceFieldTypeCustomField + 1>;

// ---- Application presets ---------------------------------------------------------------------------------

// One data source of an application preset. Default member values are the initial state.
struct TQuorvane2014ConfigurationApplicationDatasourceRecord {
    QString Id;
    QString Description;
    QString DatasourceType;
    TQuorvane2014CommunicationIdentifierValueRecordArray BaseSettings;
    TFieldTypesArray FieldTypes;
    QStringList EnabledScripts;
    QStringList DisabledScripts;
    QString PrimaryScript;
    QString OpenScript;
    bool OpenScriptKeys = false;
    std::vector<TQuorvane2014ConfigurationStepEnum> SkipSteps;
    std::vector<TStepHeaderRecord> StepHeaders;
    std::vector<TStepHeaderRecord> StepSubHeaders;
    QStringList DefaultClientNotification;
    QStringList DefaultClientNotificationRequiredFields;
};
using TQuorvane2014ConfigurationApplicationDatasourceRecordArray =
    std::vector<TQuorvane2014ConfigurationApplicationDatasourceRecord>;

struct TQuorvane2014ConfigurationApplicationRecord {
    QString DisplayName;
    TQuorvane2014ConfigurationApplicationDatasourceRecordArray Datasources;
};
using PQuorvane2014ConfigurationApplicationRecord = TQuorvane2014ConfigurationApplicationRecord*;

// ---- Scripts, progress, service state --------------------------------------------------------------------

// What a predefined script needs from a recognition.
struct TScriptAvailabilityRecord {
    QString Caption;
    bool UnlinkedScript = false;
    QStringList RequiredRecognitionFields;
    QStringList OptionalRecognitionFields;
    std::vector<TQuorvane2014CommunicationDatasourceFieldTypeEnum> RequiredRecognitionTypes;
};

// State of the connection to the cloud configuration service.
enum TSelvorStateEnum : int { eSelvorStateOK, eSelvorStateNotOk, eSelvorStateNeverOk };

// The call fields a client notification offers, stored untranslated: "Caller number" ... "Application name". The
// notification keeps this order and the spelling "Callrecording id", unlike the communication model's list.
const QStringList& NotificationCallFieldNames();

void InitApplicationDatasourceRecord(TQuorvane2014ConfigurationApplicationDatasourceRecord& aRecord);
void InitApplicationRecord(TQuorvane2014ConfigurationApplicationRecord& aRecord);
void InitScriptAvailabilityRecord(TScriptAvailabilityRecord& aRecord);

// ---- Events ----------------------------------------------------------------------------------------------
// The first parameter is always the sender. Queries return their answer, notifications nothing.

using TGetSelvorStateEvent = std::function<TSelvorStateEnum(QObject* aSender)>;
using TGetScriptAvailabilityRecordEvent =
    std::function<TScriptAvailabilityRecord(QObject* aSender, const QString& aFilename)>;
using TGetZARNIntegrationProgressInfoRecordEvent =
    std::function<TZARNIntegrationProgressInfoRecord(QObject* aSender, const QString& aIntegrationGuid)>;
using TGetDatasourceSummaryEvent = std::function<QString(
    QObject* aSender, const QString& aType, const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings)>;
using TGetDateTimeEvent = std::function<double(QObject* aSender)>;
using TGetDWordEvent = std::function<quint32(QObject* aSender)>;
using TGetBooleanEvent = std::function<bool(QObject* aSender)>;
using TGetIntegerEvent = std::function<int(QObject* aSender)>;
using TGetLangIdEvent = std::function<quint16(QObject* aSender)>;
using TGetStringEvent = std::function<QString(QObject* aSender)>;
using TIntegerToStringEvent = std::function<QString(QObject* aSender, int aInteger)>;
using TStringToBooleanEvent = std::function<bool(QObject* aSender, const QString& aString)>;
using TStringToStringEvent = std::function<QString(QObject* aSender, const QString& aString)>;
using TStringToReplicatorInfoRecordEvent =
    std::function<TQuorvane2014CommunicationEventReplicatorInfoRecord(QObject* aSender, const QString& aString)>;
using TGetCurrentLanguageIdEvent = std::function<quint16(QObject* aSender)>;
using TDatasourceRequestDataCloudSyncEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount, bool aCloudSync)>;
using TDatasourceRequestInfoCloudSyncEvent = std::function<void(
    QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo, bool aCloudSync)>;
using TDatasourceRequestDataEvent =
    std::function<void(QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                       const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, int aCount)>;
using TDatasourceRequestInfoEvent =
    std::function<void(QObject* aSender, const QString& aDatasourceIdentifier, const QString& aRequestIdentifier,
                       const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings, const QString& aInfo)>;
using TScriptsArrayEvent =
    std::function<void(QObject* aSender, const TQuorvane2014CommunicationReplicatorScriptRecordArray& aScriptsArray)>;
using TBooleanEvent = std::function<void(QObject* aSender, bool aFlag)>;
using TLangIdEvent = std::function<void(QObject* aSender, quint16 aLangId)>;
using TStringEvent = std::function<void(QObject* aSender, const QString& aString)>;
using TStringBooleanEvent = std::function<void(QObject* aSender, const QString& aString, bool aFlag)>;
using TStringIntegerBooleanEvent =
    std::function<void(QObject* aSender, const QString& aString, int aInteger, bool aFlag)>;
using TOpenLocationInfoFormEvent = std::function<void(QObject* aSender, const QString& aReplicatorId)>;
using TOpenSynchronizationInfoFormEvent = std::function<void(QObject* aSender, const QString& aReplicatorId)>;
using TOpenReplicatorNameFormEvent = std::function<void(QObject* aSender, const QString& aReplicatorId)>;
using TOpenWizardFormRecognitionEvent =
    std::function<void(QObject* aSender, const QString& aReplicatorId,
                       TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType)>;
using TOpenWizardFormScriptEvent =
    std::function<void(QObject* aSender, const QString& aReplicatorId, int aScriptIndex)>;
using TTestScriptEvent = std::function<bool(
    QObject* aSender, const TQuorvane2014CommunicationReplicatorScriptRecord& aReplicatorScriptRecord,
    const TQuorvane2014CommunicationReplicatorDatasourceFieldRecordArray& aDatasourceFields)>;
using TReplicatorInfoRecordEvent = std::function<void(
    QObject* aSender, const TQuorvane2014CommunicationEventReplicatorInfoRecord& aReplicatorInfoRecord)>;
using TGetCrmDataEvent = std::function<QString(QObject* aSender, const QString& aController)>;
using TPostCrmDataEvent = std::function<QString(QObject* aSender, const QString& aController,
                                                const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings)>;
