#include "Unit_NetworkPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace {

// File systems whose files live on another machine; FUSE ones by the program that serves them.
const QStringList cNetworkFileSystems = {
    QStringLiteral("nfs"),        QStringLiteral("nfs4"),       QStringLiteral("cifs"),
    QStringLiteral("smb3"),       QStringLiteral("smbfs"),      QStringLiteral("ncpfs"),
    QStringLiteral("afs"),        QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
    QStringLiteral("davfs"),      QStringLiteral("fuse.sshfs"), QStringLiteral("fuse.gvfsd-fuse"),
    QStringLiteral("fuse.rclone")};

// A mount point as the table writes it: blank, tab, line break and backslash as three octal digits after "\".
QString DecodeMountField(const QString& aField) {
    QString decoded;
    decoded.reserve(aField.size());
    const auto octal = [](QChar aDigit) { return aDigit >= u'0' && aDigit <= u'7'; };
    for (qsizetype i = 0; i < aField.size(); ++i) {
        // Three digits exactly: a sign or blank that a number reader takes is no escape.
        const QStringView digits = QStringView(aField).mid(i + 1, std::min<qsizetype>(3, aField.size() - i - 1));
        const bool escape = aField[i] == u'\\' && digits.size() == 3 && std::all_of(digits.begin(), digits.end(), octal);
        const int code = escape ? digits.toInt(nullptr, 8) : 0;
        if (escape && code < 256) {
            decoded += QChar(code);
            i += 3;
        } else {
            decoded += aField[i];
        }
    }
    return decoded;
}

// aPath with its symbolic links resolved; a part that does not exist yet is kept as written below the nearest
// existing folder.
QString ResolvedPath(const QString& aPath) {
    QString existing = QDir::cleanPath(QFileInfo(aPath).absoluteFilePath());
    QString rest;
    while (!existing.isEmpty()) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const qsizetype slash = existing.lastIndexOf(u'/');
        if (slash <= 0)
            break;
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
    return QDir::cleanPath(QFileInfo(aPath).absoluteFilePath());
}

bool Contains(const QString& aMountPoint, const QString& aPath) {
    if (aMountPoint == u'/' || aPath == aMountPoint)
        return true;
    return aPath.startsWith(aMountPoint) && aPath[aMountPoint.size()] == u'/';
}

std::function<QString()>& MountTableSource() {
    static std::function<QString()> source;
    return source;
}

} // namespace

bool IsNetworkPath(const QString& aPath, const QString& aMountInfo) {
    if (aPath.startsWith(QStringLiteral("//")) || aPath.startsWith(QStringLiteral("\\\\")))
        return true;
    const QString path = ResolvedPath(aPath);
    QString innermost;
    QString fileSystem;
    for (const QString& line : aMountInfo.split(u'\n')) {
        // ID PARENT MAJOR:MINOR ROOT MOUNTPOINT OPTIONS [OPTIONAL...] - FSTYPE SOURCE SUPEROPTIONS
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        const qsizetype separator = fields.indexOf(QStringLiteral("-"), 6);
        if (fields.size() < 6 || separator < 0 || separator + 1 >= fields.size())
            continue;
        const QString mountPoint = QDir::cleanPath(DecodeMountField(fields[4]));
        // A later mount on the same point covers the earlier one.
        if (Contains(mountPoint, path) && mountPoint.size() >= innermost.size()) {
            innermost = mountPoint;
            fileSystem = fields[separator + 1];
        }
    }
    return cNetworkFileSystems.contains(fileSystem);
}

bool IsNetworkPath(const QString& aPath) {
    if (MountTableSource())
        return IsNetworkPath(aPath, MountTableSource()());
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    // Without the table only the UNC forms tell.
    const QString table = mounts.open(QIODevice::ReadOnly) ? QString::fromUtf8(mounts.readAll()) : QString();
    return IsNetworkPath(aPath, table);
}

void SetMountTableSource(std::function<QString()> aSource) {
    MountTableSource() = std::move(aSource);
}
