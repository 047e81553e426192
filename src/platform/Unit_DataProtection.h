#pragma once

#include <QByteArray>
#include <QtGlobal>

// Stand-in for the system's data protection: AES-256-GCM under a key derived (HKDF-SHA256) from a random master key
// of the scope, salted with the entropy. The user scope's master key lives under $XDG_DATA_HOME in a file only its
// owner can read. The machine scope's lives in the directory that the installation settings name and, as on the
// system, every local account can read it; it counts only when nobody but its owner (root or the reading account)
// can change the file or its directory.

// Flag of the protect call: the machine scope instead of the user scope.
constexpr quint32 CRYPTPROTECT_LOCAL_MACHINE = 0x4;

// Protects aData; the blob records its scope. Creates the scope's master key when there is none yet.
// False on any failure.
bool CryptProtectData(const QByteArray& aData, const QByteArray& aEntropy, quint32 aFlags, QByteArray& aBlob);

// Gives back the data of a blob made by CryptProtectData with the same entropy and the same master key.
// False on any failure: another key, other entropy, a damaged or foreign blob.
bool CryptUnprotectData(const QByteArray& aBlob, const QByteArray& aEntropy, QByteArray& aData);
