#pragma once

#include <QList>
#include <QString>

// One "keyword=value" entry of an ODBC connection string.
struct TOdbcConnectionStringEntry {
    // As written, without the blanks around it.
    QString Keyword;
    // Its value, braces removed and "}}" read as "}".
    QString Value;
    // The entry exactly as it stood in the string, without the ";" that ends it.
    QString Text;
};

// The entries of aText in order; empty entries (";;") are left out. A value in braces runs to its single closing
// brace, so it may hold ";"; a plain value runs to the next ";".
QList<TOdbcConnectionStringEntry> ParseOdbcConnectionString(const QString& aText);

// The entry aKeyword=aValue, its value in braces when it holds ";", "{", "}" or starts or ends with a blank, and
// every "}" in it doubled then.
TOdbcConnectionStringEntry MakeOdbcConnectionStringEntry(const QString& aKeyword, const QString& aValue);

// The entries' texts joined by ";".
QString ComposeOdbcConnectionString(const QList<TOdbcConnectionStringEntry>& aEntries);

// True when a value of aEntries is written in braces and holds ";". A driver that does not read braces splits such a
// value there, and what follows the ";" becomes keywords of its own.
bool HasBracedValueWithSemicolon(const QList<TOdbcConnectionStringEntry>& aEntries);
