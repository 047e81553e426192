/*
 * Lets the user pick a local text file and carries its path, with an optional field separator and
 * text delimiter, as the settings of the data source. The path in mFileName decides the page's
 * state: it is ready only while the path is non-empty, and both a click and SetDatasourceSettings
 * replace the path and announce the change. A click that yields a usable file also moves the
 * wizard on. Separator and delimiter have no controls here; they pass from SetDatasourceSettings
 * back out through DatasourceSettings.
 */
#include "Unit_WizardStepDataSourceSettingsTextFileFrame.h"

#include "Unit_LocalPathChooser.h"
#include "Unit_NetworkPath.h"

#include <QLabel>
#include <QPushButton>

TWizardStepDataSourceSettingsTextFileFrame::TWizardStepDataSourceSettingsTextFileFrame(
    QWidget* aOwner, const QString& aDatasourceIdentifier, const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonChooseFile(MakeChooseButton(this, QStringLiteral("Button_ChooseFile"), QStringLiteral("Choose file"))),
      mLabelFileName(MakePathLabel(this, QStringLiteral("Label_FileName"), QStringLiteral("No file selected"))) {
    QObject::connect(mButtonChooseFile, &QPushButton::clicked, this, [this] { Button_ChooseFileClick(); });
}

void TWizardStepDataSourceSettingsTextFileFrame::ApplyStaticLanguage() {
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Choose the import file containing the contact information")));
    SetChooseCaption(mButtonChooseFile, mLabelFileName, FireTranslateEvent(QStringLiteral("Choose file")));
    mLabelFileName->setText(FireTranslateEvent(QStringLiteral("No file selected")));
}

void TWizardStepDataSourceSettingsTextFileFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    ShowStateTextAt(FireTranslateEvent(QStringLiteral("Checking file")), true, 12, 75);
}

QString TWizardStepDataSourceSettingsTextFileFrame::GetDataReadText() {
    return FireTranslateEvent(QStringLiteral("File read successfully"));
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsTextFileFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("filename"), mFileName);
    // Empty format values are left out rather than stored as empty text: with only a file chosen,
    // the result holds just "filename".
    if (!mXMLFieldSeparator.isEmpty())
        SetIdentifierValue(settings, QStringLiteral("FieldSeparator"), mXMLFieldSeparator);
    if (!mXMLTextDelimiter.isEmpty())
        SetIdentifierValue(settings, QStringLiteral("TextDelimiter"), mXMLTextDelimiter);
    return settings;
}

void TWizardStepDataSourceSettingsTextFileFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    // A missing entry reads as an empty string, so settings without "filename" clear an earlier
    // choice and make the page not ready.
    mFileName = GetIdentifierValue(aValue, QStringLiteral("filename"), QString()).toString();
    mLabelFileName->setText(mFileName);
    FireStateChangedEvent();
    mXMLFieldSeparator = GetIdentifierValue(aValue, QStringLiteral("FieldSeparator"), QString()).toString();
    mXMLTextDelimiter = GetIdentifierValue(aValue, QStringLiteral("TextDelimiter"), QString()).toString();
}

void TWizardStepDataSourceSettingsTextFileFrame::resizeEvent(QResizeEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    PlacePathLabel(mButtonChooseFile, mLabelFileName);
}

void TWizardStepDataSourceSettingsTextFileFrame::Button_ChooseFileClick() {
    const std::optional<QString> chosen =
        ChooseLocalFile(this, QStringLiteral("Export files|*.csv;*.txt|All files|*.*"));
    // No choice was made: the earlier file and the state text stay untouched.
    if (!chosen)
        return;
    FireDatasourceClearEvent();
    const bool network = IsNetworkPath(*chosen);
    // A network path is dropped here, and an earlier valid choice goes with it; the empty name
    // keeps ReadyToProceed false and stops the step forward below.
    mFileName = network ? QString() : *chosen;
    ShowStateTextAt(network ? FireTranslateEvent(QStringLiteral("Unable to read files from the network")) : QString(),
                    false, 12, 77);
    mLabelFileName->setText(mFileName);
    FireStateChangedEvent();
    if (!mFileName.isEmpty())
        FireCommandNextEvent(false);
}
