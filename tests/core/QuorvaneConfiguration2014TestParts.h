/*
 * Stands in for the windows, datasource pool and script manager that the controller drives,
 * without showing a window or reading a script. Calls coming in from the controller end up as text
 * lines, counters or plain public fields, which a test reads afterwards. In the other direction, a
 * test fires the stored callbacks as if the user had acted, and sets fields to choose what the
 * part answers next. The controller owns the parts through the makers in its parts record, so a
 * test keeps a raw pointer that is good only while the controller lives.
 */
#pragma once

#include "Unit_Quorvane2014CommunicationJson.h"
#include "Unit_QuorvaneConfiguration2014Parts.h"
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include <QStringList>

#include <memory>
#include <stdexcept>

// Recording stand-ins for the parts the controller owns, so a test sees what it asked of each.

class TRecordingConfigurationForm : public IQuorvaneConfiguration2014ConfigurationForm {
public:
    // The copy lets a test play the user: the fixture's ProgressOf, for example, calls
    // Events.OnGetIntegrationState to read a task status.
    void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) override { Events = aEvents; }
    void SetMessageHandler(QObject* aMessageHandler) override { MessageHandler = aMessageHandler; }
    void Initialize() override { Calls << QStringLiteral("Initialize"); }
    void SetVisible(bool aVisible) override { Visible = aVisible; }
    void BringToFront() override { Calls << QStringLiteral("BringToFront"); }
    void LanguageChanged() override { Calls << QStringLiteral("LanguageChanged"); }
    void StateSignedIn() override { Calls << QStringLiteral("StateSignedIn"); }
    // Signing out hides the window by itself, while StateSignedIn leaves Visible alone. A test
    // that finds Visible true after a sign-in therefore knows that SetVisible(true) was called.
    void StateSignedOut() override {
        Calls << QStringLiteral("StateSignedOut");
        Visible = false;
    }
    void ZARNStartGracePeriod() override { Calls << QStringLiteral("ZARNStartGracePeriod"); }
    // Ticks are counted rather than added to Calls, so that passing seconds do not clutter the
    // recorded order. The count goes up before the throw, so a failing tick is counted too.
    void SecondTick() override {
        ++SecondTicks;
        if (FailSecondTick)
            throw std::runtime_error("second tick failed");
    }
    void RepaintOpenClient() override { Calls << QStringLiteral("RepaintOpenClient"); }
    void RepaintReplicators() override { Calls << QStringLiteral("RepaintReplicators"); }
    void SelectReplicator(const QString& aReplicatorId, int aScriptIndex) override {
        Calls << QStringLiteral("SelectReplicator %1 %2").arg(aReplicatorId).arg(aScriptIndex);
        // As the window does: the selection is what it was last told.
        SelectedId = aReplicatorId;
        SelectedScript = aScriptIndex;
    }
    void SelvorStateChanged() override { Calls << QStringLiteral("SelvorStateChanged"); }
    void ReplicatorSynchronizationMessage(const QString& aReplicatorId, const QString& aMessage) override {
        // Both texts go into one arg call, which fills the places in a single pass, so a percent
        // sign followed by a digit in the message stays as it is.
        Calls << QStringLiteral("ReplicatorSynchronizationMessage %1 %2").arg(aReplicatorId, aMessage);
    }
    QString SelectedReplicatorId() const override { return SelectedId; }
    int SelectedScriptIndex() const override { return SelectedScript; }
    void ZARNStateChanged() override { Calls << QStringLiteral("ZARNStateChanged"); }
    void ZARNMessageReceived() override { ++MessagesReceived; }
    void IntegrationStateChanged(const QString& aIntegrationGuid) override {
        Calls << QStringLiteral("IntegrationStateChanged ") + aIntegrationGuid;
    }

    TQuorvaneConfiguration2014ConfigurationFormEvents Events;
    QObject* MessageHandler = nullptr;
    bool Visible = false;
    QStringList Calls;
    int SecondTicks = 0;
    int MessagesReceived = 0;
    // Stays in force until the test clears it, so several failing ticks in a row can be played.
    bool FailSecondTick = false;
    QString SelectedId;
    // Remains -1 until the first SelectReplicator.
    int SelectedScript = -1;
};

class TRecordingWizardForm : public IQuorvaneConfiguration2014WizardForm {
public:
    void SetEvents(const TQuorvaneConfiguration2014WizardFormEvents& aEvents) override { Events = aEvents; }
    void LanguageChanged() override { ++LanguageChanges; }
    void SecondTick() override { ++SecondTicks; }
    // Answers what the test put into Visible; ShowModal does not change it.
    bool IsVisible() const override { return Visible; }
    void BringToFront() override { Calls << QStringLiteral("BringToFront"); }
    void CreateReplicator() override { Calls << QStringLiteral("CreateReplicator"); }
    void UpdateReplicator(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override {
        // The record is noted by its application name, not its id, and the update type by its
        // number.
        Calls << QStringLiteral("UpdateReplicator %1 %2").arg(aRecord.ApplicationName).arg(aUpdateType);
    }
    // Returns at once instead of waiting for the user, so the controller's code after the call
    // runs straight away.
    void ShowModal() override { Calls << QStringLiteral("ShowModal"); }
    void DatasourceRequestDataResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult) override {
        // A successful answer without a result for request 7 reads "data 7 [] none"; the brackets
        // keep an empty fail reason visible.
        Responses << QStringLiteral("data %1 [%2] %3").arg(aRequestIdentifier, aFailReason, ResultText(aResult));
    }
    void DatasourceRequestInfoResponse(const QString& aRequestIdentifier, const QString& aFailReason,
                                       const TJsonValue* aResult) override {
        Responses << QStringLiteral("info %1 [%2] %3").arg(aRequestIdentifier, aFailReason, ResultText(aResult));
    }
    // The result becomes text during the call, so no pointer to the controller's JSON outlives it.
    // A null result gives "none".
    static QString ResultText(const TJsonValue* aResult) {
        return aResult == nullptr ? QStringLiteral("none") : JsonObjectToText(*aResult);
    }

    TQuorvaneConfiguration2014WizardFormEvents Events;
    int LanguageChanges = 0;
    int SecondTicks = 0;
    bool Visible = false;
    QStringList Calls;
    // "data|info ID [fail reason] result object or none", in order.
    QStringList Responses;
};

// Kinds named in CloudMethods the cloud can synchronise; kinds in CloudOnly only the cloud reads; kinds in LiveSearch
// the cloud searches at each call.
class TRecordingDatasourcePool : public IQuorvaneConfiguration2014DatasourcePool {
public:
    void SetOnTranslate(TStringToStringEvent) override {}
    // Kept so that a test can send a request the way a datasource would.
    void SetOnSendToCrmConnector(TSendToCrmConnectorEvent aEvent) override { SendToCrmConnector = std::move(aEvent); }
    // With no types to count through, the pool is of use only to callers that already know a
    // kind's identifier.
    int DatasourceTypeCount() const override { return 0; }
    QString GetDatasourceTypeIdentifier(int) override { return QString(); }
    QString GetDatasourceTypeHeader(const QString& aType) override { return aType; }
    QString GetDatasourceTypeSubheader(const QString&) override { return QString(); }
    bool GetDatasourceTypeBaseMethod(const QString&) override { return true; }
    // The list is searched at each call, so a test may change it after the controller has started.
    // The match is exact, including upper and lower case.
    bool GetDatasourceTypeCloudMethod(const QString& aType) override { return CloudMethods.contains(aType); }
    bool GetDatasourceTypeCloudOnly(const QString& aType) override { return CloudOnly.contains(aType); }
    bool GetDatasourceTypeHiddenMethod(const QString&) override { return false; }
    bool GetDatasourceTypeLiveSearchMethod(const QString& aType) override { return LiveSearch.contains(aType); }
    // Each call makes a new page and the pool keeps no pointer to it. Kinds not listed get null,
    // which the caller has to expect.
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aType, QWidget* aOwner) override {
        return WebConfiguratorOnly.contains(aType)
                   ? new TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame(aOwner, aType, aType)
                   : nullptr;
    }
    // The settings are ignored: "hubspot simple" gives "summary of hubspot simple" whatever its
    // values are.
    QString GetDatasourceSummary(const QString& aType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray&) override {
        return QStringLiteral("summary of ") + aType;
    }

    QStringList CloudMethods;
    QStringList CloudOnly;
    QStringList LiveSearch;
    // Kinds whose page is the web configurator's; no other kind has a page.
    QStringList WebConfiguratorOnly;
    TSendToCrmConnectorEvent SendToCrmConnector;
};

class TRecordingScriptManager : public IScriptManager {
public:
    // Folder and language share one line, so reading "C:/tool" with language 1033 is recorded as
    // "C:/tool 1033". A further read adds a line.
    void ReadScripts(const QString& aBaseFolder, quint16 aLanguageId) override {
        Reads << QStringLiteral("%1 %2").arg(aBaseFolder).arg(aLanguageId);
    }
    int ScriptCount() const override { return 0; }
    QString GetScriptFilename(int) const override { return QString(); }
    TScriptAvailabilityRecord GetScriptAvailabilityRecord(const QString&) const override { return {}; }

    QStringList Reads;
};

// A maker of one recording part for TQuorvaneConfiguration2014Parts that hands the test the part it made.
template <class TPart> auto RecordingPart(TPart*& aPart) {
    // The maker holds a reference to the test's pointer, so that pointer must outlive the maker. A
    // second call overwrites it with the newer part.
    return [&aPart] {
        auto part = std::make_unique<TPart>();
        // Taken before the return, because ownership then passes to the caller. The pointer is not
        // reset when the part is destroyed.
        aPart = part.get();
        return part;
    };
}
