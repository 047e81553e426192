#include "../OdbcTestSupport.h"
#include "LocalSourcePageSupport.h"
#include "Unit_DataLinkDialog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>

namespace {

class DataLinkDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsureTestApplication<QApplication>();
        TOdbcTestSetup::Get();
    }
    void TearDown() override { TDialogService::SetOnMessage({}); }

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
    EXPECT_EQ(password->text(), QStringLiteral("p;w}d"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    const QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    ASSERT_EQ(keywords->rowCount(), 3);
    EXPECT_EQ(keywords->item(0, 0)->text(), QStringLiteral("Timeout"));
    EXPECT_EQ(keywords->item(0, 1)->text(), QStringLiteral("30"));
    EXPECT_EQ(keywords->item(1, 0)->text(), QStringLiteral("Trusted_Connection"));
    EXPECT_EQ(keywords->item(2, 0)->text(), QString());

    const TDataLinkDialog driver(nullptr, texts[1], {});
    EXPECT_TRUE(Find<QRadioButton>(driver, "RadioButton_Driver")->isChecked());
    EXPECT_EQ(Find<QComboBox>(driver, "ComboBox_Drivers")->currentText(), QStringLiteral("SQLite3"));
    EXPECT_EQ(Find<QLineEdit>(driver, "Edit_Password")->text(), QStringLiteral(" spaced "));
}

TEST_F(DataLinkDialogTest, EditsKeepTheOtherEntriesInTextAndOrder) {
    TDataLinkDialog dialog(nullptr, QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;PWD=old;Timeout=30"), {});
    Find<QLineEdit>(dialog, "Edit_Password")->setText(QStringLiteral("n}e;w"));
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;PWD={n}}e;w};Timeout=30"));
    Find<QLineEdit>(dialog, "Edit_UserName")->setText(QStringLiteral("reader"));
    Find<QLineEdit>(dialog, "Edit_Password")->clear();
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("X-Opt = {a;b} ;DSN=QrvTestDsn;Timeout=30;UID=reader"));

    // Another kind of source takes the place of the first.
    Find<QRadioButton>(dialog, "RadioButton_Driver")->setChecked(true);
    Find<QComboBox>(dialog, "ComboBox_Drivers")->setCurrentText(QStringLiteral("SQLite3"));
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    keywords->item(1, 1)->setText(QStringLiteral("60"));
    keywords->item(2, 0)->setText(QStringLiteral("Database"));
    keywords->item(2, 1)->setText(QStringLiteral(" /tmp/d.db"));
    EXPECT_EQ(keywords->rowCount(), 4);
    EXPECT_EQ(dialog.ConnectionString(),
              QStringLiteral("X-Opt = {a;b} ;DRIVER=SQLite3;Timeout=60;UID=reader;Database={ /tmp/d.db}"));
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
    TDataLinkDialog dialog(nullptr, QStringLiteral("DRIVER=SQLite3;Database=%1;NoCreat=1").arg(database), {});
    EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox_DataSources")), QStringList{TOdbcTestSetup::DataSourceName()});
    EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox_Drivers")), QStringList{TOdbcTestSetup::DriverName()});
    Find<QPushButton>(dialog, "Button_Test")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("The test connection failed:\n[HY000] [SQLite]connect failed"));

    // Without the keywords that point elsewhere, the test data source answers.
    Find<QRadioButton>(dialog, "RadioButton_DataSource")->setChecked(true);
    Find<QComboBox>(dialog, "ComboBox_DataSources")->setCurrentIndex(0);
    QTableWidget* keywords = Find<QTableWidget>(dialog, "TableWidget_Keywords");
    keywords->item(0, 0)->setText(QString());
    keywords->item(1, 0)->setText(QString());
    EXPECT_EQ(dialog.ConnectionString(), QStringLiteral("DSN=QrvTestDsn"));
    Find<QPushButton>(dialog, "Button_Test")->click();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[1], QStringLiteral("The test connection succeeded."));
}

TEST_F(DataLinkDialogTest, PromptGivesTheNewStringOnlyOnOk) {
    TDialogService::SetOnModal([](QDialog& aDialog) {
        aDialog.findChild<QLineEdit*>(QStringLiteral("Edit_UserName"))->setText(QStringLiteral("u"));
        return static_cast<int>(QDialog::Accepted);
    });
    QString result = QStringLiteral("stale");
    EXPECT_TRUE(PromptDataLinkConnectionString(nullptr, QStringLiteral("DSN=x"), result, {}));
    EXPECT_EQ(result, QStringLiteral("DSN=x;UID=u"));
    TDialogService::SetOnModal([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    EXPECT_FALSE(PromptDataLinkConnectionString(nullptr, QStringLiteral("DSN=x"), result, {}));
    EXPECT_EQ(result, QString());
    TDialogService::SetOnModal({});
}

} // namespace
