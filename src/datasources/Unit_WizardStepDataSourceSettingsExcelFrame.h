#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QComboBox;
class QPushButton;

// The settings page of an Excel workbook on this computer: the user chooses the file, the local service names its
// sheets, and the user picks the sheet that holds the contacts.
class TWizardStepDataSourceSettingsExcelFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsExcelFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                            const QString& aDatasourceHeader);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void StartDatasourceCheck() override;
    void RequestDatasourceInfo(const QString& aInfo) override;
    QString GetDefaultHelpPdf() const override { return QStringLiteral("Excel.pdf"); }
    QString GetDataReadText() override;
    int GetStateLabelTop() const override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void Button_ChooseFileClick();
    // The path, or "No file selected" when there is none.
    void ShowFileName();
    void ShowSheetBox(bool aShown);

    QString mFileName;
    // The sheet of the stored settings, looked for in every list of sheets.
    QString mCurrentSettingSheet;
    // The names as the local service gave them; item i of the sheet box shows name i.
    QStringList mSheetNames;

    QPushButton* mButtonChooseFile;
    QLabel* mLabelFileName;
    QLabel* mLabelSheets;
    QComboBox* mComboBoxSheets;
};
