/*
 * Finds the installation's INI file, parses it into keys of the form Section/Name and turns them
 * into typed settings with built-in defaults. The path comes from QUORVANE_CONFIG or else the
 * program folder; TSettingsFile::Read loads the file and Parse skips lines it cannot use, so a
 * damaged file never stops the program. InstallationSettings reads once, on first use, and keeps
 * the result, so the environment variable must be in its final form before that first call.
 */
#include "Unit_InstallationSettings.h"

#include "Unit_FileDescriptor.h"
#include "Unit_ProgramFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cctype>

namespace {

// These objects are built during static initialization, whose order between source files is not
// fixed. Settings must therefore not be read from the constructor of a static object elsewhere.
const QString cDefaultTrustedCaBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
const QString cDefaultCodeSigningTrustedCaBundle = QStringLiteral("/etc/quorvane/code-signing-ca.pem");
const QByteArray cDefaultProtectionEntropy = QByteArrayLiteral("\x3A\x7C\x94\xE2\x5B\x16\xC8\x4F");
const QString cDefaultMachineKeyDirectory = QStringLiteral("/var/lib/quorvane/protection");
const QString cDefaultBrandingHashPhrase = QStringLiteral("Branding settings of this tool are sealed with this line.");
const QString cDefaultSignInApi = QStringLiteral("https://signin.quorvane.com/signin/api/");
const QString cDefaultCrmApi = QStringLiteral("https://integration.quorvane.com/crm/");
const QString cDefaultWebConfigurator = QStringLiteral("https://configure.quorvane.com/");
const QString cDefaultWebConfiguratorPartner = QStringLiteral("https://configure.tallyline.com/");
// 64 MiB, or 67108864 bytes.
constexpr qint64 cDefaultMaxDownloadSize = qint64(64) << 20;
const QString cDefaultMacroBaseUrl = QStringLiteral("https://storage.quorvane.com/files/");
const QString cDefaultOpenDentalDeveloperKey = QStringLiteral("Tq7mWzK2bRx9LdVc");
const QString cDefaultBrowserScriptHost = QStringLiteral("browserscript.quorvane.com");
const QString cDefaultToolInstallerId = QStringLiteral("{3F6A2C1B-8D4E-4B7A-9E52-1C0D7F8A6B31}");
const QString cDefaultClientInstallerId = QStringLiteral("{9B2E4D7A-1F3C-4A86-B5D0-7E6C2A9F4D18}");

// Settings files are a few lines; anything far larger is not one.
constexpr qint64 cMaxSettingsFileSize = qint64(1) << 20;

bool IsBlank(char aCharacter) {
    return aCharacter == ' ' || aCharacter == '\t';
}

// Strips spaces and tabs only, and returns a copy that no longer depends on the viewed text.
QByteArray Trimmed(QByteArrayView aText) {
    while (!aText.isEmpty() && IsBlank(aText.front()))
        aText = aText.sliced(1);
    while (!aText.isEmpty() && IsBlank(aText.back()))
        aText.chop(1);
    return aText.toByteArray();
}

// The digit's value from 0 to 15, such as 12 for both 'c' and 'C', or -1 for any other character,
// which ends a \x escape.
int HexValue(char aDigit) {
    if (aDigit >= '0' && aDigit <= '9')
        return aDigit - '0';
    if (aDigit >= 'a' && aDigit <= 'f')
        return aDigit - 'a' + 10;
    if (aDigit >= 'A' && aDigit <= 'F')
        return aDigit - 'A' + 10;
    return -1;
}

// Decodes the escape that starts after the backslash at aText[aPosition - 1]; aPosition moves past it.
QString Unescaped(QByteArrayView aText, qsizetype& aPosition) {
    // A lone backslash at the end of the value stands for itself.
    if (aPosition >= aText.size())
        return QStringLiteral("\\");
    const char code = aText[aPosition++];
    switch (code) {
    case 'a':
        return QStringLiteral("\a");
    case 'b':
        return QStringLiteral("\b");
    case 'f':
        return QStringLiteral("\f");
    case 'n':
        return QStringLiteral("\n");
    case 'r':
        return QStringLiteral("\r");
    case 't':
        return QStringLiteral("\t");
    case 'v':
        return QStringLiteral("\v");
    case 'x': {
        char16_t unit = 0;
        int digits = 0;
        // Takes at most four digits, which just fill one UTF-16 unit. In \x41g the digits give 4 *
        // 16 + 1 = 65, the letter A, and g is left for the caller. With no digit at all only the x
        // remains.
        for (; digits < 4 && aPosition < aText.size() && HexValue(aText[aPosition]) >= 0; ++digits)
            unit = static_cast<char16_t>(unit * 16 + HexValue(aText[aPosition++]));
        return digits == 0 ? QStringLiteral("x") : QString(QChar(unit));
    }
    default:
        // One to three octal digits: \101 gives 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 = 65, again
        // the letter A.
        if (code >= '0' && code <= '7') {
            char16_t unit = static_cast<char16_t>(code - '0');
            for (int digits = 1;
                 digits < 3 && aPosition < aText.size() && aText[aPosition] >= '0' && aText[aPosition] <= '7'; ++digits)
                unit = static_cast<char16_t>(unit * 8 + (aText[aPosition++] - '0'));
            return QString(QChar(unit));
        }
        // \\, \", \' and \? stand for the character itself, and so does any other.
        return QString::fromUtf8(&code, 1);
    }
}

// The whole value after '=': quotes toggle and are dropped, escapes are decoded, and only blanks that are neither
// quoted nor escaped are trimmed at the ends.
QString ValueText(QByteArrayView aText) {
    // Blanks inside quotes survive this, as the quote comes before them.
    while (!aText.isEmpty() && IsBlank(aText.front()))
        aText = aText.sliced(1);
    QString value;
    QByteArray run; // the bytes since the last quote or escape, decoded at once so that UTF-8 sequences stay whole
    // Counts the unprotected blanks at the end of what has been read so far; any other character,
    // quote or escape sets it back to 0.
    qsizetype trailingBlanks = 0;
    bool quoted = false;
    for (qsizetype position = 0; position < aText.size();) {
        const char character = aText[position++];
        // Quotes may open and close anywhere in the value. For "a " b followed by two blanks, the
        // quoted blank is not counted, the one before b is counted and reset by b, and the last
        // two are chopped, leaving a, two blanks and b.
        if (character == '"' || character == '\\') {
            value += QString::fromUtf8(run);
            run.clear();
            if (character == '"')
                quoted = !quoted;
            else
                value += Unescaped(aText, position);
            trailingBlanks = 0;
        } else {
            run += character;
            trailingBlanks = !quoted && IsBlank(character) ? trailingBlanks + 1 : 0;
        }
    }
    value += QString::fromUtf8(run);
    // A counted blank is one byte and also one QString character, so the count fits the decoded
    // text.
    value.chop(trailingBlanks);
    return value;
}

// Hexadecimal digits in pairs; anything else keeps the default, since a wrong entropy makes every value protected
// by the other programs of the installation unreadable.
QByteArray EntropyFromText(const QString& aText) {
    // 01ff gives the two bytes 0x01 and 0xFF, while 01f has an odd length and keeps the default.
    // Characters outside Latin-1 turn into question marks here and fail the digit test.
    const QByteArray digits = aText.trimmed().toLatin1();
    if (digits.isEmpty() || digits.size() % 2 != 0)
        return cDefaultProtectionEntropy;
    // Tested one by one because fromHex skips invalid characters silently and would return a
    // shorter entropy. The cast matters: isxdigit is undefined for negative values.
    for (const char digit : digits)
        if (!std::isxdigit(static_cast<unsigned char>(digit)))
            return cDefaultProtectionEntropy;
    return QByteArray::fromHex(digits);
}

// Request names are appended to the address, so it always ends in "/".
QString ApiAddressFromText(const QString& aText, const QString& aDefault) {
    // Trimmed again because quoted blanks get through the parser. An address of blanks alone
    // counts as not set.
    const QString address = aText.trimmed();
    if (address.isEmpty())
        return aDefault;
    return address.endsWith(u'/') ? address : address + u'/';
}

} // namespace

QString InstallationSettingsPath() {
    const QString path = qEnvironmentVariable("QUORVANE_CONFIG");
    return path.isEmpty() ? ProgramFolder() + QStringLiteral("/quorvane.ini") : path;
}

// A relative path is resolved against the current directory, so call this before anything changes
// that directory. The variable itself is rewritten, so child processes that inherit it find the
// same file.
void MakeInstallationSettingsPathAbsolute() {
    const QString path = qEnvironmentVariable("QUORVANE_CONFIG");
    if (!path.isEmpty() && QFileInfo(path).isRelative())
        qputenv("QUORVANE_CONFIG", QFile::encodeName(QFileInfo(path).absoluteFilePath()));
}

TSettingsFile TSettingsFile::Read(const QString& aPath) {
    // A missing file is normal and gives empty settings silently; one that exists but cannot be
    // used is reported below.
    if (!QFileInfo::exists(aPath))
        return TSettingsFile();
    // A FIFO or a device in its place would hold up the start: only a regular file is read, without waiting.
    QByteArray content;
    if (!ReadRegularFile(aPath, cMaxSettingsFileSize, content)) {
        qWarning("Settings file %s ignored: not a readable regular file of at most 1 MiB", qUtf8Printable(aPath));
        return TSettingsFile();
    }
    return Parse(content);
}

TSettingsFile TSettingsFile::Parse(const QByteArray& aText) {
    TSettingsFile file;
    QString section;
    // The list that split returns lives until the loop ends, so line may point into its elements.
    for (QByteArrayView line : aText.split('\n')) {
        // Files with Windows line endings would otherwise keep a carriage return at the end of
        // values.
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = Trimmed(line);
        // A comment mark counts only as the first character that is not blank; later in a line it
        // belongs to the value.
        if (trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            section = QString::fromUtf8(Trimmed(QByteArrayView(trimmed).sliced(1, trimmed.size() - 2)));
            // Keys under General are stored without a section prefix, like keys above the first
            // section.
            if (section.compare(QStringLiteral("General"), Qt::CaseInsensitive) == 0)
                section.clear();
            continue;
        }
        // The first equals sign separates, so a value may contain more of them. The untrimmed line
        // is split, leaving the blanks of the value to ValueText, which knows about quotes.
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QString key = QString::fromUtf8(Trimmed(line.first(equals)));
        if (key.isEmpty())
            continue;
        // CrmApi under [Cloud] is stored as Cloud/CrmApi, the form in which
        // ReadInstallationSettings asks for it.
        file.mValues.insert(section.isEmpty() ? key : section + u'/' + key, ValueText(line.sliced(equals + 1)));
    }
    return file;
}

// The whole text must be a decimal number from 1 to aMost. 64M, 0, a negative number or one too
// large for 64 bits gives aDefault; a number above aMost is not cut down to it.
qint64 TSettingsFile::PositiveNumber(const QString& aKey, qint64 aDefault, qint64 aMost) const {
    bool isNumber = false;
    const qint64 value = Text(aKey).trimmed().toLongLong(&isNumber);
    return isNumber && value > 0 && value <= aMost ? value : aDefault;
}

TInstallationSettings ReadInstallationSettings(const QString& aPath) {
    return ReadInstallationSettings(TSettingsFile::Read(aPath));
}

TInstallationSettings ReadInstallationSettings(const TSettingsFile& aFile) {
    TInstallationSettings settings;
    settings.TrustedCaBundle = aFile.Text(QStringLiteral("Tls/TrustedCaBundle"), cDefaultTrustedCaBundle);
    settings.CodeSigningTrustedCaBundle =
        aFile.Text(QStringLiteral("CodeSigning/TrustedCaBundle"), cDefaultCodeSigningTrustedCaBundle);
    // An entry that is present but empty or malformed also ends with the default, through
    // EntropyFromText.
    settings.ProtectionEntropy = aFile.Contains(QStringLiteral("Protection/Entropy"))
                                     ? EntropyFromText(aFile.Text(QStringLiteral("Protection/Entropy")))
                                     : cDefaultProtectionEntropy;
    settings.MachineKeyDirectory =
        aFile.Text(QStringLiteral("Protection/MachineKeyDirectory"), cDefaultMachineKeyDirectory);
    // Taken exactly as parsed: a blank kept by quotes is part of the phrase and is not trimmed as
    // it is for the addresses below.
    settings.BrandingHashPhrase = aFile.Text(QStringLiteral("Branding/HashPhrase"), cDefaultBrandingHashPhrase);
    settings.SignInApi = ApiAddressFromText(aFile.Text(QStringLiteral("Cloud/SignInApi")), cDefaultSignInApi);
    settings.CrmApi = ApiAddressFromText(aFile.Text(QStringLiteral("Cloud/CrmApi")), cDefaultCrmApi);
    settings.WebConfigurator = aFile.Text(QStringLiteral("Cloud/WebConfigurator"), cDefaultWebConfigurator).trimmed();
    settings.WebConfiguratorPartner =
        aFile.Text(QStringLiteral("Cloud/WebConfiguratorPartner"), cDefaultWebConfiguratorPartner).trimmed();
    // Anything but a positive number keeps the default, so that no setting lifts the limit.
    settings.MaxDownloadSize = aFile.PositiveNumber(QStringLiteral("Cloud/MaxDownloadSize"), cDefaultMaxDownloadSize);
    // No slash is added here, unlike for the two API addresses, so the setting must bring its own
    // if one is needed.
    settings.MacroBaseUrl = aFile.Text(QStringLiteral("Cloud/MacroBaseUrl"), cDefaultMacroBaseUrl).trimmed();
    settings.OpenDentalDeveloperKey =
        aFile.Text(QStringLiteral("OpenDental/DeveloperKey"), cDefaultOpenDentalDeveloperKey);
    // Host names are not case-sensitive; lower case gives them one form to compare.
    settings.BrowserScriptHost =
        aFile.Text(QStringLiteral("Cloud/BrowserScriptHost"), cDefaultBrowserScriptHost).trimmed().toLower();
    settings.ToolInstallerId = aFile.Text(QStringLiteral("Installer/ToolId"), cDefaultToolInstallerId).trimmed();
    settings.ClientInstallerId = aFile.Text(QStringLiteral("Installer/ClientId"), cDefaultClientInstallerId).trimmed();
    return settings;
}

const TInstallationSettings& InstallationSettings() {
    // Initialized on the first call, safely even when several threads arrive at once. Later
    // changes to the file or to QUORVANE_CONFIG have no effect until the program is started again.
    static const TInstallationSettings sSettings = ReadInstallationSettings(InstallationSettingsPath());
    return sSettings;
}
