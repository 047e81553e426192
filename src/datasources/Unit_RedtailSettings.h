#pragma once

#include <QString>

class TSettingsFile;

// Where the Redtail page exchanges a user's credentials for the user key, and the key that names this integrator to
// the vendor. The key belongs to the vendor's host, so the two are taken from the settings file only together.
struct TRedtailSettings {
    // [Redtail] AuthenticationUrl: the https address of the vendor's "/api/public/v1/authentication".
    QString AuthenticationUrl;
    // [Redtail] ApiKey.
    QString ApiKey;
};

TRedtailSettings ReadRedtailSettings(const TSettingsFile& aFile);

// The settings of this run, read from the installation's settings file at the first call.
const TRedtailSettings& RedtailSettings();
