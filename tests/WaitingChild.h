#pragma once

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// A child process that runs aSetUp (to act as another account, to hold a socket) and then waits until it is ended.
// The child's id, or -1 when the fork or aSetUp failed.
inline pid_t StartWaitingChild(const std::function<bool()>& aSetUp) {
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        if (!aSetUp())
            ::_exit(2);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
        ::pause();
        ::_exit(0);
    }
    // Without the parent's copy of the writing end, a child that failed ends the read.
    ::close(ready[1]);
    char signal = 0;
    const bool started = child > 0 && ::read(ready[0], &signal, 1) == 1;
    ::close(ready[0]);
    if (child > 0 && !started)
        ::waitpid(child, nullptr, 0);
    return started ? child : -1;
}

inline void EndWaitingChild(pid_t aChild) {
    if (aChild <= 0)
        return;
    ::kill(aChild, SIGKILL);
    ::waitpid(aChild, nullptr, 0);
}
