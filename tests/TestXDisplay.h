#pragma once

#include "TestTime.h"
#include "Unit_X11Connection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

extern char** environ;

// An X server of the test's own (Xvfb on a display number it picks itself), optionally with the openbox window
// manager; DISPLAY names it while it runs. Tests that run side by side each have their own.
class TTestXDisplay {
public:
    explicit TTestXDisplay(bool aWindowManager) {
        int numberPipe[2];
        if (::pipe(numberPipe) != 0)
            return;
        const std::string fd = std::to_string(numberPipe[1]);
        // No reset when the last client leaves: a server that resets refuses the next client for a moment.
        mServer =
            Spawn({"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                  numberPipe[0]);
        ::close(numberPipe[1]);
        // A loaded machine running several X servers side by side can take many seconds for each step.
        const QDeadlineTimer deadline(TestMs(60000));
        QByteArray number;
        pollfd descriptor{numberPipe[0], POLLIN, 0};
        char digit = 0;
        while (mServer > 0 && ::poll(&descriptor, 1, static_cast<int>(deadline.remainingTime())) == 1 &&
               ::read(numberPipe[0], &digit, 1) == 1 && digit != '\n')
            number.append(digit);
        ::close(numberPipe[0]);
        if (number.isEmpty())
            return;
        ::setenv("DISPLAY", (":" + number).constData(), 1);
        mDisplay = QStringLiteral(":") + QString::fromLatin1(number);
        // The number comes once the server listens; a client is served once it has also made its screen.
        const bool served = PollUntil([] { return TX11Connection().IsOpen(); }, deadline);
        if (!served || !aWindowManager) {
            mStarted = served;
            return;
        }
        mWindowManager = Spawn({"openbox", "--sm-disable"}, -1);
        bool ended = false;
        PollUntil(
            [&] {
                // A window manager that gave up never manages: no use waiting for it.
                ended = mWindowManager <= 0 || ::waitpid(mWindowManager, nullptr, WNOHANG) != 0;
                TX11Connection connection;
                mStarted = !ended && connection.IsOpen() &&
                           connection.ListProperty(connection.Root(), connection.InternAtom("_NET_SUPPORTING_WM_CHECK"),
                                                   33 /* WINDOW */, 1);
                return ended || mStarted;
            },
            deadline);
        if (ended)
            mWindowManager = -1;
    }
    ~TTestXDisplay() {
        End(mWindowManager);
        End(mServer);
        ::unsetenv("DISPLAY");
    }
    TTestXDisplay(const TTestXDisplay&) = delete;
    TTestXDisplay& operator=(const TTestXDisplay&) = delete;

    bool Started() const { return mStarted; }
    QString Display() const { return mDisplay; }

private:
    static pid_t Spawn(std::vector<const char*> aArguments, int aCloseInChild) {
        aArguments.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        if (aCloseInChild >= 0)
            ::posix_spawn_file_actions_addclose(&actions, aCloseInChild);
        pid_t process = -1;
        const int error = ::posix_spawnp(&process, aArguments[0], &actions, nullptr,
                                         const_cast<char* const*>(aArguments.data()), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? process : -1;
    }
    static void End(pid_t aProcess) {
        if (aProcess <= 0)
            return;
        ::kill(aProcess, SIGTERM);
        while (::waitpid(aProcess, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    pid_t mServer = -1;
    pid_t mWindowManager = -1;
    bool mStarted = false;
    QString mDisplay;
};

// What the test X client (tests/fakes/TestXClient.cpp) wrote to its log: one entry per line, fields decoded.
class TTestXLog {
public:
    explicit TTestXLog(QString aPath) : mPath(std::move(aPath)) {}
    const QString& Path() const { return mPath; }

    QList<QStringList> Entries(const QString& aKind = QString()) const {
        QList<QStringList> entries;
        QFile log(mPath);
        if (!log.open(QIODevice::ReadOnly))
            return entries;
        for (const QByteArray& line : log.readAll().split('\n')) {
            QStringList fields;
            for (const QByteArray& field : line.split('\t'))
                fields << QString::fromUtf8(QByteArray::fromPercentEncoding(field));
            if (!line.isEmpty() && (aKind.isEmpty() || fields[0] == aKind))
                entries << fields.mid(aKind.isEmpty() ? 0 : 1);
        }
        return entries;
    }
    // Waits up to aTimeout ms until at least aCount entries of aKind are there.
    bool WaitFor(const QString& aKind, int aCount = 1, int aTimeout = 10000) const {
        return PollUntil([&] { return Entries(aKind).size() >= aCount; }, QDeadlineTimer(TestMs(aTimeout)));
    }
    // Waits up to 10 s until aWindow is the last window the client saw get the focus.
    bool WaitForFocus(TX11Window aWindow) const {
        return PollUntil(
            [&] {
                const QList<QStringList> focus = Entries(QStringLiteral("focus"));
                return !focus.isEmpty() && focus.last().value(0).toULong() == aWindow;
            },
            QDeadlineTimer(TestMs(10000)));
    }
    // The client's process, once it has started.
    qint64 ProcessId() const { return Entries(QStringLiteral("pid")).value(0).value(0).toLongLong(); }
    // Ends a client that the program under test started.
    void EndClient() const {
        if (ProcessId() > 0)
            ::kill(static_cast<pid_t>(ProcessId()), SIGTERM);
    }
    // The id of the window the client made with aCaption; 0 when none.
    TX11Window Window(const QString& aCaption) const {
        for (const QStringList& window : Entries(QStringLiteral("window")))
            if (window.value(2) == aCaption)
                return window.value(0).toULong();
        return 0;
    }

private:
    QString mPath;
};

// A running test X client (or a copy of it under another name) with the windows aWindows ("kind:caption" each),
// logging into a file of its own. Ended with the object.
class TTestXClient {
public:
    explicit TTestXClient(const QStringList& aWindows, const QString& aProgram = QStringLiteral(QRV_TEST_X_CLIENT_PATH),
                          const QStringList& aArguments = {})
        : mLog(mFolder.filePath(QStringLiteral("x-client.log"))) {
        Environment(aWindows, mLog.Path());
        std::vector<QByteArray> texts{QFile::encodeName(aProgram)};
        for (const QString& argument : aArguments)
            texts.push_back(argument.toUtf8());
        std::vector<char*> arguments;
        for (QByteArray& text : texts)
            arguments.push_back(text.data());
        arguments.push_back(nullptr);
        if (::posix_spawn(&mProcess, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0)
            mProcess = -1;
    }
    ~TTestXClient() {
        if (mProcess > 0) {
            ::kill(mProcess, SIGTERM);
            ::waitpid(mProcess, nullptr, 0);
        }
    }
    TTestXClient(const TTestXClient&) = delete;
    TTestXClient& operator=(const TTestXClient&) = delete;

    // Sets what a test X client started now (also by the program under test) makes and where it logs.
    static void Environment(const QStringList& aWindows, const QString& aLogPath) {
        ::setenv("QRV_TEST_X_WINDOWS", aWindows.join(u'\n').toUtf8().constData(), 1);
        ::setenv("QRV_TEST_X_LOG", QFile::encodeName(aLogPath).constData(), 1);
    }
    // Up to 30 s: a loaded machine running many X servers side by side can be slow to map.
    bool WaitReady() const { return mProcess > 0 && mLog.WaitFor(QStringLiteral("ready"), 1, 30000); }
    // What the client logged, one entry per line, for a test that stopped waiting.
    std::string LogText() const {
        QStringList lines;
        for (const QStringList& entry : mLog.Entries())
            lines << entry.join(u' ');
        return lines.join(u'\n').toStdString();
    }
    qint64 ProcessId() const { return mProcess; }
    const TTestXLog& Log() const { return mLog; }
    TX11Window Window(const QString& aCaption) const { return mLog.Window(aCaption); }

private:
    QTemporaryDir mFolder;
    TTestXLog mLog;
    pid_t mProcess = -1;
};
