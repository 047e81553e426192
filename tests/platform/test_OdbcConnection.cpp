#include "../OdbcTestSupport.h"
#include "Unit_OdbcConnection.h"
#include "Unit_OdbcConnectionString.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>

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
        {QStringLiteral("DSN=erp;UID=reader;PWD=secret"), {{"DSN", "erp"}, {"UID", "reader"}, {"PWD", "secret"}}},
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

// Debian's SQLite driver reads no braces: it splits a value at its ";" and loads what a "LoadExt" keyword names.
TEST_F(OdbcConnectionTest, AValueTheDriverWouldSplitNeverReachesIt) {
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("loaded"));
    ::setenv("QRV_TEST_PROBE_REPORT", QFile::encodeName(marker).constData(), 1);
    const QString database = TOdbcTestSetup::Get().DemoDatabase();
    const QString probe = QStringLiteral(QRV_TEST_INITIALIZER_PROBE_PATH);
    const QString injected = ComposeOdbcConnectionString(
        {MakeOdbcConnectionStringEntry(QStringLiteral("DRIVER"), TOdbcTestSetup::DriverName()),
         MakeOdbcConnectionStringEntry(QStringLiteral("Database"), database),
         MakeOdbcConnectionStringEntry(QStringLiteral("PWD"), QStringLiteral("x;LoadExt=%1;y=").arg(probe))});
    EXPECT_EQ(injected, QStringLiteral("DRIVER=SQLite3;Database=%1;PWD={x;LoadExt=%2;y=}").arg(database, probe));
    for (const QString& text : {injected, QStringLiteral("DSN=QrvTestDsn;PWD={x;LoadExt=%1;y=}").arg(probe)}) {
        TOdbcConnection connection;
        EXPECT_FALSE(connection.Connect(text, 5));
        EXPECT_EQ(connection.Diagnostics(), OdbcSplitValueRefusal);
        EXPECT_FALSE(QFile::exists(marker));
    }
    // The same keyword written as one: the driver loads the library, which the marker then tells.
    TOdbcConnection connection;
    connection.Connect(QStringLiteral("DRIVER=SQLite3;Database=%1;LoadExt=%2").arg(database, probe), 5);
    EXPECT_TRUE(QFile::exists(marker));
    ::unsetenv("QRV_TEST_PROBE_REPORT");
}

TEST_F(OdbcConnectionTest, OnlyDriversKnownToReadBracesGetAValueWithASemicolon) {
    const struct {
        QString Text;
        bool MaySplit;
    } cases[] = {
        {"DRIVER=SQLite3;PWD={a;b}", true},
        {"dsn=qrvtestdsn;PWD={a;b}", true},
        {"DSN=nowhere;PWD={a;b}", true},
        {"PWD={a;b}", true},
        {"DRIVER=/usr/lib/odbc/psqlodbcw.so;Password={a;b}", false},
        {"DRIVER={/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1};PWD={a;b}", false},
        {"DRIVER=/usr/lib/odbc/psqlodbcw.so;DSN=QrvTestDsn;PWD={a;b}", true},
        {"FILEDSN=/tmp/x.dsn;DRIVER=/usr/lib/odbc/psqlodbca.so;PWD={a;b}", true},
        {"DRIVER=/tmp/libpsqlodbcw.so.evil;PWD={a;b}", true},
        {"DRIVER=SQLite3;PWD={a}}b};X={ c }", false},
        {"DRIVER=SQLite3;PWD={unclosed;UID=u", true},
        {"DSN=QrvTestDsn;PWD=a", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(OdbcValuesMaySplit(test.Text), test.MaySplit) << test.Text.toStdString();
    // A driver known to read braces is given the string: here the manager finds no such library and says so.
    TOdbcConnection connection;
    EXPECT_FALSE(connection.Connect(QStringLiteral("DRIVER=/nonexistent/psqlodbcw.so;PWD={a;b}"), 5));
    EXPECT_NE(connection.Diagnostics(), OdbcSplitValueRefusal);
}

} // namespace
