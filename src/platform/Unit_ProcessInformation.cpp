/*
 * Looks up a process's program path, start time and effective user in its folder under /proc. An
 * id of zero or less, a file that cannot be opened or a text without the expected field gives an
 * empty result.
 */
#include "Unit_ProcessInformation.h"

#include <QFile>
#include <QList>

namespace {

QByteArray ReadProcFile(qint64 aProcessId, const char* aName) {
    if (aProcessId <= 0)
        return {};
    QFile file(QStringLiteral("/proc/%1/%2").arg(aProcessId).arg(QLatin1String(aName)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QString ProcessImagePath(qint64 aProcessId) {
    if (aProcessId <= 0)
        return {};
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(aProcessId));
}

std::optional<quint64> ProcessStartTime(qint64 aProcessId) {
    // The command name in parentheses may hold blanks and parentheses itself: count fields after the last ")".
    const QByteArray stat = ReadProcFile(aProcessId, "stat");
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return std::nullopt;
    // Skipping two characters passes the ")" and the blank after it, so index 0 is field 3 and
    // index 19 is field 22.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    constexpr int cStartTimeField = 22 - 3; // field 22 of the file; the fields after ")" start at field 3
    if (fields.size() <= cStartTimeField)
        return std::nullopt;
    bool ok = false;
    const quint64 startTime = fields[cStartTimeField].toULongLong(&ok);
    return ok ? std::optional(startTime) : std::nullopt;
}

std::optional<uid_t> ProcessUserId(qint64 aProcessId) {
    const QByteArray status = ReadProcFile(aProcessId, "status");
    for (const QByteArray& line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        // The line lists the real, effective, saved and file system ids, parted by tabs. With
        // "Uid: 1000 0 0 0" index 1 gives 0; a line too short gives an empty text, which fails to
        // convert.
        const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
        bool ok = false;
        const uint uid = ids.value(1).toUInt(&ok);
        if (ok)
            return static_cast<uid_t>(uid);
    }
    return std::nullopt;
}
