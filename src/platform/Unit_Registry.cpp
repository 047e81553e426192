/*
 * Keeps registry-like keys with typed values in JSON files: one file of the current user, which
 * can be changed, and a directory of machine files, which is read and merged. The root object has
 * one member per full key path, holding the value names, and each value is an object with a type
 * and its data. Reads load the files afresh through ReadRootKeys. Changes go through
 * ChangeCurrentUserKeys, which locks, rereads, edits and replaces the whole file. Names match
 * without regard to case, and the spelling stored first is kept.
 */
#include "Unit_Registry.h"

#include "Unit_FileDescriptor.h"
#include "Unit_StandInSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString cType = QStringLiteral("Type");
const QString cData = QStringLiteral("Data");
const QString cString = QStringLiteral("string");
const QString cDWord = QStringLiteral("dword");
constexpr qint64 cMaxFileSize = 64 * 1024 * 1024;

// Gives a path one form, so that comparisons and prefix tests work: "\Software\\App\" becomes
// "Software\App".
QString NormalKey(const QString& aKey) {
    return aKey.split(QLatin1Char('\\'), Qt::SkipEmptyParts).join('\\');
}

// The stored spelling of a member whose name equals aName without regard to case.
std::optional<QString> FindName(const QJsonObject& aObject, const QString& aName) {
    // QJsonObject's own lookup is case-sensitive, hence the walk over the members. When two differ
    // in case alone, the first one met is taken.
    for (auto member = aObject.begin(); member != aObject.end(); ++member)
        if (QString::compare(member.key(), aName, Qt::CaseInsensitive) == 0)
            return member.key();
    return std::nullopt;
}

// An exclusive lock between processes, waited for without a time limit. Callers lock a ".lock"
// file beside the data and not the data file itself: that one is replaced on every store, and a
// lock on the replaced file would not hold back a process that opens the new one.
class TFileLock {
public:
    explicit TFileLock(const QString& aPath)
        : mFd(::open(QFile::encodeName(aPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        int result = -1;
        // A signal may interrupt the wait, so it starts again. If the file could not be opened,
        // result stays -1 and Locked() is false.
        while (mFd.IsOpen() && (result = ::flock(mFd.Get(), LOCK_EX)) != 0 && errno == EINTR) {
        }
        mLocked = result == 0;
    }
    bool Locked() const { return mLocked; }

private:
    TFileDescriptor mFd;
    bool mLocked = false;
};

// A missing file holds no keys; a damaged one gives nothing.
std::optional<QJsonObject> ReadKeys(const QString& aPath) {
    QFile file(aPath);
    if (!file.exists())
        return QJsonObject();
    // Null must stay distinct from the empty object above: ChangeCurrentUserKeys stops on null,
    // where an empty object would let it replace the unread file with almost nothing.
    if (!file.open(QIODevice::ReadOnly) || file.size() > cMaxFileSize)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// Every file of the machine directory in name order; a later file's values win. Damaged files are left out.
QJsonObject LocalMachineKeys() {
    const QDir directory(StandInSettings().RegistryLocalMachineDirectory);
    QJsonObject merged;
    for (const QString& name : directory.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const std::optional<QJsonObject> keys = ReadKeys(directory.filePath(name));
        if (!keys)
            continue;
        for (auto key = keys->begin(); key != keys->end(); ++key) {
            // Merging goes value by value. If an earlier file gives a key A=1 and B=1 and a later
            // one gives b=2, the result is A=1 and B=2, under the earlier spelling.
            const QString keyName = FindName(merged, NormalKey(key.key())).value_or(NormalKey(key.key()));
            QJsonObject values = merged.value(keyName).toObject();
            const QJsonObject added = key.value().toObject();
            for (auto value = added.begin(); value != added.end(); ++value)
                values.insert(FindName(values, value.key()).value_or(value.key()), value.value());
            merged.insert(keyName, values);
        }
    }
    return merged;
}

// Under a name of its own beside aPath, with the time it was set aside; false when that fails.
bool SetAside(const QString& aPath, QString& aAside) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // The stamp counts whole seconds, so a name may be taken already; "-1" to "-99" are tried
    // then. Any other error would fail for those names too.
    for (int attempt = 0; attempt < 100; ++attempt) {
        aAside = aPath + QStringLiteral(".damaged-") + stamp +
                 (attempt == 0 ? QString() : QStringLiteral("-%1").arg(attempt));
        // link fails rather than replace a file set aside before.
        if (::link(QFile::encodeName(aPath).constData(), QFile::encodeName(aAside).constData()) == 0)
            return ::unlink(QFile::encodeName(aPath).constData()) == 0;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The current user's file, looked at once per run before its first use: a file that does not parse would keep every
// change from being stored, so it is set aside and a fresh one starts. A file that cannot be opened is left alone.
QString CurrentUserKeysPath() {
    static std::mutex sLock;
    static QSet<QString> sChecked;
    const QString path = CurrentUserRegistryPath();
    // Held until the check is over, so another thread cannot get the path while the file is being
    // set aside.
    const std::lock_guard checkLock(sLock);
    if (sChecked.contains(path))
        return path;
    // Noted before the check, so a failed check is not repeated either. The set holds paths
    // because the path follows the environment.
    sChecked.insert(path);
    QFile file(path);
    if (!file.exists())
        return path;
    const TFileLock lock(path + QStringLiteral(".lock"));
    // ReadKeys gives null for an unopenable file as well as for a damaged one; opening it here
    // first tells them apart.
    if (!lock.Locked() || !file.open(QIODevice::ReadOnly) || ReadKeys(path))
        return path;
    QString aside;
    if (SetAside(path, aside)) {
        qWarning("Registry file %s does not parse; set aside as %s, starting a fresh one", qUtf8Printable(path),
                 qUtf8Printable(aside));
    } else {
        // Saved at once, since the calls that build the message may change errno.
        const int error = errno;
        qWarning("Registry file %s does not parse and cannot be set aside: %s", qUtf8Printable(path),
                 std::strerror(error));
    }
    return path;
}

std::optional<QJsonObject> ReadRootKeys(TRegistryRoot aRoot) {
    return aRoot == TRegistryRoot::HKEY_CURRENT_USER ? ReadKeys(CurrentUserKeysPath())
                                                     : std::optional(LocalMachineKeys());
}

// The added separator keeps siblings apart: "Software\App" covers "Software\App\Sub" but not
// "Software\Apple". aKey must have come through NormalKey.
bool IsKeyOrBelow(const QString& aStored, const QString& aKey) {
    return QString::compare(aStored, aKey, Qt::CaseInsensitive) == 0 ||
           aStored.startsWith(aKey + QLatin1Char('\\'), Qt::CaseInsensitive);
}

std::optional<QJsonObject> ReadValue(TRegistryRoot aRoot, const QString& aKey, const QString& aName) {
    const std::optional<QJsonObject> keys = ReadRootKeys(aRoot);
    if (!keys)
        return std::nullopt;
    const std::optional<QString> keyName = FindName(*keys, NormalKey(aKey));
    if (!keyName)
        return std::nullopt;
    const QJsonObject values = keys->value(*keyName).toObject();
    const std::optional<QString> valueName = FindName(values, aName);
    if (!valueName)
        return std::nullopt;
    // A stored value that is not an object turns into an empty one, which the typed readers reject
    // for its missing type.
    return values.value(*valueName).toObject();
}

// Runs aChange on the current keys under the lock and replaces the file when it reports a change.
bool ChangeCurrentUserKeys(const std::function<bool(QJsonObject& aKeys)>& aChange) {
    // Must come before the lock below: CurrentUserKeysPath may lock the same file, and a second
    // flock through another descriptor waits even within one process.
    const QString path = CurrentUserKeysPath();
    const QString directory = QFileInfo(path).absolutePath();
    // The folder has to exist before the lock, whose file lies in it.
    if (!QDir().mkpath(directory) || ::chmod(QFile::encodeName(directory).constData(), 0700) != 0)
        return false;
    const TFileLock lock(path + QStringLiteral(".lock"));
    // Read after locking, so that changes another process stored in the meantime are kept.
    std::optional<QJsonObject> keys = lock.Locked() ? ReadKeys(path) : std::nullopt;
    if (!keys || !aChange(*keys))
        return false;
    // QSaveFile writes a temporary file and renames it on commit, so readers, which take no lock,
    // see either the old or the new content whole. The permissions are set before any data is
    // written.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
           file.write(QJsonDocument(*keys).toJson()) >= 0 && file.commit();
}

bool WriteValue(const QString& aKey, const QString& aName, const QJsonObject& aValue) {
    return ChangeCurrentUserKeys([&](QJsonObject& aKeys) {
        // An existing spelling is reused; otherwise "app" and "App" would become two members, of
        // which FindName finds one.
        const QString keyName = FindName(aKeys, NormalKey(aKey)).value_or(NormalKey(aKey));
        QJsonObject values = aKeys.value(keyName).toObject();
        values.insert(FindName(values, aName).value_or(aName), aValue);
        aKeys.insert(keyName, values);
        return true;
    });
}

} // namespace

QString CurrentUserRegistryPath() {
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative path is passed over like an unset one, so the file's place does not depend on the
    // working folder.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/quorvane/registry.json");
}

bool RegistryKeyExists(TRegistryRoot aRoot, const QString& aKey) {
    const std::optional<QJsonObject> keys = ReadRootKeys(aRoot);
    if (!keys)
        return false;
    const QStringList stored = keys->keys();
    // A key exists also when just a key below it is stored: "A\B\C" makes "A" and "A\B" exist.
    return std::any_of(stored.begin(), stored.end(),
                       [key = NormalKey(aKey)](const QString& aStored) { return IsKeyOrBelow(aStored, key); });
}

std::optional<QString> RegistryReadString(TRegistryRoot aRoot, const QString& aKey, const QString& aName) {
    const std::optional<QJsonObject> value = ReadValue(aRoot, aKey, aName);
    if (!value || value->value(cType).toString() != cString || !value->value(cData).isString())
        return std::nullopt;
    return value->value(cData).toString();
}

std::optional<quint32> RegistryReadDWord(TRegistryRoot aRoot, const QString& aKey, const QString& aName) {
    const std::optional<QJsonObject> value = ReadValue(aRoot, aKey, aName);
    if (!value || value->value(cType).toString() != cDWord || !value->value(cData).isDouble())
        return std::nullopt;
    const double data = value->value(cData).toDouble();
    // JSON numbers are doubles. The range is tested first because converting a double outside it
    // to quint32 is undefined; the last test turns away fractions, as 1.5 becomes 1.
    if (data < 0 || data > 4294967295.0 || data != static_cast<double>(static_cast<quint32>(data)))
        return std::nullopt;
    return static_cast<quint32>(data);
}

bool RegistryWriteString(const QString& aKey, const QString& aName, const QString& aValue) {
    return WriteValue(aKey, aName, QJsonObject{{cType, cString}, {cData, aValue}});
}

bool RegistryWriteDWord(const QString& aKey, const QString& aName, quint32 aValue) {
    // qint64 holds the full range up to 4294967295, which a signed 32-bit number would not.
    return WriteValue(aKey, aName, QJsonObject{{cType, cDWord}, {cData, static_cast<qint64>(aValue)}});
}

bool RegistryDeleteValue(const QString& aKey, const QString& aName) {
    return ChangeCurrentUserKeys([&](QJsonObject& aKeys) {
        const std::optional<QString> keyName = FindName(aKeys, NormalKey(aKey));
        if (!keyName)
            return false;
        QJsonObject values = aKeys.value(*keyName).toObject();
        const std::optional<QString> valueName = FindName(values, aName);
        if (!valueName)
            return false;
        values.remove(*valueName);
        // The key stays even when its last value is gone, so RegistryKeyExists still finds it. An
        // absent key or value returned false above, which leaves the file unwritten.
        aKeys.insert(*keyName, values);
        return true;
    });
}

bool RegistryDeleteKey(const QString& aKey) {
    return ChangeCurrentUserKeys([&](QJsonObject& aKeys) {
        const QString key = NormalKey(aKey);
        bool deleted = false;
        // keys() returns a list of its own, so members can be removed during the loop.
        for (const QString& stored : aKeys.keys())
            if (IsKeyOrBelow(stored, key)) {
                aKeys.remove(stored);
                deleted = true;
            }
        return deleted;
    });
}
