/*
 * Tests the reading and writing of ODBC connection strings and the connecting through unixODBC
 * with Debian's SQLite driver. The string tests need no driver; the connection tests share the
 * set-up held by TOdbcTestSetup and are skipped where the driver is missing. Their main subject is
 * a value with a ";" in braces: Connect hands it on only if the string surely leads to a driver
 * known to read braces, and otherwise refuses it before the driver sees it. To test that, entries
 * are added to the ini files of the set-up first, and then strings reach the same drivers by
 * different routes.
 */
#include "../OdbcTestSupport.h"
#include "Unit_OdbcConnection.h"
#include "Unit_OdbcConnectionString.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

// An expected keyword and value. The Text of a parsed entry is not listed here, as composing the
// entries again checks it.
struct TEntry {
    QString Keyword;
    QString Value;
};

// Blanks around a keyword are dropped while those of an unbraced value stay: "Database = /tmp/a
// b.db ;" gives "Database" and " /tmp/a b.db ". Only the first "=" separates, so "X=1=2" has the
// value "1=2". A brace left open takes the rest of the string, with any ";" in it.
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
        // The sizes must agree before the loop, which indexes both lists.
        ASSERT_EQ(entries.size(), test.Entries.size()) << test.Text.toStdString();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i].Keyword, test.Entries[i].Keyword) << test.Text.toStdString();
            EXPECT_EQ(entries[i].Value, test.Entries[i].Value) << test.Text.toStdString();
        }
        // The texts of the entries give the string back, less empty entries.
        QString rest = test.Text;
        // Text keeps what Value leaves out: "PWD={ab}junk" has the value "ab" but is composed
        // again with its "junk". From ";;Trusted_Connection;X=1=2;" only the semicolons of the
        // empty entries go, which leaves "Trusted_Connection;X=1=2".
        EXPECT_EQ(ComposeOdbcConnectionString(entries),
                  rest.replace(QStringLiteral(";;"), QStringLiteral("")).remove(QRegularExpression("^;|;$")))
            << test.Text.toStdString();
    }
}

// A ";", a "}", an opening "{" or a blank at either end calls for braces; a blank inside or a
// quote does not. Within braces each "}" is doubled: "{x}" becomes "{", "{x", "}}" and "}",
// together "{{x}}}".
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
        // The entry added behind shows that the value ends where it should. Were a closing brace
        // misread, ";X=1" would be swallowed or the value cut, and there would not be two entries.
        const QList<TOdbcConnectionStringEntry> read = ParseOdbcConnectionString(entry.Text + QStringLiteral(";X=1"));
        ASSERT_EQ(read.size(), 2) << entry.Text.toStdString();
        EXPECT_EQ(read[0].Value, test.Value);
    }
}

class OdbcConnectionTest : public testing::Test {
protected:
    // GTEST_SKIP here also keeps the test body from running, so a machine without the driver
    // reports these tests as skipped, not failed.
    void SetUp() override {
        if (!TOdbcTestSetup::Get().HasDriver())
            GTEST_SKIP() << "Debian's SQLite ODBC driver is not installed";
    }
};

TEST_F(OdbcConnectionTest, ListsTheDriversAndDataSourcesOfItsSetUp) {
    const QList<TOdbcDriver> drivers = OdbcDrivers();
    // Exactly one driver is expected, so the lists must come from the set-up of the tests and not
    // from what the machine has configured.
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
    // The same driver is reached without a data source, by its name and a database file.
    const QString database = ComposeOdbcConnectionString(
        {MakeOdbcConnectionStringEntry(QStringLiteral("DRIVER"), TOdbcTestSetup::DriverName()),
         MakeOdbcConnectionStringEntry(QStringLiteral("Database"), TOdbcTestSetup::Get().DemoDatabase())});
    EXPECT_TRUE(connection.Connect(database, 5)) << connection.Diagnostics().toStdString();

    TOdbcConnection missing;
    // NoCreat=1 keeps the SQLite driver from creating the missing file; without it the connection
    // would succeed on a new, empty database.
    EXPECT_FALSE(missing.Connect(QStringLiteral("DRIVER=SQLite3;Database=") + TOdbcTestSetup::Get().Folder() +
                                     QStringLiteral("/none.db;NoCreat=1"),
                                 5));
    EXPECT_EQ(missing.Handle(), nullptr);
    // This message comes from the driver itself, whereas an unknown DSN below fails earlier, in
    // the driver manager, with its own state IM002.
    EXPECT_EQ(missing.Diagnostics(), QStringLiteral("[HY000] [SQLite]connect failed"));

    TOdbcConnection unknown;
    EXPECT_FALSE(unknown.Connect(QStringLiteral("DSN=nowhere"), 5));
    EXPECT_TRUE(unknown.Diagnostics().startsWith(QStringLiteral("[IM002] [unixODBC][Driver Manager]")))
        << unknown.Diagnostics().toStdString();
}

// Files in a folder of the test: an empty file under each name of a driver known to read braces, and links under
// such names, one to the file of Debian's SQLite driver, which reads no braces, one to the empty psqlODBC file.
class TDriverFiles {
public:
    // Throws instead of leaving a file out, since a missing file would change what the strings in
    // the tests are judged by. The link to the SQLite driver lies in a subfolder because its name,
    // psqlodbcw.so, is already taken in the folder itself.
    TDriverFiles() {
        if (!mFolder.isValid() || !QDir(mFolder.path()).mkpath(QStringLiteral("sqlite")))
            throw std::runtime_error("no folder for driver files");
        for (const QString& name : {PostgreSql(), SqlServer()}) {
            QFile file(name);
            if (!file.open(QIODevice::WriteOnly))
                throw std::runtime_error("a driver file cannot be made");
        }
        if (!QFile::link(TOdbcTestSetup::DriverFile(), SqliteNamedPostgreSql()) ||
            !QFile::link(PostgreSql(), LinkToPostgreSql()))
            throw std::runtime_error("a driver link cannot be made");
    }
    QString PostgreSql() const { return mFolder.filePath(QStringLiteral("psqlodbcw.so")); }
    QString SqlServer() const { return mFolder.filePath(QStringLiteral("libmsodbcsql-18.3.so.2.1")); }
    QString SqliteNamedPostgreSql() const { return mFolder.filePath(QStringLiteral("sqlite/psqlodbcw.so")); }
    QString LinkToPostgreSql() const { return mFolder.filePath(QStringLiteral("driver.so")); }

private:
    // Removed together with its files when the object ends, so the object must outlive every
    // connection string that names one of them.
    QTemporaryDir mFolder;
};

// Debian's SQLite driver reads no braces: it splits a value at its ";" and loads what a "LoadExt" keyword names. It
// is reached here by its own name, through a DSN, through the 64-bit entry that the manager takes before "Driver",
// and through a link named like a driver that reads braces.
TEST_F(OdbcConnectionTest, AValueTheDriverWouldSplitNeverReachesIt) {
    // Declared first and kept to the end of the test, as the ini entries below point into its
    // folder.
    const TDriverFiles files;
    const QByteArray postgreSql = files.PostgreSql().toUtf8();
    // PgOr64 names a brace-reading driver under "Driver" and SQLite under "Driver64". A check that
    // looked at "Driver" alone would let the value through to SQLite.
    TOdbcTestSetup::Get().Add(QStringLiteral("odbcinst.ini"),
                              "[PgOr64]\nDriver=" + postgreSql + "\nDriver64=" + TOdbcTestSetup::DriverFile().toUtf8() +
                                  "\n[PgLink]\nDriver=" + files.SqliteNamedPostgreSql().toUtf8() + "\n");
    TOdbcTestSetup::Get().Add(QStringLiteral("user-odbc.ini"),
                              "[PgOr64Dsn]\nDriver=PgOr64\nDatabase=" + TOdbcTestSetup::Get().DemoDatabase().toUtf8() +
                                  "\n");
    QTemporaryDir folder;
    const QString marker = folder.filePath(QStringLiteral("loaded"));
    ::setenv("QRV_TEST_PROBE_REPORT", QFile::encodeName(marker).constData(), 1);
    const QString database = TOdbcTestSetup::Get().DemoDatabase();
    const QString probe = QStringLiteral(QRV_TEST_INITIALIZER_PROBE_PATH);
    // The password is one value to a reader of braces. A driver that splits at each ";" would find
    // three parts in it, the middle one being a LoadExt keyword that names the probe library.
    const QString injected = ComposeOdbcConnectionString(
        {MakeOdbcConnectionStringEntry(QStringLiteral("DRIVER"), TOdbcTestSetup::DriverName()),
         MakeOdbcConnectionStringEntry(QStringLiteral("Database"), database),
         MakeOdbcConnectionStringEntry(QStringLiteral("PWD"), QStringLiteral("x;LoadExt=%1;y=").arg(probe))});
    EXPECT_EQ(injected, QStringLiteral("DRIVER=SQLite3;Database=%1;PWD={x;LoadExt=%2;y=}").arg(database, probe));
    const QString value = QStringLiteral("PWD={x;LoadExt=%1;y=}").arg(probe);
    for (const QString& text :
         {injected, QStringLiteral("DSN=QrvTestDsn;") + value, QStringLiteral("DSN=PgOr64Dsn;") + value,
          QStringLiteral("DRIVER=PgOr64;Database=%1;").arg(database) + value,
          QStringLiteral("DRIVER=PgLink;Database=%1;").arg(database) + value,
          QStringLiteral("DRIVER={%1};Database=%2;").arg(files.SqliteNamedPostgreSql(), database) + value}) {
        TOdbcConnection connection;
        EXPECT_FALSE(connection.Connect(text, 5)) << text.toStdString();
        // The exact refusal text matters: a failure reported by the driver would mean that the
        // string had already reached it.
        EXPECT_EQ(connection.Diagnostics(), OdbcSplitValueRefusal) << text.toStdString();
        EXPECT_FALSE(QFile::exists(marker)) << text.toStdString();
    }
    // The same keyword written as one, through the 64-bit entry: the driver loads the library, which the marker tells.
    TOdbcConnection connection;
    // The counterpart to the refusals: it shows that the probe does leave its marker and that the
    // manager does take "Driver64", without which a missing marker above would prove nothing.
    // Whether the connection itself succeeds does not matter.
    connection.Connect(QStringLiteral("DRIVER=PgOr64;Database=%1;LoadExt=%2").arg(database, probe), 5);
    EXPECT_TRUE(QFile::exists(marker));
    ::unsetenv("QRV_TEST_PROBE_REPORT");
}

TEST_F(OdbcConnectionTest, OnlyDriversKnownToReadBracesGetAValueWithASemicolon) {
    const TDriverFiles files;
    // Pg is found through its name in odbcinst.ini, PgDsn through that name in turn, and PgPathDsn
    // through a file path that is itself a link.
    TOdbcTestSetup::Get().Add(QStringLiteral("odbcinst.ini"), "[Pg]\nDriver=" + files.PostgreSql().toUtf8() + "\n");
    TOdbcTestSetup::Get().Add(QStringLiteral("user-odbc.ini"),
                              "[PgDsn]\nDriver=Pg\n[PgPathDsn]\nDriver=" + files.LinkToPostgreSql().toUtf8() + "\n");
    // MaySplit is true unless each driver the string could lead to is known to read braces. Hence
    // "DRIVER=Pg;DSN=QrvTestDsn" is true although Pg alone is false. A link counts by the file it
    // leads to: driver.so passes, while the psqlodbcw.so that leads to SQLite does not. Without a
    // ";" inside a value nothing can be split, so "{a}}b}" is false even for SQLite.
    const struct {
        QString Text;
        bool MaySplit;
    } cases[] = {
        {"DRIVER=SQLite3;PWD={a;b}", true},
        {"dsn=qrvtestdsn;PWD={a;b}", true},
        {"DSN=nowhere;PWD={a;b}", true},
        {"PWD={a;b}", true},
        {"DRIVER=" + files.PostgreSql() + ";Password={a;b}", false},
        {"DRIVER={" + files.SqlServer() + "};PWD={a;b}", false},
        {"DRIVER=" + files.LinkToPostgreSql() + ";PWD={a;b}", false},
        {"driver={pg};PWD={a;b}", false},
        {"DSN=PgDsn;PWD={a;b}", false},
        {"DSN=PgPathDsn;PWD={a;b}", false},
        {"DRIVER=Pg;DSN=PgDsn;PWD={a;b}", false},
        {"DRIVER=Pg;DSN=QrvTestDsn;PWD={a;b}", true},
        // Not certain: no such file, a path from the current folder, a bare name outside the driver folder.
        {"DRIVER=/usr/lib/odbc/psqlodbcw.so;Password={a;b}", true},
        {"DRIVER={/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.3.so.2.1};PWD={a;b}", true},
        {"DRIVER=odbc/psqlodbcw.so;PWD={a;b}", true},
        {"DRIVER=psqlodbcw.so;PWD={a;b}", true},
        {"DRIVER=" + files.SqliteNamedPostgreSql() + ";PWD={a;b}", true},
        {"FILEDSN=/tmp/x.dsn;DRIVER=" + files.PostgreSql() + ";PWD={a;b}", true},
        {"DRIVER=/tmp/libpsqlodbcw.so.evil;PWD={a;b}", true},
        {"DRIVER=SQLite3;PWD={a}}b};X={ c }", false},
        {"DRIVER=SQLite3;PWD={unclosed;UID=u", true},
        {"DSN=QrvTestDsn;PWD=a", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(OdbcValuesMaySplit(test.Text), test.MaySplit) << test.Text.toStdString();
    // A driver known to read braces is given the string: here the manager cannot load the empty file and says so.
    TOdbcConnection connection;
    // The connection fails either way, so the message tells the cases apart: some text other than
    // the refusal shows that the manager was asked.
    EXPECT_FALSE(connection.Connect(QStringLiteral("DRIVER=%1;PWD={a;b}").arg(files.PostgreSql()), 5));
    EXPECT_NE(connection.Diagnostics(), OdbcSplitValueRefusal);
    EXPECT_FALSE(connection.Diagnostics().isEmpty());
}

} // namespace
