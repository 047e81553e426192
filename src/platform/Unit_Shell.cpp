/*
 * Starts programs, opens documents and addresses, and offers a few related helpers for processes,
 * pages and folders. The ways to start something without reading its output meet in Spawn, which
 * finds the file with ResolveProgram, starts it with posix_spawn and leaves a detached thread to
 * collect its end. RunForOutput does its own start and wait instead, since it must read a pipe and
 * keep a time limit. No command line passes through a shell: SplitCommandLine turns a text into
 * separate arguments first. Results follow the shell's numbers, where a value below 32 is an
 * error.
 */
#include "Unit_Shell.h"

#include "Unit_FileDescriptor.h"
#include "Unit_LocalSocketPath.h"
#include "Unit_StandInSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

int ShellErrorFromErrno(int aErrno) {
    switch (aErrno) {
    case ENOENT:
        return cShellErrorFileNotFound;
    case ENOTDIR:
        return cShellErrorPathNotFound;
    case EACCES:
    case EPERM:
        return cShellErrorAccessDenied;
    default:
        // Any other error shares this number; as 0 it is still below 32 and so reads as a failure.
        return cShellErrorOutOfMemory;
    }
}

// Nobody else waits for what we start; reaping it keeps no zombie behind.
void ReapWhenEnded(pid_t aProcessId, const TProcessEndedEvent& aEnded) {
    // The thread outlives this call, so it holds copies of the id and the callback. Whatever the
    // callback itself refers to must live until the process has ended.
    std::thread([aProcessId, aEnded] {
        int status = 0;
        pid_t reaped = 0;
        // A signal handled by this thread can interrupt the wait without the process having ended,
        // so only then is it repeated.
        while ((reaped = ::waitpid(aProcessId, &status, 0)) < 0 && errno == EINTR) {
        }
        if (aEnded && reaped == aProcessId)
            aEnded(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
}

// A program and its arguments as the argument vector of a new process.
class TArgumentVector {
public:
    TArgumentVector(const QString& aProgram, const QStringList& aArguments) : mTexts{QFile::encodeName(aProgram)} {
        for (const QString& argument : aArguments)
            mTexts.push_back(argument.toLocal8Bit());
        for (QByteArray& text : mTexts)
            mPointers.push_back(text.data());
        // posix_spawn finds the end of the arguments by this null pointer.
        mPointers.push_back(nullptr);
    }
    // The pointers lead into the texts of this very object; a copied pointer list would still lead
    // into the source's texts.
    TArgumentVector(const TArgumentVector&) = delete;
    TArgumentVector& operator=(const TArgumentVector&) = delete;

    const char* Program() const { return mTexts.front().constData(); }
    char* const* Arguments() const { return mPointers.data(); }

private:
    std::vector<QByteArray> mTexts;
    std::vector<char*> mPointers;
};

int Spawn(const QString& aProgram, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId,
          const TProcessEndedEvent& aEnded = {}) {
    // Resolved before the child changes its folder, so aDirectory has no influence on which
    // program file is found.
    const QString program = ResolveProgram(aProgram);
    if (program.isEmpty())
        return cShellErrorFileNotFound;
    const TArgumentVector arguments(program, aArguments);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // The folder is changed in the child alone; this process, whose current folder is shared by
    // its threads, keeps its own.
    const QByteArray directory = QFile::encodeName(aDirectory);
    if (!directory.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    pid_t processId = 0;
    const int error = ::posix_spawn(&processId, arguments.Program(), &actions, nullptr, arguments.Arguments(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return ShellErrorFromErrno(error);
    // Set only on success; after an error the caller's variable keeps its earlier value.
    aProcessId = processId;
    ReapWhenEnded(processId, aEnded);
    return cShellOpened;
}

char ProcessState(qint64 aProcessId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aProcessId));
    if (!stat.open(QIODevice::ReadOnly))
        return 'X';
    const QByteArray content = stat.readAll();
    // The program name stands in parentheses and may hold blanks and parentheses itself. In "42
    // (a) b) S 1" the last ")" ends the name, and the state S is two characters further on. A file
    // that cannot be read or is too short gives X, which Idle takes as ended.
    const qsizetype end = content.lastIndexOf(')');
    return end < 0 || end + 2 >= content.size() ? 'X' : content.at(end + 2);
}

} // namespace

QStringList SplitCommandLine(const QString& aCommandLine) {
    QStringList arguments;
    QString argument;
    // A quote begins an argument as much as a character does, so "" is one.
    bool begun = false;
    bool quoted = false;
    // Counts the quotes in a row; what they mean is decided at the next other character. One
    // switches quoting on or off, two change nothing, and the third adds a literal quote and
    // starts the count again. For a "b c" "" the blank after b is kept because quoting is on, the
    // quote after c switches it off at the next blank, and the last pair only sets begun, which
    // gives the arguments a, b c and an empty one.
    int quotes = 0;
    for (const QChar character : aCommandLine) {
        if (character == u'"') {
            begun = true;
            if (++quotes == 3) {
                quotes = 0;
                argument += character;
            }
            continue;
        }
        if (quotes == 1)
            quoted = !quoted;
        quotes = 0;
        if (!quoted && character.isSpace()) {
            // Several blanks in a row add no empty arguments, because begun is false after the
            // first.
            if (begun)
                arguments << argument;
            argument.clear();
            begun = false;
        } else {
            argument += character;
            begun = true;
        }
    }
    if (begun)
        arguments << argument;
    return arguments;
}

int ShellOpen(const QString& aFile, const QString& aParameters, const QString& aDirectory, qint64& aProcessId,
              const TProcessEndedEvent& aEnded) {
    return ShellOpen(aFile, SplitCommandLine(aParameters), aDirectory, aProcessId, aEnded);
}

QString ResolveProgram(const QString& aProgram) {
    // Returned without a look at the disk; whether the file exists shows when it is started.
    if (QDir::isAbsolutePath(aProgram))
        return aProgram;
    if (aProgram.isEmpty() || aProgram.contains(u'/'))
        return QString();
    QByteArray path = qgetenv("PATH");
    // A PATH that is set but empty does not get the default: it splits into one empty folder,
    // which is skipped, and nothing is found.
    if (!qEnvironmentVariableIsSet("PATH")) {
        // What the C library searches when PATH is not set.
        path.resize(static_cast<qsizetype>(::confstr(_CS_PATH, nullptr, 0)));
        if (path.isEmpty() || ::confstr(_CS_PATH, path.data(), static_cast<size_t>(path.size())) == 0)
            return QString();
        // The size that confstr gives includes the closing null character, which must not become
        // part of the last folder.
        path.chop(1);
    }
    for (const QString& folder : QFile::decodeName(path).split(u':')) {
        if (!QDir::isAbsolutePath(folder))
            continue;
        const QString file = folder + u'/' + aProgram;
        // A folder also passes the X_OK test when it can be entered, so the file type is checked
        // as well.
        if (::access(QFile::encodeName(file).constData(), X_OK) == 0 && QFileInfo(file).isFile())
            return file;
    }
    return QString();
}

int ShellOpen(const QString& aFile, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId,
              const TProcessEndedEvent& aEnded) {
    // At least two characters must come before the colon, so "https:" begins an address while "C:"
    // does not and is looked up as a program name.
    static const QRegularExpression cAddress(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    const bool absolute = QDir::isAbsolutePath(aFile);
    if (!absolute && !cAddress.match(aFile).hasMatch())
        return Spawn(aFile, aArguments, aDirectory, aProcessId, aEnded);
    if (absolute) {
        const QFileInfo file(aFile);
        if (!file.exists())
            return file.dir().exists() ? cShellErrorFileNotFound : cShellErrorPathNotFound;
        // Folders and files without execute permission go on to the opener.
        if (file.isFile() && file.isExecutable())
            return Spawn(aFile, aArguments, aDirectory, aProcessId, aEnded);
    }
    // An absolute path or an address cannot be taken for one of the opener's options.
    const int result = Spawn(StandInSettings().Opener, {aFile}, aDirectory, aProcessId, aEnded);
    // Here it is the opener that was not found, not aFile, so the caller learns that nothing can
    // open the document.
    return result == cShellErrorFileNotFound ? cShellErrorNoAssociation : result;
}

int ShellRun(const QString& aProgram, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId) {
    return Spawn(aProgram, aArguments, aDirectory, aProcessId);
}

std::optional<QByteArray> RunForOutput(const QString& aProgram, const QStringList& aArguments, int aTimeout) {
    // What a report may be; a program that writes more is ended.
    constexpr qint64 cMaxOutputSize = 65536;
    const QString program = ResolveProgram(aProgram);
    if (program.isEmpty())
        return std::nullopt;
    const TArgumentVector arguments(program, aArguments);

    int ends[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile. The child
    // still gets its output, as the duplicate made on its standard output does not carry the flag.
    if (::pipe2(ends, O_CLOEXEC) != 0)
        return std::nullopt;
    const TFileDescriptor output(ends[0]);
    // posix_spawn copies none of the caller's page tables: starting a program from a large process stays cheap.
    pid_t processId = 0;
    {
        // This end must be closed here before reading starts. While this process held it open, the
        // read below would never report the end of the output.
        const TFileDescriptor input(ends[1]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, input.Get(), STDOUT_FILENO);
        ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const int error =
            ::posix_spawn(&processId, arguments.Program(), &actions, nullptr, arguments.Arguments(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        if (error != 0)
            return std::nullopt;
    }

    // One deadline covers both reading the output and waiting for the exit.
    const QDeadlineTimer deadline(aTimeout);
    QByteArray content;
    bool complete = false;
    // The size is tested after each block, so content can pass the limit by less than one block of
    // 4096 bytes; the loop then stops with complete still false, and the program is killed.
    while (!complete && content.size() <= cMaxOutputSize && !deadline.hasExpired()) {
        pollfd entry{output.Get(), POLLIN, 0};
        const int ready = ::poll(&entry, 1, static_cast<int>(deadline.remainingTime()));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = ::read(output.Get(), buffer, sizeof buffer);
        if (count < 0 && errno != EINTR)
            break;
        // Zero bytes mean that every writer has closed the pipe. The program may still be running,
        // so its exit is awaited separately.
        if (count == 0)
            complete = true;
        else if (count > 0)
            content.append(buffer, count);
    }
    // A program that keeps its output open, writes too much or does not end in time is ended.
    int status = 0;
    pid_t ended = 0;
    // Without complete output this loop is skipped and ended stays 0, which leads straight to the
    // kill. WNOHANG with a short sleep lets the deadline be checked between looks.
    while (complete && ended == 0 && !deadline.hasExpired()) {
        ended = ::waitpid(processId, &status, WNOHANG);
        if (ended < 0 && errno == EINTR)
            ended = 0;
        if (ended == 0)
            QThread::msleep(1);
    }
    if (ended == 0) {
        ::kill(processId, SIGKILL);
        // SIGKILL cannot be ignored, so this wait is for the reaping and leaves no zombie.
        while (::waitpid(processId, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }
    if (ended != processId || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return content;
}

int RunElevated(const QString& aProgram, const QStringList& aArguments) {
    if (!QDir::isAbsolutePath(aProgram))
        return cShellErrorFileNotFound;
    qint64 processId = 0;
    // Success says that pkexec was started, not that consent was given or that aProgram ran. The
    // process id is dropped.
    return Spawn(QStringLiteral("/usr/bin/pkexec"), QStringList{aProgram} + aArguments, QString(), processId);
}

QString WriteForwardingPage(const QString& aAddress) {
    const QString directory = StandInSettings().PipeDirectory;
    if (EnsurePrivateDirectory(QFile::encodeName(directory)) != TPrivateDirectoryResult::Ok)
        return QString();
    // The 5 below is the length of ".html"; mkstemps replaces the six X before that ending in
    // place, so path then holds the real name.
    QByteArray path = QFile::encodeName(directory + QStringLiteral("/handover-XXXXXX.html"));
    // mkstemps makes the file 0600 and never opens one that exists.
    const int fd = ::mkstemps(path.data(), 5);
    if (fd < 0)
        return QString();
    QFile page;
    if (!page.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QString();
    }
    // Escaping turns quotes, angle brackets and ampersands into entities, so the address cannot
    // end the attribute or add markup, and the browser turns them back when it reads the page.
    const QByteArray target = aAddress.toHtmlEscaped().toUtf8();
    const bool written =
        page.write("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                   "<meta name=\"referrer\" content=\"no-referrer\">"
                   "<meta http-equiv=\"refresh\" content=\"0;url=" +
                   target + "\"></head><body><a href=\"" + target + "\">" + target + "</a></body></html>\n") > 0;
    page.close();
    if (!written) {
        QFile::remove(QFile::decodeName(path));
        return QString();
    }
    return QFile::decodeName(path);
}

bool TProcessIdleWatch::Idle() {
    const char state = ProcessState(mProcessId);
    if (state == 'X' || state == 'Z')
        return true;
    // S is a sleep that a signal can interrupt. Any other living state, such as R for running,
    // clears the memory: the looks S, R, S, S give true only at the fourth.
    const bool waiting = state == 'S';
    const bool idle = waiting && mWaitedBefore;
    mWaitedBefore = waiting;
    return idle;
}

QString SpecialFolderPath(int aCsidl) {
    static const std::pair<int, QStandardPaths::StandardLocation> cFolders[] = {
        {CSIDL_DESKTOP, QStandardPaths::DesktopLocation},
        {CSIDL_DESKTOPDIRECTORY, QStandardPaths::DesktopLocation},
        {CSIDL_PERSONAL, QStandardPaths::DocumentsLocation},
        {CSIDL_MYMUSIC, QStandardPaths::MusicLocation},
        {CSIDL_MYVIDEO, QStandardPaths::MoviesLocation},
        {CSIDL_MYPICTURES, QStandardPaths::PicturesLocation},
        {CSIDL_APPDATA, QStandardPaths::GenericConfigLocation},
        {CSIDL_LOCAL_APPDATA, QStandardPaths::GenericDataLocation},
        {CSIDL_INTERNET_CACHE, QStandardPaths::GenericCacheLocation},
        {CSIDL_PROFILE, QStandardPaths::HomeLocation},
    };
    for (const auto& [csidl, location] : cFolders) {
        if (csidl != aCsidl)
            continue;
        const QString path = QStandardPaths::writableLocation(location);
        // An id that is listed but whose folder cannot be made ends here with an empty path.
        return !path.isEmpty() && QDir().mkpath(path) ? path : QString();
    }
    return {};
}
