/*
 * Exercises the dialog that edits an ODBC connection string, using real widgets found by object
 * name, with message boxes and modal runs replaced by TDialogService hooks. A string goes in
 * through the constructor, is spread over source, user name, password and a keyword table, and is
 * put together again by ConnectionString(). The tests edit those controls and compare the
 * resulting text, order and spelling included. Two of them need the SQLite ODBC driver and are
 * skipped without it.
 */
#include "../OdbcTestSupport.h"
#include "LocalSourcePageSupport.h"
#include "Unit_DataLinkDialog.h"
#include "Unit_OdbcConnection.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>

namespace {

class DataLinkDialogTest : public testing::Test {
protected:
    // The application object must exist before a widget is made. The ODBC setup is fetched for its
    // effect alone, before a dialog lists sources and drivers.
    static void SetUpTestSuite() {
        EnsureTestApplication<QApplication>();
        TOdbcTestSetup::Get();
    }
    // The message hooks refer to a list that is local to the test, so they must not outlive it.
    void TearDown() override { TDialogService::SetOnMessage({}); }

    // Gives null when no child has both this type and this name, so the tests rely on the dialog's
    // object names.
    template <class T> static T* Find(const QDialog& aDialog, const char* aName) {
        return aDialog.findChild<T*>(QString::fromLatin1(aName));
    }
    static QStringList Items(const QComboBox* aComboBox) {
        QStringList items;
        for (int i = 0; i < aComboBox->count(); ++i)
            items << aComboBox->itemText(i);
        return items;
    }
};

TEST_F(DataLinkDialogTest, ShowsTheStringAndGivesItBackUnchangedWhenNothingIsEdited) {
    // Between them the strings hold a lower-case keyword, a braced value, an empty entry between
    // two semicolons, a keyword without "=", a driver together with a DSN, and a string with
    // neither.
    const QString texts[] = {
        QStringLiteral("dsn=QrvTestDsn;Uid=reader;Pwd={p;w}}d};Timeout=30;;Trusted_Connection;"),
        QStringLiteral("Driver={SQLite3};Database=/tmp/a b.db;DSN=other;pwd= spaced "),
        QStringLiteral("Server=db;Port=5432"),
        QString(),
    };
    for (const QString& text : texts) {
        const TDataLinkDialog dialog(nullptr, text, {});
        EXPECT_EQ(dialog.ConnectionString(), text);
    }

    const TDataLinkDialog dialog(nullptr, texts[0], {});
    EXPECT_TRUE(Find<QRadioButton>(dialog, "RadioButton_DataSource")->isChecked());
    EXPECT_EQ(Find<QComboBox>(dialog, "ComboBox_DataSources")->currentText(), QStringLiteral("QrvTestDsn"));
    EXPECT_EQ(Find<QLineEdit>(dialog, "Edit_UserName")->text(), QStringLiteral("reader"));
    const QLineEdit* password = Find<QLineEdit>(dialog, "Edit_Password");
    // Inside braces ";" is plain text and "}}" stands for one brace, so {p;w}}d} shows as p;w}d.
    EXPECT_EQ(password->text(), QStringLiteral("p;w}d"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    const QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    // Timeout, Trusted_Connection and a blank row for a new keyword. Source, user and password
    // have their own controls, and the empty entry gets no row.
    ASSERT_EQ(keywords->rowCount(), 3);
    EXPECT_EQ(keywords->item(0, 0)->text(), QStringLiteral("Timeout"));
    EXPECT_EQ(keywords->item(0, 1)->text(), QStringLiteral("30"));
    EXPECT_EQ(keywords->item(1, 0)->text(), QStringLiteral("Trusted_Connection"));
    EXPECT_EQ(keywords->item(2, 0)->text(), QString());

    const TDataLinkDialog driver(nullptr, texts[1], {});
    // The string names a driver first and a DSN later; the driver is shown as the choice.
    EXPECT_TRUE(Find<QRadioButton>(driver, "RadioButton_Driver")->isChecked());
    EXPECT_EQ(Find<QComboBox>(driver, "ComboBox_Drivers")->currentText(), QStringLiteral("SQLite3"));
    EXPECT_EQ(Find<QLineEdit>(driver, "Edit_Password")->text(), QStringLiteral(" spaced "));
}

TEST_F(DataLinkDialogTest, EditsKeepTheOtherEntriesInTextAndOrder) {
    TDataLinkDialog dialog(nullptr, QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;PWD=old;Timeout=30"), {});
    Find<QLineEdit>(dialog, "Edit_Password")->setText(QStringLiteral("n}e;w"));
    // The ";" calls for braces, and the brace within the value is doubled. The entry keeps its
    // place, and the blanks around X-Opt stay as they were.
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;PWD={n}}e;w};Timeout=30"));
    Find<QLineEdit>(dialog, "Edit_UserName")->setText(QStringLiteral("reader"));
    Find<QLineEdit>(dialog, "Edit_Password")->clear();
    // An emptied password takes its whole entry away, and a user name that had no entry is added
    // at the end.
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;Timeout=30;UID=reader"));

    // Another kind of source takes the place of the first.
    Find<QRadioButton>(dialog, "RadioButton_Driver")->setChecked(true);
    Find<QComboBox>(dialog, "ComboBox_Drivers")->setCurrentText(QStringLiteral("SQLite3"));
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    keywords->item(1, 1)->setText(QStringLiteral("60"));
    // Row 2 is the blank one. Filling it brings a new blank row, which makes four, and its entry
    // goes behind the UID added earlier.
    keywords->item(2, 0)->setText(QStringLiteral("Database"));
    keywords->item(2, 1)->setText(QStringLiteral(" /tmp/d.db"));
    EXPECT_EQ(keywords->rowCount(), 4);
    // The path is braced for its leading blank, while SQLite3 and 60 go in bare.
    EXPECT_EQ(dialog.ConnectionString(),
              QStringLiteral("X-Opt = {a;b} ;DRIVER=SQLite3;Timeout=60;UID=reader;Database={ /tmp/d.db}"));
    // Clearing the keyword drops the entry, although its value is still in the cell.
    keywords->item(0, 0)->setText(QString());
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DRIVER=SQLite3;Timeout=60;UID=reader;Database={ /tmp/d.db}"));
}

TEST_F(DataLinkDialogTest, ListsTheManagersSourcesAndTestsTheConnection) {
    if (!TOdbcTestSetup::Get().HasDriver())
        GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    QStringList messages;
    TDialogService::SetOnMessage([&messages](QWidget*, const TDialogMessage& aMessage) {
        messages << aMessage.Text;
        return QMessageBox::Ok;
    });
    const QString database = TOdbcTestSetup::Get().Folder() + QStringLiteral("/none.db");
    // NoCreat=1 keeps the driver from creating the missing file, so the connection has to fail.
    TDataLinkDialog dialog(nullptr, QStringLiteral("DRIVER=SQLite3;Database=%1;NoCreat=1").arg(database), {});
    // Exactly one source and one driver are expected, so the lists must come from the test setup
    // and not from the machine's own configuration.
    EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox_DataSources")), QStringList{TOdbcTestSetup::DataSourceName()});
    EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox_Drivers")), QStringList{TOdbcTestSetup::DriverName()});
    Find<QPushButton>(dialog, "Button_Test")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The test connection failed:\n[HY000] [SQLite]connect failed"));

    // Without the keywords that point elsewhere, the test data source answers.
    Find<QRadioButton>(dialog, "RadioButton_DataSource")->setChecked(true);
    Find<QComboBox>(dialog, "ComboBox_DataSources")->setCurrentIndex(0);
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    // Emptying a keyword does not remove its row, so NoCreat is still in row 1 after Database in
    // row 0 was emptied.
    keywords->item(0, 0)->setText(QString());
    keywords->item(1, 0)->setText(QString());
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DSN=QrvTestDsn"));
    Find<QPushButton>(dialog, "Button_Test")->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("The test connection succeeded."));
}

TEST_F(DataLinkDialogTest, ThePasswordAndEverySecretKeywordAreMaskedAlsoWhileTyped) {
    TDataLinkDialog dialog(nullptr, QStringLiteral("DSN=x;password=first;Pwd=second;Api_Token=tk;Host=h"), {});
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QLineEdit* password = Find<QLineEdit>(dialog, "Edit_Password");
    // Of two password entries the first is shown. The second gets no row in the table but stays in
    // the string, as the comparison below shows.
    EXPECT_EQ(password->text(), QStringLiteral("first"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    ASSERT_EQ(keywords->rowCount(), 3);
    EXPECT_EQ(keywords->item(0, 0)->text(), QStringLiteral("Api_Token"));
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DSN=x;password=first;Pwd=second;Api_Token=tk;Host=h"));

    // What the value cell shows: a masked value looks the same whatever it is.
    const auto cell = [keywords](int aRow) {
        // Lets pending changes take effect before the cell is grabbed.
        QCoreApplication::processEvents();
        return keywords->viewport()->grab(keywords->visualItemRect(keywords->item(aRow, 1))).toImage();
    };
    // Both values are three characters long, so a mask with one sign per character draws the same
    // picture, while readable text does not.
    const auto shownAlike = [&](int aRow, const QString& aKeyword) {
        keywords->item(aRow, 0)->setText(aKeyword);
        keywords->item(aRow, 1)->setText(QStringLiteral("abc"));
        const QImage first = cell(aRow);
        keywords->item(aRow, 1)->setText(QStringLiteral("xyz"));
        return first == cell(aRow);
    };
    // Case does not matter and a part of the keyword is enough, as in MyPassword and PWD2.
    // Passport shows that "Pass" alone does not count.
    for (const char* secret : {"Api_Token", "PWD2", "ClientSecret", "MyPassword", "SECRET"})
        EXPECT_TRUE(shownAlike(0, QString::fromLatin1(secret))) << secret;
    for (const char* plain : {"Host", "Tokn", "Passport"})
        EXPECT_FALSE(shownAlike(0, QString::fromLatin1(plain))) << plain;

    // A value typed into a new row of a secret keyword is masked as it is typed.
    keywords->item(2, 0)->setText(QStringLiteral("refresh_token"));
    keywords->setCurrentCell(2, 1);
    keywords->editItem(keywords->item(2, 1));
    auto* editor = keywords->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->echoMode(), QLineEdit::Password);
    QTest::keyClicks(editor, QStringLiteral("r3fresh"));
    // The delegate commits the value by a queued call.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(keywords->item(2, 1)->text(), QStringLiteral("r3fresh"));
    // Only the end is compared, because the rounds above left Passport in row 0.
    EXPECT_TRUE(dialog.ConnectionString().endsWith(QStringLiteral(";refresh_token=r3fresh")))
        << dialog.ConnectionString().toStdString();
}

// Debian's SQLite driver reads no braces: a typed value with ";" would reach it as further keywords.
TEST_F(DataLinkDialogTest, AValueTheDriverWouldSplitIsToldAtOnceAndNeverConnected) {
    if (!TOdbcTestSetup::Get().HasDriver())
        GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    QTemporaryDir folder;
    // This path goes into the environment variable below. That no such file exists after the test
    // click is the sign that the probe library was not loaded.
    const QString marker = folder.filePath(QStringLiteral("loaded"));
    ::setenv("QRV_TEST_PROBE_REPORT", QFile::encodeName(marker).constData(), 1);
    QStringList messages;
    TDialogService::SetOnMessage([&messages](QWidget*, const TDialogMessage& aMessage) {
        messages << aMessage.Text;
        return QMessageBox::Ok;
    });
    TDataLinkDialog dialog(nullptr, QStringLiteral("DSN=QrvTestDsn"), {});
    dialog.show();
    // isVisible() is false for a child of a window that is not shown, so the warning can be
    // checked only from here on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    const QLabel* warning = Find<QLabel>(dialog, "Label_Warning");
    const QPushButton* ok = Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(warning->isVisible());
    QLineEdit* password = Find<QLineEdit>(dialog, "Edit_Password");
    QTest::keyClicks(password, QStringLiteral("x;LoadExt=") + QStringLiteral(QRV_TEST_INITIALIZER_PROBE_PATH));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_EQ(warning->text(), OdbcSplitValueRefusal);
    EXPECT_FALSE(ok->isEnabled());
    // The button still answers, but with the refusal in place of a connection attempt.
    Find<QPushButton>(dialog, "Button_Test")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The test connection failed:\n") + OdbcSplitValueRefusal);
    EXPECT_FALSE(QFile::exists(marker));

    // So does a further keyword's value; without the ";" all is well again.
    password->clear();
    EXPECT_FALSE(warning->isVisible());
    EXPECT_TRUE(ok->isEnabled());
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    // The string holds only a DSN, so row 0 is the blank row.
    keywords->item(0, 0)->setText(QStringLiteral("Timeout"));
    keywords->item(0, 1)->setText(QStringLiteral("1;LoadExt=x"));
    EXPECT_TRUE(warning->isVisible());
    EXPECT_FALSE(ok->isEnabled());
    keywords->item(0, 1)->setText(QStringLiteral("1"));
    EXPECT_FALSE(warning->isVisible());
    ::unsetenv("QRV_TEST_PROBE_REPORT");
}

TEST_F(DataLinkDialogTest, PromptGivesTheNewStringOnlyOnOk) {
    // Takes the place of running the dialog: it edits as a user would and returns the closing
    // code.
    TDialogService::SetOnModal([](QDialog& aDialog) {
        aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_UserName"))->setText(QStringLiteral("u"));
        return static_cast<int>(QDialog::Accepted);
    });
    // Starts with a leftover value to show that it is overwritten. After a rejection the result
    // must be emptied and not keep the first call's string.
    QString result = QStringLiteral("stale");
    EXPECT_TRUE(PromptDataLinkConnectionString(nullptr, QStringLiteral("DSN=x"), result, {}));
    EXPECT_EQ(result, QStringLiteral("DSN=x;UID=u"));
    TDialogService::SetOnModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_FALSE(PromptDataLinkConnectionString(nullptr, QStringLiteral("DSN=x"), result, {}));
    EXPECT_EQ(result, QString());
    // TearDown() resets only the message hook, so this one is removed here.
    TDialogService::SetOnModal({});
}

} // namespace
