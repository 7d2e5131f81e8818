// The pacing of outputs without a clock of their own, driven by a fake clock: a writer
// that renders for some time per period and waits as long as the pacer says.

#include "platform/ClocklessPacer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

struct WriterRun {
    int64_t endMicroseconds = 0;  // when the last period was written
    int64_t mostAhead = 0;        // frames written beyond real time at any write
};

// Writes `periods` periods; each takes `work` microseconds to produce (the render), and
// a wait overshoots by `late` microseconds (a sleeping thread wakes late).
WriterRun Drive(platform::ClocklessPacer& pacer, int rate, int period, int periods, int64_t work,
                int64_t late) {
    WriterRun run;
    int64_t now = 1000;  // any origin
    int64_t start = -1;
    int64_t written = 0;
    for (int i = 0; i < periods; ++i) {
        int64_t wait = pacer.WaitBefore(now);
        if (wait > 0) now += wait + late;
        now += work;
        if (start < 0) start = now;
        pacer.Wrote(period, now);
        written += period;
        const int64_t played = (now - start) * rate / 1000000;
        run.mostAhead = std::max(run.mostAhead, written - played);
        run.endMicroseconds = now - start;
    }
    return run;
}

TEST(ClocklessPacer, KeepsRealTimeFromTheFirstPeriodWithoutDrift) {
    const struct {
        int rate;
        int period;
        int64_t lead;
        int64_t work;
        int64_t late;
    } cases[] = {
        {48000, 480, 1920, 0, 0},      // ideal writer
        {48000, 480, 1920, 800, 0},    // rendering takes 8 % of a period
        {48000, 480, 1920, 800, 900},  // and every sleep wakes 0.9 ms late
        {44100, 441, 0, 50, 300},      // no lead: every period on its time
        {96000, 64, 256, 10, 70},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        platform::ClocklessPacer pacer;
        pacer.Start(c.rate, c.lead);
        const int periods = c.rate / c.period * 30;  // thirty seconds of sound
        WriterRun run = Drive(pacer, c.rate, c.period, periods, c.work, c.late);
        // The whole ran in real time: the frames after the lead, within one period's time
        // and one late wake-up.
        const int64_t frames = int64_t{periods} * c.period;
        const int64_t expected = (frames - c.period - c.lead) * 1000000 / c.rate;
        EXPECT_GE(run.endMicroseconds, expected - 1);
        EXPECT_LE(run.endMicroseconds,
                  expected + int64_t{c.period} * 1000000 / c.rate + c.work + c.late + 1);
        // Never further ahead than a device's buffer would be (plus the period in hand).
        EXPECT_LE(run.mostAhead, c.lead + c.period + 1);
    }
}

TEST(ClocklessPacer, AnOutputThatWaitsKeepsItsOwnTime) {
    platform::ClocklessPacer pacer;
    pacer.Start(48000, 960);
    int64_t now = 0;
    for (int i = 0; i < 4; ++i) pacer.Wrote(480, now);
    EXPECT_EQ(pacer.WaitBefore(now), 20000);  // 1920 written, 960 of them ahead: 20 ms
    pacer.OutputWaited();
    EXPECT_EQ(pacer.WaitBefore(now), 0);
    pacer.Wrote(480, now);
    EXPECT_EQ(pacer.WaitBefore(now), 0);  // within the lead again
    // Starting again forgets what was written.
    pacer.Start(48000, 0);
    EXPECT_EQ(pacer.WaitBefore(now), 0);
    pacer.Wrote(48, now);
    EXPECT_EQ(pacer.WaitBefore(now), 1000);
    EXPECT_EQ(pacer.WaitBefore(now + 999), 1);
    EXPECT_EQ(pacer.WaitBefore(now + 5000), 0);
}

}  // namespace
