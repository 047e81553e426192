#include "Unit_ProcessInformation.h"
#include "Unit_ServiceTable.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

// A service table of its own, named in the settings of this run.
QString TableDirectory() {
    static const QTemporaryDir sFolder;
    static const QString sDirectory = [] {
        const QString directory = sFolder.filePath(QStringLiteral("services"));
        QFile settings(sFolder.filePath(QStringLiteral("quorvane.ini")));
        if (!sFolder.isValid() || !QDir().mkpath(directory) || !settings.open(QIODevice::WriteOnly))
            std::abort();
        settings.write("[Services]\nTableDirectory=\"" + directory.toUtf8() + "\"\n");
        ::setenv("QUORVANE_CONFIG", QFile::encodeName(settings.fileName()).constData(), 1);
        return directory;
    }();
    return sDirectory;
}

void WriteEntry(const QByteArray& aContent) {
    QFile file(TableDirectory() + QStringLiteral("/Fuzzed.json"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther))
        std::abort();
    file.write(aContent);
}

} // namespace

// An entry of any content reads without failing. The input's first byte chooses: the entry file as it stands, or an
// entry of this very process whose configured path is the rest; such an entry is found with that path, and its
// program is a part of the path.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    if (aSize == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char*>(aData + 1), static_cast<qsizetype>(aSize - 1));
    const qint64 self = ::getpid();
    if (aData[0] % 2 == 0) {
        WriteEntry(rest);
        ServiceOfProcess(self);
        IsServiceAccount(::geteuid());
        return 0;
    }
    const QString pathName = QString::fromUtf8(rest);
    const QJsonObject entry{{QStringLiteral("Name"), QStringLiteral("Fuzzed")},
                            {QStringLiteral("PathName"), pathName},
                            {QStringLiteral("ProcessId"), self},
                            {QStringLiteral("ProcessStartTime"), QString::number(ProcessStartTime(self).value_or(0))}};
    WriteEntry(QJsonDocument(entry).toJson());
    const std::optional<TServiceTableEntry> service = ServiceOfProcess(self);
    if (!service || service->PathName != pathName || !IsServiceAccount(::geteuid()))
        std::abort();
    if (!pathName.contains(ServiceProgram(pathName)))
        std::abort();
    // This process's own image, never the entry's path.
    if (ProcessProgramPath(self) != ProcessImagePath(self))
        std::abort();
    return 0;
}
