#pragma once
// What a piece of work adds to the resident high-water mark of a process, in MiB, for
// benchmarks that report memory beside time ("peak_MiB").

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

// What the work adds to the resident high-water mark of a process, in MiB: it runs in a
// child, whose mark is its own, against a child that does nothing. Memory this process
// freed but kept is given back first, or the child would reuse it unseen.
inline double PeakMiBOf(const std::function<void()>& work) {
    auto childPeakKiB = [](const std::function<void()>& run) -> long {
        malloc_trim(0);
        const pid_t pid = fork();
        if (pid == 0) {
            run();
            _exit(0);
        }
        int status = 0;
        rusage usage{};
        if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return 0;
        return usage.ru_maxrss;
    };
    const long idle = childPeakKiB([] {});
    return static_cast<double>(childPeakKiB(work) - idle) / 1024.0;
}
