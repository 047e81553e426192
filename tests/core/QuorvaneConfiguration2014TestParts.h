#pragma once

#include "Unit_QuorvaneConfiguration2014Parts.h"

#include <QStringList>

#include <stdexcept>

// Recording stand-ins for the parts the controller owns, so a test sees what it asked of each.

class TRecordingConfigurationForm : public IQuorvaneConfiguration2014ConfigurationForm {
public:
    void SetEvents(const TQuorvaneConfiguration2014ConfigurationFormEvents& aEvents) override { Events = aEvents; }
    void SetMessageHandler(QObject* aMessageHandler) override { MessageHandler = aMessageHandler; }
    void Initialize() override { Calls << QStringLiteral("Initialize"); }
    void SetVisible(bool aVisible) override { Visible = aVisible; }
    void BringToFront() override { Calls << QStringLiteral("BringToFront"); }
    void LanguageChanged() override { Calls << QStringLiteral("LanguageChanged"); }
    void StateSignedIn() override { Calls << QStringLiteral("StateSignedIn"); }
    void StateSignedOut() override {
        Calls << QStringLiteral("StateSignedOut");
        Visible = false;
    }
    void ZARNStartGracePeriod() override { Calls << QStringLiteral("ZARNStartGracePeriod"); }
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
        Calls << QStringLiteral("ReplicatorSynchronizationMessage %1 %2").arg(aReplicatorId, aMessage);
    }
    QString SelectedReplicatorId() const override { return SelectedId; }
    int SelectedScriptIndex() const override { return SelectedScript; }

    TQuorvaneConfiguration2014ConfigurationFormEvents Events;
    QObject* MessageHandler = nullptr;
    bool Visible = false;
    QStringList Calls;
    int SecondTicks = 0;
    bool FailSecondTick = false;
    QString SelectedId;
    int SelectedScript = -1;
};

class TRecordingWizardForm : public IQuorvaneConfiguration2014WizardForm {
public:
    void SetEvents(const TQuorvaneConfiguration2014WizardFormEvents& aEvents) override { Events = aEvents; }
    void LanguageChanged() override { ++LanguageChanges; }
    void SecondTick() override { ++SecondTicks; }
    bool IsVisible() const override { return Visible; }
    void BringToFront() override { Calls << QStringLiteral("BringToFront"); }
    void CreateReplicator() override { Calls << QStringLiteral("CreateReplicator"); }
    void UpdateReplicator(const TQuorvane2014CommunicationEventReplicatorInfoRecord& aRecord,
                          TQuorvane2014CommunicationCommandReplicatorInfoUpdateEnum aUpdateType) override {
        Calls << QStringLiteral("UpdateReplicator %1 %2").arg(aRecord.ApplicationName).arg(aUpdateType);
    }
    void ShowModal() override { Calls << QStringLiteral("ShowModal"); }

    TQuorvaneConfiguration2014WizardFormEvents Events;
    int LanguageChanges = 0;
    int SecondTicks = 0;
    bool Visible = false;
    QStringList Calls;
};

class TRecordingZARNApi : public IZARNApi {
public:
    bool ProcessProgressUrl(const QString& aReply) override {
        ProgressReplies << aReply;
        return Running;
    }
    void ClearCompletedMessages() override { ++ClearedCompleted; }
    void SimulatedProgressEvent(const QString& aIntegrationGuid, const QString& aTaskStatus, const QString&,
                                const QString&, int, double) override {
        SimulatedProgress << aIntegrationGuid + u' ' + aTaskStatus;
    }

    bool Running = false;
    QStringList ProgressReplies;
    int ClearedCompleted = 0;
    QStringList SimulatedProgress;
};

// Kinds named in CloudMethods the cloud can synchronise; kinds in CloudOnly only the cloud reads.
class TRecordingDatasourcePool : public IQuorvaneConfiguration2014DatasourcePool {
public:
    void SetOnTranslate(TStringToStringEvent) override {}
    QString GetDatasourceSummary(const QString& aType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray&) override {
        return QStringLiteral("summary of ") + aType;
    }
    bool GetDatasourceTypeCloudMethod(const QString& aType) override { return CloudMethods.contains(aType); }
    bool GetDatasourceTypeCloudOnly(const QString& aType) override { return CloudOnly.contains(aType); }

    QStringList CloudMethods;
    QStringList CloudOnly;
};

class TRecordingScriptManager : public IScriptManager {
public:
    void ReadScripts(const QString& aBaseFolder, quint16 aLanguageId) override {
        Reads << QStringLiteral("%1 %2").arg(aBaseFolder).arg(aLanguageId);
    }

    QStringList Reads;
};
