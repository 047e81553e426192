#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Queries and actions on the system that several parts of the tool need. None of them raises: each gives its
// empty or default result when the system cannot answer.

// The configured path of the service that runs in the process, double quotes removed, arguments kept; empty when
// the process is no service.
QString ServicePathOfProcess(qint64 aProcessId);

// The program file of the process; empty when it cannot be found.
QString GetProcessImagePath(qint64 aProcessId);

// The version record in its system layout (284 bytes).
struct TOsVersionInfoEx {
    quint32 dwOSVersionInfoSize;
    quint32 dwMajorVersion;
    quint32 dwMinorVersion;
    quint32 dwBuildNumber;
    quint32 dwPlatformId;
    char16_t szCSDVersion[128];
    quint16 wServicePackMajor;
    quint16 wServicePackMinor;
    quint16 wSuiteMask;
    quint8 wProductType;
    quint8 wReserved;
};
static_assert(sizeof(TOsVersionInfoEx) == 284);

// Fills the record from the running system's version (its text in szCSDVersion); left as it was when the version
// cannot be read.
void ReadOsVersionInfo(TOsVersionInfoEx& aInfo);

QString GetLocalComputerName(const QString& aDefault);
QString GetLocalUserName(const QString& aDefault);

// Values of the machine's uninstall entry of an installed program; empty when missing.
QString GetUninstallDisplayIcon(const QString& aUninstallKeyName);
QString GetUninstallDisplayVersion(const QString& aUninstallKeyName);

// A special folder (CSIDL id), made when it does not exist; empty when there is none.
QString GetShellFolderPath(int aCsidl);

// Opens the file with its parameters in the file's folder and waits up to 10 s until the started program is ready,
// as WaitResponsively waits: the windows keep painting, and the wait ends when the application is ending. Returns the
// shell result (32 and above: success; then aProcessId holds the started process, else 0).
int ShellOpenAndWaitForIdle(const QString& aFile, const QString& aParameters, qint64& aProcessId);
// The same with the program's arguments as they are.
int ShellOpenAndWaitForIdle(const QString& aFile, const QStringList& aArguments, qint64& aProcessId);

// Hands a document or address to the opener in the file's folder and waits, as ShellOpenAndWaitForIdle does, until
// the opener ends, at most aTimeout milliseconds: an opener that ends with an error in that time found nothing to open
// it with (cShellErrorNoAssociation). One that ends with 0 or still runs then has opened it, and so has one whose
// wait the application's end cut short. Returns the shell result as ShellOpenAndWaitForIdle does.
int ShellOpenAndWaitForOpener(const QString& aFile, int aTimeout, qint64& aProcessId);

// The value of the program argument NAME=VALUE (or, with aAllowPrefix, -NAME=VALUE and /NAME=VALUE); the first match
// counts, arguments after the first empty one are not looked at. The value of "password" is wiped from the process's
// arguments once read, since every local user can read them: it can be read once.
QString GetCommandLineValue(const QString& aName, const QString& aDefault, bool aCaseSensitive, bool aAllowPrefix);
// The program's arguments after its own name, joined with single blanks.
QString GetCommandLineText();
// Moves the value of every "password" argument out of the process's arguments, which every local user can read,
// into this process's memory, where GetCommandLineValue finds it once. Called first thing in main; it completes what
// TakeCommandLineSecretsEarly did, or does it now when that did not run.
void TakeCommandLineSecrets();
// The same without Qt or anything else that needs an initialiser: the program calls it from its .preinit_array, which
// runs after the loader's relocations and before every library's initialiser, so that the values leave the argument
// list at the earliest moment a program can act. The first value is kept in plain memory until
// TakeCommandLineSecrets.
void TakeCommandLineSecretsEarly(int aCount, char** aArguments, char** aEnvironment);
// Overwrites the text's characters before emptying it, so a secret does not stay behind in freed memory.
void WipeText(QString& aText);
// The same over the argument count and vector as main gets them (the program first).
QString GetCommandLineValueOf(int aCount, char** aArguments, const QString& aName, const QString& aDefault,
                              bool aCaseSensitive, bool aAllowPrefix);

// The area code of the first telephony location without leading zeros; empty when there is none.
QString ReadTelephonyAreaCode();

// The international dialling code of the user's country. The country table lives with the phone-number unit,
// which hands it in through SetDefaultCountryCodeLookup at its start; empty before that.
QString GetDefaultCountryCode();
void SetDefaultCountryCodeLookup(std::function<QString()> aLookup);

// aCount bytes of aText and the byte after them (its terminator).
QByteArray CopyAnsiToBytes(const char* aText, int aCount);
