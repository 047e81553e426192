#include "../OdbcTestSupport.h"
#include "Unit_OdbcConnection.h"
#include "Unit_OdbcConnectionString.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct TEntry {
    QString Keyword;
    QString Value;
};

TEST(OdbcConnectionStringTest, ReadsKeywordsValuesAndBraces) {
    const struct {
        QString Text;
        QList<TEntry> Entries;
    } cases[] = {
        {QStringLiteral("DSN=erp;UID=reader;PWD=secret"),
         {{"DSN", "erp"}, {"UID", "reader"}, {"PWD", "secret"}}},
        {QStringLiteral("driver={SQLite3}; Database = /tmp/a b.db ;"),
         {{"driver", "SQLite3"}, {"Database", " /tmp/a b.db "}}},
        {QStringLiteral("Pwd={a;b}}c{d};Uid=x"), {{"Pwd", "a;b}c{d"}, {"Uid", "x"}}},
        {QStringLiteral("PWD={unclosed;UID=x"), {{"PWD", "unclosed;UID=x"}}},
        {QStringLiteral(";;Trusted_Connection;X=1=2;"), {{"Trusted_Connection", ""}, {"X", "1=2"}}},
        {QStringLiteral("PWD={ab}junk;Y=2"), {{"PWD", "ab"}, {"Y", "2"}}},
        {QString(), {}},
    };
    for (const auto& test : cases) {
        const QList<TOdbcConnectionStringEntry> entries = ParseOdbcConnectionString(test.Text);
        ASSERT_EQ(entries.size(), test.Entries.size()) << test.Text.toStdString();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].Keyword, test.Entries[i].Keyword) << test.Text.toStdString();
            EXPECT_EQ(entries[i].Value, test.Entries[i].Value) << test.Text.toStdString();
        }
        // The texts of the entries give the string back, less empty entries.
        QString rest = test.Text;
        EXPECT_EQ(ComposeOdbcConnectionString(entries),
                  rest.replace(QStringLiteral(";;"), QStringLiteral("")).remove(QRegularExpression("^;|;$")))
            << test.Text.toStdString();
    }
}

TEST(OdbcConnectionStringTest, BracesAValueOnlyWhenItNeedsThemAndReadsItBack) {
    const struct {
        QString Value;
        QString Text;
    } cases[] = {
        {QStringLiteral("plain"), QStringLiteral("PWD=plain")},
        {QStringLiteral("a;b"), QStringLiteral("PWD={a;b}")},
        {QStringLiteral("a}b"), QStringLiteral("PWD={a}}b}")},
        {QStringLiteral("{x}"), QStringLiteral("PWD={{x}}}")},
        {QStringLiteral(" padded"), QStringLiteral("PWD={ padded}")},
        {QStringLiteral("padded "), QStringLiteral("PWD={padded }")},
        {QStringLiteral("in side"), QStringLiteral("PWD=in side")},
        {QStringLiteral("ab\"cd"), QStringLiteral("PWD=ab\"cd")},
        {QString(), QStringLiteral("PWD=")},
    };
    for (const auto& test : cases) {
        const TOdbcConnectionStringEntry entry = MakeOdbcConnectionStringEntry(QStringLiteral("PWD"), test.Value);
        EXPECT_EQ(entry.Text, test.Text);
        const QList<TOdbcConnectionStringEntry> read = ParseOdbcConnectionString(entry.Text + QStringLiteral(";X=1"));
        ASSERT_EQ(read.size(), 2) << entry.Text.toStdString();
        EXPECT_EQ(read[0].Value, test.Value);
    }
}

class OdbcConnectionTest : public testing::Test {
protected:
    void SetUp() override {
        if (!TOdbcTestSetup::Get().HasDriver())
            GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    }
};

TEST_F(OdbcConnectionTest, ListsTheDriversAndDataSourcesOfItsSetUp) {
    const QList<TOdbcDriver> drivers = OdbcDrivers();
    ASSERT_EQ(drivers.size(), 1);
    EXPECT_EQ(drivers[0].Name, TOdbcTestSetup::DriverName());
    EXPECT_TRUE(drivers[0].Attributes.contains(QStringLiteral("Description=SQLite3 ODBC Driver")));
    const QList<TOdbcDataSource> sources = OdbcDataSources();
    ASSERT_EQ(sources.size(), 1);
    EXPECT_EQ(sources[0].Name, TOdbcTestSetup::DataSourceName());
    EXPECT_EQ(sources[0].Description, TOdbcTestSetup::DriverName());
}

TEST_F(OdbcConnectionTest, ConnectsWithoutPromptOrGivesTheDriversMessages) {
    TOdbcConnection connection;
    EXPECT_TRUE(connection.Connect(QStringLiteral("DSN=") + TOdbcTestSetup::DataSourceName(), 5));
    EXPECT_NE(connection.Handle(), nullptr);
    const QString database = ComposeOdbcConnectionString(
        {MakeOdbcConnectionStringEntry(QStringLiteral("DRIVER"), TOdbcTestSetup::DriverName()),
         MakeOdbcConnectionStringEntry(QStringLiteral("Database"), TOdbcTestSetup::Get().DemoDatabase())});
    EXPECT_TRUE(connection.Connect(database, 5)) << connection.Diagnostics().toStdString();

    TOdbcConnection missing;
    EXPECT_FALSE(missing.Connect(QStringLiteral("DRIVER=SQLite3;Database=") + TOdbcTestSetup::Get().Folder() +
                                     QStringLiteral("/none.db;NoCreat=1"),
                                 5));
    EXPECT_EQ(missing.Handle(), nullptr);
    EXPECT_EQ(missing.Diagnostics(), QStringLiteral("[HY000] [SQLite]connect failed"));

    TOdbcConnection unknown;
    EXPECT_FALSE(unknown.Connect(QStringLiteral("DSN=nowhere"), 5));
    EXPECT_TRUE(unknown.Diagnostics().startsWith(QStringLiteral("[IM002] [unixODBC][Driver Manager]")))
        << unknown.Diagnostics().toStdString();
}

} // namespace
