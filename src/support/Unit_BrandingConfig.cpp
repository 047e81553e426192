/*
 * Holds the brand texts of the program and replaces them from a sealed JSON file.
 * LoadBrandingConfig decodes the file, has TBrandingConfig::Check compare its Hash with the one
 * ConfigHash computes over Config, and only then assigns the globals. UpdateHash puts that same
 * Hash into a file, so both sides depend on SealText giving the same text for the same Config.
 * ParseBrandingFile does the structural checks for both.
 */
#include "Unit_BrandingConfig.h"

#include "Unit_InstallationSettings.h"
#include "Unit_JsonModel.h"
#include "Unit_SecurityHelpers.h"

#include <QFile>
#include <QStringDecoder>

#include <stdexcept>

// The initial values double as fallbacks: LoadBrandingConfig passes each setting it reads as its
// own default, so a key absent from the file leaves the value given here.
QString BrandProduct = QStringLiteral("Palvoro Tallyline");
QString BrandSigninMethod = QStringLiteral("Helvaro");
QString BrandProductHeader = QStringLiteral("Tallyline");
QString BrandApplication = QStringLiteral("Palvoro Tallyline Configuration Tool");
QString BrandUsernameIdentifier = QStringLiteral("Username");
QString BrandWebsiteAddress;
QString BrandManualExtension;
QString BrandWebsiteCaption;
QString BrandPasswordEncryption = QStringLiteral("none");
QString BrandFontRegular = QStringLiteral("Segoe UI");
QString BrandFontBold = QStringLiteral("Segoe UI");
const QString BrandClientApplication;

namespace {

// The form the seal is computed over: compact, strings with their escapes decoded and only the double quote
// escaped again. Made from the writer's escaped form, whose every escape is one of the fixed ones.
QString SealText(const TJsonValue& aConfig) {
    const QString json = JsonToText(aConfig);
    QString result;
    result.reserve(json.size());
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const QChar unit = json[i];
        // Escaped quotes are consumed together with their backslash further down, so a quote that
        // arrives here does open or close a string.
        if (!inString || unit != u'\\') {
            if (unit == u'"')
                inString = !inString;
            result += unit;
            continue;
        }
        const QChar escape = json[++i];
        // The letters stand in the same order as the characters that replace them below: n and the
        // line feed are both at index 2. Change the two lists together.
        const qsizetype shortEscape = QStringView(u"btnfr").indexOf(escape);
        if (escape == u'"') {
            result += QStringLiteral("\\\"");
        } else if (escape == u'u') {
            // The four hex digits give one UTF-16 unit, so 0041 becomes A, and a surrogate pair is
            // rebuilt from its two escapes. i then rests on the last digit and the loop steps past
            // it.
            result += QChar(json.mid(i + 1, 4).toUShort(nullptr, 16));
            i += 4;
        } else if (shortEscape >= 0) {
            result += QStringView(u"\b\t\n\f\r")[shortEscape];
        } else { // backslash and slash
            result += escape;
        }
    }
    return result;
}

QString ConfigHash(const TJsonValue& aConfig) {
    return Md5Hex(InstallationSettings().BrandingHashPhrase + SealText(aConfig));
}

// The file's object and its "Config"; the empty text, or the refusal's text for the first check that fails.
QString ParseBrandingFile(const QString& aText, TJsonValue& aRoot, const TJsonValue*& aConfig) {
    if (aText.isEmpty())
        return QStringLiteral("Empty configuration file");
    if (!JsonParse(aText, aRoot))
        return QStringLiteral("Invalid json");
    if (!aRoot.IsObject())
        return QStringLiteral("Exception: The branding file is not a JSON object");
    // aConfig points into aRoot, so the caller must keep aRoot alive and unchanged while it uses
    // aConfig.
    aConfig = aRoot.Find(QStringLiteral("Config"));
    if (aConfig == nullptr || !aConfig->IsObject())
        return QStringLiteral("Could not find Config pair");
    return {};
}

} // namespace

QString ReadBrandingString(const TJsonValue& aConfig, const QString& aKey, const QString& aDefault) {
    const TJsonValue* value = aConfig.Find(aKey);
    return value != nullptr && value->IsString() ? value->Text() : aDefault;
}

QString TBrandingConfig::Check(const QString& aText) {
    try {
        TJsonValue root;
        const TJsonValue* config = nullptr;
        const QString error = ParseBrandingFile(aText, root, config);
        if (!error.isEmpty())
            return error;
        // A Hash that is missing or not a string is compared as empty text. The comparison minds
        // case, so the hex digits must be spelled as Md5Hex spells them.
        const QString hash = ReadBrandingString(root, QStringLiteral("Hash"), QString());
        return hash == ConfigHash(*config) ? QString() : QStringLiteral("Invalid hash");
    } catch (const std::exception& aFailure) {
        return QStringLiteral("Exception: ") + QString::fromUtf8(aFailure.what());
    }
}

QString TBrandingConfig::UpdateHash(const QString& aText) {
    TJsonValue root;
    const TJsonValue* config = nullptr;
    const QString error = ParseBrandingFile(aText, root, config);
    // Unlike Check, this does not look at the present Hash, so a file with a wrong one or none is
    // accepted as input.
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    TJsonValue result = TJsonValue::MakeObject();
    // Every old Hash member is left out, a repeated one too, and the other members keep their
    // order.
    for (int i = 0; i < root.Count(); ++i) {
        if (root.Names()[i] != u"Hash")
            result.Add(root.Names()[i], root.Items()[i]);
    }
    result.Add(QStringLiteral("Hash"), TJsonValue::MakeString(ConfigHash(*config)));
    // Written with full escaping, so that the file reads back to exactly the values that were sealed.
    return JsonToText(result);
}

void LoadBrandingConfig(const QString& aProgramFolder) {
    QFile file(aProgramFolder + QStringLiteral("/branding.config"));
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Could not read " + file.fileName() + ": " + file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    // A byte order mark decides the encoding; without one the system's encoding is used.
    QStringDecoder decoder(QStringConverter::encodingForData(bytes).value_or(QStringConverter::System));
    const QString text = decoder.decode(bytes);
    const QString error = TBrandingConfig::Check(text);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());

    TJsonValue root;
    // Check has parsed this same text and found Config to be an object, so the result needs no
    // test and the pointer from Find can be followed.
    JsonParse(text, root);
    const TJsonValue& config = *root.Find(QStringLiteral("Config"));
    // Only a string replaces a setting: a number under Product leaves the name as it was, whereas
    // an empty string does replace it.
    BrandProduct = ReadBrandingString(config, QStringLiteral("Product"), BrandProduct);
    BrandSigninMethod = ReadBrandingString(config, QStringLiteral("SigninMethod"), BrandSigninMethod);
    BrandProductHeader = ReadBrandingString(config, QStringLiteral("ProductHeader"), BrandProductHeader);
    BrandApplication = ReadBrandingString(config, QStringLiteral("Application"), BrandApplication);
    BrandUsernameIdentifier = ReadBrandingString(config, QStringLiteral("UsernameIdentifier"), BrandUsernameIdentifier);
    BrandWebsiteAddress = ReadBrandingString(config, QStringLiteral("WebsiteAddress"), BrandWebsiteAddress);
    BrandManualExtension = ReadBrandingString(config, QStringLiteral("ManualExtension"), BrandManualExtension);
    BrandWebsiteCaption = ReadBrandingString(config, QStringLiteral("WebsiteCaption"), BrandWebsiteCaption);
    BrandPasswordEncryption = ReadBrandingString(config, QStringLiteral("PasswordEncryption"), BrandPasswordEncryption);
    BrandFontRegular = ReadBrandingString(config, QStringLiteral("FontRegular"), BrandFontRegular);
    BrandFontBold = ReadBrandingString(config, QStringLiteral("FontBold"), BrandFontBold);
}
