#pragma once
// What a piece of work adds to the resident high-water mark of a process, in MiB, as the
// system counts it for the process: the work runs in a child, whose mark is its own,
// against a child that does nothing. For tests that bound what reading hostile input may
// cost (never by time), and for benchmarks that report memory beside time ("peak_MiB").

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// The work's own growth of the child's peak; -1 when no child could be run. Memory this
// process freed but kept is given back first, or the child would reuse it unseen.
inline double ChildPeakMiB(const std::function<void()>& work) {
    auto childPeakKiB = [](const std::function<void()>& run) -> long {
        malloc_trim(0);
        const pid_t pid = fork();
        if (pid == 0) {
            run();
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return -1;
        return usage.ru_maxrss;
    };
    const long idle = childPeakKiB([] {});
    const long busy = childPeakKiB(work);
    if (idle < 0 || busy < 0) return -1;
    return static_cast<double>(busy - idle) / 1024.0;
}
