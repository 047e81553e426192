#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <optional>

class QTreeWidget;

// The settings page of Outlook address books on this computer: it asks the local service for the address books as
// soon as it starts and lets the user tick the ones to read.
class TWizardStepDataSourceSettingsOutlookFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsOutlookFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                              const QString& aDatasourceHeader);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return !DatasourceSettings().empty(); }
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void Initialize() override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    // Adds the address books of aResult; false when it cannot be read to its end.
    bool AddAddressBooks(const TJsonValue& aResult);
    void CheckEntryIds(const QStringList& aEntryIds);
    void ShowError(const QString& aText);

    // The entry id of each item, in the list's order.
    QStringList mListViewEntryIds;
    // The ids of the written settings: they, and not the reply's counts, say which books are ticked.
    std::optional<QStringList> mWrittenEntryIds;

    QTreeWidget* mListViewAddressBooksSettings;
};
