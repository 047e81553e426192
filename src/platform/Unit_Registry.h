#pragma once

#include <QString>

#include <optional>

// Stand-in for the registry. The current user's keys live in one JSON file under $XDG_CONFIG_HOME, replaced whole
// under a file lock on every change, so that a crash leaves either the old or the new file. The local machine's keys
// are read only, from the JSON files of the directory that the installation settings name. Key paths use "\" and,
// like value names, are compared without regard to case. Values are texts or 32-bit numbers.
// A current user's file that does not parse at the first use in a run is set aside under a time-stamped name (and
// logged), and a fresh one starts; one damaged later in the run reads as empty and is never written over.

enum class TRegistryRoot { HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE };

// The current user's registry file.
QString CurrentUserRegistryPath();

// Whether the key, or a key below it, exists.
bool RegistryKeyExists(TRegistryRoot aRoot, const QString& aKey);
// The value when it exists with that type.
std::optional<QString> RegistryReadString(TRegistryRoot aRoot, const QString& aKey, const QString& aName);
std::optional<quint32> RegistryReadDWord(TRegistryRoot aRoot, const QString& aKey, const QString& aName);

// Changes of the current user's keys; the key is made when it does not exist. False when the change was not stored.
bool RegistryWriteString(const QString& aKey, const QString& aName, const QString& aValue);
bool RegistryWriteDWord(const QString& aKey, const QString& aName, quint32 aValue);
bool RegistryDeleteValue(const QString& aKey, const QString& aName);
// Deletes the key with every key below it.
bool RegistryDeleteKey(const QString& aKey);
