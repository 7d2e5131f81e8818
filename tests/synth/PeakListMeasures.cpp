/*
 * Checks measures taken over spectral peaks: how many fit a harmonic series, which peak or frame
 * is loudest, and how amplitudes and energies add up. Two builders turn short literals into a
 * frame or a peak list, which the tests pass straight to the measures. The values are small enough
 * to work out each result by hand.
 */
#include "synth/analysis/PeakListMeasures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

time_frame Frame(const std::vector<freq_ampl_phase>& peaks) {
    time_frame frame;
    for (const freq_ampl_phase& p : peaks) frame.peaks.AddItem(p);
    return frame;
}

// The other three fields are the same in each peak, so only the frequencies can tell two lists
// apart.
PeakList List(const std::vector<float>& frequencies) {
    PeakList list;
    for (float f : frequencies) list.peaks.AddItem({f, 1.0f, 0.0f, 0.0f});
    return list;
}

}  // namespace

TEST(PeakListMeasures, HarmonicCounts) {
    struct Case {
        const char* name;
        std::vector<float> peaks;
        float f;
        float t;
        int32_t count;
    };
    // The tolerance t is a distance from a multiple of f: 199.2 is 0.8 from 200 and counts at t =
    // 1, while 350 is 50 from either neighbour. In the last case, walking the multiples one by one
    // up to 2000 would take about 2e9 steps.
    const Case cases[] = {
        {"exact series", {100, 200, 300, 400}, 100, 1, 4},
        {"within the tolerance", {100.5f, 199.2f, 350}, 100, 1, 2},
        {"below the frequency", {40, 100}, 100, 1, 1},
        {"just under the frequency", {99.5f}, 100, 1, 1},
        {"no frequency", {100, 200}, 0, 1, 0},
        {"a tiny frequency finishes at once", {1000, 2000}, 1e-6f, 1e-9f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CountHarmonics(List(c.peaks), c.f, c.t), c.count);
    }
}

TEST(PeakListMeasures, MostHarmonicsAndTheirIndices) {
    PeakList series = List({310, 100, 200, 300, 400, 555});
    EXPECT_EQ(FindMostHarmonics(series, 1.0f, 2), 100.0f);
    EXPECT_EQ(FindMostHarmonics(series, 1.0f, 6), 0.0f);
    EXPECT_EQ(FindMostHarmonics(series), 100.0f);  // four harmonics: more than three
    // Indices are positions in the unsorted list: 310 at position 0 is passed over, so the series
    // starts at 1.
    TArray<int32_t> indices = HarmonicIndices(series);
    ASSERT_EQ(indices.Count(), 4);
    EXPECT_EQ(indices[0], 1);
    EXPECT_EQ(indices[3], 4);

    PeakList sparse = List({100, 200, 300});
    EXPECT_EQ(FindMostHarmonics(sparse), 0.0f);
    EXPECT_EQ(HarmonicIndices(sparse).Count(), 0);
    EXPECT_EQ(FindMostHarmonics(PeakList()), 0.0f);
}

TEST(PeakListMeasures, SumsAndTests) {
    time_frame frame = Frame({{100, 0.5f, 0}, {201, 0.25f, 0}, {300.5f, 0.125f, 0}, {50, 1, 0}});
    int32_t count = 0;
    float sum = 0.0f;
    HarmonicSum(frame, 100.0f, &count, &sum);
    EXPECT_EQ(count, 3);  // 201 / 100 and 300.5 / 100 lie within 0.02 of a whole number
    EXPECT_FLOAT_EQ(sum, 0.875f);
    HarmonicSum(frame, 0.0f, &count, &sum);
    EXPECT_EQ(count, 0);

    EXPECT_EQ(LoudestPeak(frame), 3);
    EXPECT_EQ(LoudestPeak(time_frame()), -1);
    EXPECT_FLOAT_EQ(AmplitudeSum(frame), 1.875f);
    EXPECT_FLOAT_EQ(PeakEnergy(frame), 0.25f + 0.0625f + 0.015625f + 1.0f);
    // The second frame's energy over the first's, 1 / 4; a first frame without energy gives 0
    // instead of a division by zero.
    EXPECT_FLOAT_EQ(EnergyRatio(Frame({{1, 2, 0}}), Frame({{1, 1, 0}})), 0.25f);
    EXPECT_EQ(EnergyRatio(time_frame(), frame), 0.0f);

    ScaleFrequencies(frame, 50.0f);
    EXPECT_FLOAT_EQ(frame.peaks[0].frequency, 2.0f);
    ScaleFrequencies(frame, 0.0f);
    EXPECT_FLOAT_EQ(frame.peaks[0].frequency, 2.0f);

    EXPECT_TRUE(IsNearMultiple(100, 299, 0.02f));
    EXPECT_FALSE(IsNearMultiple(100, 250, 0.02f));
    EXPECT_FALSE(IsNearMultiple(300, 100, 0.02f));
    EXPECT_FALSE(IsNearMultiple(0, 100, 0.02f));
    EXPECT_TRUE(IsClose(1.0f, 1.5f, 0.5f));
    EXPECT_FALSE(IsClose(1.0f, 1.6f, 0.5f));
}

TEST(PeakListMeasures, LoudestAndFullestFrames) {
    TArray<time_frame> frames;
    EXPECT_EQ(LoudestFrame(frames), -1);
    EXPECT_EQ(FullestFrame(frames), -1);
    frames.AddItem(Frame({{1, 0.5f, 0}, {2, 0.5f, 0}, {3, 0.1f, 0}}));
    frames.AddItem(Frame({{1, 2.0f, 0}}));
    frames.AddItem(Frame({{1, 0.1f, 0}, {2, 0.1f, 0}, {3, 0.1f, 0}}));
    frames.AddItem(Frame({{1, 2.0f, 0}}));
    // On a tie the first frame wins: frames 1 and 3 are equally loud, frames 0 and 2 equally full.
    EXPECT_EQ(LoudestFrame(frames), 1);
    EXPECT_EQ(FullestFrame(frames), 0);
}
