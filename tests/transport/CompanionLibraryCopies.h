#pragma once

#include "TestInstallation.h"
#include "Unit_HttpsWithCertCheck.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

// A copy of the built companion library (or of aBuild), alone in its own folder of the test installation, without a
// signature.
inline QString CompanionLibraryCopy(const QString& aFolderName,
                                    const QString& aBuild = QStringLiteral(QRV_KVNET_PATH)) {
    const QString folder = TTestInstallation::Get().Folder() + '/' + aFolderName;
    const QString path = folder + QStringLiteral("/libkvnet.so");
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder) || !QFile::copy(aBuild, path))
        throw std::runtime_error("cannot copy the companion library");
    return path;
}

// The companion library signed by the test installation's signer, checked and loaded once per test program.
inline const TCompanionLibrary& TrustedCompanionLibrary() {
    static const TCompanionLibrary* const sLibrary = [] {
        const QString path = CompanionLibraryCopy(QStringLiteral("trusted"));
        TTestInstallation::Get().Signer().SignFile(path);
        return new TCompanionLibrary(path);
    }();
    return *sLibrary;
}
