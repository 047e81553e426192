#include "Unit_DesktopApplications.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace {

// The keys of one group of a desktop-entry style file; empty when the file cannot be read or has no such group.
QHash<QString, QString> ReadKeyFileGroup(const QString& aPath, const QString& aGroup) {
    QHash<QString, QString> values;
    QFile file(aPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    QTextStream stream(&file);
    bool inGroup = false;
    for (QString line; stream.readLineInto(&line);) {
        line = line.trimmed();
        if (line.startsWith(u'[')) {
            inGroup = line == u'[' + aGroup + u']';
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (inGroup && equals > 0 && !line.startsWith(u'#'))
            values.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return values;
}

// The mimeapps.list files in the order in which they count.
QStringList MimeAppsLists() {
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& folder : dataFolders)
        folders << folder + QStringLiteral("/applications");
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toLower().split(u':', Qt::SkipEmptyParts);
    QStringList lists;
    for (const QString& folder : folders) {
        for (const QString& desktop : desktops)
            lists << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    }
    return lists;
}

// aValue with the desktop file's escapes (\s, \n, \t, \r, \\) replaced by what they stand for; others are kept.
QString UnescapeValue(const QString& aValue) {
    static const QHash<QChar, QChar> cEscapes = {
        {u's', u' '}, {u'n', u'\n'}, {u't', u'\t'}, {u'r', u'\r'}, {u'\\', u'\\'}};
    QString value;
    for (qsizetype i = 0; i < aValue.size(); ++i) {
        const auto escape =
            aValue[i] == u'\\' && i + 1 < aValue.size() ? cEscapes.constFind(aValue[i + 1]) : cEscapes.cend();
        if (escape == cEscapes.cend()) {
            value += aValue[i];
        } else {
            value += *escape;
            ++i;
        }
    }
    return value;
}

// The first word of an Exec value: the program, without the quotes and escapes of a quoted word.
QString ExecProgram(const QString& aExec) {
    const QString exec = UnescapeValue(aExec).trimmed();
    if (!exec.startsWith(u'"'))
        return exec.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
    QString program;
    for (qsizetype i = 1; i < exec.size() && exec[i] != u'"'; ++i) {
        if (exec[i] == u'\\' && i + 1 < exec.size())
            ++i;
        program += exec[i];
    }
    return program;
}

// The program that the desktop entry aId starts, as a path; empty when the entry is not installed or cannot start.
QString DesktopEntryProgram(const QString& aId) {
    const QString path =
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("applications/") + aId);
    if (path.isEmpty())
        return QString();
    const QHash<QString, QString> entry = ReadKeyFileGroup(path, QStringLiteral("Desktop Entry"));
    if (entry.value(QStringLiteral("Hidden")) == u"true" || entry.value(QStringLiteral("Terminal")) == u"true")
        return QString();
    const QString program = ExecProgram(entry.value(QStringLiteral("Exec")));
    if (program.isEmpty())
        return QString();
    if (!program.contains(u'/'))
        return QStandardPaths::findExecutable(program);
    const QFileInfo file(program);
    return file.isAbsolute() && file.isFile() && file.isExecutable() ? program : QString();
}

} // namespace

QString DefaultApplicationProgram(const QString& aMimeType) {
    for (const QString& list : MimeAppsLists()) {
        const QString ids = ReadKeyFileGroup(list, QStringLiteral("Default Applications")).value(aMimeType);
        for (const QString& id : ids.split(u';', Qt::SkipEmptyParts)) {
            // An identifier names a file of the applications folders, never a path of its own.
            const QString program = id.contains(u'/') ? QString() : DesktopEntryProgram(id.trimmed());
            if (!program.isEmpty())
                return program;
        }
    }
    return QString();
}
