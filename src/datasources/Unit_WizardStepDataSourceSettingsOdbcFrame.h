#pragma once

#include "Unit_WizardStepDataSourceSettingsFrame.h"

class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The settings page of an ODBC connection: the user builds the connection string, the local service lists the
// databases and tables behind it, and the user picks a table or types a query, which the page can test.
class TWizardStepDataSourceSettingsOdbcFrame : public TWizardStepDataSourceSettingsFrame {
public:
    TWizardStepDataSourceSettingsOdbcFrame(QWidget* aOwner, const QString& aDatasourceIdentifier,
                                           const QString& aDatasourceHeader);

    // ---- Overrides, in slot order ----
    void ApplyStaticLanguage() override;
    bool ReadyToProceed() const override;
    void DatasourceRequestDataResponse(const QString& aFailReason, const TJsonValue* aDataResult) override;
    void DatasourceRequestInfoResponse(const QString& aFailReason, const TJsonValue* aInfoResult) override;
    void StartDatasourceCheck() override;
    void RequestDatasourceInfo(const QString& aInfo) override;
    QString GetDefaultHelpPdf() const override { return QStringLiteral("ODBC Contact Replication Manual.pdf"); }
    TQuorvane2014CommunicationIdentifierValueRecordArray DatasourceSettings() const override;
    void SetDatasourceSettings(const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) override;

protected:
    void resizeEvent(QResizeEvent* aEvent) override;

private:
    void Button_ODBCConfigureClick();
    void Label_TestQueryClick();
    void ShowConnectionString();
    void ClearConnection();
    void UpdateSourceChoice();
    // Checks aButton; a button that was not checked yet changes the choice.
    void CheckSourceButton(QRadioButton* aButton);
    // The query to send: the stored one while the memo shows it unchanged, since the memo keeps its line breaks
    // only as line feeds.
    QString Query() const;
    // The selected node when it is a table, else nullptr.
    QTreeWidgetItem* SelectedTable() const;
    void LayOutPanel();
    // The top of the state line below the panel's actual bottom.
    int StateTopBelowPanel() const;

    QString mODBCConnectionString;
    QString mCurrentSettingQuery;
    QString mCurrentSettingDatabaseName;
    QString mCurrentSettingTableName;
    // Every test query this page sent; a data answer to one of them is a test query's.
    QStringList mTestQueryIds;
    // The state line tells of the test read, below the panel, rather than of the table list in the panel's place.
    bool mStateBelowPanel = false;

    QPushButton* mButtonODBCConfigure;
    QLabel* mLabelODBCConnection;
    QWidget* mPanelODBCData;
    QRadioButton* mRadioButtonUseExistingTable;
    QTreeWidget* mTreeViewDatabaseTables;
    QRadioButton* mRadioButtonUseACustomODBCQuery;
    QPlainTextEdit* mMemoODBCQuery;
    QLabel* mLabelTestQuery;
    QLabel* mLabelTestQueryResult;
};
