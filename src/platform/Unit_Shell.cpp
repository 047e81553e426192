#include "Unit_Shell.h"

#include "Unit_LocalSocketPath.h"
#include "Unit_StandInSettings.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <chrono>
#include <cstdlib>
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
        return cShellErrorOutOfMemory;
    }
}

// Nobody else waits for what we start; reaping it keeps no zombie behind.
void ReapWhenEnded(pid_t aProcessId, const TProcessEndedEvent& aEnded) {
    std::thread([aProcessId, aEnded] {
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = ::waitpid(aProcessId, &status, 0)) < 0 && errno == EINTR) {
        }
        if (aEnded && reaped == aProcessId)
            aEnded(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }).detach();
}

int Spawn(const QString& aProgram, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId,
          const TProcessEndedEvent& aEnded = {}) {
    std::vector<QByteArray> texts{QFile::encodeName(aProgram)};
    for (const QString& argument : aArguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> arguments;
    for (QByteArray& text : texts)
        arguments.push_back(text.data());
    arguments.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const QByteArray directory = QFile::encodeName(aDirectory);
    if (!directory.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&actions, directory.constData());
    pid_t processId = 0;
    const bool searchPath = !aProgram.contains(QLatin1Char('/'));
    const int error =
        searchPath ? ::posix_spawnp(&processId, texts[0].constData(), &actions, nullptr, arguments.data(), environ)
                   : ::posix_spawn(&processId, texts[0].constData(), &actions, nullptr, arguments.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return ShellErrorFromErrno(error);
    aProcessId = processId;
    ReapWhenEnded(processId, aEnded);
    return cShellOpened;
}

char ProcessState(qint64 aProcessId) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(aProcessId));
    if (!stat.open(QIODevice::ReadOnly))
        return 'X';
    const QByteArray content = stat.readAll();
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

int ShellOpen(const QString& aFile, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId,
              const TProcessEndedEvent& aEnded) {
    static const QRegularExpression cAddress(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    const QFileInfo file(aFile);
    if (!file.exists()) {
        if (!cAddress.match(aFile).hasMatch())
            return file.dir().exists() ? cShellErrorFileNotFound : cShellErrorPathNotFound;
    } else if (file.isFile() && file.isExecutable()) {
        return Spawn(file.absoluteFilePath(), aArguments, aDirectory, aProcessId, aEnded);
    }
    // An absolute path cannot be taken for one of the opener's options.
    const QString target = file.exists() ? file.absoluteFilePath() : aFile;
    const int result = Spawn(StandInSettings().Opener, {target}, aDirectory, aProcessId, aEnded);
    return result == cShellErrorFileNotFound ? cShellErrorNoAssociation : result;
}

int ShellRun(const QString& aProgram, const QStringList& aArguments, const QString& aDirectory, qint64& aProcessId) {
    return Spawn(aProgram, aArguments, aDirectory, aProcessId);
}

int RunElevated(const QString& aProgram, const QStringList& aArguments) {
    if (!QDir::isAbsolutePath(aProgram))
        return cShellErrorFileNotFound;
    qint64 processId = 0;
    return Spawn(QStringLiteral("/usr/bin/pkexec"), QStringList{aProgram} + aArguments, QString(), processId);
}

QString WriteForwardingPage(const QString& aAddress) {
    const QString directory = StandInSettings().PipeDirectory;
    if (EnsurePrivateDirectory(QFile::encodeName(directory)) != TPrivateDirectoryResult::Ok)
        return QString();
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

bool WaitForProcessIdle(qint64 aProcessId, int aTimeout) {
    QElapsedTimer timer;
    timer.start();
    bool waitedBefore = false;
    for (;;) {
        const char state = ProcessState(aProcessId);
        if (state == 'X' || state == 'Z')
            return true;
        const bool waiting = state == 'S';
        if (waiting && waitedBefore)
            return true;
        waitedBefore = waiting;
        if (timer.elapsed() >= aTimeout)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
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
        return !path.isEmpty() && QDir().mkpath(path) ? path : QString();
    }
    return {};
}
