/*
 * Works out when the next write is due from the frames already written; Start comes first, then
 * WaitBefore and Wrote alternate.
 */
#include "platform/ClocklessPacer.h"

#include <algorithm>

namespace platform {

void ClocklessPacer::Start(int rate, int64_t leadFrames) {
    rate_ = std::max(rate, 1);
    lead_ = std::max<int64_t>(leadFrames, 0);
    origin_ = -1;
    frames_ = 0;
}

int64_t ClocklessPacer::WaitBefore(int64_t nowMicroseconds) const {
    if (origin_ < 0 || frames_ <= lead_) return 0;
    // In whole microseconds, rounded up, so that a period is never written early.
    const int64_t ahead = frames_ - lead_;
    // At 48000 frames per second, 1000 frames ahead take 20834 microseconds. Splitting off whole
    // seconds keeps the products small.
    const int64_t due =
        origin_ + (ahead / rate_) * 1000000 + ((ahead % rate_) * 1000000 + rate_ - 1) / rate_;
    return std::max<int64_t>(due - nowMicroseconds, 0);
}

void ClocklessPacer::Wrote(int64_t frames, int64_t nowMicroseconds) {
    if (origin_ < 0) {
        origin_ = nowMicroseconds;
        frames_ = 0;
    }
    frames_ += frames;
}

}  // namespace platform
