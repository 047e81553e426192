#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPushButton;

// The settings page of a CSV or other text export on this computer: the user chooses the file and the wizard goes
// on at once to the test read. The file's format (field separator, text delimiter) comes only from a preset or a
// stored recognition.
class TWizardStepDataSourceSettingsTextFileFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsTextFileFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                               const QString& aDatasourceHeader);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override { return !mFileName.isEmpty(); }
    void StartDatasourceCheck() override;
    QString GetDataReadText() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void Button_ChooseFileClick();

    QString mFileName;
    QString mXMLFieldSeparator;
    QString mXMLTextDelimiter;

    QPushButton* mButtonChooseFile;
    QLabel* mLabelFileName;
};
