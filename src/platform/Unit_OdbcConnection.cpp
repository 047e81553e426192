#include "Unit_OdbcConnection.h"

#include "Unit_LazyLibrary.h"
#include "Unit_OdbcConnectionString.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <odbcinst.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <climits>
#include <dlfcn.h>
#include <unistd.h>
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
// SQL Server and the PostgreSQL driver psqlODBC (Unicode and ANSI). aLibrary is the real file, links followed.
bool ReadsBraces(const QString& aLibrary) {
    static const QRegularExpression cLibraries(
        QStringLiteral("^(?:libmsodbcsql-[0-9.]+\\.so(?:\\.[0-9.]+)?|psqlodbc[aw]\\.so)$"));
    return !aLibrary.isEmpty() && cLibraries.match(QFileInfo(aLibrary).fileName()).hasMatch();
}

bool IsKeyword(const TOdbcConnectionStringEntry& aEntry, QStringView aKeyword) {
    return aEntry.Keyword.compare(aKeyword, Qt::CaseInsensitive) == 0;
}

// An entry of the manager's configuration, read by the manager's own reader (which knows where the user's and the
// system's files are and which of them wins); empty when absent or too long to be read whole.
QString ManagerEntry(const QString& aSection, const char* aKey, const char* aFile) {
    constexpr int cLength = 4096;
    char value[cLength] = {};
    const int length =
        QRV_ODBCINST(SQLGetPrivateProfileString)(aSection.toUtf8().constData(), aKey, "", value, cLength, aFile);
    return length > 0 && length < cLength - 1 ? QString::fromUtf8(value, length) : QString();
}

// The library entry of the installed driver aName: a 64-bit manager takes "Driver64" before "Driver".
QString InstalledDriverEntry(const QString& aName) {
    const QString entry64 = ManagerEntry(aName, "Driver64", "ODBCINST.INI");
    return entry64.isEmpty() ? ManagerEntry(aName, "Driver", "ODBCINST.INI") : entry64;
}

// The manager looks for a bare library name in the driver folder beside itself ("odbc" in its own library folder)
// and, when not there, lets the dynamic linker search; only the first is certain.
QString ManagerDriverFolder() {
    static const QString sFolder = [] {
        Dl_info library{};
        if (::dladdr(reinterpret_cast<void*>(QRV_ODBC(SQLDriverConnectW)), &library) == 0 ||
            library.dli_fname == nullptr)
            return QString();
        const QString folder = QFileInfo(QFile::decodeName(library.dli_fname)).canonicalPath();
        return folder.isEmpty() ? QString() : folder + QStringLiteral("/odbc");
    }();
    return sFolder;
}

// The real file, links followed, that the manager loads for a library entry; empty when that is not certain: a path
// relative to the current folder, a bare name outside the driver folder, or no such file.
QString LoadedLibrary(const QString& aEntry) {
    QString path;
    if (QDir::isAbsolutePath(aEntry)) {
        path = aEntry;
    } else if (!aEntry.isEmpty() && !aEntry.contains(u'/')) {
        const QString folder = ManagerDriverFolder();
        if (folder.isEmpty())
            return QString();
        path = folder + u'/' + aEntry;
        if (::access(QFile::encodeName(path).constData(), R_OK) != 0)
            return QString();
    } else {
        return QString();
    }
    return QFileInfo(path).canonicalFilePath();
}

// The library the manager loads for DRIVER=aDriver: an installed driver of that name, else aDriver itself.
QString DriverLibrary(const QString& aDriver) {
    const QString entry = InstalledDriverEntry(aDriver);
    return LoadedLibrary(entry.isEmpty() ? aDriver : entry);
}

// The library the manager loads for DSN=aSource: the source's "Driver", a path or an installed driver's name.
QString DataSourceLibrary(const QString& aSource) {
    const QString driver = ManagerEntry(aSource, "Driver", "ODBC.INI");
    if (driver.isEmpty())
        return QString();
    return LoadedLibrary(driver.startsWith(u'/') ? driver : InstalledDriverEntry(driver));
}

} // namespace

bool OdbcValuesMaySplit(const QString& aConnectionString) {
    const QList<TOdbcConnectionStringEntry> entries = ParseOdbcConnectionString(aConnectionString);
    if (!HasBracedValueWithSemicolon(entries))
        return false;
    // Every library the string may lead to; a file data source, or none named (the DEFAULT one), counts as unknown.
    QStringList libraries;
    for (const TOdbcConnectionStringEntry& entry : entries) {
        if (IsKeyword(entry, u"FILEDSN"))
            return true;
        if (IsKeyword(entry, u"DRIVER"))
            libraries.append(DriverLibrary(entry.Value));
        else if (IsKeyword(entry, u"DSN"))
            libraries.append(DataSourceLibrary(entry.Value));
    }
    return libraries.isEmpty() || !std::all_of(libraries.begin(), libraries.end(), ReadsBraces);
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
