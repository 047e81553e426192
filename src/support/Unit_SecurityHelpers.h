#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Protected texts: the protected blob in Base64 with a line break (CR LF) after every 76 characters, also after the
// last line when it is full. Every routine gives the empty text on failure.

// User scope, fixed entropy; the text's UTF-16 code units and one zero code unit are protected.
QString ProtectString(const QString& aText);
// The text up to its first zero code unit.
QString UnprotectString(const QString& aBase64);
QString ProtectStringWithEntropy(const QString& aText, quint32 aFlags, const QByteArray& aEntropy);
// aFlags is accepted for symmetry with ProtectStringWithEntropy: the blob itself records its scope.
QString UnprotectStringWithEntropy(const QString& aBase64, quint32 aFlags, const QByteArray& aEntropy);
// Machine scope, fixed entropy, without the zero code unit.
QString ProtectStringForLocalMachine(const QString& aText);

// Fingerprints whitelisted by the last sign-in: trimmed, never empty, each kept once ignoring letter case.
void ClearWhitelistedFingerprints();
void AddWhitelistedFingerprint(const QString& aFingerprint);
QStringList WhitelistedFingerprints();

// MD5 of the text in ASCII (any other character counts as "?"), as 32 upper-case hexadecimal digits.
QString Md5Hex(const QString& aText);
