#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>

// The ODBC driver manager (unixODBC): the data sources and drivers it knows, and connections that never prompt.

struct TOdbcDataSource {
    QString Name;
    // The name of its driver, as the manager describes it.
    QString Description;
};

struct TOdbcDriver {
    QString Name;
    // "key=value" texts of its installation entry.
    QStringList Attributes;
};

// The user's and the system's data sources, in the manager's order.
QList<TOdbcDataSource> OdbcDataSources();
QList<TOdbcDriver> OdbcDrivers();

// The refusal of a connection string that OdbcValuesMaySplit finds.
inline const QString OdbcSplitValueRefusal =
    QStringLiteral("A value holds \";\", which the driver of this connection would take for the start of further "
                   "keywords: the connection is refused");

// True when aConnectionString has a value in braces that holds ";" (HasBracedValueWithSemicolon) and not every driver
// it names (DRIVER=, or the Driver entry of a DSN=) is one whose documentation says it reads a value in braces whole.
// A driver is judged by the real file (links followed) that the manager would load for it, found as the manager finds
// it; a driver whose file is not certain counts as one that may split.
bool OdbcValuesMaySplit(const QString& aConnectionString);

// One connection, closed with the object.
class TOdbcConnection {
public:
    TOdbcConnection();
    ~TOdbcConnection();
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    // Connects by aConnectionString without ever prompting, giving up after aLoginTimeoutSeconds where the driver
    // supports that; false with Diagnostics() on failure. A string whose values the driver may split
    // (OdbcValuesMaySplit) is refused with OdbcSplitValueRefusal and never reaches the driver.
    bool Connect(const QString& aConnectionString, int aLoginTimeoutSeconds);
    // The driver's and the manager's messages of the last failure, one "[SQLSTATE] message" a line.
    QString Diagnostics() const { return mDiagnostics; }
    // The connection handle (SQLHDBC) once connected, else nullptr.
    void* Handle() const { return mConnected ? mConnection : nullptr; }

private:
    void* mEnvironment = nullptr;
    void* mConnection = nullptr;
    bool mConnected = false;
    QString mDiagnostics;
};

// The diagnostic records of an ODBC handle of aHandleType (SQL_HANDLE_...), one "[SQLSTATE] message" a line.
QString OdbcDiagnostics(short aHandleType, void* aHandle);

// A QString's text as the manager's wide characters and back.
std::u16string ToOdbcText(const QString& aText);
QString FromOdbcText(const char16_t* aText, qsizetype aLength);
