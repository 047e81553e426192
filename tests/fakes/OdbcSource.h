#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// What the local service answers for the kind "adodb", read through the ODBC driver manager for real.

// The tables behind the connection: "DefaultDatabase" and "Schema" (database name: its table names).
QJsonObject OdbcTablesInfo(const QString& aConnectionString, QString& aFailReason);
// A test read by the settings "connectionstring" and "query", or "tablename": the fields, the first aCount rows,
// "TotalRecords" (every row the query gives) and the settings.
QJsonObject OdbcDataRead(const QJsonObject& aSettings, qint64 aCount, QString& aFailReason);
// Runs each statement in turn; false with the reason at the first that fails.
bool OdbcExecute(const QString& aConnectionString, const QStringList& aStatements, QString& aFailReason);
// A demo database for the SQLite3 driver at aPath: the table Persons with two people and an empty table Notes.
bool MakeOdbcDemoDatabase(const QString& aDriver, const QString& aPath, QString& aFailReason);
