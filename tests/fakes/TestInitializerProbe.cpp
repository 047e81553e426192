// A library whose initialiser, when QRV_TEST_PROBE_REPORT names a file, writes there this process's argument list as
// /proc shows it to other users. Loaded where it must never be, the file tells; preloaded into a program, it tells
// what the arguments held when the libraries' initialisers ran. Plain C calls only: it runs before C++ and Qt are.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool Copy(int aFrom, int aTo) {
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(aFrom, buffer, sizeof buffer);
        if (count == 0)
            return true;
        if (count < 0 || ::write(aTo, buffer, static_cast<size_t>(count)) != count)
            return false;
    }
}

[[gnu::constructor]] void Report() {
    const char* report = std::getenv("QRV_TEST_PROBE_REPORT");
    if (report == nullptr || report[0] == '\0' || std::strlen(report) > 4000)
        return;
    // Written beside, then renamed: a reader never sees half of it.
    char part[4096];
    std::snprintf(part, sizeof part, "%s.part", report);
    const int in = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    const int out = ::open(part, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const bool copied = in >= 0 && out >= 0 && Copy(in, out);
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) == 0 && copied)
        std::rename(part, report);
}

} // namespace
