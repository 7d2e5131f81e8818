/*
 * Checks a list of frequency and amplitude points that is read as a line through the points, with
 * the end amplitudes held outside them. The tests fill segments with Segment or MakeFlat, then
 * cover lookup, scaling, sorting, merging and the chunk form. Filling does not sort, so the merge
 * test calls Sort before it merges.
 */
#include "synth/partials/NoiseSegment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "tests/synth/ChunkRejection.h"

using namespace chunktest;

namespace {

// Adds the points in the order given, so a test can start from an unsorted list.
NoiseSegment Segment(std::vector<FreqAmpl> points) {
    NoiseSegment s;
    for (const FreqAmpl& p : points) s.points.AddItem(p);
    return s;
}

std::vector<float> Frequencies(const NoiseSegment& s) {
    std::vector<float> f;
    for (const FreqAmpl& p : s.points) f.push_back(p.frequency);
    return f;
}

TEST(NoiseSegment, Defaults) {
    NoiseSegment s;
    EXPECT_EQ(s.points.Count(), 0);
    EXPECT_EQ(s.partialCount, 100);
    EXPECT_FALSE(s.selected);
    EXPECT_EQ(s.GetFirstFrequency(), 0.0f);
    EXPECT_EQ(s.GetLastFrequency(), 0.0f);
    EXPECT_EQ(s.GetMaxAmplitude(), 0.0f);
    EXPECT_EQ(s.GetAmplitudeAt(100.0f), 0.0f);
}

TEST(NoiseSegment, MakeFlat) {
    NoiseSegment s;
    // Both ends are included, so the spacing is (200 - 100) / (3 - 1) = 50.
    s.MakeFlat(3, 100.0f, 200.0f, 0.5f);
    ASSERT_EQ(s.points.Count(), 3);
    EXPECT_EQ(Frequencies(s), (std::vector<float>{100, 150, 200}));
    for (const FreqAmpl& p : s.points) EXPECT_EQ(p.amplitude, 0.5f);
    // Fewer than two points would divide by zero: both ends are kept.
    s.MakeFlat(1, 10.0f, 20.0f, 1.0f);
    EXPECT_EQ(Frequencies(s), (std::vector<float>{10, 20}));
}

TEST(NoiseSegment, AmplitudeAt) {
    // 300 lies halfway from 0.9 to 0.1 and gives 0.5. At the doubled 200 the first point's 0.6
    // applies, and 0.9 only shapes what lies above it.
    NoiseSegment s = Segment({{100, 0.2f}, {200, 0.6f}, {200, 0.9f}, {400, 0.1f}});
    struct Case {
        float f, expected;
    };
    for (Case c : {Case{50, 0.2f}, Case{100, 0.2f}, Case{150, 0.4f}, Case{200, 0.6f},
                   Case{300, 0.5f}, Case{400, 0.1f}, Case{1000, 0.1f}}) {
        EXPECT_FLOAT_EQ(s.GetAmplitudeAt(c.f), c.expected) << c.f;
    }
    // Two points at the same frequency give the lower one's amplitude.
    NoiseSegment twin = Segment({{100, 0.3f}, {100, 0.8f}, {200, 0.8f}});
    EXPECT_EQ(twin.GetAmplitudeAt(100.0f), 0.3f);
}

TEST(NoiseSegment, PeakScaleSortMerge) {
    NoiseSegment s = Segment({{300, 0.5f}, {100, 0.25f}, {200, 0.75f}});
    EXPECT_EQ(s.GetMaxAmplitude(), 0.75f);
    s.ScaleAmplitudes(2.0f);
    EXPECT_EQ(s.GetMaxAmplitude(), 1.5f);
    s.Sort();
    EXPECT_EQ(Frequencies(s), (std::vector<float>{100, 200, 300}));
    // The amplitude moves with its frequency: 0.25 at 100, doubled by the scaling.
    EXPECT_EQ(s.points[0].amplitude, 0.5f);

    NoiseSegment negative = Segment({{1, -0.5f}, {2, -0.1f}});
    // The peak never falls below 0, even when all amplitudes are negative.
    EXPECT_EQ(negative.GetMaxAmplitude(), 0.0f);

    NoiseSegment other = Segment({{50, 1}, {150, 1}, {300, 1}, {350, 1}});
    // 150 lies inside the span of 100 to 300 and is dropped. The upper end itself is taken, so 300
    // appears twice.
    s.Merge(other);
    EXPECT_EQ(Frequencies(s), (std::vector<float>{50, 100, 200, 300, 300, 350}));

    // A segment without points spans 0 to 0: everything at or above 0 is taken.
    NoiseSegment empty;
    empty.Merge(other);
    EXPECT_EQ(Frequencies(empty), (std::vector<float>{50, 150, 300, 350}));
}

TEST(NoiseSegment, ChunkRoundTrip) {
    NoiseSegment s = Segment({{100, 0.2f}, {250, 0.7f}});
    s.partialCount = 37;
    s.selected = true;
    PBuffer w;
    s.Flatten(w);
    // 8 bytes of tag and version, 28 of fixed fields ending in the point count at offset 32, then
    // 8 per point from offset 36.
    ASSERT_EQ(w.position, 8 + 28 + 2 * 8);
    EXPECT_EQ(0, std::memcmp(w.data, "geSN", 4));

    NoiseSegment d;
    PBuffer r = Prefix(w, w.position);
    ASSERT_EQ(d.Unflatten(r), 0);
    EXPECT_EQ(r.position, w.position);
    EXPECT_EQ(d.partialCount, 37);
    EXPECT_TRUE(d.selected);
    ASSERT_EQ(d.points.Count(), 2);
    EXPECT_EQ(d.points[1].frequency, 250.0f);
    EXPECT_EQ(d.points[1].amplitude, 0.7f);
}

TEST(NoiseSegment, RejectedChunksLeaveTheSegmentAlone) {
    NoiseSegment s = Segment({{100, 0.2f}, {250, 0.7f}, {300, 0.1f}});
    PBuffer w;
    s.Flatten(w);

    NoiseSegment target = Segment({{1, 1}});
    target.partialCount = 5;
    auto unchanged = [&target] {
        return target.points.Count() == 1 && target.partialCount == 5 && !target.selected;
    };
    // Four points would need 32 bytes where 24 exist. Offset 48 is 36 + 8 + 4, the second point's
    // amplitude, so values are checked beyond the first point too.
    ExpectRejected(target, w, unchanged,
                   {{0, 0x4E536568, "tag"},
                    {4, 0, "version"},
                    {32, -2, "negative count"},
                    {32, 4, "count beyond the data"},
                    {32, 0x7FFFFFFF, "huge count"},
                    {36, 0x7FC00000, "frequency not a number"},
                    {48, 0x7F800000, "infinite amplitude"}});
}

}  // namespace
