/*
 * Reads tables and rows from a real database through the ODBC driver manager and shapes them as
 * JSON answers. Each public call opens its own connection and runs its work on TStatement objects
 * that free their handles, so nothing is kept between calls. Failures come back as text in
 * aFailReason beside an empty object or false. ColumnText is the one way by which cell values
 * leave the driver.
 */
#include "OdbcSource.h"

#include "Unit_OdbcConnection.h"
#include "Unit_OdbcConnectionString.h"

#include <QFile>
#include <QJsonArray>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <map>
#include <vector>

namespace {

constexpr int cLoginTimeout = 15;

// A statement on a connection, freed with the object.
class TStatement {
public:
    // A failed allocation leaves the null handle, which the callers test before they use the
    // statement. The connection must outlive this object, so callers declare it first and it is
    // destroyed last.
    explicit TStatement(const TOdbcConnection& aConnection) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, aConnection.Handle(), &mHandle)))
            mHandle = SQLHSTMT{};
    }
    ~TStatement() {
        if (mHandle != SQLHSTMT{})
            SQLFreeHandle(SQL_HANDLE_STMT, mHandle);
    }
    // A copy would free the same handle a second time.
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    SQLHSTMT Handle() const { return mHandle; }
    QString Diagnostics() const { return OdbcDiagnostics(SQL_HANDLE_STMT, mHandle); }

private:
    SQLHSTMT mHandle{};
};

// Column aColumn of the current row as text; aNull tells a NULL.
QString ColumnText(SQLHSTMT aStatement, SQLUSMALLINT aColumn, bool& aNull) {
    QString text;
    aNull = false;
    // One buffer serves every part of a long value: 1024 units, of which a cut part fills 1023 and
    // its terminator the last.
    std::vector<SQLWCHAR> buffer(1024);
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN result = SQLGetData(aStatement, aColumn, SQL_C_WCHAR, buffer.data(),
                                            static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)), &length);
        // Any result that is no success, such as SQL_NO_DATA when the value is used up, ends the
        // read with the text gathered so far.
        if (!SQL_SUCCEEDED(result))
            return text;
        if (length == SQL_NULL_DATA) {
            aNull = true;
            return text;
        }
        // A part that did not fit leaves its terminating null in the last unit.
        const bool more = result == SQL_SUCCESS_WITH_INFO &&
                          (length == SQL_NO_TOTAL || length >= static_cast<SQLLEN>(buffer.size() * sizeof(SQLWCHAR)));
        // With 2-byte units the buffer has 2048 bytes. A text of 3000 units reports 6000 bytes,
        // then 3954, then 1908, so the parts are 1023, 1023 and 954 units long.
        const qsizetype units = more ? static_cast<qsizetype>(buffer.size()) - 1 : length / sizeof(SQLWCHAR);
        text += FromOdbcText(reinterpret_cast<const char16_t*>(buffer.data()), units);
        if (!more)
            return text;
    }
}

bool Connect(TOdbcConnection& aConnection, const QString& aConnectionString, QString& aFailReason) {
    if (aConnection.Connect(aConnectionString, cLoginTimeout))
        return true;
    aFailReason = aConnection.Diagnostics();
    return false;
}

// Takes the statement's diagnostics on failure and puts in a general text when they are empty, so
// a false return always comes with a reason.
bool ExecDirect(TStatement& aStatement, const QString& aSql, QString& aFailReason) {
    std::u16string sql = ToOdbcText(aSql);
    if (aStatement.Handle() != SQLHSTMT{} &&
        SQL_SUCCEEDED(SQLExecDirectW(aStatement.Handle(), reinterpret_cast<SQLWCHAR*>(sql.data()),
                                     static_cast<SQLINTEGER>(sql.size()))))
        return true;
    aFailReason = aStatement.Diagnostics();
    if (aFailReason.isEmpty())
        aFailReason = QStringLiteral("The statement failed");
    return false;
}

// Doubles the quotes inside the name, so that a"b becomes "a""b" and stays one identifier.
QString QuotedIdentifier(QString aName) {
    return u'"' + aName.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

} // namespace

QJsonObject OdbcTablesInfo(const QString& aConnectionString, QString& aFailReason) {
    TOdbcConnection connection;
    if (!Connect(connection, aConnectionString, aFailReason))
        return {};
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT nameLength = 0;
    QString defaultDatabase;
    // SQLGetInfoW counts in bytes, both for the buffer size and for the length it returns, hence
    // the halving: "main" comes back as 8 bytes, 4 units. When the call fails, the default
    // database stays empty.
    if (SQL_SUCCEEDED(SQLGetInfoW(connection.Handle(), SQL_DATABASE_NAME, name.data(),
                                  static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR)), &nameLength)))
        defaultDatabase = FromOdbcText(reinterpret_cast<const char16_t*>(name.data()), nameLength / 2);
    TStatement statement(connection);
    std::u16string types = ToOdbcText(QStringLiteral("TABLE"));
    // Null catalog, schema and table name set no limit; the type "TABLE" keeps views and system
    // tables out.
    if (statement.Handle() == SQLHSTMT{} ||
        !SQL_SUCCEEDED(SQLTablesW(statement.Handle(), nullptr, 0, nullptr, 0, nullptr, 0,
                                  reinterpret_cast<SQLWCHAR*>(types.data()), static_cast<SQLSMALLINT>(types.size())))) {
        aFailReason = statement.Diagnostics();
        return {};
    }
    // The databases in the order they first come, each with its tables.
    QStringList databases;
    std::map<QString, QJsonArray> tables;
    while (SQL_SUCCEEDED(SQLFetch(statement.Handle()))) {
        bool null = false;
        QString database = ColumnText(statement.Handle(), 1, null);
        // A driver without catalogs (SQLite's) has the one database that SQL calls "main".
        if (database.isEmpty())
            defaultDatabase = database = QStringLiteral("main");
        // Column 1 of the SQLTables result is the catalog and column 3 the table name. They are
        // read in rising order, which some drivers demand of SQLGetData.
        const QString table = ColumnText(statement.Handle(), 3, null);
        if (!databases.contains(database))
            databases.append(database);
        tables[database].append(table);
    }
    QJsonObject schema;
    for (const QString& database : databases)
        schema.insert(database, tables[database]);
    return {{QStringLiteral("DefaultDatabase"), defaultDatabase}, {QStringLiteral("Schema"), schema}};
}

QJsonObject OdbcDataRead(const QJsonObject& aSettings, qint64 aCount, QString& aFailReason) {
    // A query wins over a table name when both are set; the table name is used only to build a
    // SELECT of all its columns.
    const QString query = aSettings.value(QStringLiteral("query")).toString();
    const QString table = aSettings.value(QStringLiteral("tablename")).toString();
    if (query.isEmpty() && table.isEmpty()) {
        aFailReason = QStringLiteral("No table or query chosen");
        return {};
    }
    TOdbcConnection connection;
    if (!Connect(connection, aSettings.value(QStringLiteral("connectionstring")).toString(), aFailReason))
        return {};
    TStatement statement(connection);
    if (!ExecDirect(statement, query.isEmpty() ? QStringLiteral("SELECT * FROM ") + QuotedIdentifier(table) : query,
                    aFailReason))
        return {};
    SQLSMALLINT columns = 0;
    SQLNumResultCols(statement.Handle(), &columns);
    QJsonArray fields;
    for (SQLUSMALLINT column = 1; column <= columns; ++column) {
        std::vector<SQLWCHAR> name(256);
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        // Unlike SQLGetInfoW, this call counts the name in characters. The length it returns is
        // that of the full name even when the name was cut, so the label takes at most 255 units.
        SQLDescribeColW(statement.Handle(), column, name.data(), static_cast<SQLSMALLINT>(name.size()), &nameLength,
                        &type, &size, &digits, &nullable);
        const QString label = FromOdbcText(reinterpret_cast<const char16_t*>(name.data()),
                                           std::min<qsizetype>(nameLength, static_cast<qsizetype>(name.size()) - 1));
        fields.append(QJsonObject{{QStringLiteral("FieldLabel"), label},
                                  {QStringLiteral("Identifier"), label},
                                  {QStringLiteral("FieldType"), QString()}});
    }
    QJsonArray rows;
    qint64 total = 0;
    while (SQL_SUCCEEDED(SQLFetch(statement.Handle()))) {
        // Rows beyond the limit are still fetched for the count: five rows with aCount 2 give two
        // rows and "TotalRecords" 5. Here an aCount of 0 gives no rows at all.
        ++total;
        if (rows.size() >= aCount)
            continue;
        QJsonArray row;
        for (SQLUSMALLINT column = 1; column <= columns; ++column) {
            bool null = false;
            const QString text = ColumnText(statement.Handle(), column, null);
            // A NULL becomes JSON null and an empty text stays "", so a reader can tell them
            // apart.
            row.append(null ? QJsonValue(QJsonValue::Null) : QJsonValue(text));
        }
        rows.append(row);
    }
    return {{QStringLiteral("DatasourceFields"), fields},
            {QStringLiteral("DatasourceRows"), rows},
            {QStringLiteral("DatasourceSettings"), aSettings},
            {QStringLiteral("TotalRecords"), total}};
}

bool OdbcExecute(const QString& aConnectionString, const QStringList& aStatements, QString& aFailReason) {
    TOdbcConnection connection;
    if (!Connect(connection, aConnectionString, aFailReason))
        return false;
    for (const QString& sql : aStatements) {
        // A new statement for each text frees the handle of the one before it. Statements that ran
        // before a failing one are not undone here.
        TStatement statement(connection);
        if (!ExecDirect(statement, sql, aFailReason))
            return false;
    }
    return true;
}

bool MakeOdbcDemoDatabase(const QString& aDriver, const QString& aPath, QString& aFailReason) {
    // An older database at this path would make CREATE TABLE fail, so it goes first.
    QFile::remove(aPath);
    const QString connectionString =
        ComposeOdbcConnectionString({MakeOdbcConnectionStringEntry(QStringLiteral("DRIVER"), aDriver),
                                     MakeOdbcConnectionStringEntry(QStringLiteral("Database"), aPath)});
    return OdbcExecute(connectionString,
                       {QStringLiteral("CREATE TABLE Persons (Name TEXT, Company TEXT, Telephone TEXT)"),
                        QStringLiteral("INSERT INTO Persons VALUES ('Sample Caller', 'Sample Trading', "
                                       "'+31 20 555 0101')"),
                        QStringLiteral("INSERT INTO Persons VALUES ('Demo Person', 'Example Logistics', "
                                       "'+31 30 555 0202')"),
                        QStringLiteral("CREATE TABLE Notes (Subject TEXT)")},
                       aFailReason);
}
