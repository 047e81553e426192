/*
 * Runs the wizard page on which the user sets up an ODBC connection and picks a table or a query
 * as its source. A connection string, stored or newly built, triggers a request for the table
 * list; the answer shows the hidden panel, fills the tree and restores the stored choice. From
 * then on the radio buttons decide what DatasourceSettings sends and what ReadyToProceed accepts.
 * Test queries and the wizard's test read both answer through DatasourceRequestDataResponse, where
 * the request id and mState tell them apart. mState also keeps a test query from starting while
 * another request is pending.
 */
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"

#include "Unit_DataLinkDialog.h"
#include "Unit_LocalPathChooser.h"
#include "Unit_MaskLogText.h"
#include "Unit_Quorvane2014CommunicationJson.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

namespace {

const QString cTablesInfo = QStringLiteral("tables");
// The panel's size as designed, on a page of 758 x 498.
constexpr int cPanelLeft = 12;
constexpr int cPanelTop = 77;
// Follows from the designed page: 498 - 77 - 32 = 389, as the width is 758 - 12 - 12 = 734.
// LayOutPanel takes it as the least height and as the base from which it measures extra space, so
// it must change together with the offsets used there.
constexpr int cPanelDesignHeight = 389;
constexpr int cPageRightMargin = 12;
constexpr int cPageBottomMargin = 32;
// The state line of the test read stands this far below the panel (top 472 as designed).
constexpr int cStateBelowPanel = 6;
// The state line of the table list stands where the hidden panel will be.
constexpr int cStateLeft = 12;
constexpr int cStateInPanelTop = 75;

// A label that acts on a left click, as a link does.
class TClickLabel : public QLabel {
public:
    TClickLabel(QWidget* aParent, std::function<void()> aClick) : QLabel(aParent), mClick(std::move(aClick)) {}

protected:
    // The rect check drops a click whose button is released outside the label, as a push button
    // would. A disabled label gets no mouse events from Qt, so setEnabled alone switches the click
    // on and off.
    void mouseReleaseEvent(QMouseEvent* aEvent) override {
        QLabel::mouseReleaseEvent(aEvent);
        if (aEvent->button() == Qt::LeftButton && rect().contains(aEvent->position().toPoint()))
            mClick();
    }

private:
    std::function<void()> mClick;
};

// Line breaks as the memo keeps them: line feeds alone.
QString WithLineFeeds(QString aText) {
    // The pair goes first: replacing single carriage returns before it would turn "\r\n" into two
    // line feeds. So "a\r\nb\rc" becomes "a\nb\nc".
    return aText.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
}

} // namespace

// Members are initialised in the order the header declares them, so mPanelODBCData must stay
// declared before the controls that take it as parent. Sharing that parent also makes the two
// radio buttons exclude each other, and Qt deletes the controls with it.
TWizardStepDataSourceSettingsOdbcFrame::TWizardStepDataSourceSettingsOdbcFrame(QWidget* aOwner,
                                                                               const QString& aDatasourceIdentifier,
                                                                               const QString& aDatasourceHeader)
    : TWizardStepDataSourceSettingsFrame(aOwner, aDatasourceIdentifier, aDatasourceHeader),
      mButtonODBCConfigure(MakeChooseButton(this, QStringLiteral("Button_ODBCConfigure"), QStringLiteral("Configure"))),
      mLabelODBCConnection(
          MakePathLabel(this, QStringLiteral("Label_ODBCConnection"), QStringLiteral("No ODBC selected"))),
      mPanelODBCData(new QWidget(this)), mRadioButtonUseExistingTable(new QRadioButton(mPanelODBCData)),
      mTreeViewDatabaseTables(new QTreeWidget(mPanelODBCData)),
      mRadioButtonUseACustomODBCQuery(new QRadioButton(mPanelODBCData)),
      mMemoODBCQuery(new QPlainTextEdit(mPanelODBCData)),
      mLabelTestQuery(new TClickLabel(mPanelODBCData, [this] { Label_TestQueryClick(); })),
      mLabelTestQueryResult(new QLabel(mPanelODBCData)) {
    mPanelODBCData->setObjectName(QStringLiteral("Panel_ODBCData"));
    mPanelODBCData->setGeometry(cPanelLeft, cPanelTop, 734, cPanelDesignHeight);
    // Shown, the panel covers the state line that told the tables were being read.
    mPanelODBCData->setAutoFillBackground(true);
    // Hidden also means that no table list has arrived: ReadyToProceed and DatasourceSettings read
    // this state as a flag.
    mPanelODBCData->hide();
    mRadioButtonUseExistingTable->setObjectName(QStringLiteral("RadioButton_UseExistingTable"));
    mRadioButtonUseExistingTable->setText(QStringLiteral("Use an existing table"));
    mRadioButtonUseExistingTable->setChecked(true);
    mTreeViewDatabaseTables->setObjectName(QStringLiteral("TreeView_DatabaseTables"));
    mTreeViewDatabaseTables->setHeaderHidden(true);
    mTreeViewDatabaseTables->setIndentation(19);
    mTreeViewDatabaseTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTreeViewDatabaseTables->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mRadioButtonUseACustomODBCQuery->setObjectName(QStringLiteral("RadioButton_UseACustomODBCQuery"));
    mRadioButtonUseACustomODBCQuery->setText(QStringLiteral("Use a custom ODBC query"));
    mMemoODBCQuery->setObjectName(QStringLiteral("Memo_ODBCQuery"));
    mMemoODBCQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Memo and test label start disabled to match the table button checked above;
    // UpdateSourceChoice, which otherwise keeps them in step, has not run yet.
    mMemoODBCQuery->setEnabled(false);
    mLabelTestQuery->setObjectName(QStringLiteral("Label_TestQuery"));
    mLabelTestQuery->setText(QStringLiteral("Test query"));
    mLabelTestQuery->setCursor(Qt::PointingHandCursor);
    mLabelTestQuery->setForegroundRole(QPalette::Link);
    mLabelTestQuery->setEnabled(false);
    mLabelTestQueryResult->setObjectName(QStringLiteral("Label_TestQueryResult"));
    // Fail reasons come from the local service.
    mLabelTestQueryResult->setTextFormat(Qt::PlainText);
    LayOutPanel();

    QObject::connect(mButtonODBCConfigure, &QPushButton::clicked, this, [this] { Button_ODBCConfigureClick(); });
    // The clicked signal comes from the user and not from setChecked, which is why
    // CheckSourceButton calls UpdateSourceChoice itself.
    QObject::connect(mRadioButtonUseExistingTable, &QRadioButton::clicked, this, [this] { UpdateSourceChoice(); });
    QObject::connect(mRadioButtonUseACustomODBCQuery, &QRadioButton::clicked, this, [this] { UpdateSourceChoice(); });
    QObject::connect(mTreeViewDatabaseTables, &QTreeWidget::itemSelectionChanged, this,
                     [this] { FireStateChangedEvent(); });
    QObject::connect(mMemoODBCQuery, &QPlainTextEdit::textChanged, this, [this] { FireStateChangedEvent(); });
}

// ---- Overrides ---------------------------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOdbcFrame::ApplyStaticLanguage() {
    SetHeaderCaption(FireTranslateEvent(QStringLiteral("Configure the ODBC connection")));
    SetChooseCaption(mButtonODBCConfigure, mLabelODBCConnection, FireTranslateEvent(QStringLiteral("Configure")));
    mLabelODBCConnection->setText(FireTranslateEvent(QStringLiteral("No ODBC selected")));
    mRadioButtonUseExistingTable->setText(
        FireTranslateEvent(QStringLiteral("Use an existing table from an existing database")));
    mRadioButtonUseACustomODBCQuery->setText(FireTranslateEvent(QStringLiteral("Use an ODBC query")));
    mLabelTestQuery->setText(FireTranslateEvent(QStringLiteral("Test query")));
    // The translated "Test query" may be wider or narrower, and the result label is placed from
    // its right edge.
    LayOutPanel();
}

bool TWizardStepDataSourceSettingsOdbcFrame::ReadyToProceed() const {
    // isHidden tells of the panel's own hide and show, so it stays false for a shown panel even
    // while the whole page is not on screen; isVisible would not.
    if (mODBCConnectionString.isEmpty() || mPanelODBCData->isHidden())
        return false;
    // With the query button checked but the memo empty, this falls through to the last return,
    // which is false because the table button is then unchecked.
    if (mRadioButtonUseACustomODBCQuery->isChecked() && !mMemoODBCQuery->toPlainText().isEmpty())
        return mState != eDataSourceSettingsFrameStateWaitingForInfo;
    return mRadioButtonUseExistingTable->isChecked() && SelectedTable() != nullptr &&
           mState != eDataSourceSettingsFrameStateWaitingForInfo;
}

void TWizardStepDataSourceSettingsOdbcFrame::DatasourceRequestDataResponse(const QString& aFailReason,
                                                                           const TJsonValue* aDataResult) {
    // Both tests are needed: the id marks the request as a test query, and the state shows that
    // its answer is still awaited. This branch returns without the base class, so a test query
    // neither clears what the wizard built nor counts as its test read.
    if (mTestQueryIds.contains(AsyncRequestIdentifier()) && mState == eDataSourceSettingsFrameStateWaitingForInfo) {
        const QString failed = FireTranslateEvent(QStringLiteral("Query failed")) + QStringLiteral(": ");
        if (!aFailReason.isEmpty()) {
            mLabelTestQueryResult->setText(failed + aFailReason);
        } else if (aDataResult != nullptr) {
            // The count has one special value: -1 reports success without a number, 0 reports no
            // records, and 12 shows as "12 records found".
            const qint64 records = ReadJsonInteger(*aDataResult, QStringLiteral("TotalRecords"), 0);
            if (records == -1)
                mLabelTestQueryResult->setText(FireTranslateEvent(QStringLiteral("Query ok")));
            else if (records == 0)
                mLabelTestQueryResult->setText(FireTranslateEvent(QStringLiteral("No records found")));
            else
                mLabelTestQueryResult->setText(QString::number(records) + u' ' +
                                               FireTranslateEvent(QStringLiteral("records found")));
        } else {
            mLabelTestQueryResult->setText(failed + FireTranslateEvent(QStringLiteral("invalid query")));
        }
        mLabelTestQueryResult->adjustSize();
        // Must be set before the event: a listener that asks ReadyToProceed would otherwise still
        // get false.
        mState = eDataSourceSettingsFrameStateIdle;
        FireStateChangedEvent();
        return;
    }
    // A source other than the stored one: the wizard forgets what it built from that.
    const QTreeWidgetItem* table = SelectedTable();
    // The same choice as in DatasourceSettings, so the comparison covers the source that would be
    // sent. With neither a query nor a table chosen, nothing is cleared.
    if (mRadioButtonUseACustomODBCQuery->isChecked() && !mMemoODBCQuery->toPlainText().isEmpty()) {
        // Query gives back the stored text when just the line breaks differ, so showing a query in
        // the memo does not count as a change.
        if (Query() != mCurrentSettingQuery)
            FireDatasourceClearEvent();
    } else if (mRadioButtonUseExistingTable->isChecked() && table != nullptr) {
        if (table->parent()->text(0) != mCurrentSettingDatabaseName || table->text(0) != mCurrentSettingTableName)
            FireDatasourceClearEvent();
    }
    TWizardStepDataSourceSettingsFrame::DatasourceRequestDataResponse(aFailReason, aDataResult);
}

void TWizardStepDataSourceSettingsOdbcFrame::DatasourceRequestInfoResponse(const QString& aFailReason,
                                                                           const TJsonValue* aInfoResult) {
    TWizardStepDataSourceSettingsFrame::DatasourceRequestInfoResponse(aFailReason, aInfoResult);
    if (!aFailReason.isEmpty()) {
        mPanelODBCData->hide();
        // Keeps LayOutPanel from moving the fail reason below the hidden panel on the next resize.
        mStateBelowPanel = false;
        ShowStateTextAt(aFailReason, false, cStateLeft, cStateInPanelTop);
        return;
    }
    mPanelODBCData->show();
    // The table list's state line stands just above the panel's top: nothing of it may show once the panel is there.
    SetStateText(QString(), false);
    // A stored query wins over a stored table; without one, the page falls back to the table
    // choice.
    if (!mCurrentSettingQuery.isEmpty()) {
        CheckSourceButton(mRadioButtonUseACustomODBCQuery);
        mMemoODBCQuery->setPlainText(mCurrentSettingQuery);
    } else {
        CheckSourceButton(mRadioButtonUseExistingTable);
        mMemoODBCQuery->clear();
    }
    const TJsonValue* schema =
        aInfoResult != nullptr ? ReadJsonObject(*aInfoResult, QStringLiteral("Schema")) : nullptr;
    // Without a schema the tree gets no entries, but the panel stays open and a custom query can
    // still be used.
    if (schema == nullptr)
        return;
    const QString defaultDatabase = ReadJsonString(*aInfoResult, QStringLiteral("DefaultDatabase"), QString());
    const QIcon databaseIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    const QIcon tableIcon = style()->standardIcon(QStyle::SP_FileIcon);
    QTreeWidgetItem* selected = nullptr;
    // Silences the tree until the method ends, so that neither filling it nor setCurrentItem
    // reports a selection change; the one event that is needed is fired by hand at the end.
    const QSignalBlocker filling(mTreeViewDatabaseTables);
    // Names and Items run in parallel: the name at i is a database, the item at i its array of
    // tables. {"Sales": ["Orders", "Items"]} gives the node Sales with two children.
    for (std::size_t i = 0; i < schema->Items().size(); ++i) {
        const QString database = schema->Names()[i];
        auto* databaseNode = new QTreeWidgetItem(mTreeViewDatabaseTables, {database});
        databaseNode->setIcon(0, databaseIcon);
        const TJsonValue& tables = schema->Items()[i];
        for (const TJsonValue& table : tables.Items()) {
            // Anything but a string in an array is skipped, and a database whose value is no array
            // still gets its node, without tables.
            if (!tables.IsArray() || !table.IsString())
                continue;
            auto* tableNode = new QTreeWidgetItem(databaseNode, {table.Text()});
            tableNode->setIcon(0, tableIcon);
            // Both names must match, since two databases can hold tables of the same name.
            if (database == mCurrentSettingDatabaseName && table.Text() == mCurrentSettingTableName)
                selected = tableNode;
        }
        databaseNode->setExpanded(database == defaultDatabase);
    }
    if (selected != nullptr) {
        mTreeViewDatabaseTables->setCurrentItem(selected);
        FireStateChangedEvent();
    }
}

void TWizardStepDataSourceSettingsOdbcFrame::StartDatasourceCheck() {
    TWizardStepDataSourceSettingsFrame::StartDatasourceCheck();
    // Below the panel as it now stands, which grows with the page: the read's outcome stays there too.
    mStateBelowPanel = true;
    ShowCheckingTextAt(StateTopBelowPanel());
}

void TWizardStepDataSourceSettingsOdbcFrame::RequestDatasourceInfo(const QString& aInfo) {
    TWizardStepDataSourceSettingsFrame::RequestDatasourceInfo(aInfo);
    if (aInfo == cTablesInfo) {
        // Cleared because the text now stands in the panel's place; left set, a resize during the
        // check would move it below the panel.
        mStateBelowPanel = false;
        ShowStateTextAt(FireTranslateEvent(QStringLiteral("Checking ODBC connection")), true, cStateLeft,
                        cStateInPanelTop);
    }
}

TQuorvane2014CommunicationIdentifierValueRecordArray
TWizardStepDataSourceSettingsOdbcFrame::DatasourceSettings() const {
    TQuorvane2014CommunicationIdentifierValueRecordArray settings;
    SetIdentifierValue(settings, QStringLiteral("connectionstring"), mODBCConnectionString);
    // Until the table list is there, the connection string goes out alone, since the controls do
    // not yet show a choice.
    if (mPanelODBCData->isHidden())
        return settings;
    const QTreeWidgetItem* table = SelectedTable();
    if (mRadioButtonUseACustomODBCQuery->isChecked() && !mMemoODBCQuery->toPlainText().isEmpty()) {
        SetIdentifierValue(settings, QStringLiteral("query"), Query());
    } else if (mRadioButtonUseExistingTable->isChecked() && table != nullptr) {
        // The database is the parent node's text; SelectedTable returns no node without a parent,
        // so the access holds. Orders under Sales gives databasename "Sales" and tablename
        // "Orders".
        SetIdentifierValue(settings, QStringLiteral("databasename"), table->parent()->text(0));
        SetIdentifierValue(settings, QStringLiteral("tablename"), table->text(0));
    }
    return settings;
}

void TWizardStepDataSourceSettingsOdbcFrame::SetDatasourceSettings(
    const TQuorvane2014CommunicationIdentifierValueRecordArray& aValue) {
    mODBCConnectionString = GetIdentifierValue(aValue, QStringLiteral("connectionstring"), QString()).toString();
    ShowConnectionString();
    // These three must be stored before the request below, because its answer reads them to
    // restore the memo or the selected table. They also remain the values against which a later
    // change of source is measured.
    mCurrentSettingQuery = GetIdentifierValue(aValue, QStringLiteral("query"), QString()).toString();
    mCurrentSettingDatabaseName = GetIdentifierValue(aValue, QStringLiteral("databasename"), QString()).toString();
    mCurrentSettingTableName = GetIdentifierValue(aValue, QStringLiteral("tablename"), QString()).toString();
    if (!mODBCConnectionString.isEmpty())
        RequestDatasourceInfo(cTablesInfo);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsOdbcFrame::resizeEvent(QResizeEvent* aEvent) {
    TWizardStepDataSourceSettingsFrame::resizeEvent(aEvent);
    PlacePathLabel(mButtonODBCConfigure, mLabelODBCConnection);
    LayOutPanel();
}

// ---- Connection and source choice --------------------------------------------------------------------------

void TWizardStepDataSourceSettingsOdbcFrame::Button_ODBCConfigureClick() {
    QString connectionString;
    // When the prompt returns false, the method leaves before anything is cleared, so the present
    // connection and choice remain.
    if (!PromptDataLinkConnectionString(this, mODBCConnectionString, connectionString, ForwardTranslate()))
        return;
    // Comes before the assignment because it empties mODBCConnectionString too. The stored query
    // and table names survive it, so the answer for the new connection can select a table of the
    // same names again.
    ClearConnection();
    mODBCConnectionString = connectionString;
    ShowConnectionString();
    // The emptied panel would cover the text that tells the connection is being checked.
    mPanelODBCData->hide();
    RequestDatasourceInfo(cTablesInfo);
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsOdbcFrame::Label_TestQueryClick() {
    // A pending request keeps its id: its answer would otherwise be dropped.
    if (mState != eDataSourceSettingsFrameStateIdle)
        return;
    // State and id are set before the request goes out, since DatasourceRequestDataResponse needs
    // both to recognise the answer. Until then ReadyToProceed returns false.
    mState = eDataSourceSettingsFrameStateWaitingForInfo;
    SetAsyncRequestIdentifier(NewRequestIdentifier());
    mTestQueryIds.append(AsyncRequestIdentifier());
    FireDatasourceRequestDataEvent(mDatasourceIdentifier, AsyncRequestIdentifier(), DatasourceSettings(), 10);
    FireStateChangedEvent();
    mLabelTestQueryResult->setText(QStringLiteral("Testing query"));
    mLabelTestQueryResult->adjustSize();
}

void TWizardStepDataSourceSettingsOdbcFrame::ShowConnectionString() {
    // The label gets a masked copy, while the member keeps the full string that DatasourceSettings
    // sends.
    mLabelODBCConnection->setText(mODBCConnectionString.isEmpty()
                                      ? FireTranslateEvent(QStringLiteral("No ODBC selected"))
                                      : MaskConnectionString(mODBCConnectionString));
}

void TWizardStepDataSourceSettingsOdbcFrame::ClearConnection() {
    mODBCConnectionString.clear();
    mTreeViewDatabaseTables->clear();
    mMemoODBCQuery->clear();
}

void TWizardStepDataSourceSettingsOdbcFrame::UpdateSourceChoice() {
    const bool query = mRadioButtonUseACustomODBCQuery->isChecked();
    mTreeViewDatabaseTables->setEnabled(!query);
    mMemoODBCQuery->setEnabled(query);
    mLabelTestQuery->setEnabled(query);
    // The result belonged to the query as it was before the choice changed.
    mLabelTestQueryResult->clear();
    FireStateChangedEvent();
}

void TWizardStepDataSourceSettingsOdbcFrame::CheckSourceButton(QRadioButton* aButton) {
    // Leaving early keeps the test result on display and fires no event when the choice stays the
    // same.
    if (aButton->isChecked())
        return;
    aButton->setChecked(true);
    UpdateSourceChoice();
}

QString TWizardStepDataSourceSettingsOdbcFrame::Query() const {
    const QString memo = mMemoODBCQuery->toPlainText();
    // The memo returns "SELECT a\nFROM b" for a stored "SELECT a\r\nFROM b"; with its breaks
    // converted the stored text is equal, so it is returned with "\r\n" intact. After an edit, the
    // memo's own text is used.
    return memo == WithLineFeeds(mCurrentSettingQuery) ? mCurrentSettingQuery : memo;
}

QTreeWidgetItem* TWizardStepDataSourceSettingsOdbcFrame::SelectedTable() const {
    const QList<QTreeWidgetItem*> selected = mTreeViewDatabaseTables->selectedItems();
    // A node without a parent is a database, and selecting one does not count as choosing a table.
    return !selected.isEmpty() && selected.first()->parent() != nullptr ? selected.first() : nullptr;
}

void TWizardStepDataSourceSettingsOdbcFrame::LayOutPanel() {
    // The lower bounds keep the controls usable on a small page: the width stops at 300, and the
    // height at the designed 389, so that below cannot become negative.
    mPanelODBCData->setGeometry(cPanelLeft, cPanelTop, std::max(width() - cPanelLeft - cPageRightMargin, 300),
                                std::max(height() - cPanelTop - cPageBottomMargin, cPanelDesignHeight));
    const int width = mPanelODBCData->width();
    // Below the tree, everything keeps its distance to the panel's bottom.
    const int below = mPanelODBCData->height() - cPanelDesignHeight;
    mRadioButtonUseExistingTable->setGeometry(0, 0, width, 17);
    // The tree takes up all the extra height. On a page 600 high the panel is 600 - 77 - 32 = 491
    // and below is 102, so the tree is 278 high and the memo starts at 321 instead of 219.
    mTreeViewDatabaseTables->setGeometry(16, 16, width - 16, 176 + below);
    mRadioButtonUseACustomODBCQuery->setGeometry(0, 202 + below, width, 17);
    mMemoODBCQuery->setGeometry(16, 219 + below, width - 16, 150);
    mLabelTestQuery->adjustSize();
    mLabelTestQuery->move(16, 367 + below);
    mLabelTestQueryResult->move(mLabelTestQuery->x() + mLabelTestQuery->width() + 10, mLabelTestQuery->y());
    mLabelTestQueryResult->adjustSize();
    // Skipped while the line tells of the table list, which keeps its fixed place.
    if (mStateBelowPanel)
        MoveStateText(cStateLeft, StateTopBelowPanel());
}

int TWizardStepDataSourceSettingsOdbcFrame::StateTopBelowPanel() const {
    // QRect's bottom is top + height - 1, hence the added 1. As designed: 77 + 389 - 1 = 465, then
    // 465 + 1 + 6 = 472.
    return mPanelODBCData->geometry().bottom() + 1 + cStateBelowPanel;
}
