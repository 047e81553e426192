#pragma once

#include "OdbcSource.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <stdexcept>

// The ODBC driver manager's set-up of this test process, made before its first ODBC call (the manager reads where
// its files are only once): driver and data-source files of its own with Debian's SQLite3 driver, and the user data
// source QrvTestDsn on a demo database. Processes the test starts inherit it. HOME stays: the user's data-source
// file is named directly, and other stand-ins keep their keys under HOME.
class TOdbcTestSetup {
public:
    static const TOdbcTestSetup& Get() {
        static const TOdbcTestSetup sSetup;
        return sSetup;
    }
    static QString DriverName() { return QStringLiteral("SQLite3"); }
    static QString DataSourceName() { return QStringLiteral("QrvTestDsn"); }
    // True when Debian's driver is installed.
    bool HasDriver() const { return QFile::exists(cDriverLibrary); }
    QString Folder() const { return mFolder.path(); }
    QString DemoDatabase() const { return mFolder.filePath(QStringLiteral("demo.db")); }
    static QString DriverFile() { return QString::fromUtf8(cDriverLibrary); }
    // Adds sections to the driver file ("odbcinst.ini") or the user's data-source file ("user-odbc.ini"). The manager
    // keeps every entry it has read, so a test adds sections of new names before anything asks for them.
    void Add(const QString& aFile, const QByteArray& aSections) const {
        QFile file(mFolder.filePath(aFile));
        if (!file.open(QIODevice::Append) || file.write(aSections) != aSections.size())
            throw std::runtime_error("ODBC set-up: a file cannot be written");
    }

private:
    static constexpr const char* cDriverLibrary = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

    TOdbcTestSetup() {
        if (!mFolder.isValid())
            throw std::runtime_error("ODBC set-up: no folder");
        Write(QStringLiteral("odbcinst.ini"),
              "[SQLite3]\nDescription=SQLite3 ODBC Driver\nDriver=" + QByteArray(cDriverLibrary) + "\n");
        Write(QStringLiteral("odbc.ini"), QByteArray());
        Write(QStringLiteral("user-odbc.ini"),
              "[" + DataSourceName().toUtf8() + "]\nDriver=SQLite3\nDatabase=" + DemoDatabase().toUtf8() + "\n");
        ::setenv("ODBCSYSINI", QFile::encodeName(Folder()).constData(), 1);
        ::setenv("ODBCINI", QFile::encodeName(mFolder.filePath(QStringLiteral("user-odbc.ini"))).constData(), 1);
        QString failure;
        if (HasDriver() && !MakeOdbcDemoDatabase(DriverName(), DemoDatabase(), failure))
            throw std::runtime_error("ODBC set-up: " + failure.toStdString());
    }
    void Write(const QString& aName, const QByteArray& aText) const {
        QFile file(mFolder.filePath(aName));
        if (!file.open(QIODevice::WriteOnly) || file.write(aText) != aText.size())
            throw std::runtime_error("ODBC set-up: a file cannot be written");
    }

    QTemporaryDir mFolder;
};
