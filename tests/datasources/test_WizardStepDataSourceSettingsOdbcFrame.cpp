/*
 * Checks the ODBC settings page from both sides: the tests act as the user, through its widgets
 * and the dialog hook, and as the service, by calling its two response methods. A connection,
 * typed or stored, makes the page ask for the tables; that reply fills the tree, and the chosen
 * table or query is then read by FinishConfiguration or the test link. What the page sends and
 * signals is read from the recorders inherited from LocalSourcePageTest, such as mRequests and
 * mClears. The order matters, since a click on the test link starts nothing while a reply is
 * pending.
 */
#include "../OdbcTestSupport.h"
#include "LocalSourcePageSupport.h"
#include "Unit_WizardStepDataSourceSettingsOdbcFrame.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Both databases hold a table named Persons, so a test can tell whether the page keeps the
// database along with the table name. Only main is the default, which decides the branch that
// opens.
const char* const cTables = R"({"DefaultDatabase":"main","Schema":{"main":["Persons","Notes"],"CRM":["Persons"]}})";

class OdbcFrameTest : public LocalSourcePageTest {
protected:
    // GoogleTest calls the SetUpTestSuite found by name in the fixture, and this one hides the
    // base's, so the base's has to be called by hand.
    static void SetUpTestSuite() {
        LocalSourcePageTest::SetUpTestSuite();
        TOdbcTestSetup::Get();
    }
    void SetUp() override {
        LocalSourcePageTest::SetUp();
        mPage = MakePage<TWizardStepDataSourceSettingsOdbcFrame>(QStringLiteral("adodb"),
                                                                 QStringLiteral("ODBC connection"));
    }

    // The object names are part of what is tested: findChild gives null when the name or the
    // widget type differs.
    template <class T> T* Find(const char* aName) const { return mPage->findChild<T*>(QString::fromLatin1(aName)); }
    QTreeWidget* Tree() const { return Find<QTreeWidget>("TreeView_DatabaseTables"); }
    QPlainTextEdit* Memo() const { return Find<QPlainTextEdit>("Memo_ODBCQuery"); }
    // Asks for the hidden flag instead of isVisible(), which would be false for every widget of a
    // page that was never shown, as in several of these tests.
    bool PanelShown() const { return !Find<QWidget>("Panel_ODBCData")->isHidden(); }
    // An empty error text with a reply stands for success. The reply is a local, so the pointer is
    // good only during the call.
    void AnswerTables(const char* aReply = cTables) {
        const TJsonValue reply = Json(aReply);
        mPage->DatasourceRequestInfoResponse(QString(), &reply);
    }
    void AnswerData(const char* aReply) {
        const TJsonValue reply = Json(aReply);
        mPage->DatasourceRequestDataResponse(QString(), &reply);
    }
    void ClickTestQuery() {
        QLabel* link = Find<QLabel>("Label_TestQuery");
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
    }
    // The dialog is answered by typing a user into it.
    void Configure(const QString& aUser) {
        // The answer has to be in place before the click, which opens the dialog. The user name is
        // captured by value because the handler is not removed here and so can outlive the
        // argument.
        TDialogService::SetOnModal([aUser](QDialog& aDialog) {
            aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_UserName"))->setText(aUser);
            return static_cast<int>(QDialog::Accepted);
        });
        Find<QPushButton>("Button_ODBCConfigure")->click();
    }

    TWizardStepDataSourceSettingsOdbcFrame* mPage = nullptr;
};

TEST_F(OdbcFrameTest, ConfigureAsksForTheTablesAndATableEnablesNext) {
    mPage->show();
    EXPECT_EQ(Text(mPage, "Label_ODBCConnection"), QStringLiteral("No ODBC selected"));
    Configure(QStringLiteral("reader"));
    EXPECT_EQ(Text(mPage, "Label_ODBCConnection"), QStringLiteral("UID=reader"));
    ASSERT_EQ(mRequests.size(), 1u);
    EXPECT_EQ(mRequests[0].Info, QStringLiteral("tables"));
    EXPECT_EQ(SettingsText(mRequests[0].Settings), "connectionstring=UID=reader");
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking ODBC connection"));
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 75));

    AnswerTables();
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(Find<QRadioButton>("RadioButton_UseExistingTable")->isChecked());
    // An assertion that stops the test, since the items are dereferenced below.
    ASSERT_EQ(Tree()->topLevelItemCount(), 2);
    EXPECT_TRUE(Tree()->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(Tree()->topLevelItem(1)->isExpanded());
    EXPECT_FALSE(mPage->ReadyToProceed());
    // A database is no table.
    Tree()->setCurrentItem(Tree()->topLevelItem(1));
    EXPECT_FALSE(mPage->ReadyToProceed());
    // With only a database selected, neither databasename nor tablename is written, so a half-made
    // choice cannot be stored.
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "connectionstring=UID=reader");
    Tree()->setCurrentItem(Tree()->topLevelItem(1)->child(0));
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              "connectionstring=UID=reader|databasename=CRM|tablename=Persons");

    // A new connection empties the tree and hides the panel until its tables come.
    Configure(QStringLiteral("other"));
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Tree()->topLevelItemCount(), 0);
    EXPECT_EQ(SettingsText(mRequests.back().Settings), "connectionstring=UID=other");
    EXPECT_FALSE(mPage->ReadyToProceed());
    // The other form of a reply: an error text and no value. The text is shown as it came, and the
    // panel stays hidden.
    mPage->DatasourceRequestInfoResponse(QStringLiteral("Login failed"), nullptr);
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Login failed"));
    EXPECT_FALSE(mPage->ReadyToProceed());

    // A cancelled dialog changes nothing.
    TDialogService::SetOnModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    const std::size_t requests = mRequests.size();
    Find<QPushButton>("Button_ODBCConfigure")->click();
    EXPECT_EQ(mRequests.size(), requests);
    EXPECT_EQ(Text(mPage, "Label_ODBCConnection"), QStringLiteral("UID=other"));
}

TEST_F(OdbcFrameTest, AStoredTableIsSelectedAgainAndTheLabelHidesThePassword) {
    // The quote inside the password must not end the masking early: PWD=ab"cd becomes PWD=********
    // up to the next semicolon. Eight stars for five characters also keep the length from showing.
    // Only the label is masked; the request and the settings carry the real text.
    mPage->SetDatasourceSettings(
        {{"connectionstring", "DSN=erp;PWD=ab\"cd;UID=u"}, {"databasename", "CRM"}, {"tablename", "Persons"}});
    EXPECT_EQ(Text(mPage, "Label_ODBCConnection"), QStringLiteral("DSN=erp;PWD=********;UID=u"));
    EXPECT_EQ(SettingsText(mRequests[0].Settings), "connectionstring=DSN=erp;PWD=ab\"cd;UID=u");
    // Taken before the reply, so that the comparison below sees only changes caused by the tables
    // arriving. How many there are is left open.
    const int changes = mStateChanges;
    AnswerTables();
    EXPECT_GT(mStateChanges, changes);
    EXPECT_FALSE(Tree()->topLevelItem(1)->isExpanded());
    EXPECT_TRUE(mPage->ReadyToProceed());
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()),
              "connectionstring=DSN=erp;PWD=ab\"cd;UID=u|databasename=CRM|tablename=Persons");

    // The same table read again is no new source; another one is.
    mPage->FinishConfiguration();
    EXPECT_EQ(Text(mPage, "Label_State"), QStringLiteral("Checking ODBC connection"));
    // The panel now fills the place at 75, so the state of the read is told below it.
    EXPECT_EQ(Position(mPage, "Label_State"), QPoint(12, 472));
    AnswerData(R"({"DatasourceFields":[],"DatasourceRows":[]})");
    EXPECT_EQ(mClears, 0);
    // This is Persons again, but in main instead of CRM. The database alone makes it another
    // source, so the next read clears once.
    Tree()->setCurrentItem(Tree()->topLevelItem(0)->child(0));
    mPage->FinishConfiguration();
    AnswerData(R"({"DatasourceFields":[],"DatasourceRows":[]})");
    EXPECT_EQ(mClears, 1);
}

// In a wizard made larger than designed the panel grows; the state line must stay in sight where it tells something.
TEST_F(OdbcFrameTest, ThePanelCoversTheTableStateAndTheReadStateStaysBelowIt) {
    mOwner.resize(1000, 720);
    mPage->resize(1000, 720);
    mOwner.show();
    // isVisible(), childAt() and the grabs below depend on widgets that are really shown, so the
    // test waits for the window.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mOwner));
    const QWidget* panel = Find<QWidget>("Panel_ODBCData");
    QLabel* state = Find<QLabel>("Label_State");
    // The widget found at a point of the state line, as a click would find it.
    const auto shown = [this, state] { return mPage->childAt(state->pos() + QPoint(3, 3)) == state; };
    mPage->SetDatasourceSettings({{"connectionstring", "DSN=erp"}, {"databasename", "CRM"}, {"tablename", "Persons"}});
    EXPECT_EQ(state->text(), QStringLiteral("Checking ODBC connection"));
    EXPECT_EQ(state->pos(), QPoint(12, 75));
    EXPECT_TRUE(shown());

    // Nothing of the line shows once the panel is there, also where the line reaches above the panel's top.
    AnswerTables();
    ASSERT_TRUE(panel->isVisible());
    EXPECT_FALSE(shown());
    // The probe above tests a single point. Grabbing the whole line with the label present and
    // again with it hidden finds any pixel that sticks out: the two images must be equal.
    const QRect line = state->geometry();
    const QImage asShown = mPage->grab(line).toImage();
    state->hide();
    EXPECT_EQ(mPage->grab(line).toImage(), asShown);
    // Undoes the hide() made for the comparison, as the following steps expect the label in sight.
    state->show();

    // The test read's state line and its failure stand below the panel as it now is.
    mPage->FinishConfiguration();
    EXPECT_EQ(state->text(), QStringLiteral("Checking ODBC connection"));
    // QRect::bottom() is the last row inside the panel, so adding 7 leaves six free rows between
    // the panel and the text.
    EXPECT_EQ(state->pos(), QPoint(12, panel->geometry().bottom() + 7));
    // 472 is the position at the designed size; a larger value proves that the panel has grown and
    // the line moved with it.
    EXPECT_GT(state->y(), 472);
    EXPECT_TRUE(shown());
    mPage->DatasourceRequestDataResponse(QStringLiteral("The table cannot be read"), nullptr);
    EXPECT_EQ(state->text(), QStringLiteral("The table cannot be read"));
    EXPECT_TRUE(shown());
    // Resized while the failure is on show: the line has to follow the panel without a new state
    // being set, and its text must still fit in the page.
    mOwner.resize(1000, 800);
    mPage->resize(1000, 800);
    EXPECT_EQ(state->pos(), QPoint(12, panel->geometry().bottom() + 7));
    EXPECT_LT(state->y() + state->fontMetrics().height(), mPage->height());
    EXPECT_TRUE(shown());

    // A new connection's table list is told in the panel's place again.
    Configure(QStringLiteral("other"));
    EXPECT_EQ(state->pos(), QPoint(12, 75));
    EXPECT_TRUE(shown());
}

TEST_F(OdbcFrameTest, AStoredQueryWithCrLfIsSentUnchangedUntilEdited) {
    // The editor turns CR LF into a single line break and toPlainText() returns LF, so reading the
    // query back from it would change the stored text. The page must hand out the stored text
    // until the editor's content changes; otherwise an untouched query would count as a new
    // source.
    const QString stored = QStringLiteral("SELECT *\r\nFROM Persons");
    mPage->SetDatasourceSettings({{"connectionstring", "DSN=erp"}, {"query", stored}});
    AnswerTables();
    EXPECT_TRUE(Find<QRadioButton>("RadioButton_UseACustomODBCQuery")->isChecked());
    EXPECT_TRUE(Memo()->isEnabled());
    EXPECT_FALSE(Tree()->isEnabled());
    EXPECT_TRUE(Find<QLabel>("Label_TestQuery")->isEnabled());
    EXPECT_EQ(Memo()->toPlainText(), QStringLiteral("SELECT *\nFROM Persons"));
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), ("connectionstring=DSN=erp|query=" + stored).toStdString());
    EXPECT_TRUE(mPage->ReadyToProceed());
    mPage->FinishConfiguration();
    EXPECT_EQ(SettingsText(mRequests.back().Settings), ("connectionstring=DSN=erp|query=" + stored).toStdString());
    AnswerData(R"({"DatasourceFields":[],"DatasourceRows":[]})");
    EXPECT_EQ(mClears, 0);

    // Setting the text from code counts as an edit too: the stored text is dropped, and the next
    // read clears once.
    Memo()->setPlainText(QStringLiteral("SELECT Name FROM Persons"));
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "connectionstring=DSN=erp|query=SELECT Name FROM Persons");
    mPage->FinishConfiguration();
    AnswerData(R"({"DatasourceFields":[],"DatasourceRows":[]})");
    EXPECT_EQ(mClears, 1);

    // An empty query leaves the connection alone, even with a table still selected.
    Memo()->clear();
    EXPECT_EQ(SettingsText(mPage->DatasourceSettings()), "connectionstring=DSN=erp");
    EXPECT_FALSE(mPage->ReadyToProceed());
}

TEST_F(OdbcFrameTest, TestQueriesTellTheRecordsAndStartOnlyWhenIdle) {
    mPage->show();
    mPage->SetDatasourceSettings({{"connectionstring", "DSN=erp"}, {"query", "SELECT * FROM Persons"}});
    // While the table list is pending, the link starts nothing.
    ClickTestQuery();
    // The one request is for the tables, so the click added none.
    ASSERT_EQ(mRequests.size(), 1u);
    AnswerTables();

    // A null Reply is passed on as a null pointer, meaning failure. A total of -1 gives no number
    // to show, hence the plain "Query ok", and a failure without a reason falls back to "invalid
    // query".
    const struct {
        const char* Reply;
        const char* FailReason;
        const char* Shown;
    } cases[] = {
        {R"({"TotalRecords":-1})", "", "Query ok"},
        {R"({"DatasourceRows":[]})", "", "No records found"},
        {R"({"TotalRecords":25})", "", "25 records found"},
        {nullptr, "", "Query failed: invalid query"},
        {nullptr, "no such table", "Query failed: no such table"},
    };
    for (const auto& test : cases) {
        ClickTestQuery();
        // Each round relies on the one before having ended idle; otherwise the click would start
        // nothing and the old request would be examined again.
        ASSERT_EQ(mPage->State(), eDataSourceSettingsFrameStateWaitingForInfo);
        EXPECT_EQ(Text(mPage, "Label_TestQueryResult"), QStringLiteral("Testing query"));
        EXPECT_EQ(mRequests.back().Count, 10);
        EXPECT_EQ(SettingsText(mRequests.back().Settings), "connectionstring=DSN=erp|query=SELECT * FROM Persons");
        EXPECT_FALSE(mPage->ReadyToProceed());
        const TJsonValue reply = test.Reply != nullptr ? Json(test.Reply) : TJsonValue();
        mPage->DatasourceRequestDataResponse(QString::fromUtf8(test.FailReason),
                                             test.Reply != nullptr ? &reply : nullptr);
        EXPECT_EQ(Text(mPage, "Label_TestQueryResult"), QString::fromUtf8(test.Shown));
        EXPECT_EQ(mPage->State(), eDataSourceSettingsFrameStateIdle);
        // A test query only informs: whatever its result, it does not move the wizard on.
        EXPECT_TRUE(mNexts.empty());
    }
    // Nor while Next's test read is pending.
    const std::size_t requests = mRequests.size();
    mPage->FinishConfiguration();
    ClickTestQuery();
    // The one added request is the read started by FinishConfiguration. Its count of 50 tells it
    // from a test query, which asks for 10.
    EXPECT_EQ(mRequests.size(), requests + 1);
    EXPECT_EQ(mRequests.back().Count, 50);
}

} // namespace
