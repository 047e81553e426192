#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// The settings page of the kinds whose connection is set up only in the web configurator: one button that hands
// the user over to it. The wizard never goes on from here, and the settings of an existing recognition stay as
// they are.
class TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                                          const QString& aDatasourceHeader);

    void SetOnOpenWebconfigurator(TNotifyEvent aEvent) { mOpenWebconfiguratorEvent = std::move(aEvent); }
    // The browser could not be opened for the web configurator: the state line below the button says so.
    void BrowserNotOpened();

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return false; }
    // A preset's header gives way to the page's own.
    void SetPageHeader(const QString& aText) override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override { return {}; }
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void Button_OpenWebconfiguratorClick();

    TNotifyEvent mOpenWebconfiguratorEvent;
    QPushButton* mButtonOpenWebconfigurator;
};
