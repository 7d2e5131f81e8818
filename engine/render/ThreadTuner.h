#pragma once
// ThreadTuner: how many threads a sound's sub-blocks render on, found by measuring. The
// cost model (VoiceBatches) gives a cautious first count; from then on the tuner keeps the
// time per unit of work at the count in use and, now and then, tries a few batches one
// thread up or down. A count that proves faster is kept; a try that proves slower is
// repeated ever more rarely in that direction. So an idle machine gets every thread that
// pays, while on a busy one, where a thread stopped in the middle of its job holds up the
// whole batch, the count falls to what still pays, down to the render thread alone.
//
// Only the speed depends on it: the voices are summed in voice order whatever the count.
// Not thread-safe: one sound's renders (under its mutex) use it.

#include <cstdint>

class ThreadTuner {
public:
    static constexpr int32_t kMaxThreads = 64;
    // Batches between two tries in a direction at first and at most.
    static constexpr int32_t kFirstInterval = 32;
    static constexpr int32_t kLongestInterval = 2048;
    // Batches of a try; the first of them moves voices to other cores and is not counted.
    static constexpr int32_t kTryBatches = 6;

    // The count for the next batch, at least 1 and at most `most`: `cautious` (clamped)
    // until something was measured or after the work changed a lot, then the best found.
    int32_t Choose(int32_t cautious, int32_t most);
    // The batch that followed the last Choose: `threads` rendered `work` units in `nanos`.
    void Record(int32_t threads, int64_t work, int64_t nanos);

    // The count in use apart from tries; 0 before the first batch.
    int32_t Current() const { return current_; }

private:
    // Ends a try: keeps the tried count when it was clearly faster.
    void FinishTry();
    void Restart(int32_t cautious, int32_t most);

    int32_t current_ = 0;
    // Time per unit at the count in use (a running mean), and what it was when last
    // confirmed: a large change of it makes the tries come soon again.
    double perUnit_ = 0.0;
    double confirmedPerUnit_ = 0.0;
    // The work of a typical batch when the count was set.
    double work_ = 0.0;
    // The try under way: its count (0: none), batches left, the measured sum.
    int32_t trying_ = 0;
    int32_t tryLeft_ = 0;
    double trySum_ = 0.0;
    int32_t tryCounted_ = 0;
    // Batches until the next try up and down, and the intervals they restart from.
    int32_t untilUp_ = kFirstInterval;
    int32_t untilDown_ = kFirstInterval;
    int32_t upInterval_ = kFirstInterval;
    int32_t downInterval_ = kFirstInterval;
    bool lastTryUp_ = false;
};
