#include "Unit_InstallationSettings.h"

#include <cstdint>
#include <cstdlib>

// Any file reads without failing into settings that keep their promises; and a value written back in quotes, with
// its quotes and backslashes escaped, reads as the value itself.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const QByteArray bytes(reinterpret_cast<const char*>(aData), static_cast<qsizetype>(aSize));
    const TInstallationSettings settings = ReadInstallationSettings(TSettingsFile::Parse(bytes));
    if (settings.ProtectionEntropy.isEmpty() || !settings.SignInApi.endsWith(u'/') || settings.MaxDownloadSize <= 0)
        std::abort();

    QString value = QString::fromUtf8(bytes);
    value.remove(u'\r').remove(u'\n');
    QByteArray written = value.toUtf8();
    written.replace('\\', "\\\\").replace('"', "\\\"");
    if (TSettingsFile::Parse("[Branding]\nHashPhrase=\"" + written + "\"\n")
            .Text(QStringLiteral("Branding/HashPhrase")) != value)
        std::abort();
    return 0;
}
