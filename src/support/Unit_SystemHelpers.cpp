/*
 * Answers questions about the running system, opens programs and documents, and reads the
 * program's arguments. The queries pass on what the process, registry and shell units report, with
 * an empty or default result in place of a missing one. The arguments are captured by an
 * initialiser before main, or earlier when TakeCommandLineSecretsEarly is called first. Once the
 * secrets are taken, the password lives in this unit's variables and not in the argument memory,
 * and GetCommandLineValue hands it out once. Both waiting open functions start the program through
 * ShellOpen and then wait with WaitResponsively.
 */
#include "Unit_SystemHelpers.h"

#include "Unit_ProcessInformation.h"
#include "Unit_Registry.h"
#include "Unit_ResponsiveWait.h"
#include "Unit_ServiceTable.h"
#include "Unit_Shell.h"
#include "Unit_SystemInformation.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>

namespace {

int sArgumentCount = 0;
char** sArguments = nullptr;
// The first command-line password as TakeCommandLineSecretsEarly took it out of the arguments, before Qt exists;
// then, from TakeCommandLineSecrets on, as text. Held only here until it is read.
char* sEarlyPassword = nullptr;
bool sEarlySecretsTaken = false;
bool sSecretsTaken = false;
QString sCommandLinePassword;

// glibc hands every initialiser the program's own argument vector: the memory that /proc/PID/cmdline shows.
void CaptureArguments(int aCount, char** aArguments, char**) {
    sArgumentCount = aCount;
    sArguments = aArguments;
}
// No code refers to this pointer, so the second attribute is needed to keep it from being dropped.
[[gnu::section(".init_array"), gnu::used]] void (*sCaptureArguments)(int, char**, char**) = &CaptureArguments;

// Whether the argument's name, [aArgument, aEquals), is "password", "-password" or "/password" in any case of its
// ASCII letters: the names GetCommandLineValue reads the password by.
bool IsSecretArgumentName(const char* aArgument, const char* aEquals) {
    static constexpr char cName[] = "password";
    if (*aArgument == '-' || *aArgument == '/')
        ++aArgument;
    // The length must match exactly: "passwordx=1" has 9 characters before the sign and
    // "--password=1" still has 9 after one dash is skipped, so neither counts.
    if (aEquals - aArgument != static_cast<std::ptrdiff_t>(sizeof cName - 1))
        return false;
    for (std::size_t i = 0; i < sizeof cName - 1; ++i) {
        const char c = aArgument[i];
        // Folds the case by hand, because this can run before any library is initialised.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != cName[i])
            return false;
    }
    return true;
}

const QString cUninstallKey = QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\");
const QString cTelephonyLocationKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Telephony\\Locations\\Location1");
// Switches whose value other local users must not read from the process list.
const QString cSecretSwitch = QStringLiteral("password");
constexpr int cIdleTimeout = 10000;
// How often a wait for an opener looks for its verdict.
constexpr int cVerdictPollMs = 20;

// Guards the lookup and is held while it runs; the lookup must therefore not call
// GetDefaultCountryCode or SetDefaultCountryCodeLookup, since the mutex is not recursive.
std::mutex sCountryCodeLock;
std::function<QString()> sCountryCodeLookup;

// A program or document is opened in its own folder, where it has one.
QString FolderOf(const QString& aFile) {
    const QString folder = QFileInfo(aFile).absolutePath();
    return QDir(folder).exists() ? folder : QString();
}

} // namespace

QString ServicePathOfProcess(qint64 aProcessId) {
    const std::optional<TServiceTableEntry> service = ServiceOfProcess(aProcessId);
    return service ? QString(service->PathName).remove(QLatin1Char('"')) : QString();
}

QString GetProcessImagePath(qint64 aProcessId) {
    return ProcessImagePath(aProcessId);
}

void ReadOsVersionInfo(TOsVersionInfoEx& aInfo) {
    const std::optional<TOsRelease> release = OsRelease();
    if (!release)
        return;
    // Zeroing the whole record leaves the fields not set below at 0 and the version text
    // terminated: at most 127 of its 128 units are copied.
    std::memset(&aInfo, 0, sizeof aInfo);
    aInfo.dwOSVersionInfoSize = sizeof aInfo;
    aInfo.dwMajorVersion = release->Major;
    aInfo.dwMinorVersion = release->Minor;
    aInfo.dwBuildNumber = release->Build;
    const QString text = (release->Name + QLatin1Char(' ') + release->Release).left(127);
    std::copy_n(reinterpret_cast<const char16_t*>(text.utf16()), text.size(), aInfo.szCSDVersion);
}

QString GetLocalComputerName(const QString& aDefault) {
    const QString name = HostName();
    return name.isEmpty() ? aDefault : name;
}

QString GetLocalUserName(const QString& aDefault) {
    const QString name = UserName();
    return name.isEmpty() ? aDefault : name;
}

QString GetUninstallDisplayIcon(const QString& aUninstallKeyName) {
    return RegistryReadString(TRegistryRoot::HKEY_LOCAL_MACHINE, cUninstallKey + aUninstallKeyName,
                              QStringLiteral("DisplayIcon"))
        .value_or(QString());
}

QString GetUninstallDisplayVersion(const QString& aUninstallKeyName) {
    return RegistryReadString(TRegistryRoot::HKEY_LOCAL_MACHINE, cUninstallKey + aUninstallKeyName,
                              QStringLiteral("DisplayVersion"))
        .value_or(QString());
}

QString GetShellFolderPath(int aCsidl) {
    return SpecialFolderPath(aCsidl);
}

int ShellOpenAndWaitForIdle(const QString& aFile, const QString& aParameters, qint64& aProcessId) {
    return ShellOpenAndWaitForIdle(aFile, SplitCommandLine(aParameters), aProcessId);
}

int ShellOpenAndWaitForIdle(const QString& aFile, const QStringList& aArguments, qint64& aProcessId) {
    aProcessId = 0;
    qint64 processId = 0;
    const int result = ShellOpen(aFile, aArguments, FolderOf(aFile), processId);
    if (result > 31) {
        TProcessIdleWatch watch(processId);
        // The outcome is not looked at: a program that is not idle in time still counts as
        // started.
        WaitResponsively(cIdleTimeout, [&watch] { return watch.Idle(); });
        aProcessId = processId;
    }
    return result;
}

int ShellOpenAndWaitForOpener(const QString& aFile, int aTimeout, qint64& aProcessId) {
    aProcessId = 0;
    // Kept by the thread that reaps the opener, which may report after this call has returned.
    const auto exitCode = std::make_shared<std::promise<int>>();
    std::future<int> ended = exitCode->get_future();
    qint64 processId = 0;
    const int result = ShellOpen(aFile, QStringList(), FolderOf(aFile), processId,
                                 [exitCode](int aExitCode) { exitCode->set_value(aExitCode); });
    if (result < 32)
        return result;
    // The order matters: get would block until the opener ends, so it is asked only when the wait
    // found the result ready. Exit code 3 in time gives cShellErrorNoAssociation and leaves
    // aProcessId at 0; exit code 0 or a timeout falls through to success.
    if (WaitResponsively(aTimeout, ended, cVerdictPollMs) == eWaitConditionMet && ended.get() != 0)
        return cShellErrorNoAssociation;
    aProcessId = processId;
    return result;
}

// Quotes are not restored, so an argument containing a blank looks like two. A password that has
// been taken shows as "password=" with nothing after it.
QString GetCommandLineText() {
    QStringList arguments;
    for (int index = 1; index < sArgumentCount && sArguments[index] != nullptr; ++index)
        arguments << QString::fromLocal8Bit(sArguments[index]);
    return arguments.join(u' ');
}

void TakeCommandLineSecretsEarly(int aCount, char** aArguments, char** aEnvironment) {
    if (sEarlySecretsTaken)
        return;
    sEarlySecretsTaken = true;
    // Needed when this runs before the initialiser above has captured the arguments.
    CaptureArguments(aCount, aArguments, aEnvironment);
    // The first value is the one a lookup finds: it stops at the first empty argument. Every value is wiped.
    bool looked = false;
    // With the arguments password=a, an empty one and password=b, a is kept and both values are
    // wiped; with the empty one first, nothing is kept and the values are still wiped.
    for (int index = 1; index < aCount && aArguments[index] != nullptr; ++index) {
        char* argument = aArguments[index];
        looked = looked || argument[0] == '\0';
        char* equals = std::strchr(argument, '=');
        if (equals == nullptr || !IsSecretArgumentName(argument, equals))
            continue;
        if (!looked) {
            sEarlyPassword = ::strdup(equals + 1);
            looked = true;
        }
        // Only the value is zeroed; the name and the sign stay. The copy above must come first.
        std::memset(equals + 1, 0, std::strlen(equals + 1));
    }
}

void TakeCommandLineSecrets() {
    if (sSecretsTaken)
        return;
    sSecretsTaken = true;
    TakeCommandLineSecretsEarly(sArgumentCount, sArguments, nullptr);
    if (sEarlyPassword == nullptr)
        return;
    // The conversion waits until here because the early call must do without Qt.
    sCommandLinePassword = QString::fromLocal8Bit(sEarlyPassword);
    std::memset(sEarlyPassword, 0, std::strlen(sEarlyPassword));
    std::free(sEarlyPassword);
    sEarlyPassword = nullptr;
}

QString GetCommandLineValue(const QString& aName, const QString& aDefault, bool aCaseSensitive, bool aAllowPrefix) {
    // For a password already taken, aCaseSensitive and aAllowPrefix have no effect, and an empty
    // value or a second read gives aDefault.
    if (sSecretsTaken && QString::compare(aName, cSecretSwitch, Qt::CaseInsensitive) == 0) {
        QString value = sCommandLinePassword.isEmpty() ? aDefault : sCommandLinePassword;
        WipeText(sCommandLinePassword);
        return value;
    }
    return GetCommandLineValueOf(sArgumentCount, sArguments, aName, aDefault, aCaseSensitive, aAllowPrefix);
}

void WipeText(QString& aText) {
    // Overwrites the characters where they are; a copy that shares them gets its own first, so it stays intact.
    if (!aText.isEmpty())
        std::fill(aText.begin(), aText.end(), QChar(0));
    aText.clear();
}

QString GetCommandLineValueOf(int aCount, char** aArguments, const QString& aName, const QString& aDefault,
                              bool aCaseSensitive, bool aAllowPrefix) {
    const QString key = aCaseSensitive ? aName : aName.toLower();
    for (int index = 1; index < aCount && aArguments[index] != nullptr && aArguments[index][0] != '\0'; ++index) {
        const QString argument = QString::fromLocal8Bit(aArguments[index]);
        const qsizetype equals = argument.indexOf(QLatin1Char('='));
        const QString name =
            equals < 0 ? QString() : (aCaseSensitive ? argument.left(equals) : argument.left(equals).toLower());
        // An argument without a sign, or with nothing before it, has no name and is passed over.
        // With aAllowPrefix and the name lang, "/lang=en=us" matches and gives "en=us", as only
        // the first sign splits.
        if (name.isEmpty() ||
            (name != key && !(aAllowPrefix && (name == QLatin1Char('-') + key || name == QLatin1Char('/') + key))))
            continue;
        if (QString::compare(aName, cSecretSwitch, Qt::CaseInsensitive) == 0) {
            // argument was decoded before this, so the wipe does not affect the value returned
            // below.
            char* value = std::strchr(aArguments[index], '=') + 1;
            std::memset(value, 0, std::strlen(value));
        }
        return argument.mid(equals + 1);
    }
    return aDefault;
}

QString ReadTelephonyAreaCode() {
    QString areaCode =
        RegistryReadString(TRegistryRoot::HKEY_LOCAL_MACHINE, cTelephonyLocationKey, QStringLiteral("AreaCode"))
            .value_or(QString());
    // "0221" gives "221", and a code of zeros only gives an empty text.
    qsizetype zeros = 0;
    while (zeros < areaCode.size() && areaCode.at(zeros) == QLatin1Char('0'))
        ++zeros;
    return areaCode.mid(zeros);
}

QString GetDefaultCountryCode() {
    const std::lock_guard lock(sCountryCodeLock);
    return sCountryCodeLookup ? sCountryCodeLookup() : QString();
}

void SetDefaultCountryCodeLookup(std::function<QString()> aLookup) {
    const std::lock_guard lock(sCountryCodeLock);
    sCountryCodeLookup = std::move(aLookup);
}

// aText must have aCount + 1 readable bytes; zero bytes among them are copied like the others, as
// the length is given.
QByteArray CopyAnsiToBytes(const char* aText, int aCount) {
    return QByteArray(aText, aCount + 1);
}
