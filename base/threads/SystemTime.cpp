/*
 * Reads the microsecond clock, sleeps against it, and keeps a process-wide start for elapsed time
 * and a lock for calendar time.
 */
#include "base/threads/SystemTime.h"

#include <atomic>
#include <mutex>

#include "platform/Clock.h"

namespace {

// 0 = no start recorded; the clock itself is never 0.
std::atomic<int64_t> g_elapsed_start{0};

std::mutex g_local_time_lock;

}  // namespace

int64_t SystemTimeMicroseconds() {
    return platform::SystemMicroseconds();
}

int32_t SleepMicroseconds(int64_t us) {
    if (us >= 0) platform::SleepMilliseconds(us / 1000);
    return 0;
}

int32_t SleepUntilMicroseconds(int64_t time) {
    int64_t now = SystemTimeMicroseconds();
    // The division rounds down: a target 2500 us ahead asks for 2 ms.
    if (time > now) platform::SleepMilliseconds((time - now) / 1000);
    return 0;
}

double ElapsedSeconds() {
    int64_t now = SystemTimeMicroseconds();
    int64_t start = 0;
    // On failure the exchange loads the recorded start into start.
    if (g_elapsed_start.compare_exchange_strong(start, now)) return 0.0;
    return static_cast<double>(now - start) * 1e-6;
}

void ResetElapsedSeconds() {
    g_elapsed_start.store(0);
}

std::tm LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> hold(g_local_time_lock);
    // Copied under the lock, before another call can overwrite the shared result.
    const std::tm* local = std::localtime(&now);
    return local ? *local : std::tm{};
}
