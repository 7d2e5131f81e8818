#pragma once
// Paces the writes to an output without a clock of its own (a null or file sink), which
// takes whatever is written at once. Each period is due at an absolute time: when the
// first one went out plus the frames written before it, at the stream's rate, less a lead
// of frames that the output may run ahead (what a device's buffer would hold). Waits thus
// never add up to a drift, and the output never asks for more than a device would. An
// output that makes the writer wait has a clock: each such wait starts the count afresh.
// Pure arithmetic on the times it is given, so that tests can drive it with a fake clock.

#include <cstdint>

namespace platform {

class ClocklessPacer {
public:
    // rate in frames per second (at least 1); lead in frames (at least 0).
    void Start(int rate, int64_t leadFrames);
    // Microseconds from now (monotonic) until the next frames may be written; 0 when due.
    int64_t WaitBefore(int64_t nowMicroseconds) const;
    // Frames handed to the output at now; the first write sets the origin.
    void Wrote(int64_t frames, int64_t nowMicroseconds);
    // The output made the writer wait: it keeps its own time.
    void OutputWaited() { origin_ = -1; }

private:
    int64_t rate_ = 48000;
    int64_t lead_ = 0;
    int64_t origin_ = -1;  // microseconds of the first write since the last restart
    int64_t frames_ = 0;   // frames written since then
};

}  // namespace platform
