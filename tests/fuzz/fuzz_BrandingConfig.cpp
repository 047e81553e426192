#include "Unit_BrandingConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

// Any file is read, accepted or refused without failing; whatever has a "Config" object can be sealed, and a
// sealed file is always accepted.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    static const QString folder = QDir::tempPath() + QStringLiteral("/fuzz_BrandingConfig.") +
                                  QString::number(QCoreApplication::applicationPid());
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/branding.config"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(bytes);
        file.close();
        try {
            LoadBrandingConfig(folder);
        } catch (const std::runtime_error&) {
        }
    }

    const QString text = QString::fromUtf8(bytes);
    const QString result = TBrandingConfig::Check(text);
    if (result.isEmpty() || result == QStringLiteral("Invalid hash")) {
        if (!TBrandingConfig::Check(TBrandingConfig::UpdateHash(text)).isEmpty())
            std::abort();
    }
    return 0;
}
