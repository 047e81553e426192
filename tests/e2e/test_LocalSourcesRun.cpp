/*
 * Drives the recognition wizard through Excel, text, Exquise, ODBC and Outlook sources and
 * compares the JSON the local service received with an expected string. A test prepares a source,
 * starts service, window and sign-in, then hands RunWizard a lambda that walks the pages. Answers
 * to modal dialogs are queued before the click that opens them. What was sent is read back with
 * LastParams once the page shows that the answer has arrived. A faked mount table turns one
 * subfolder of the temporary directory into a network share, so refusals can be tested on an
 * ordinary disk.
 */
#include "../OdbcTestSupport.h"
#include "Unit_NetworkPath.h"
#include "WizardRunFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QRadioButton>
#include <QTreeWidget>

// The local sources in the program's own wizard, opened from the configuration window and read by the signed test
// local service: what each page asks the service for, word for word, and what it shows of the answers. The ODBC
// source is read through Debian's SQLite driver.

namespace {

// Adds to the wizard fixture a temporary directory with a pretend network share, and helpers that
// look up controls on the visible page and cut the params out of received commands.
class LocalSourcesRunTest : public WizardRunTest {
protected:
    void SetUp() override {
        // The ODBC set-up is fetched before the base fixture's SetUp, so it exists by the time the
        // service and the window are started.
        TOdbcTestSetup::Get();
        WizardRunTest::SetUp();
        // Without a valid directory the paths below would point elsewhere, so the set-up stops
        // here.
        ASSERT_TRUE(mFiles.isValid());
        QDir().mkpath(Share());
        // The source is a callback that builds the table from this fixture's directory whenever it
        // is called.
        SetMountTableSource([this] {
            // Two mounts in the mountinfo layout: the root on ext4 and, below it, the share on
            // nfs4. A path such as share/remote.xlsx falls under the second mount and counts as
            // remote, while contacts.xlsx beside the share folder falls under the root and counts
            // as local.
            return QStringLiteral("1 0 0:1 / / rw - ext4 /dev/root rw\n2 1 0:2 / %1 rw - nfs4 nas:/share rw\n")
                .arg(Share());
        });
    }
    void TearDown() override {
        // The callback captures this fixture, so it is taken out before the fixture and its
        // directory go away.
        SetMountTableSource({});
        WizardRunTest::TearDown();
    }

    // A new recognition: the wizard is driven by aDrive from its first page on.
    void RunNewRecognition(std::function<void()> aDrive) {
        // The order matters: the window is opened on a running service, and the wizard's action is
        // triggered only after the sign-in.
        StartService();
        StartController(true);
        SignInWithService();
        RunWizard(QStringLiteral("ActionAddReplicator"), std::move(aDrive));
    }

    // The next file dialog picks aPath.
    void AnswerFileDialog(const QString& aPath) {
        // The path is captured by value because the handler runs later, when the dialog opens.
        // This has to be called before the click that opens the dialog.
        AnswerDialog([aPath](QDialog& aDialog) {
            // The cast is to a reference, so a dialog of another type throws std::bad_cast instead
            // of being accepted unnoticed.
            dynamic_cast<QFileDialog&>(aDialog).selectFile(aPath);
            return static_cast<int>(QDialog::Accepted);
        });
    }

    // Creates the file so that the dialog has something to select. Its content is the plain word
    // demo and no real workbook, so sheet names shown later come from the service's answer. A name
    // with a folder in it, such as share/remote.xlsx, needs that folder to exist, which SetUp sees
    // to.
    QString LocalFile(const QString& aName) const {
        const QString path = mFiles.filePath(aName);
        WriteTestFile(path, "demo");
        return path;
    }
    QString Share() const { return mFiles.filePath(QStringLiteral("share")); }
    // Searches below the page visible at the moment of the call and gives null when that page has
    // no such control, so look a control up again after the wizard has moved on.
    template <class T> T* Control(const char* aName) { return Visible()->findChild<T*>(QString::fromLatin1(aName)); }
    // The state line of the visible page; empty on a page without one.
    QString StateText() {
        const QLabel* state = Control<QLabel>("Label_State");
        return state != nullptr ? state->text() : QString();
    }
    // A radio button clicked on its caption, where it takes the click.
    void ClickRadio(const char* aName) {
        auto* button = Control<QRadioButton>(aName);
        ASSERT_NE(button, nullptr);
        // A radio button takes clicks only on its indicator and caption, and the middle of a wide
        // one can lie beyond both. Eight pixels from the left edge, at half height, hits the
        // indicator side.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        ASSERT_TRUE(button->isChecked()) << aName;
    }
    // A path as the tool writes it into JSON.
    static QString InJson(QString aPath) { return aPath.replace(u'/', QStringLiteral("\\/")); }

    // The params of what the service last received of aCommand, as the tool wrote them.
    QString LastParams(const QString& aCommand) const {
        // Works on the text and not on a parsed object, so the comparison also covers key order
        // and escaping, which parsing would lose.
        const QList<QJsonObject> lines = Commands(aCommand);
        if (lines.isEmpty())
            return QString();
        const QString decoded = lines.last().value("Decoded").toString();
        // The 9 is the length of "Params": with its quotes and colon, so start is the first
        // character of the value. From {"Command":"X","Params":{"A":1},"Id":"7"} the result is
        // {"A":1}. The end is searched from the back, so an Id key inside the params does not cut
        // them short.
        const qsizetype start = decoded.indexOf(QStringLiteral("\"Params\":")) + 9;
        return decoded.mid(start, decoded.lastIndexOf(QStringLiteral(",\"Id\":")) - start);
    }
    // Waits until the service received aCount messages of aCommand.
    void ReceivedAtLast(const QString& aCommand, qsizetype aCount) {
        ASSERT_EQ(WaitForCommands(aCommand, aCount).size(), aCount) << aCommand.toStdString();
    }
    void WaitForFieldsPage() {
        // The fields page comes up once the test read has been answered, so LastParams may be read
        // after this. On a timeout the assertion leaves only this helper, and the state line of
        // the page that is still open is printed.
        ASSERT_TRUE(Until([this] { return Step() == eQuorvane2014ConfigurationStepDatasourceFields; }))
            << StateText().toStdString();
    }

    // Holds the source files and the share folder; the directory is removed together with the
    // fixture.
    QTemporaryDir mFiles;
};

TEST_F(LocalSourcesRunTest, ExcelOffersTheWorkbooksSheetsAndReadsTheChosenOne) {
    const QString book = LocalFile(QStringLiteral("contacts.xlsx"));
    RunNewRecognition([&] {
        // Opens the choice of source kinds; CommandLink then picks a base method by its caption.
        Custom();
        CommandLink(QStringLiteral("Excel file"));
        // A workbook on a network share is refused without a word to the service.
        AnswerFileDialog(LocalFile(QStringLiteral("share/remote.xlsx")));
        Click(Control<QPushButton>("Button_ChooseFile"));
        EXPECT_EQ(StateText(), QStringLiteral("Unable to read files from the network"));
        EXPECT_TRUE(Commands(QStringLiteral("WizardGetInfo")).isEmpty());

        AnswerFileDialog(book);
        // The second choice replaces the refused one on the same page, which shows that a refusal
        // leaves the page usable.
        Click(Control<QPushButton>("Button_ChooseFile"));
        auto* sheets = Control<QComboBox>("ComboBox_Sheets");
        // The list becomes visible only after the service has answered, so the request can be
        // checked from here on.
        ASSERT_TRUE(Until([&] { return sheets->isVisible(); }));
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetInfo")),
                  QStringLiteral(R"({"DatasourceType":"excel","Request":{"File":"%1","Resource":"Sheets"}})")
                      .arg(InJson(book)));
        ASSERT_EQ(sheets->count(), 2);
        EXPECT_EQ(sheets->itemText(0), QStringLiteral("Contacts"));
        EXPECT_EQ(sheets->itemText(1), QStringLiteral("Data"));
        // With two sheets nothing is chosen for the user, and Next stays disabled until an entry
        // is picked.
        EXPECT_FALSE(Button("Button_Next")->isEnabled());
        sheets->setCurrentIndex(0);
        Next();
        WaitForFieldsPage();
        // The caption Contacts goes out as Contacts$, the name by which Excel drivers address a
        // whole sheet.
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"excel",)"
                                 R"("DatasourceSettings":{"File":"%1","Sheet":"Contacts$"}})")
                      .arg(InJson(book)));
    });
}

// Neither page has a second choice to make: picking the file or the folder starts the test read
// without a press of Next.
TEST_F(LocalSourcesRunTest, TextFileAndExquiseReadTheirChoiceAtOnce) {
    const QString file = LocalFile(QStringLiteral("export.csv"));
    RunNewRecognition([&] {
        Custom();
        CommandLink(QStringLiteral("Text file"));
        AnswerFileDialog(file);
        Click(Control<QPushButton>("Button_ChooseFile"));
        WaitForFieldsPage();
        // The slash in the kind's own name is escaped as well, hence csv\/text file.
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"csv\/text file",)"
                                 R"("DatasourceSettings":{"filename":"%1"}})")
                      .arg(InJson(file)));

        // Back to the type page for the folder of an export.
        Back();
        Back();
        ListKind(QStringLiteral("Exquise"));
        // The share folder itself is picked here, the mount point and not a file below it, and it
        // is refused just the same.
        AnswerDialog([this](QDialog& aDialog) {
            dynamic_cast<QFileDialog&>(aDialog).selectFile(Share());
            return static_cast<int>(QDialog::Accepted);
        });
        Click(Control<QPushButton>("Button_ChooseLocation"));
        EXPECT_EQ(StateText(), QStringLiteral("Unable to read files from the network"));
        // The parent of the share lies on the root mount and is accepted, although it contains the
        // share.
        AnswerFileDialog(mFiles.path());
        Click(Control<QPushButton>("Button_ChooseLocation"));
        WaitForFieldsPage();
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"exquise exporter",)"
                                 R"("DatasourceSettings":{"ExquiseFolder":"%1"}})")
                      .arg(InJson(mFiles.path())));
        // One read for the text file and one for the accepted folder; a third would mean that the
        // refused folder had been sent too.
        EXPECT_EQ(Commands(QStringLiteral("WizardGetData")).size(), 2);
    });
}

TEST_F(LocalSourcesRunTest, OdbcListsTheTablesOfARealDatabaseAndKeepsItsPasswordOutOfTheLogs) {
    if (!TOdbcTestSetup::Get().HasDriver())
        GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    // The quote forces the password through JSON escaping. The log checks below look only for its
    // tail 5e1f, which has no character to escape and is therefore found in escaped and plain text
    // alike.
    const QString marker = QStringLiteral("pa\"ss-5e1f");
    RunNewRecognition([&] {
        ShowLogs();
        Custom();
        CommandLink(QStringLiteral("ODBC connection"));
        QStringList offered;
        // The handler only collects what the dialog offers; the comparison follows after the
        // dialog has closed.
        AnswerDialog([&](QDialog& aDialog) {
            auto* sources = aDialog.findChild<QComboBox*>(QStringLiteral("ComboBox_DataSources"));
            for (int i = 0; i < sources->count(); ++i)
                offered << sources->itemText(i);
            sources->setCurrentIndex(0);
            aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_Password"))->setText(marker);
            return static_cast<int>(QDialog::Accepted);
        });
        Click(Control<QPushButton>("Button_ODBCConfigure"));
        EXPECT_EQ(offered, QStringList{TOdbcTestSetup::DataSourceName()});
        // Eight asterisks stand for a password of ten characters, so the label does not give away
        // the length either.
        EXPECT_EQ(Control<QLabel>("Label_ODBCConnection")->text(), QStringLiteral("DSN=QrvTestDsn;PWD=********"));
        auto* tree = Control<QTreeWidget>("TreeView_DatabaseTables");
        // Visibility alone is not enough, since the tree is filled from the service's answer; the
        // wait also covers its single database.
        ASSERT_TRUE(Until([&] { return tree->isVisible() && tree->topLevelItemCount() == 1; }))
            << StateText().toStdString();
        QTreeWidgetItem* database = tree->topLevelItem(0);
        EXPECT_EQ(database->text(0), QStringLiteral("main"));
        EXPECT_TRUE(database->isExpanded());
        ASSERT_EQ(database->childCount(), 2);
        EXPECT_EQ(database->child(0)->text(0), QStringLiteral("Persons"));

        // A query tested first, then the table read.
        ClickRadio("RadioButton_UseACustomODBCQuery");
        // Typed as key presses, so the editor goes through the same change signals as with a user.
        QTest::keyClicks(Control<QPlainTextEdit>("Memo_ODBCQuery"), QStringLiteral("SELECT * FROM Persons"));
        auto* link = Control<QLabel>("Label_TestQuery");
        QTest::mouseClick(link, Qt::LeftButton, {}, QPoint(2, 2));
        auto* result = Control<QLabel>("Label_TestQueryResult");
        ASSERT_TRUE(Until([&] { return result->text() == QStringLiteral("2 records found"); }))
            << result->text().toStdString();
        // A tried query asks for 10 rows, while the read that leads to the fields page asks for
        // 50. In the raw string \" is the JSON escape of the password's quote.
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":10,"DatasourceType":"adodb","DatasourceSettings":)"
                                 R"({"connectionstring":"DSN=QrvTestDsn;PWD=pa\"ss-5e1f",)"
                                 R"("query":"SELECT * FROM Persons"}})"));

        // Switching back to the table must also drop the typed query: the next request carries
        // databasename and tablename and no query key.
        ClickRadio("RadioButton_UseExistingTable");
        tree->setCurrentItem(database->child(0));
        Next();
        WaitForFieldsPage();
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"adodb","DatasourceSettings":)"
                                 R"({"connectionstring":"DSN=QrvTestDsn;PWD=pa\"ss-5e1f",)"
                                 R"("databasename":"main","tablename":"Persons"}})"));
    });
    const QString logs = LogLines().join(u'\n');
    // Proves first that the run was logged at all; with an empty log the search for the password
    // would pass without meaning anything.
    EXPECT_TRUE(logs.contains(QStringLiteral("WizardGetData"))) << logs.left(3000).toStdString();
    EXPECT_FALSE(logs.contains(QStringLiteral("5e1f"))) << logs.toStdString();
    // The batches uploaded to the cloud are searched separately from the lines shown in the
    // window.
    for (const QByteArray& batch : mCloud.BulkLogBatches())
        EXPECT_FALSE(batch.contains("5e1f")) << batch.toStdString();
}

TEST_F(LocalSourcesRunTest, OutlookTicksTheAddressBooksWithContacts) {
    RunNewRecognition([&] {
        Custom();
        ListKind(QStringLiteral("Outlook"));
        auto* list = Control<QTreeWidget>("ListView_AddressBooksSettings");
        ASSERT_TRUE(Until([&] { return list->isVisible(); })) << StateText().toStdString();
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetInfo")),
                  QStringLiteral(R"({"DatasourceType":"outlook exporter","Request":{"Resource":"AddressBooks"}})"));
        // Three address books are listed and the second starts unticked; the test leaves the ticks
        // as they come.
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(0)->checkState(0), Qt::Checked);
        EXPECT_EQ(list->topLevelItem(1)->checkState(0), Qt::Unchecked);
        EXPECT_EQ(list->topLevelItem(2)->checkState(0), Qt::Checked);
        Next();
        WaitForFieldsPage();
        // The ids of the ticked books are joined by a tab, written as \t in JSON: the first and
        // third give 00000000A1\t00000000C3, and the second is left out.
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"outlook exporter",)"
                                 R"("DatasourceSettings":{"AddressBookEntryIdsDelimited":"00000000A1\t00000000C3"}})"));
    });
}

// An edited recognition opens on its stored query, which goes out exactly as stored: the source counts as unchanged,
// so the recognition keeps its scripts.
TEST_F(LocalSourcesRunTest, AStoredOdbcQueryIsSentAsStoredAndTheScriptsStay) {
    if (!TOdbcTestSetup::Get().HasDriver())
        GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    const QJsonObject field{{"FieldLabel", "Telephone"}, {"Identifier", "Telephone"}, {"FieldType", "Phone number"}};
    const QJsonObject script{{"Name", "Search the caller"},
                             {"ScriptType", "OpenWebPage"},
                             {"WebPage", "https://www.example.com/?q=#(Caller number)"}};
    // The stored query breaks its line with CR LF, which the editor cannot hold. That makes it
    // visible whether the stored text or the editor's text is sent.
    const QJsonObject recognition{{"ReplicatorId", "{R1}"},
                                  {"ApplicationName", "Erp"},
                                  {"Enabled", true},
                                  {"AutoUpdateFlags", "day"},
                                  {"NumberSettings", QJsonObject{{"CountryCode", "31"}, {"AreaCode", "20"}}},
                                  {"DatasourceType", "adodb"},
                                  {"DatasourceSettings", QJsonObject{{"connectionstring", "DSN=QrvTestDsn"},
                                                                     {"query", "SELECT *\r\nFROM Persons"}}},
                                  {"DatasourceFields", QJsonArray{field}},
                                  {"Scripts", QJsonArray{script}}};
    mCloud.SetRecognitions({QJsonDocument(recognition).toJson(QJsonDocument::Compact)});
    StartService();
    StartController(true);
    SignInWithService();
    TKeyPressPanel* entry = nullptr;
    // The menu is filled from the cloud's list, so its entry may appear some time after the
    // sign-in.
    ASSERT_TRUE(Until([&] {
        return (entry = Window()->findChild<TKeyPressPanel*>(QStringLiteral("MenuReplicatorPanel"))) != nullptr;
    }));
    // Return selects the entry, so that the action triggered next applies to this recognition.
    QTest::keyClick(entry, Qt::Key_Return);
    RunWizard(QStringLiteral("ActionReplicatorSourceInfo"), [&] {
        auto* memo = Control<QPlainTextEdit>("Memo_ODBCQuery");
        ASSERT_NE(memo, nullptr);
        ASSERT_TRUE(Until([&] { return memo->isVisible(); })) << StateText().toStdString();
        // QPlainTextEdit keeps line breaks as a single LF, so the CR is gone from what it shows.
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("SELECT *\nFROM Persons"));
        EXPECT_TRUE(Control<QRadioButton>("RadioButton_UseACustomODBCQuery")->isChecked());
        Next();
        WaitForFieldsPage();
        // The CR is back in the request, which the editor's own text could not have supplied. In
        // this raw string \r\n are JSON escapes.
        EXPECT_EQ(LastParams(QStringLiteral("WizardGetData")),
                  QStringLiteral(R"({"ReturnSize":50,"DatasourceType":"adodb","DatasourceSettings":)"
                                 R"({"connectionstring":"DSN=QrvTestDsn","query":"SELECT *\r\nFROM Persons"}})"));
        NextUntil(eQuorvane2014ConfigurationStepFinish);
        Next();
    });

    QJsonArray scripts;
    ASSERT_TRUE(Until([&] {
        const std::vector<QByteArray> stored = mCloud.Recognitions();
        if (stored.size() != 1)
            return false;
        const QJsonObject made = QJsonDocument::fromJson(stored.front()).object();
        // Copied out while polling, so the check after the wait looks at the same reading of the
        // cloud's data.
        scripts = made.value("Scripts").toArray();
        return made.value("DatasourceSettings").toObject().value("query") ==
                   QStringLiteral("SELECT *\r\nFROM Persons") &&
               !scripts.isEmpty();
    })) << mCloud.Recognitions().front().toStdString();
    EXPECT_EQ(scripts.first().toObject().value("Name").toString(), QStringLiteral("Search the caller"));
}

} // namespace
