/*
 * Provides a steady wall-clock reading and a sleep that outlasts signals.
 */
#include "platform/Clock.h"

#include <errno.h>
#include <sched.h>
#include <time.h>

namespace platform {

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDifferenceSeconds = 11644473600;

int64_t ReadMicroseconds(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}

// Members initialize in order, so the two clocks are read back to back and describe nearly the
// same moment.
struct ClockAnchor {
    int64_t wall = (ReadMicroseconds(CLOCK_REALTIME) + kEpochDifferenceSeconds * 1000000);
    int64_t monotonic = ReadMicroseconds(CLOCK_MONOTONIC);
};

}  // namespace

int64_t SystemMicroseconds() {
    static const ClockAnchor anchor;
    return anchor.wall + (ReadMicroseconds(CLOCK_MONOTONIC) - anchor.monotonic);
}

void SleepMilliseconds(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
    // An interrupted nanosleep leaves the remaining time in left, so the loop sleeps only the
    // rest.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

}  // namespace platform
