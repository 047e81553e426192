/*
 * Splits an ODBC connection string into entries and writes entries back as text.
 * ParseOdbcConnectionString passes one position through repeated ReadEntry calls, and each call
 * consumes one entry together with its ";". An entry carries its raw text beside the decoded
 * keyword and value. Composing joins the raw texts alone, so changing Keyword or Value of an entry
 * has no effect on the composed string; a changed entry has to come from
 * MakeOdbcConnectionStringEntry.
 */
#include "Unit_OdbcConnectionString.h"

#include <QStringList>

#include <algorithm>

namespace {

bool IsBlank(QChar aChar) {
    return aChar == u' ' || aChar == u'\t';
}

// Reads one entry from aPos; aPos ends after its ";" (or at the end).
TOdbcConnectionStringEntry ReadEntry(const QString& aText, qsizetype& aPos) {
    const qsizetype start = aPos;
    TOdbcConnectionStringEntry entry;
    const qsizetype equals = aText.indexOf(u'=', aPos);
    const qsizetype semicolon = aText.indexOf(u';', aPos);
    // In "A;B=1" the first "=" is at 3, after the ";" at 1, so "A" stands alone and must not take
    // B's value.
    if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
        // A keyword without a value.
        const qsizetype end = semicolon < 0 ? aText.size() : semicolon;
        entry.Keyword = aText.mid(start, end - start).trimmed();
        entry.Text = aText.mid(start, end - start);
        aPos = semicolon < 0 ? aText.size() : semicolon + 1;
        return entry;
    }
    entry.Keyword = aText.mid(start, equals - start).trimmed();
    qsizetype pos = equals + 1;
    qsizetype valueStart = pos;
    // Blanks are skipped just to look for a brace; a plain value is cut from right after "=" and
    // keeps them.
    while (valueStart < aText.size() && IsBlank(aText[valueStart]))
        ++valueStart;
    if (valueStart < aText.size() && aText[valueStart] == u'{') {
        pos = valueStart + 1;
        // "{a}}b;c}" gives "a}b;c": the doubled brace adds one "}" and the single one ends the
        // value. Without a closing brace the value runs to the end of the text.
        for (; pos < aText.size(); ++pos) {
            if (aText[pos] != u'}') {
                entry.Value += aText[pos];
            } else if (pos + 1 < aText.size() && aText[pos + 1] == u'}') {
                entry.Value += u'}';
                ++pos;
            } else {
                ++pos;
                break;
            }
        }
        // What follows the closing brace up to the ";" belongs to no value.
        while (pos < aText.size() && aText[pos] != u';')
            ++pos;
    } else {
        while (pos < aText.size() && aText[pos] != u';')
            ++pos;
        entry.Value = aText.mid(equals + 1, pos - equals - 1);
    }
    entry.Text = aText.mid(start, pos - start);
    // At the end of the text pos equals its size, which ends the caller's loop.
    aPos = pos < aText.size() ? pos + 1 : pos;
    return entry;
}

} // namespace

QList<TOdbcConnectionStringEntry> ParseOdbcConnectionString(const QString& aText) {
    QList<TOdbcConnectionStringEntry> entries;
    qsizetype pos = 0;
    while (pos < aText.size()) {
        TOdbcConnectionStringEntry entry = ReadEntry(aText, pos);
        if (!entry.Text.trimmed().isEmpty())
            entries.append(std::move(entry));
    }
    return entries;
}

TOdbcConnectionStringEntry MakeOdbcConnectionStringEntry(const QString& aKeyword, const QString& aValue) {
    const bool braced = aValue.contains(u';') || aValue.contains(u'{') || aValue.contains(u'}') ||
                        (!aValue.isEmpty() && (aValue.front().isSpace() || aValue.back().isSpace()));
    QString value = aValue;
    // The value a;b} is written as {a;b}}}, which ReadEntry turns back into a;b}.
    if (braced)
        value = u'{' + value.replace(QStringLiteral("}"), QStringLiteral("}}")) + u'}';
    return {aKeyword, aValue, aKeyword + u'=' + value};
}

QString ComposeOdbcConnectionString(const QList<TOdbcConnectionStringEntry>& aEntries) {
    QStringList texts;
    for (const TOdbcConnectionStringEntry& entry : aEntries)
        texts.append(entry.Text);
    return texts.join(u';');
}

bool HasBracedValueWithSemicolon(const QList<TOdbcConnectionStringEntry>& aEntries) {
    // Only a value in braces can hold ";": a plain one ends there.
    return std::any_of(aEntries.begin(), aEntries.end(),
                       [](const TOdbcConnectionStringEntry& aEntry) { return aEntry.Value.contains(u';'); });
}
