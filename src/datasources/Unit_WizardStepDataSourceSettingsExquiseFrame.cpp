/*
 * Keeps one chosen folder as the whole setting of the page. A click on the button, or stored
 * settings being loaded, fills mExquiseFolder; the label mirrors it and ReadyToProceed depends on
 * it. DatasourceSettings hands the folder to the request that the base class sends. The base also
 * owns the state line, which this page moves to the place it needs.
 */
#include "Unit_WizardStepDataSourceSettingsExquiseFrame.h"

#include "Unit_LocalPathChooser.h"
#include "Unit_NetworkPath.h"

#include <QLabel>
#include <QPushButton>

TWizardStepDataSourceSettingsExquiseFrame::TWizardStepDataSourceSettingsExquiseFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonChooseLocation(
          MakeChooseButton(this, QStringLiteral("Button_ChooseLocation"), QStringLiteral("Choose location"))),
      mLabelLocation(MakePathLabel(this, QStringLiteral("Label_Location"), QStringLiteral("No location selected"))) {
    QObject::connect(mButtonChooseLocation, &QPushButton::clicked, this, [this] { Button_ChooseLocationClick(); });
}

void TWizardStepDataSourceSettingsExquiseFrame::ApplyStaticLanguage() {
    TWizardStepDataSourceSettingsFrame::ApplyStaticLanguage();
    SetChooseCaption(mButtonChooseLocation, mLabelLocation, FireTranslateEvent(QStringLiteral("Choose location")));
    mLabelLocation->setText(FireTranslateEvent(QStringLiteral("No location selected")));
}

void TWizardStepDataSourceSettingsExquiseFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // The base call sends the request but writes no text, so the page announces the running check
    // itself.
    ShowStateTextAt(
        ReplaceFirstApplication(FireTranslateEvent(QStringLiteral("Checking $Application")), mDatasourceHeader), true,
        12, 75);
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsExquiseFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("ExquiseFolder"), mExquiseFolder);
    return settings;
}

void TWizardStepDataSourceSettingsExquiseFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mExquiseFolder = GetIdentifierValue(aValue, QStringLiteral("ExquiseFolder"), QString()).toString();
    mLabelLocation->setText(mExquiseFolder);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsExquiseFrame::resizeEvent(QResizeEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    PlacePathLabel(mButtonChooseLocation, mLabelLocation);
}

void TWizardStepDataSourceSettingsExquiseFrame::Button_ChooseLocationClick() {
    const std::optional<QString> chosen = ChooseLocalFolder(this);
    if (!chosen)
        return;
    // Fires before the path is examined, so a refused network folder also makes the wizard drop
    // what it built from the old one.
    FireDatasourceClearEvent();
    const bool network = IsNetworkPath(*chosen);
    // A network path is stored as an empty folder, which makes ReadyToProceed false and skips the
    // Next event below.
    mExquiseFolder = network ? QString() : *chosen;
    // For a local folder the text is empty, which wipes a refusal left by an earlier choice.
    ShowStateTextAt(network ? FireTranslateEvent(QStringLiteral("Unable to read files from the network")) : QString(),
                    false, 12, 77);
    mLabelLocation->setText(mExquiseFolder);
    FireStateChangedEvent();
    if (!mExquiseFolder.isEmpty())
        FireCommandNextEvent(false);
}
