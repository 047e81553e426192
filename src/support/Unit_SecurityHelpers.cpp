/*
 * Turns texts into protected Base64 and back, keeps the process's list of whitelisted fingerprints
 * and computes MD5 digests. The protecting routines differ only in scope, entropy and terminator:
 * each lays the text out as UTF-16 bytes and passes them through Protect, and the way back undoes
 * these steps in reverse. The fingerprint list is one shared object, and its functions hold its
 * lock while they touch it.
 */
#include "Unit_SecurityHelpers.h"

#include "Unit_DataProtection.h"
#include "Unit_InstallationSettings.h"

#include <QCryptographicHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

constexpr int cBase64LineLength = 76;

// Writes the low byte of each code unit first, whatever the machine's byte order: U+20AC becomes
// AC 20.
QByteArray Utf16Bytes(const QString& aText, bool aWithTerminator) {
    QByteArray bytes;
    bytes.reserve((aText.size() + 1) * 2);
    for (const QChar unit : aText) {
        bytes.append(static_cast<char>(unit.unicode() & 0xFF));
        bytes.append(static_cast<char>(unit.unicode() >> 8));
    }
    if (aWithTerminator)
        bytes.append(2, '\0');
    return bytes;
}

QString TextUpToZero(const QByteArray& aBytes) {
    QString text;
    // An odd byte at the end is ignored. Text without a terminator, as
    // ProtectStringForLocalMachine protects it, ends with the data.
    for (qsizetype i = 0; i + 1 < aBytes.size(); i += 2) {
        const char16_t unit = static_cast<unsigned char>(aBytes[i]) | (static_cast<unsigned char>(aBytes[i + 1]) << 8);
        if (unit == 0)
            break;
        text.append(QChar(unit));
    }
    return text;
}

QString Protect(const QByteArray& aData, quint32 aFlags, const QByteArray& aEntropy) {
    QByteArray blob;
    if (!CryptProtectData(aData, aEntropy, aFlags, blob))
        return {};
    const QByteArray base64 = blob.toBase64();
    QString text;
    // 60 blob bytes make 80 Base64 characters: a line of 76 with its break, then 4 without one.
    for (qsizetype start = 0; start < base64.size(); start += cBase64LineLength) {
        const QByteArray line = base64.mid(start, cBase64LineLength);
        text += QString::fromLatin1(line);
        if (line.size() == cBase64LineLength)
            text += QStringLiteral("\r\n");
    }
    return text;
}

struct TFingerprintWhitelist {
    QMutex Lock;
    QStringList Fingerprints;
};

TFingerprintWhitelist& Whitelist() {
    static TFingerprintWhitelist sWhitelist;
    return sWhitelist;
}

} // namespace

QString ProtectString(const QString& aText) {
    return ProtectStringWithEntropy(aText, 0, InstallationSettings().ProtectionEntropy);
}

QString UnprotectString(const QString& aBase64) {
    return UnprotectStringWithEntropy(aBase64, 0, InstallationSettings().ProtectionEntropy);
}

QString ProtectStringWithEntropy(const QString& aText, quint32 aFlags, const QByteArray& aEntropy) {
    return Protect(Utf16Bytes(aText, true), aFlags, aEntropy);
}

QString UnprotectStringWithEntropy(const QString& aBase64, [[maybe_unused]] quint32 aFlags,
                                   const QByteArray& aEntropy) {
    // Single-byte text as the system code page gives it: a character it lacks becomes "?" and spoils the Base64.
    QByteArray base64 = aBase64.toLatin1();
    // The strict decoding below rejects line breaks, so those that Protect put in must go first.
    base64.replace('\r', QByteArray()).replace('\n', QByteArray());
    const auto decoded = QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    QByteArray data;
    if (!decoded || !CryptUnprotectData(*decoded, aEntropy, data))
        return {};
    return TextUpToZero(data);
}

QString ProtectStringForLocalMachine(const QString& aText) {
    return Protect(Utf16Bytes(aText, false), CRYPTPROTECT_LOCAL_MACHINE, InstallationSettings().ProtectionEntropy);
}

void ClearWhitelistedFingerprints() {
    QMutexLocker locker(&Whitelist().Lock);
    Whitelist().Fingerprints.clear();
}

void AddWhitelistedFingerprint(const QString& aFingerprint) {
    const QString fingerprint = aFingerprint.trimmed();
    QMutexLocker locker(&Whitelist().Lock);
    if (!fingerprint.isEmpty() && !Whitelist().Fingerprints.contains(fingerprint, Qt::CaseInsensitive))
        Whitelist().Fingerprints.append(fingerprint);
}

// The copy is made while the lock is still held, so later changes do not touch the caller's list.
QStringList WhitelistedFingerprints() {
    QMutexLocker locker(&Whitelist().Lock);
    return Whitelist().Fingerprints;
}

QString Md5Hex(const QString& aText) {
    QByteArray ascii;
    // Going by code points makes a surrogate pair one "?" rather than two.
    for (const char32_t codePoint : aText.toUcs4())
        ascii.append(codePoint < 0x80 ? static_cast<char>(codePoint) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(ascii, QCryptographicHash::Md5).toHex().toUpper());
}
