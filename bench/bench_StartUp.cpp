// Start-up: the time from starting a program to its first mapped window, the tool (fresh user folders, no stored
// credentials, so the sign-in form) against an empty Qt Widgets program, each started 10 times, alternating. A small
// Qt form with an edit field, a ticked check box and a button is started alongside and printed as a second yardstick.
// Needs an X display (the test command runs the benchmarks under Xvfb).
#include <QDir>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int cRuns = 10;

// Milliseconds from the start of aProgram until a window is mapped on the display, or a negative number when none
// appears within 20 s.
double TimeToFirstWindow(xcb_connection_t* aConnection, const std::string& aProgram,
                         const std::vector<std::string>& aEnvironment) {
    std::vector<char*> environment;
    for (const std::string& entry : aEnvironment)
        environment.push_back(const_cast<char*>(entry.c_str()));
    for (char** entry = environ; *entry != nullptr; ++entry)
        environment.push_back(*entry);
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>(aProgram.c_str()), nullptr};

    // Events from before this start do not count.
    while (xcb_generic_event_t* stale = xcb_poll_for_event(aConnection))
        std::free(stale);
    const auto started = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, aProgram.c_str(), nullptr, nullptr, arguments, environment.data()) != 0)
        return -1;
    double elapsed = -1;
    const int fd = xcb_get_file_descriptor(aConnection);
    while (elapsed < 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now - started > std::chrono::seconds(20))
            break;
        xcb_generic_event_t* event = xcb_poll_for_event(aConnection);
        if (event == nullptr) {
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, 1000};
            select(fd + 1, &read, nullptr, nullptr, &wait);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
            elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        std::free(event);
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    return elapsed;
}

double Median(std::vector<double> aValues) {
    std::sort(aValues.begin(), aValues.end());
    return (aValues[(aValues.size() - 1) / 2] + aValues[aValues.size() / 2]) / 2;
}

} // namespace

int main() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::printf("bench_StartUp: no X display, skipped\n");
        return 0;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);

    std::vector<double> tool;
    std::vector<double> empty;
    std::vector<double> smallForm;
    for (int run = 0; run < cRuns; ++run) {
        // Every start of the tool is a first start: new user folders, nothing remembered.
        QTemporaryDir home;
        for (const char* folder : {"config", "data", "runtime", "cache"})
            QDir(home.path()).mkpath(QString::fromLatin1(folder));
        QFile::setPermissions(home.filePath("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const std::string base = home.path().toStdString();
        const std::vector<std::string> toolEnvironment = {
            "XDG_CONFIG_HOME=" + base + "/config", "XDG_DATA_HOME=" + base + "/data",
            "XDG_RUNTIME_DIR=" + base + "/runtime", "XDG_CACHE_HOME=" + base + "/cache"};
        const double emptyTime = TimeToFirstWindow(connection, QRV_EMPTY_PROGRAM_PATH, toolEnvironment);
        const double toolTime = TimeToFirstWindow(connection, QRV_TOOL_PATH, toolEnvironment);
        const double smallFormTime = TimeToFirstWindow(connection, QRV_SMALL_FORM_PATH, toolEnvironment);
        // A start that showed nothing in time (a busy machine, a first font cache) is left out of the figures.
        if (emptyTime < 0 || toolTime < 0 || smallFormTime < 0) {
            std::printf("bench_StartUp: run %d left out, a program showed no window within 20 s\n", run + 1);
            continue;
        }
        empty.push_back(emptyTime);
        tool.push_back(toolTime);
        smallForm.push_back(smallFormTime);
    }
    xcb_disconnect(connection);
    if (tool.size() < cRuns / 2) {
        std::printf("bench_StartUp: too few starts showed a window to give a figure\n");
        return 0;
    }
    const double toolMedian = Median(tool);
    const double emptyMedian = Median(empty);
    const double smallFormMedian = Median(smallForm);
    std::printf("bench_StartUp: first window after %.1f ms (tool) against %.1f ms (empty Qt Widgets program), "
                "medians of %d; ratio %.2f (aim: at most 1.3)\n",
                toolMedian, emptyMedian, static_cast<int>(tool.size()), toolMedian / emptyMedian);
    std::printf("bench_StartUp: a small Qt form (edit field, ticked check box, button) after %.1f ms, %.2f times the "
                "empty program; the tool takes %.2f times the small form\n",
                smallFormMedian, smallFormMedian / emptyMedian, toolMedian / smallFormMedian);
    return 0;
}
