/*
 * Keeps the smallest remaining time reported through DueIn and DueAt, and converts it to a wait
 * for SDL's event loop.
 */
#include "ui/core/platform/SDLWaitTimeout.h"

#include <algorithm>

void SDLWaitTimeout::DueIn(int64_t microseconds) {
    const int64_t remaining = std::max<int64_t>(microseconds, 0);
    nearest_ = nearest_ < 0 ? remaining : std::min(nearest_, remaining);
}

void SDLWaitTimeout::DueAt(int64_t due, int64_t now) {
    if (due >= 0) DueIn(due - now);
}

int SDLWaitTimeout::Milliseconds() const {
    if (nearest_ < 0) return limit_ < 0 ? -1 : limit_;
    // 1 to 1000 microseconds give 1, 1001 gives 2, and 0 stays 0.
    const int64_t milliseconds = (nearest_ + 999) / 1000;
    if (limit_ >= 0 && milliseconds > limit_) return limit_;
    // Far beyond any real due time; SDL takes an int.
    return static_cast<int>(std::min<int64_t>(milliseconds, 1 << 30));
}
