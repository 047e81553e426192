#pragma once

#include "Unit_QuorvaneConfiguration2014Datasource.h"

#include <array>
#include <functional>
#include <memory>

// What the controller and the wizard ask of the table of data-source kinds.
class IQuorvaneConfiguration2014DatasourcePool {
public:
    using TSendToCrmConnectorEvent = std::function<bool(QObject* aSender, const QString& aMessage)>;

    virtual ~IQuorvaneConfiguration2014DatasourcePool() = default;

    virtual void SetOnTranslate(TStringToStringEvent aEvent) = 0;
    // Sends a message of a kind to the local service; the event answers whether it was written.
    virtual void SetOnSendToCrmConnector(TSendToCrmConnectorEvent aEvent) = 0;
    virtual int DatasourceTypeCount() const = 0;
    // The identifier of the kind at aIndex; empty outside the table.
    virtual QString GetDatasourceTypeIdentifier(int aIndex) = 0;
    virtual QString GetDatasourceTypeHeader(const QString& aType) = 0;
    virtual QString GetDatasourceTypeSubheader(const QString& aType) = 0;
    virtual bool GetDatasourceTypeBaseMethod(const QString& aType) = 0;
    // Whether the cloud can synchronise a recognition of aType.
    virtual bool GetDatasourceTypeCloudMethod(const QString& aType) = 0;
    // Whether the cloud alone reads a recognition of aType.
    virtual bool GetDatasourceTypeCloudOnly(const QString& aType) = 0;
    virtual bool GetDatasourceTypeHiddenMethod(const QString& aType) = 0;
    // Whether the cloud searches a recognition of aType live, at each call.
    virtual bool GetDatasourceTypeLiveSearchMethod(const QString& aType) = 0;
    // A new settings page of the kind, owned by aOwner; never nullptr.
    virtual TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aType, QWidget* aOwner) = 0;
    // What a recognition of aType with aSettings reads from, for the user.
    virtual QString GetDatasourceSummary(const QString& aType,
                                         const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) = 0;
};

// One object of every data-source kind, 139 in a fixed order, answering every question about kinds by
// identifier (compared with regard to case). An empty identifier is answered by the text-file kind; any other
// identifier no kind has by a kind made for it: that identifier as key and caption, the default flags, and the
// web-configurator page, so a recognition of a kind this program does not know keeps its kind.
class TQuorvaneConfiguration2014DatasourcePool : public IQuorvaneConfiguration2014DatasourcePool {
public:
    static constexpr int cDatasourceTypeCount = 139;

    TQuorvaneConfiguration2014DatasourcePool();
    ~TQuorvaneConfiguration2014DatasourcePool() override;
    TQuorvaneConfiguration2014DatasourcePool(const TQuorvaneConfiguration2014DatasourcePool&) = delete;
    TQuorvaneConfiguration2014DatasourcePool& operator=(const TQuorvaneConfiguration2014DatasourcePool&) = delete;

    // Every kind's texts go through it; unchanged while it is not set.
    void SetOnTranslate(TStringToStringEvent aEvent) override { mTranslateEvent = std::move(aEvent); }
    // No kind of this program sends to the local service itself yet; the event is kept for those that will.
    void SetOnSendToCrmConnector(TSendToCrmConnectorEvent aEvent) override {
        mSendToCrmConnectorEvent = std::move(aEvent);
    }

    int DatasourceTypeCount() const override { return cDatasourceTypeCount; }
    QString GetDatasourceTypeIdentifier(int aIndex) override;
    QString GetDatasourceTypeHeader(const QString& aType) override;
    QString GetDatasourceTypeSubheader(const QString& aType) override;
    bool GetDatasourceTypeBaseMethod(const QString& aType) override;
    bool GetDatasourceTypeCloudMethod(const QString& aType) override;
    bool GetDatasourceTypeCloudOnly(const QString& aType) override;
    bool GetDatasourceTypeHiddenMethod(const QString& aType) override;
    bool GetDatasourceTypeLiveSearchMethod(const QString& aType) override;
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aType, QWidget* aOwner) override;
    QString GetDatasourceSummary(const QString& aType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings) override;

private:
    template <class TAsk> auto WithDatasource(const QString& aType, const TAsk& aAsk);
    QString DatasourceTranslate(const QString& aText) const;

    std::array<std::unique_ptr<TQuorvaneConfiguration2014Datasource>, cDatasourceTypeCount> mDatasources;
    TStringToStringEvent mTranslateEvent;
    TSendToCrmConnectorEvent mSendToCrmConnectorEvent;
};
