#pragma once
// UITempoTaps: the tempo a user taps. The last five tap times are kept; a pause of more
// than three seconds starts a new run, and from the fifth tap of a run on the tempo is
// taken from the last four intervals (their mean, whole microseconds rounded down).

#include <cstdint>

class UITempoTaps {
public:
    static constexpr int64_t kRunGap = 3000000;

    // One tap at now (microseconds); true with the tempo in beats per minute once the run
    // has five taps that span some time.
    bool Tap(int64_t now, double* tempo);
    int32_t Count() const { return count_; }

private:
    // Newest first.
    int64_t times_[5] = {};
    int32_t count_ = 0;
};
