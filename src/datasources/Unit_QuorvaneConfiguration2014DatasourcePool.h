#pragma once

#include "Unit_QuorvaneConfiguration2014Datasource.h"

#include <array>
#include <memory>

// One object of every data-source kind, 139 in a fixed order, answering every question about kinds by
// identifier (compared with regard to case). An empty identifier is answered by the text-file kind; any other
// identifier no kind has by a kind made for it: that identifier as key and caption, the default flags, and the
// web-configurator page, so a recognition of a kind this program does not know keeps its kind.
class TQuorvaneConfiguration2014DatasourcePool {
public:
    static constexpr int cDatasourceTypeCount = 139;

    TQuorvaneConfiguration2014DatasourcePool();
    ~TQuorvaneConfiguration2014DatasourcePool();
    TQuorvaneConfiguration2014DatasourcePool(const TQuorvaneConfiguration2014DatasourcePool&) = delete;
    TQuorvaneConfiguration2014DatasourcePool& operator=(const TQuorvaneConfiguration2014DatasourcePool&) = delete;

    // Every kind's texts go through it; unchanged while it is not set.
    void SetOnTranslate(TStringToStringEvent aEvent) { mTranslateEvent = std::move(aEvent); }

    int DatasourceTypeCount() const { return cDatasourceTypeCount; }
    // The identifier of the kind at aIndex; empty outside 0 to 138.
    QString GetDatasourceTypeIdentifier(int aIndex);
    QString GetDatasourceTypeHeader(const QString& aType);
    QString GetDatasourceTypeSubheader(const QString& aType);
    bool GetDatasourceTypeBaseMethod(const QString& aType);
    bool GetDatasourceTypeCloudMethod(const QString& aType);
    bool GetDatasourceTypeCloudOnly(const QString& aType);
    bool GetDatasourceTypeHiddenMethod(const QString& aType);
    bool GetDatasourceTypeLiveSearchMethod(const QString& aType);
    // A new settings page of the kind, owned by aOwner; never nullptr.
    TWizardStepDataSourceSettingsFrame* CreateWizardStepFrame(const QString& aType, QWidget* aOwner);
    // What a recognition of aType with aSettings reads from, for the user.
    QString GetDatasourceSummary(const QString& aType,
                                 const TQuorvane2014CommunicationIdentifierValueRecordArray& aSettings);

private:
    template <class TAsk> auto WithDatasource(const QString& aType, const TAsk& aAsk);
    QString DatasourceTranslate(const QString& aText) const;

    std::array<std::unique_ptr<TQuorvaneConfiguration2014Datasource>, cDatasourceTypeCount> mDatasources;
    TStringToStringEvent mTranslateEvent;
};
