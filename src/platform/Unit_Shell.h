#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Stand-in for the shell. Opening a program file starts it directly with an argument vector (never a command line
// for a shell to read); documents and addresses go to the opener of the installation settings. Special folders are
// the XDG base and user directories.

// Results of ShellOpen as the shell gives them: 32 and above is success, below is the error.
constexpr int cShellErrorOutOfMemory = 0;
constexpr int cShellErrorFileNotFound = 2;
constexpr int cShellErrorPathNotFound = 3;
constexpr int cShellErrorAccessDenied = 5;
constexpr int cShellErrorNoAssociation = 31;
constexpr int cShellOpened = 42;

// The arguments of a command line: split at blanks outside double quotes; a quote pair without anything between
// ("") is one empty argument, and three quotes in a row are one literal quote.
QStringList SplitCommandLine(const QString& aCommandLine);

// Called on a thread of its own when a started process has ended: its exit code, or -1 when a signal ended it.
using TProcessEndedEvent = std::function<void(int aExitCode)>;

// The program file a setting names: an absolute path as it is, a bare name as the first executable file of that name
// in an absolute folder of PATH; empty for anything else. Nothing is ever started from the current folder: a relative
// path, and an empty or relative PATH entry (which would mean the current folder), count for nothing.
QString ResolveProgram(const QString& aProgram);

// Opens aFile (a program, document or address; a program by ResolveProgram's rule, a document by its absolute path)
// with aParameters (for a program, split by SplitCommandLine) in aDirectory; aProcessId receives the started process,
// and aEnded, when set, learns how it ended.
int ShellOpen(const QString& aFile, const QString& aParameters, const QString& aDirectory, qint64& aProcessId,
              const TProcessEndedEvent& aEnded = {});
// The same with the program's arguments as they are; a document or address takes none.
int ShellOpen(const QString& aFile, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId,
              const TProcessEndedEvent& aEnded = {});

// Starts the program aProgram (found by ResolveProgram) with exactly these arguments in aDirectory (empty: this
// process's); the result as ShellOpen gives it.
int ShellRun(const QString& aProgram, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId);

// Runs the program aProgram (found by ResolveProgram) with exactly these arguments, its input and errors going nowhere,
// and gives what it writes to its output when it ends with code 0 within aTimeout milliseconds; nothing otherwise, and
// a program still running then is ended. Waits for the program: never call it on a window's thread.
std::optional<QByteArray> RunForOutput(const QString& aProgram, const QStringList& aArguments, int aTimeout);

// Starts aProgram, an absolute path, with these arguments through pkexec, which asks for an administrator's consent;
// a relative path is refused (cShellErrorFileNotFound) rather than looked up.
int RunElevated(const QString& aProgram, const QStringList& aArguments);

// Writes a page that sends the browser on to aAddress into the private directory of this user's sockets, readable by
// this user alone, and returns its path; empty when it cannot be written. An address that carries a secret is opened
// through such a page, never given to the opener, whose arguments every local account can read.
QString WriteForwardingPage(const QString& aAddress);

// Tells, asked at intervals, whether a started process has settled into waiting: it was waiting at two looks in a
// row, or it has ended.
class TProcessIdleWatch {
public:
    explicit TProcessIdleWatch(qint64 aProcessId) : mProcessId(aProcessId) {}
    bool Idle();

private:
    qint64 mProcessId;
    bool mWaitedBefore = false;
};

// Windows special-folder ids that have a counterpart here.
constexpr int CSIDL_DESKTOP = 0x0000;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_MYMUSIC = 0x000d;
constexpr int CSIDL_MYVIDEO = 0x000e;
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_LOCAL_APPDATA = 0x001c;
constexpr int CSIDL_INTERNET_CACHE = 0x0020;
constexpr int CSIDL_MYPICTURES = 0x0027;
constexpr int CSIDL_PROFILE = 0x0028;

// The folder, made when it does not exist; empty for an id without counterpart or when it cannot be made.
QString SpecialFolderPath(int aCsidl);
