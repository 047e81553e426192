/*
 * Resolves the Redtail authentication address and key from the settings file or built-in defaults,
 * then caches the pair for the process.
 */
#include "Unit_RedtailSettings.h"

#include "Unit_InstallationSettings.h"

namespace {

// The vendor's development host, and this integrator's key there.
const QString cDefaultAuthenticationUrl =
    QStringLiteral("https://dev.api.redtail.example/api/public/v1/authentication");
const QString cDefaultApiKey = QStringLiteral("5d1e7c03-9b42-4f6a-8e25-c7f0b3a91d64");

const QString cAuthenticationUrlKey = QStringLiteral("Redtail/AuthenticationUrl");
const QString cApiKeyKey = QStringLiteral("Redtail/ApiKey");

} // namespace

TRedtailSettings ReadRedtailSettings(const TSettingsFile& aFile) {
    // A file with just one entry yields both defaults; its lone value is ignored.
    if (!aFile.Contains(cAuthenticationUrlKey) || !aFile.Contains(cApiKeyKey))
        return {cDefaultAuthenticationUrl, cDefaultApiKey};
    return {aFile.Text(cAuthenticationUrlKey).trimmed(), aFile.Text(cApiKeyKey).trimmed()};
}

const TRedtailSettings& RedtailSettings() {
    // Initialised once, even under concurrent first calls; later edits to the file need a restart.
    static const TRedtailSettings sSettings = ReadRedtailSettings(TSettingsFile::Read(InstallationSettingsPath()));
    return sSettings;
}
