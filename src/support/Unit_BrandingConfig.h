#pragma once

#include <QString>

class TJsonValue;

// The brand the tool runs under: built-in defaults, replaced once at start by an accepted "branding.config"
// beside the program (LoadBrandingConfig). Read everywhere, set nowhere else.
extern QString BrandProduct;
extern QString BrandSigninMethod;
extern QString BrandProductHeader;
extern QString BrandApplication;
extern QString BrandUsernameIdentifier;
extern QString BrandWebsiteAddress;
extern QString BrandManualExtension;
extern QString BrandWebsiteCaption;
extern QString BrandPasswordEncryption;
extern QString BrandFontRegular;
extern QString BrandFontBold;

// Not read from the file.
extern const QString BrandClientApplication; // always empty
// Colours as Windows colour values ($00BBGGRR); a value with the top byte $FF is a system colour.
inline constexpr quint32 BrandColorMain = 0x006C0039;
inline constexpr quint32 BrandColorSignInBackground = 0x00C0C0C0;
inline constexpr quint32 BrandColorStatus = 0x0000D7FF;
inline constexpr quint32 BrandColorLink = 0xFF00001A; // the system colour of hot-tracked items
inline constexpr quint32 BrandColorMenuLink = 0x00FFFFFF;

// Reads aProgramFolder/branding.config when it exists and, when its hash is right, sets the settings from its
// "Config". Throws std::runtime_error with the check's text when the file is refused; the settings then stay.
void LoadBrandingConfig(const QString& aProgramFolder);

// aKey's value in aConfig when it is a string, else aDefault.
QString ReadBrandingString(const TJsonValue& aConfig, const QString& aKey, const QString& aDefault);

// The seal of branding files: the MD5 of the installation's hash phrase followed by the "Config" object.
class TBrandingConfig {
public:
    TBrandingConfig() = delete;

    // The empty text when aText is an accepted branding file, else why not.
    static QString Check(const QString& aText);
    // aText with its "Hash" replaced by the right one (last member), for the makers of branding files.
    // Throws std::runtime_error with the check's text when aText has no "Config" object.
    static QString UpdateHash(const QString& aText);
};
