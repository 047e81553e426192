#include "Unit_SecurityHelpers.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// The user's key lives in a folder of this run, and no installation settings are read.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static QTemporaryDir sDataHome;
    if (!sDataHome.isValid())
        std::abort();
    ::setenv("XDG_DATA_HOME", QFile::encodeName(sDataHome.path()).constData(), 1);
    ::setenv("QUORVANE_CONFIG", QFile::encodeName(sDataHome.filePath(QStringLiteral("none.ini"))).constData(), 1);
    return 0;
}

// Any text as a protected text unprotects without failing; the same bytes as a text protect and come back whole,
// up to the first zero code unit.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    UnprotectString(text);
    const QString protectedText = ProtectString(text);
    if (protectedText.isEmpty() || UnprotectString(protectedText) != text.left(text.indexOf(QChar(0))))
        std::abort();
    return 0;
}
