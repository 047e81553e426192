/*
 * Shows a button that leads out of the wizard through a handler set from outside. The page carries
 * no settings: it hands out an empty record, ignores what it is given and is never ready to go on.
 * If the browser cannot be opened, BrowserNotOpened fills the state line, which the next handled
 * click empties again.
 */
#include "Unit_WizardStepDataSourceSettingsWebConfiguratorOnlyFrame.h"

#include <QPushButton>

namespace {

// The state line stands below the button.
constexpr int cStateTop = 80;

} // namespace

TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonOpenWebconfigurator(new QPushButton(this)) {
    mButtonOpenWebconfigurator->setObjectName(QStringLiteral("Button_OpenWebconfigurator"));
    mButtonOpenWebconfigurator->setGeometry(12, 43, 229, 25);
    mButtonOpenWebconfigurator->setText(QStringLiteral("Open webconfigurator"));
    QObject::connect(mButtonOpenWebconfigurator, &QPushButton::clicked, this,
                     [this] { Button_OpenWebconfiguratorClick(); });
}

void TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    // A longer text widens the button to the right; its left edge stays.
    mButtonOpenWebconfigurator->setGeometry(12, 43, 229, 25);
    SetButtonText(mButtonOpenWebconfigurator, FireTranslateEvent(QStringLiteral("Open webconfigurator")), 229);
    // move changes the position alone, so the width chosen for the text stays.
    mButtonOpenWebconfigurator->move(12, 43);
}

void TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::SetPageHeader(const QString& aText) {
    Q_UNUSED(aText)
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("This CRM is only available in our webconfigurator")));
}

void TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // The values are dropped, but the state change is still announced.
    Q_UNUSED(aValue)
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::BrowserNotOpened() {
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Unable to open the url")), false, 12, cStateTop);
}

void TWizardStepDataSourceSettingsWebConfiguratorOnlyFrame::Button_OpenWebconfiguratorClick() {
    // Without a handler a click does nothing and leaves an earlier state text standing.
    if (!mOpenWebconfiguratorEvent)
        return;
    // A failure of an earlier try says nothing about this one.
    SetStateText(QString(), false);
    // Called last, so that a failure reported through BrowserNotOpened while the handler runs is
    // not wiped by the clearing above.
    mOpenWebconfiguratorEvent(this);
}
