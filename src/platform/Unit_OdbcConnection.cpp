#include "Unit_OdbcConnection.h"

#include "Unit_LazyLibrary.h"
#include "Unit_OdbcConnectionString.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the manager's wide characters are UTF-16");

namespace {

SQLWCHAR* Wide(std::u16string& aText) {
    return reinterpret_cast<SQLWCHAR*>(aText.data());
}

QString FromWide(const std::vector<SQLWCHAR>& aBuffer, SQLSMALLINT aLength) {
    const qsizetype length = std::clamp<qsizetype>(aLength, 0, static_cast<qsizetype>(aBuffer.size()) - 1);
    return FromOdbcText(reinterpret_cast<const char16_t*>(aBuffer.data()), length);
}

// An environment handle of ODBC 3, freed with the object.
class TOdbcEnvironment {
public:
    TOdbcEnvironment() {
        if (!SQL_SUCCEEDED(QRV_ODBC(SQLAllocHandle)(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &mHandle))) {
            mHandle = SQL_NULL_HENV;
            return;
        }
        QRV_ODBC(SQLSetEnvAttr)(mHandle, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    }
    ~TOdbcEnvironment() {
        if (mHandle != SQL_NULL_HENV)
            QRV_ODBC(SQLFreeHandle)(SQL_HANDLE_ENV, mHandle);
    }
    TOdbcEnvironment(const TOdbcEnvironment&) = delete;
    TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;

    SQLHENV Handle() const { return mHandle; }
    SQLHENV Release() { return std::exchange(mHandle, SQLHENV{}); }

private:
    SQLHENV mHandle = SQL_NULL_HENV;
};

// Lengths the manager accepts; longer names and entries are cut, as its own tools cut them.
constexpr SQLSMALLINT cNameLength = 512;
constexpr SQLSMALLINT cDescriptionLength = 4096;

// The libraries of drivers documented to read a value in braces whole, "}}" as "}": Microsoft's ODBC Driver for
// SQL Server and the PostgreSQL driver psqlODBC (Unicode and ANSI).
bool ReadsBraces(const QString& aDriverLibrary) {
    static const QRegularExpression cLibraries(
        QStringLiteral("^(?:libmsodbcsql-[0-9.]+\\.so(?:\\.[0-9.]+)?|psqlodbc[aw]\\.so)$"));
    return cLibraries.match(QFileInfo(aDriverLibrary).fileName()).hasMatch();
}

bool IsKeyword(const TOdbcConnectionStringEntry& aEntry, QStringView aKeyword) {
    return aEntry.Keyword.compare(aKeyword, Qt::CaseInsensitive) == 0;
}

// The library of the driver aDriver names: a path itself, or the name of an installed driver; empty when unknown.
QString DriverLibrary(const QString& aDriver, const QList<TOdbcDriver>& aDrivers) {
    if (aDriver.contains(u'/'))
        return aDriver;
    for (const TOdbcDriver& driver : aDrivers) {
        if (driver.Name.compare(aDriver, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& attribute : driver.Attributes)
            if (attribute.startsWith(QStringLiteral("Driver="), Qt::CaseInsensitive))
                return attribute.sliced(7);
    }
    return QString();
}

} // namespace

bool OdbcValuesMaySplit(const QString& aConnectionString) {
    const QList<TOdbcConnectionStringEntry> entries = ParseOdbcConnectionString(aConnectionString);
    if (!HasBracedValueWithSemicolon(entries))
        return false;
    // Every driver the string may lead to; a file data source, or none named (the DEFAULT one), counts as unknown.
    QStringList drivers;
    QList<TOdbcDataSource> sources;
    for (const TOdbcConnectionStringEntry& entry : entries) {
        if (IsKeyword(entry, u"FILEDSN"))
            return true;
        if (IsKeyword(entry, u"DRIVER")) {
            drivers.append(entry.Value);
        } else if (IsKeyword(entry, u"DSN")) {
            if (sources.isEmpty())
                sources = OdbcDataSources();
            // The manager describes a data source by its Driver entry.
            const auto source = std::find_if(sources.begin(), sources.end(), [&entry](const TOdbcDataSource& aSource) {
                return aSource.Name.compare(entry.Value, Qt::CaseInsensitive) == 0;
            });
            if (source == sources.end())
                return true;
            drivers.append(source->Description);
        }
    }
    if (drivers.isEmpty())
        return true;
    const QList<TOdbcDriver> installed = OdbcDrivers();
    return !std::all_of(drivers.begin(), drivers.end(), [&installed](const QString& aDriver) {
        return ReadsBraces(DriverLibrary(aDriver, installed));
    });
}

std::u16string ToOdbcText(const QString& aText) {
    return std::u16string(reinterpret_cast<const char16_t*>(aText.constData()), aText.size());
}

QString FromOdbcText(const char16_t* aText, qsizetype aLength) {
    return QString::fromUtf16(aText, aLength);
}

QList<TOdbcDataSource> OdbcDataSources() {
    QList<TOdbcDataSource> sources;
    TOdbcEnvironment environment;
    if (environment.Handle() == SQL_NULL_HENV)
        return sources;
    std::vector<SQLWCHAR> name(cNameLength + 1);
    std::vector<SQLWCHAR> description(cDescriptionLength + 1);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT descriptionLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(QRV_ODBC(SQLDataSourcesW)(environment.Handle(), direction, name.data(), cNameLength, &nameLength,
                                                 description.data(), cDescriptionLength, &descriptionLength));
         direction = SQL_FETCH_NEXT)
        sources.append({FromWide(name, nameLength), FromWide(description, descriptionLength)});
    return sources;
}

QList<TOdbcDriver> OdbcDrivers() {
    QList<TOdbcDriver> drivers;
    TOdbcEnvironment environment;
    if (environment.Handle() == SQL_NULL_HENV)
        return drivers;
    std::vector<SQLWCHAR> name(cNameLength + 1);
    std::vector<SQLWCHAR> attributes(cDescriptionLength + 1);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT attributesLength = 0;
    for (SQLUSMALLINT direction = SQL_FETCH_FIRST;
         SQL_SUCCEEDED(QRV_ODBC(SQLDriversW)(environment.Handle(), direction, name.data(), cNameLength, &nameLength,
                                             attributes.data(), cDescriptionLength, &attributesLength));
         direction = SQL_FETCH_NEXT) {
        // The attributes are "key=value" texts, each ended by a null character.
        QStringList pairs = FromWide(attributes, attributesLength).split(QChar(0), Qt::SkipEmptyParts);
        drivers.append({FromWide(name, nameLength), pairs});
    }
    return drivers;
}

QString OdbcDiagnostics(short aHandleType, void* aHandle) {
    QStringList lines;
    std::vector<SQLWCHAR> state(6);
    std::vector<SQLWCHAR> message(SQL_MAX_MESSAGE_LENGTH + 1);
    SQLINTEGER nativeError = 0;
    SQLSMALLINT messageLength = 0;
    for (SQLSMALLINT record = 1; SQL_SUCCEEDED(
             QRV_ODBC(SQLGetDiagRecW)(aHandleType, aHandle, record, state.data(), &nativeError, message.data(),
                                      static_cast<SQLSMALLINT>(message.size() - 1), &messageLength));
         ++record)
        lines.append(u'[' + FromWide(state, 5) + QStringLiteral("] ") + FromWide(message, messageLength));
    return lines.join(u'\n');
}

TOdbcConnection::TOdbcConnection() {
    TOdbcEnvironment environment;
    SQLHDBC connection = SQL_NULL_HDBC;
    if (environment.Handle() == SQL_NULL_HENV ||
        !SQL_SUCCEEDED(QRV_ODBC(SQLAllocHandle)(SQL_HANDLE_DBC, environment.Handle(), &connection)))
        return;
    mEnvironment = environment.Release();
    mConnection = connection;
}

TOdbcConnection::~TOdbcConnection() {
    if (mConnected)
        QRV_ODBC(SQLDisconnect)(mConnection);
    if (mConnection != nullptr)
        QRV_ODBC(SQLFreeHandle)(SQL_HANDLE_DBC, mConnection);
    if (mEnvironment != nullptr)
        QRV_ODBC(SQLFreeHandle)(SQL_HANDLE_ENV, mEnvironment);
}

bool TOdbcConnection::Connect(const QString& aConnectionString, int aLoginTimeoutSeconds) {
    mDiagnostics.clear();
    if (mConnection == nullptr) {
        mDiagnostics = QStringLiteral("The ODBC driver manager could not be started");
        return false;
    }
    if (mConnected) {
        QRV_ODBC(SQLDisconnect)(mConnection);
        mConnected = false;
    }
    QRV_ODBC(SQLSetConnectAttrW)
    (mConnection, SQL_ATTR_LOGIN_TIMEOUT,
     reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(std::max(aLoginTimeoutSeconds, 0))), 0);
    if (OdbcValuesMaySplit(aConnectionString)) {
        mDiagnostics = OdbcSplitValueRefusal;
        return false;
    }
    std::u16string text = ToOdbcText(aConnectionString);
    if (text.size() > SHRT_MAX) {
        mDiagnostics = QStringLiteral("The connection string is too long");
        return false;
    }
    SQLSMALLINT outLength = 0;
    const SQLRETURN result =
        QRV_ODBC(SQLDriverConnectW)(mConnection, nullptr, Wide(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                    &outLength, SQL_DRIVER_NOPROMPT);
    mConnected = SQL_SUCCEEDED(result);
    if (!mConnected) {
        mDiagnostics = OdbcDiagnostics(SQL_HANDLE_DBC, mConnection);
        if (mDiagnostics.isEmpty())
            mDiagnostics = QStringLiteral("The connection failed without a message from the driver");
    }
    return mConnected;
}
