/*
 * Encrypts and decrypts byte strings under a key derived from a master key file, one file for each
 * scope. CryptProtectData reads the master key, or creates it, derives the working key with the
 * entropy as salt, and builds a blob of version, scope, IV, cipher text and tag.
 * CryptUnprotectData takes the scope from the blob and repeats the derivation, but never creates a
 * master key. Both clear their output first and fill it only when every step has succeeded.
 */
#include "Unit_DataProtection.h"

#include "Unit_FileDescriptor.h"
#include "Unit_InstallationSettings.h"
#include "Unit_LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stored as the first byte of a blob and compared when it is opened. A change to the layout or the
// key derivation needs a new number, or old blobs would be misread.
constexpr char cBlobVersion = 1;
constexpr int cHeaderSize = 2; // version, scope
// The length that GCM takes by default, so neither direction sets it on the cipher context.
constexpr int cIvSize = 12;
constexpr int cTagSize = 16;
constexpr int cKeySize = 32;

// The values are written into blobs; renumbering them would make stored blobs look for the wrong
// master key.
enum TScope : char { eScopeUser = 0, eScopeMachine = 1 };

QString MasterKeyPath(TScope aScope) {
    if (aScope == eScopeMachine)
        return InstallationSettings().MachineKeyDirectory + QStringLiteral("/machine.key");
    // A relative XDG_DATA_HOME counts as unset, as the XDG rules demand; otherwise the key's place
    // would depend on the working directory.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/quorvane/protection/user.key");
}

// Only its owner, root or the reading account, can have written a key in a folder that only that owner can change.
bool IsOwnersAlone(const struct stat& aKey, const struct stat& aFolder) {
    // A folder of mode 0755 owned by the key's owner passes; with 0775 its group could swap the
    // file, so it is refused even when the key's own mode is 0644.
    return (aKey.st_uid == 0 || aKey.st_uid == ::geteuid()) && (aFolder.st_uid == 0 || aFolder.st_uid == aKey.st_uid) &&
           (aKey.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (aFolder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// A key that others could replace protects nothing, and neither does a user key that others could read: such a file is
// refused. The machine key is readable by every account of the machine, as the system's machine scope is.
bool ReadMasterKey(const QString& aPath, TScope aScope, QByteArray& aKey) {
    const QFileInfo path(aPath);
    // The key is opened relative to the folder's descriptor, so the folder checked below is the
    // one the key was found in, even if the path is renamed meanwhile. O_NOFOLLOW refuses a key
    // that is a symbolic link.
    const TFileDescriptor folder(
        ::open(QFile::encodeName(path.absolutePath()).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    const TFileDescriptor fd(folder.IsOpen() ? ::openat(folder.Get(), QFile::encodeName(path.fileName()).constData(),
                                                        O_RDONLY | O_CLOEXEC | O_NOFOLLOW)
                                             : -1);
    struct stat status {};
    struct stat folderStatus {};
    // Both are examined through their open descriptors, so the checks apply to the very file that
    // is read afterwards. A file of any size but 32 bytes is no key.
    if (!fd.IsOpen() || ::fstat(fd.Get(), &status) != 0 || ::fstat(folder.Get(), &folderStatus) != 0 ||
        !S_ISREG(status.st_mode) || status.st_size != cKeySize)
        return false;
    // For a user key no bit may be set for group or others: 0600 & 077 is 0 and passes, 0640 & 077
    // is 040 and fails.
    if (aScope == eScopeUser ? (status.st_mode & 077) != 0 : !IsOwnersAlone(status, folderStatus))
        return false;
    // The size is checked again because the file could have changed since fstat.
    return ReadToEnd(fd.Get(), cKeySize, aKey) && aKey.size() == cKeySize;
}

// Writes a new random key under a temporary name and links it into place, so that two processes creating the key
// at once agree on one of them. A folder made for it is closed to others (user) or open to reading (machine).
bool CreateMasterKey(const QString& aPath, TScope aScope) {
    const QString directory = QFileInfo(aPath).absolutePath();
    // Must be asked before mkpath, which makes the folder. One that was there already keeps its
    // mode.
    const bool existed = QFileInfo::exists(directory);
    if (!QDir().mkpath(directory) ||
        (!existed && ::chmod(QFile::encodeName(directory).constData(), aScope == eScopeUser ? 0700 : 0755) != 0))
        return false;
    // The temporary file is made in the key's own folder because a hard link cannot cross file
    // systems. mkostemp replaces the X characters in this array, which then holds the real name.
    QByteArray temporary = QFile::encodeName(directory + QStringLiteral("/.key-XXXXXX"));
    const TFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.IsOpen())
        return false;
    QByteArray key(cKeySize, '\0');
    // The order matters: mode, content and fsync are all done before the link below gives the file
    // its final name, so other processes never find a half-written key there.
    const bool written = QRV_OPENSSL(RAND_bytes)(reinterpret_cast<unsigned char*>(key.data()), cKeySize) == 1 &&
                         ::fchmod(fd.Get(), aScope == eScopeUser ? 0600 : 0644) == 0 && WriteAll(fd.Get(), key) &&
                         ::fsync(fd.Get()) == 0;
    // Unlike a rename, link never replaces an existing file. EEXIST therefore counts as success:
    // another process was first, and the caller reads that key instead of this one.
    const bool linked =
        written && (::link(temporary.constData(), QFile::encodeName(aPath).constData()) == 0 || errno == EEXIST);
    ::unlink(temporary.constData());
    return linked;
}

// Deterministic: the same master key, entropy and scope give the same 32 bytes, which is what lets
// a blob be opened later. The scope is part of the HKDF info, so the two scopes get different keys
// even from equal master keys.
bool DeriveKey(const QByteArray& aMasterKey, const QByteArray& aEntropy, TScope aScope, QByteArray& aKey) {
    std::unique_ptr<EVP_KDF, decltype(&EVP_KDF_free)> kdf(QRV_OPENSSL(EVP_KDF_fetch)(nullptr, "HKDF", nullptr),
                                                          QRV_OPENSSL(EVP_KDF_free));
    if (!kdf)
        return false;
    std::unique_ptr<EVP_KDF_CTX, decltype(&EVP_KDF_CTX_free)> context(QRV_OPENSSL(EVP_KDF_CTX_new)(kdf.get()),
                                                                      QRV_OPENSSL(EVP_KDF_CTX_free));
    if (!context)
        return false;
    QByteArray info = QByteArrayLiteral("quorvane data protection ");
    info.append(aScope == eScopeMachine ? "machine" : "user");
    // OSSL_PARAM takes pointers that are not const and does not copy what they point to. These
    // local copies, like info and digest, must stay unchanged until EVP_KDF_derive has run.
    QByteArray master = aMasterKey;
    QByteArray salt = aEntropy;
    char digest[] = "SHA256";
    // Room for digest, key, info, the optional salt and the end mark. Another parameter needs a
    // larger array.
    OSSL_PARAM parameters[5];
    int count = 0;
    parameters[count++] = QRV_OPENSSL(OSSL_PARAM_construct_utf8_string)(OSSL_KDF_PARAM_DIGEST, digest, 0);
    parameters[count++] =
        QRV_OPENSSL(OSSL_PARAM_construct_octet_string)(OSSL_KDF_PARAM_KEY, master.data(), master.size());
    parameters[count++] = QRV_OPENSSL(OSSL_PARAM_construct_octet_string)(OSSL_KDF_PARAM_INFO, info.data(), info.size());
    // Empty entropy leaves the salt out altogether; protecting and unprotecting both come through
    // here, so they agree.
    if (!salt.isEmpty())
        parameters[count++] =
            QRV_OPENSSL(OSSL_PARAM_construct_octet_string)(OSSL_KDF_PARAM_SALT, salt.data(), salt.size());
    parameters[count] = QRV_OPENSSL(OSSL_PARAM_construct_end)();
    aKey.resize(cKeySize);
    return QRV_OPENSSL(EVP_KDF_derive)(context.get(), reinterpret_cast<unsigned char*>(aKey.data()), cKeySize,
                                       parameters) == 1;
}

using TCipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

const unsigned char* Bytes(const QByteArray& aBytes) {
    return reinterpret_cast<const unsigned char*>(aBytes.constData());
}

} // namespace

bool CryptProtectData(const QByteArray& aData, const QByteArray& aEntropy, quint32 aFlags, QByteArray& aBlob) {
    aBlob.clear();
    const TScope scope = (aFlags & CRYPTPROTECT_LOCAL_MACHINE) != 0 ? eScopeMachine : eScopeUser;
    const QString keyPath = MasterKeyPath(scope);
    QByteArray master, key;
    // A missing key is created and then read back, since another process may have won the race. A
    // key that was refused is not overwritten: creation finds the name taken, the second read
    // refuses it again, and the call fails.
    if (!ReadMasterKey(keyPath, scope, master) &&
        !(CreateMasterKey(keyPath, scope) && ReadMasterKey(keyPath, scope, master)))
        return false;
    if (!DeriveKey(master, aEntropy, scope, key))
        return false;

    // GCM does not pad, so the cipher text is as long as the data. 10 bytes of data give 2 + 12 +
    // 10 + 16 = 40 bytes, with the cipher text at offset 14 and the tag at 24.
    QByteArray blob(cHeaderSize + cIvSize + aData.size() + cTagSize, '\0');
    blob[0] = cBlobVersion;
    blob[1] = scope;
    auto* out = reinterpret_cast<unsigned char*>(blob.data());
    unsigned char* iv = out + cHeaderSize;
    unsigned char* cipherText = iv + cIvSize;
    TCipherContext context(QRV_OPENSSL(EVP_CIPHER_CTX_new)(), QRV_OPENSSL(EVP_CIPHER_CTX_free));
    int length = 0;
    int finalLength = 0;
    // Each call draws a new IV, because GCM breaks when an IV repeats under one key; equal data
    // thus gives different blobs. The update without an output buffer feeds in the header as
    // authenticated but unencrypted data, so a changed version or scope byte is noticed. The tag
    // exists only after the final call.
    if (!context || QRV_OPENSSL(RAND_bytes)(iv, cIvSize) != 1 ||
        QRV_OPENSSL(EVP_EncryptInit_ex)(context.get(), QRV_OPENSSL(EVP_aes_256_gcm)(), nullptr, Bytes(key), iv) != 1 ||
        QRV_OPENSSL(EVP_EncryptUpdate)(context.get(), nullptr, &length, out, cHeaderSize) != 1 ||
        QRV_OPENSSL(EVP_EncryptUpdate)(context.get(), cipherText, &length, Bytes(aData), aData.size()) != 1 ||
        QRV_OPENSSL(EVP_EncryptFinal_ex)(context.get(), cipherText + length, &finalLength) != 1 ||
        QRV_OPENSSL(EVP_CIPHER_CTX_ctrl)(context.get(), EVP_CTRL_GCM_GET_TAG, cTagSize, cipherText + aData.size()) != 1)
        return false;
    aBlob = blob;
    return true;
}

bool CryptUnprotectData(const QByteArray& aBlob, const QByteArray& aEntropy, QByteArray& aData) {
    aData.clear();
    // The size is tested first, which keeps the two header reads in bounds. The least size, 30
    // bytes, is the blob of empty data.
    if (aBlob.size() < cHeaderSize + cIvSize + cTagSize || aBlob[0] != cBlobVersion ||
        (aBlob[1] != eScopeUser && aBlob[1] != eScopeMachine))
        return false;
    const auto scope = static_cast<TScope>(aBlob[1]);
    QByteArray master, key;
    // No key is created here, since a new one could not open an existing blob.
    if (!ReadMasterKey(MasterKeyPath(scope), scope, master) || !DeriveKey(master, aEntropy, scope, key))
        return false;

    const unsigned char* in = Bytes(aBlob);
    const unsigned char* iv = in + cHeaderSize;
    const unsigned char* cipherText = iv + cIvSize;
    // The reverse of the layout above: a blob of 40 bytes leaves 40 - 2 - 12 - 16 = 10 bytes of
    // cipher text.
    const int cipherSize = aBlob.size() - cHeaderSize - cIvSize - cTagSize;
    QByteArray tag = aBlob.right(cTagSize);
    QByteArray data(cipherSize, '\0');
    TCipherContext context(QRV_OPENSSL(EVP_CIPHER_CTX_new)(), QRV_OPENSSL(EVP_CIPHER_CTX_free));
    int length = 0;
    int finalLength = 0;
    // The header must be fed in exactly as when protecting, and the tag set before the final call,
    // which compares it. Until that succeeds the decrypted bytes are unverified, so they stay in
    // the local data.
    if (!context ||
        QRV_OPENSSL(EVP_DecryptInit_ex)(context.get(), QRV_OPENSSL(EVP_aes_256_gcm)(), nullptr, Bytes(key), iv) != 1 ||
        QRV_OPENSSL(EVP_DecryptUpdate)(context.get(), nullptr, &length, in, cHeaderSize) != 1 ||
        QRV_OPENSSL(EVP_DecryptUpdate)(context.get(), reinterpret_cast<unsigned char*>(data.data()), &length,
                                       cipherText, cipherSize) != 1 ||
        QRV_OPENSSL(EVP_CIPHER_CTX_ctrl)(context.get(), EVP_CTRL_GCM_SET_TAG, cTagSize, tag.data()) != 1 ||
        QRV_OPENSSL(EVP_DecryptFinal_ex)(context.get(), reinterpret_cast<unsigned char*>(data.data()) + length,
                                         &finalLength) != 1)
        return false;
    aData = data;
    return true;
}
