/*
 * Keeps a directory of JSON files that say which process runs which service, and separately asks
 * systemctl for the state of a unit. RegisterService writes the entry of the calling process, and
 * UnregisterService removes it. Lookups read the files again through ReadTrustedEntry, which
 * checks both file and process, so no result is cached. A lookup by service name opens one file,
 * while one by process or account goes through the directory in FindEntry. An entry whose process
 * has ended may stay on disk, but it is passed over.
 */
#include "Unit_ServiceTable.h"

#include "Unit_FileDescriptor.h"
#include "Unit_ProcessInformation.h"
#include "Unit_Shell.h"
#include "Unit_StandInSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSaveFile>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 cMaxEntrySize = 65536;

// The name becomes part of a file path: without a slash or a leading dot it cannot lead out of the
// table's directory. An empty name fails too, since the first character is required.
bool IsValidName(const QString& aName) {
    static const QRegularExpression cName(QStringLiteral("^[A-Za-z0-9_-][A-Za-z0-9_.-]*$"));
    return cName.match(aName).hasMatch();
}

QString EntryPath(const QString& aName) {
    return StandInSettings().ServiceTableDirectory + QLatin1Char('/') + aName + QStringLiteral(".json");
}

// An entry says which program runs in a process; only root and the account that runs the process may say so.
std::optional<TServiceTableEntry> ReadTrustedEntry(const QString& aPath) {
    // A symbolic link in the last place of the path makes the open fail. The checks below ask the
    // open descriptor, not the path, so the file checked is the file read even when the path is
    // replaced meanwhile.
    const TFileDescriptor file(::open(QFile::encodeName(aPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return std::nullopt;
    QByteArray content;
    if (!ReadToEnd(file.Get(), cMaxEntrySize, content))
        return std::nullopt;
    const QJsonObject object = QJsonDocument::fromJson(content).object();
    TServiceTableEntry entry;
    entry.Name = object.value(QStringLiteral("Name")).toString();
    entry.PathName = object.value(QStringLiteral("PathName")).toString();
    entry.ProcessId = object.value(QStringLiteral("ProcessId")).toInteger();
    entry.ProcessStartTime = object.value(QStringLiteral("ProcessStartTime")).toString().toULongLong();
    // The start time tells the entry's process from a later one that was given the same id.
    if (entry.Name.isEmpty() || entry.ProcessId <= 0 || ProcessStartTime(entry.ProcessId) != entry.ProcessStartTime)
        return std::nullopt;
    // A file of an ordinary account counts only for that account's process: one owned by user 1000
    // that names a process of user 1001 is dropped.
    if (status.st_uid != 0 && ProcessUserId(entry.ProcessId) != status.st_uid)
        return std::nullopt;
    return entry;
}

std::optional<TServiceTableEntry> FindEntry(const std::function<bool(const TServiceTableEntry&)>& aMatches) {
    const QDir directory(StandInSettings().ServiceTableDirectory);
    for (const QString& name : directory.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const std::optional<TServiceTableEntry> entry = ReadTrustedEntry(directory.filePath(name));
        if (entry && aMatches(*entry))
            return entry;
    }
    return std::nullopt;
}

} // namespace

bool RegisterService(const QString& aName, const QString& aPathName) {
    const std::optional<quint64> startTime = ProcessStartTime(::getpid());
    if (!IsValidName(aName) || !startTime || !QDir().mkpath(StandInSettings().ServiceTableDirectory))
        return false;
    QJsonObject object;
    object.insert(QStringLiteral("Name"), aName);
    object.insert(QStringLiteral("PathName"), aPathName);
    object.insert(QStringLiteral("ProcessId"), static_cast<qint64>(::getpid()));
    // Stored as text because QJsonValue has no unsigned 64-bit number; ReadTrustedEntry converts
    // it back.
    object.insert(QStringLiteral("ProcessStartTime"), QString::number(*startTime));
    // QSaveFile renames a finished temporary file at commit, so a reader finds the earlier entry
    // or the whole new one. The permissions must not let group or others write, or
    // ReadTrustedEntry would refuse the entry.
    QSaveFile file(EntryPath(aName));
    return file.open(QIODevice::WriteOnly) &&
           file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther) &&
           file.write(QJsonDocument(object).toJson()) >= 0 && file.commit();
}

void UnregisterService(const QString& aName) {
    if (!IsValidName(aName))
        return;
    const std::optional<TServiceTableEntry> entry = ReadTrustedEntry(EntryPath(aName));
    // Another process may have registered under the same name since; its entry stays.
    if (entry && entry->ProcessId == ::getpid())
        QFile::remove(EntryPath(aName));
}

std::optional<TServiceTableEntry> ServiceOfProcess(qint64 aProcessId) {
    return FindEntry([aProcessId](const TServiceTableEntry& aEntry) { return aEntry.ProcessId == aProcessId; });
}

bool IsServiceAccount(uid_t aUserId) {
    return FindEntry([aUserId](const TServiceTableEntry& aEntry) { return ProcessUserId(aEntry.ProcessId) == aUserId; })
        .has_value();
}

QString ProcessProgramPath(qint64 aProcessId) {
    const QString image = ProcessImagePath(aProcessId);
    if (!image.isEmpty() || ProcessUserId(aProcessId) == ::geteuid())
        return image;
    // The configured path may carry arguments: the program alone is what was signed.
    const std::optional<TServiceTableEntry> service = ServiceOfProcess(aProcessId);
    return service ? ServiceProgram(service->PathName) : QString();
}

bool IsServiceInTable(const QString& aName) {
    if (!IsValidName(aName))
        return false;
    const std::optional<TServiceTableEntry> entry = ReadTrustedEntry(EntryPath(aName));
    // The name inside must agree with the file's name: an a.json that holds the name "b" does not
    // make "a" a running service.
    return entry && entry->Name == aName;
}

bool SystemdRuns() {
    return QFileInfo::exists(StandInSettings().SystemdMarker);
}

quint32 SystemdUnitState(const QString& aName) {
    if (!IsValidName(aName))
        return 0;
    const std::optional<QByteArray> reply =
        RunForOutput(StandInSettings().Systemctl,
                     {QStringLiteral("show"), QStringLiteral("--property=ActiveState,LoadState"), QStringLiteral("--"),
                      aName + QStringLiteral(".service")},
                     2000);
    if (!reply)
        return 0;
    const QString output = QString::fromLocal8Bit(*reply);
    // This comes before the table below, because systemctl reports a unit it cannot find as
    // inactive as well, which would give 1 instead of 0.
    if (output.contains(QStringLiteral("LoadState=not-found")))
        return 0;
    static const struct {
        const char* State;
        quint32 Number;
    } cStates[] = {{"active", 4},       {"reloading", 4}, {"activating", 2},
                   {"deactivating", 3}, {"inactive", 1},  {"failed", 1}};
    // The text before the state keeps "inactive" from matching "active", and the line end demands
    // the whole value. A state that is not listed gives 0.
    for (const auto& state : cStates)
        if (output.contains(QStringLiteral("ActiveState=") + QLatin1String(state.State) + u'\n'))
            return state.Number;
    return 0;
}

QString ServiceProgram(const QString& aPathName) {
    const QString path = aPathName.trimmed();
    if (path.startsWith(QLatin1Char('"'))) {
        // For "/opt/a b/c" -x the closing quote is at index 11, so the 10 characters from index 1
        // on are the program. Without a closing quote there is no program.
        const qsizetype end = path.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? QString() : path.mid(1, end - 1);
    }
    return path.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
}
