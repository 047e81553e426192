#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;

// Monday: an API token and a domain, and the board to read, chosen from the list the data source names ("Boards").
class TWizardStepDataSourceSettingsMondayFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsMondayFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                             const QString& aDatasourceHeader);

    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void StartDatasourceCheck() override;
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

private:
    void SettingEditChanged();
    void ComboBox_BoardsChange();
    void Button_GetBoardsClick();
    // Reads the "Boards" object of aInfoResult into mBoards; on an error its message, mBoards then holding the boards
    // read before it.
    bool ReadBoards(const TJsonValue& aInfoResult, QString& aError);

    // Board id and name, in reply order.
    std::vector<std::pair<QString, QString>> mBoards;
    // The id of the selected board; empty when none is.
    QString mBoardId;
    // The stored board, then the one the user chose: selected again when a new list holds it.
    QString mChosenBoardId;

    QLabel* mLabelApiToken;
    QLineEdit* mEditApiToken;
    QLabel* mLabelDomain;
    QLineEdit* mEditDomain;
    QLabel* mLabelBoard;
    QComboBox* mComboBoxBoards;
    QPushButton* mButtonGetBoards;
};
