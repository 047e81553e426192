#include "Unit_Registry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

// A folder of its own for the user's registry file and the machine directory, named in the settings of this run.
const QTemporaryDir& Folder() {
    static const QTemporaryDir sFolder = [] {
        QTemporaryDir folder;
        QDir(folder.path()).mkpath(QStringLiteral("machine"));
        QFile settings(folder.filePath(QStringLiteral("quorvane.ini")));
        if (!folder.isValid() || !settings.open(QIODevice::WriteOnly))
            std::abort();
        settings.write("[Registry]\nLocalMachineDirectory=\"" + folder.filePath(QStringLiteral("machine")).toUtf8() +
                       "\"\n");
        ::setenv("QUORVANE_CONFIG", QFile::encodeName(settings.fileName()).constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(folder.filePath(QStringLiteral("config"))).constData(), 1);
        return folder;
    }();
    return sFolder;
}

void WriteFile(const QString& aPath, const QByteArray& aContent) {
    QFile file(aPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(aContent);
}

// A value has one type: never read both as a text and as a number.
void CheckValue(TRegistryRoot aRoot, const QString& aKey, const QString& aName) {
    if (RegistryReadString(aRoot, aKey, aName) && RegistryReadDWord(aRoot, aKey, aName))
        std::abort();
}

} // namespace

// The first part of the input is the user's registry file, the rest, split at "\n--\n", the machine directory's
// files. Whatever they hold reads without failing, and a value written to a file that reads back as it was.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QTemporaryDir& folder = Folder();
    const QByteArray input(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    QList<QByteArray> parts;
    for (qsizetype start = 0, end; start <= input.size(); start = end + 4) {
        end = input.indexOf("\n--\n", start);
        if (end < 0)
            end = input.size();
        parts << input.mid(start, end - start);
    }
    QDir(folder.filePath(QStringLiteral("config"))).mkpath(QStringLiteral("quorvane"));
    WriteFile(CurrentUserRegistryPath(), parts.first());
    QDir machine(folder.filePath(QStringLiteral("machine")));
    for (const QString& name : machine.entryList(QDir::Files))
        machine.remove(name);
    for (qsizetype i = 1; i < parts.size() && i <= 8; ++i)
        WriteFile(machine.filePath(QStringLiteral("%1.json").arg(i)), parts[i]);

    const QString key = QStringLiteral("Software\\Quorvane\\Quorvane Configuration Tool");
    for (const TRegistryRoot root : {TRegistryRoot::HKEY_CURRENT_USER, TRegistryRoot::HKEY_LOCAL_MACHINE}) {
        RegistryKeyExists(root, QStringLiteral("Software"));
        for (const QString& name : {QStringLiteral("Username"), QStringLiteral("RememberMe"), QStringLiteral("")})
            CheckValue(root, key, name);
    }
    if (RegistryWriteDWord(key, QStringLiteral("rememberme"), 1)) {
        if (RegistryReadDWord(TRegistryRoot::HKEY_CURRENT_USER, key, QStringLiteral("RememberMe")) != 1u ||
            RegistryReadString(TRegistryRoot::HKEY_CURRENT_USER, key, QStringLiteral("RememberMe")))
            std::abort();
        RegistryDeleteKey(QStringLiteral("software\\quorvane"));
        if (RegistryKeyExists(TRegistryRoot::HKEY_CURRENT_USER, key))
            std::abort();
    }
    return 0;
}
