#include "ui/controls/selectors/UITempoTaps.h"

bool UITempoTaps::Tap(int64_t now, double* tempo) {
    if (now - times_[0] > kRunGap) count_ = 0;
    for (int i = 4; i > 0; --i) times_[i] = times_[i - 1];
    times_[0] = now;
    if (count_ < 1000000) ++count_;  // a long run counts no further
    if (count_ < 5) return false;
    const int64_t interval = (now - times_[4]) >> 2;
    // Taps at one instant (or a clock that went back) give no tempo.
    if (interval <= 0) return false;
    *tempo = 60000000.0 / static_cast<double>(interval);
    return true;
}
