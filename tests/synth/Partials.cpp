/*
 * Exercises a set of partials from construction to storage: adding and merging, sorting, copying,
 * targets, phase increments, waveform series, noise segments and the binary chunk. Tests build a
 * set with Fill or a generator, change it, and read the result back as plain triples through
 * PartialsOf. For storage, Flattened and Load carry a set through bytes, while WriteHeader starts
 * chunks made by hand. Refused chunks must return -1, and where the tests look at the partials
 * afterwards, the set still has those it had before.
 */
#include "synth/partials/Partials.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "synth/partials/PartialList.h"

namespace {

// Compares exactly, without tolerance, so expected values are written as the same float
// expressions that the set should hold. The phase is in cycles from 0 up to but not including 1.
struct Partial {
    float frequency, amplitude, phase;
    bool operator==(const Partial&) const = default;
};

// Goes by the count, so records and lanes that the set keeps beyond it stay out of the comparison.
std::vector<Partial> PartialsOf(const Partials& set) {
    std::vector<Partial> out;
    for (int32_t i = 0; i < set.count; ++i) {
        out.push_back({set.FieldOf(i, Partials::kFrequency), set.FieldOf(i, Partials::kAmplitude),
                       set.FieldOf(i, Partials::kPhase)});
    }
    return out;
}

std::vector<float> Frequencies(const Partials& set) {
    std::vector<float> out;
    for (int32_t i = 0; i < set.count; ++i) out.push_back(set.FieldOf(i, Partials::kFrequency));
    return out;
}

// A set with the given partials and nothing else.
void Fill(Partials& set, const std::vector<Partial>& partials) {
    // A new set already holds 100 harmonics, which would otherwise come before the given ones.
    set.Clear();
    for (const Partial& p : partials) set.AddPartial(p.frequency, p.amplitude, p.phase);
}

// The result is a bare pointer. The tests hand it to AddNoiseSegment and do not delete it
// afterwards; the one segment that is just flattened is held by a unique_ptr instead.
NoiseSegment* Segment(std::vector<FreqAmpl> points, int32_t partialCount = 100) {
    auto* s = new NoiseSegment();
    for (const FreqAmpl& p : points) s->points.AddItem(p);
    s->partialCount = partialCount;
    return s;
}

// The written bytes of a flattened set.
std::vector<uint8_t> Flattened(const Partials& set) {
    PBuffer buffer;
    set.Flatten(buffer);
    // After writing, the position is the number of bytes written, which may be less than the
    // buffer has allocated.
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

// Reads a set from exactly these bytes.
int32_t Load(Partials& set, const std::vector<uint8_t>& bytes) {
    PBuffer buffer;
    buffer.Borrow(bytes.data(), static_cast<int32_t>(bytes.size()));
    // Passes on the reader's status: 0 for a chunk it accepted, -1 for one it refused.
    return set.Unflatten(buffer);
}

std::vector<uint8_t> Bytes(const PBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data, buffer.data + buffer.position);
}

// The fixed part of a 'Part' chunk: tag ... reserved floats, for hand-made chunks.
void WriteHeader(PBuffer& b, int32_t version, int32_t kind, float scale, int32_t noiseMode = 0) {
    // Byte offsets that later tests patch follow from this order: tag at 0, version at 4, kind at
    // 8, scale at 12, the two generator words at 16 and 24, and the density at 36.
    b.WriteInt32(static_cast<int32_t>(Partials::kChunkTag)).WriteInt32(version);
    b.WriteInt32(kind).WriteFloat(scale);
    b.WriteUInt64(0x1234).WriteUInt64(0x5678).WriteInt32(1).WriteFloat(50.0f);
    // Version 2 adds the fields from byte 40 to byte 71, starting with the timeline position. A
    // version 1 chunk goes on with the segment count at byte 40.
    if (version == 2) {
        b.WriteFloat(0.25f).WriteInt32(1).WriteInt32(noiseMode);
        b.WriteInt32(0).WriteInt32(0).WriteFloat(0.0f).WriteFloat(0.0f).WriteFloat(0.0f);
    }
}

TEST(PartialsTest, NewSetIsASineOfOneHundredHarmonics) {
    Partials set;
    ASSERT_EQ(set.count, 100);
    EXPECT_EQ(set.records.Count(), 100);
    for (int32_t i = 0; i < 100; ++i) {
        EXPECT_EQ(set.FieldOf(i, Partials::kFrequency), i + 1.0f);
        EXPECT_EQ(set.FieldOf(i, Partials::kAmplitude), i == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(set.FieldOf(i, Partials::kPhase), 0.0f);
    }
    EXPECT_EQ(set.outputGain, 1.0f);
    EXPECT_EQ(set.harmonicMode, 1);
    EXPECT_EQ(set.frequencyScale, 1.0f);
    EXPECT_FALSE(set.fixedScale);
    // Pins the starting state of the generator that noise partials are drawn from.
    EXPECT_EQ(set.generator.s0, 0x1969feb6969feb24ull);
    EXPECT_EQ(set.generator.s1, 0x000babe2001dec17ull);
    EXPECT_EQ(set.blocks.Count(), Partials::kBlockGrowFloats);
}

TEST(PartialsTest, FieldLayoutIsBlocksOfEight) {
    EXPECT_EQ(Partials::FieldIndex(0, Partials::kPhase), 0);
    EXPECT_EQ(Partials::FieldIndex(7, Partials::kAmplitude), 15);
    // Partial 9 is lane 1 of block 1. A block is 64 floats, eight fields with eight lanes each,
    // and this field is the last row, which starts at 56.
    EXPECT_EQ(Partials::FieldIndex(9, Partials::kTargetFrequency), 64 + 56 + 1);
}

TEST(PartialsTest, AddPartialAppendsOrUpdates) {
    Partials set;
    Fill(set, {{1, 0.5f, 0.1f}, {2, 0.5f, 0.2f}});
    set.FieldOf(1, Partials::kIncrement) = 99.0f;
    set.FieldOf(1, Partials::kTargetAmplitude) = 0.9f;
    // The last argument picks an existing partial to overwrite, and without it the call appends.
    // The fourth and fifth set the generated and selected marks. The increment goes back to 0
    // because it belonged to the old frequency.
    set.AddPartial(2.0f, 0.25f, 0.3f, 1, true, 1);
    EXPECT_EQ(set.count, 2);
    EXPECT_EQ(PartialsOf(set)[1], (Partial{2, 0.25f, 0.3f}));
    EXPECT_EQ(set.FieldOf(1, Partials::kIncrement), 0.0f);
    EXPECT_EQ(set.FieldOf(1, Partials::kTargetAmplitude), 0.9f);  // targets untouched
    EXPECT_EQ(set.records[1].generated, 1);
    EXPECT_EQ(set.records[1].selected, 1);

    // Phases are wrapped into one cycle: -0.25 becomes 0.75 and -12345.5 becomes 0.5. The tiny
    // negative phase below would become 1 after rounding, which is outside the range, so it has to
    // end as 0.
    set.AddPartial(3.0f, 0.1f, -0.25f);
    EXPECT_EQ(set.count, 3);
    EXPECT_EQ(set.FieldOf(2, Partials::kPhase), 0.75f);
    set.AddPartial(4.0f, 0.1f, -1e-9f);  // rounds to a whole cycle
    EXPECT_EQ(set.FieldOf(3, Partials::kPhase), 0.0f);
    set.AddPartial(5.0f, 0.1f, -12345.5f);
    EXPECT_EQ(set.FieldOf(4, Partials::kPhase), 0.5f);
}

TEST(PartialsTest, BlockDataGrowsInStepsAndKeepsWholeBlocks) {
    Partials set;
    set.Clear();
    const int32_t before = set.blocks.Count();
    // 1024 partials are 128 blocks of eight, or 8192 floats, and fill the store exactly. The next
    // one needs block 129 and causes a whole growth step, while the records grow one at a time.
    for (int32_t i = 0; i < 1024; ++i) set.AddPartial(i + 1.0f, 0.0f, 0.0f);
    EXPECT_EQ(set.blocks.Count(), before);
    set.AddPartial(2000.0f, 0.0f, 0.0f);
    EXPECT_EQ(set.blocks.Count(), before + Partials::kBlockGrowFloats);
    EXPECT_EQ(set.records.Count(), 1025);
}

TEST(PartialsTest, AddOrAccumulateKeepsTheSignInThePhase) {
    struct Case {
        std::vector<Partial> before;
        float frequency, amplitude, phase;
        std::vector<Partial> after;
    };
    // A phase of 0.5 stands for a minus sign. In the first case 0.25 - 0.375 = -0.125, which is
    // stored as 0.125 with phase 0.5. The amplitudes are multiples of 1/8, so the sums are exact
    // and can be compared with ==.
    const Case cases[] = {
        {{{3, 0.25f, 0}}, 3, -0.375f, 0, {{3, 0.125f, 0.5f}}},
        {{}, 3, -0.375f, 0, {{3, 0.375f, 0.5f}}},
        {{{3, 0.25f, 0.5f}}, 3, 0.375f, 0.5f, {{3, 0.625f, 0.5f}}},  // -0.25 - 0.375
        {{{3, 0.25f, 0.5f}}, 3, 0.5f, 0, {{3, 0.25f, 0}}},           // -0.25 + 0.5
        {{{1, 1, 0}}, 3, 0.375f, 0, {{1, 1, 0}, {3, 0.375f, 0}}},
    };
    for (const Case& c : cases) {
        Partials set;
        Fill(set, c.before);
        set.AddOrAccumulate(c.frequency, c.amplitude, c.phase);
        EXPECT_EQ(PartialsOf(set), c.after);
    }
}

TEST(PartialsTest, ListsInAndOut) {
    Partials set;
    TArray<freq_ampl_phase> list;
    list.AddItem({300, 0.3f, 0});
    list.AddItem({100, 0.1f, 0.5f});
    // Frequencies are divided by the second argument and the result is sorted: 300 and 100 over
    // 100 become 3 and 1.
    set.SetFromList(list, 100.0f);
    EXPECT_EQ(PartialsOf(set), (std::vector<Partial>{{1, 0.1f, 0.5f}, {3, 0.3f, 0}}));

    TArray<freq_ampl> peaks;
    // The amplitude field counts here and the level of -6 does not; the fourth value is the phase.
    // Frequencies stay in Hz.
    peaks.AddItem({440, 0.5f, -6.0f, 0.25f});
    peaks.AddItem({220, 1.0f, 0.0f, 0.0f});
    set.SetFromAnalysisPeaks(peaks);
    EXPECT_EQ(PartialsOf(set), (std::vector<Partial>{{220, 1, 0}, {440, 0.5f, 0.25f}}));

    TArray<freq_ampl_phase> extra;
    extra.AddItem({330, 0.2f, 0});
    // The second argument marks the added partials as selected, which is how the query below finds
    // 330 and nothing else. The list is sorted in among the existing partials.
    set.AddPartialList(extra, 1);
    EXPECT_EQ(Frequencies(set), (std::vector<float>{220, 330, 440}));
    EXPECT_EQ(set.FindPartialByFrequency(330), 1);
    EXPECT_EQ(set.FindPartialByFrequency(331), -1);

    TArray<freq_ampl_phase> selected;
    // Passing true also clears the marks of what it returns, so the second query comes back empty.
    set.GetSelectedPartials(selected, true);
    ASSERT_EQ(selected.Count(), 1);
    EXPECT_EQ(selected[0].frequency, 330.0f);
    EXPECT_EQ(set.records[1].selected, 0);
    selected.FreeAll();
    set.GetSelectedPartials(selected, false);
    EXPECT_EQ(selected.Count(), 0);
}

TEST(PartialsTest, ClearUnusedTailZeroesTheLanesBeyondTheCount) {
    Partials set;
    set.SetPartialCount(16);
    for (int32_t i = 0; i < 16; ++i) {
        for (int32_t f = 0; f < Partials::kFieldCount; ++f) set.FieldOf(i, f) = 1.0f + f;
    }
    // Setting the count directly leaves old values in lanes 13 to 15 of the second block. Code
    // that works on whole blocks would pick them up, hence the clearing.
    set.count = 13;
    set.ClearUnusedTail(false);  // the count changed: clears
    for (int32_t l = 8; l < 16; ++l) {
        for (int32_t f = 0; f < Partials::kFieldCount; ++f) {
            EXPECT_EQ(set.FieldOf(l, f), l < 13 ? 1.0f + f : 0.0f) << l << " " << f;
        }
    }
    // Writes into an unused lane to show when clearing is skipped: an unchanged count is taken as
    // already cleared unless the argument forces the work.
    set.FieldOf(14, Partials::kAmplitude) = 5.0f;
    set.ClearUnusedTail(false);  // same count: left alone
    EXPECT_EQ(set.FieldOf(14, Partials::kAmplitude), 5.0f);
    set.ClearUnusedTail(true);
    EXPECT_EQ(set.FieldOf(14, Partials::kAmplitude), 0.0f);
}

TEST(PartialsTest, SetPartialCountReusesRecordsOrStartsOver) {
    Partials set;
    set.Clear();
    set.SetPartialCount(20);
    EXPECT_EQ(set.count, 20);
    EXPECT_EQ(set.records.Count(), 20);
    EXPECT_EQ(set.outputGain, 0.0f);  // cleared
    set.FieldOf(3, Partials::kFrequency) = 7.0f;
    // Shrinking touches neither the values nor the records. Going to 21 exceeds the 20 records at
    // hand, and then the set starts over with zeros, so values that are still needed have to be
    // saved before growing.
    set.SetPartialCount(10);
    EXPECT_EQ(set.count, 10);
    EXPECT_EQ(set.records.Count(), 20);
    EXPECT_EQ(set.FieldOf(3, Partials::kFrequency), 7.0f);
    set.SetPartialCount(21);
    EXPECT_EQ(set.FieldOf(3, Partials::kFrequency), 0.0f);
    EXPECT_EQ(set.records.Count(), 21);
}

TEST(PartialsTest, MergeDuplicateFrequencies) {
    Partials set;
    Fill(set, {{1, 0.1f, 0}, {1, 0.2f, 0}, {1, 0.3f, 0}, {2, 0.4f, 0}, {0, 0.1f, 0}, {0, 0.1f, 0}});
    set.MergeDuplicateFrequencies();
    ASSERT_EQ(set.count, 4);
    // The three partials at 1 become one with 0.1 + 0.2 + 0.3 = 0.6. Frequency 0 is exempt, so
    // both partials there remain and six become four.
    EXPECT_EQ(Frequencies(set), (std::vector<float>{1, 2, 0, 0}));
    EXPECT_FLOAT_EQ(set.FieldOf(0, Partials::kAmplitude), 0.6f);
    EXPECT_EQ(set.records.Count(), 4);
    for (int32_t f = 0; f < Partials::kFieldCount; ++f) {
        EXPECT_EQ(set.FieldOf(4, f), 0.0f);  // the freed lane is cleared
    }
}

TEST(PartialsTest, SortByFrequencyMovesEveryFieldAndRecord) {
    Partials set;
    Fill(set, {{3, 0.3f, 0}, {1, 0.1f, 0}, {2, 0.2f, 0}});
    set.FieldOf(0, Partials::kTargetAmplitude) = 3.0f;
    set.FieldOf(0, Partials::kIncrement) = 20000.0f;  // a whole table or more: dropped
    set.records[0].selected = 1;
    set.SortByFrequency();
    EXPECT_EQ(PartialsOf(set), (std::vector<Partial>{{1, 0.1f, 0}, {2, 0.2f, 0}, {3, 0.3f, 0}}));
    EXPECT_EQ(set.FieldOf(2, Partials::kTargetAmplitude), 3.0f);
    // The partial moved from position 0 to 2. An increment of 16384 is one full wave table per
    // sample, and 20000 is beyond that.
    EXPECT_EQ(set.FieldOf(2, Partials::kIncrement), 0.0f);
    EXPECT_EQ(set.records[2].selected, 1);
    EXPECT_EQ(set.records[0].selected, 0);
}

// Large sets are sorted by a faster path when all frequencies differ; it must give what
// the selection sort gives, including which partials count as moved.
TEST(PartialsTest, SortingLargeSetsMatchesTheSelectionSort) {
    for (bool duplicates : {false, true}) {
        Partials set;
        set.Clear();
        const int32_t n = 300;
        for (int32_t i = 0; i < n; ++i) {
            // 7919 shares no factor with 300, so the products modulo 300 hit each key once.
            int32_t key = (i * 7919) % n;  // a permutation of 0 .. n - 1
            float f = duplicates ? static_cast<float>(key / 2) : static_cast<float>(key);
            // The amplitude carries the original position through the sort, and the first slot of
            // the record does the same. Comparing the two shows that fields and records moved
            // together.
            set.AddPartial(f, static_cast<float>(i), 0.0f);
            set.FieldOf(i, Partials::kIncrement) = 20000.0f;
            set.records[i].slots[0] = static_cast<float>(i);
        }
        set.FieldOf(0, Partials::kIncrement) = 16384.0f;  // key 0: stays in place
        set.SortByFrequency();
        for (int32_t i = 0; i < n; ++i) {
            float f = set.FieldOf(i, Partials::kFrequency);
            EXPECT_EQ(f, duplicates ? static_cast<float>(i / 2) : static_cast<float>(i));
            auto original = static_cast<int32_t>(set.FieldOf(i, Partials::kAmplitude));
            EXPECT_EQ(set.records[i].slots[0], static_cast<float>(original));
            float unmoved = i == 0 ? 16384.0f : 20000.0f;
            // A partial that stayed where it was keeps even an oversized increment. Without
            // duplicates these are positions 0 and 150, since 150 * 7919 % 300 is 150 again.
            EXPECT_EQ(set.FieldOf(i, Partials::kIncrement), original == i ? unmoved : 0.0f) << i;
        }
    }
}

TEST(PartialsTest, RemoveNegativePartialsCatchesHalfCyclePhases) {
    Partials set;
    Fill(set, {{1, 0.5f, 0.5f}, {2, 0.5f, 0.75f}, {3, 0.5f, 0}});
    set.RemoveNegativePartials();
    // A phase of exactly 0.5 marks a negative partial. Its amplitude and phase go to 0, but it
    // keeps its place and frequency, so the count stays at 3. The phase of 0.75 is left alone.
    EXPECT_EQ(PartialsOf(set), (std::vector<Partial>{{1, 0, 0}, {2, 0.5f, 0.75f}, {3, 0.5f, 0}}));
}

TEST(PartialsTest, CopyToCutsAtTheNyquistFrequency) {
    Partials source;
    source.MakeSawUp(40);
    for (int32_t i = 0; i < 40; ++i) source.FieldOf(i, Partials::kPhase) = 0.25f;
    source.FieldOf(30, Partials::kTargetAmplitude) = 0.5f;

    Partials cut;
    // In harmonic mode a partial counts with its number times the base frequency: 22 * 1000 Hz
    // lies below the limit of 22050 and 23 * 1000 Hz does not.
    source.CopyTo(cut, 22050, 1000.0f, false);
    EXPECT_EQ(cut.count, 22);
    EXPECT_EQ(cut.records.Count(), 40);  // records beyond the cut are kept
    EXPECT_EQ(cut.FieldOf(30, Partials::kTargetAmplitude), 0.5f);
    EXPECT_EQ(cut.FieldOf(0, Partials::kPhase), 0.25f);
    EXPECT_FALSE(cut.phasesInTableUnits);

    Partials converted;
    source.CopyTo(converted, 22050, 1000.0f, true);
    EXPECT_EQ(converted.count, 22);
    EXPECT_TRUE(converted.phasesInTableUnits);
    // A quarter of a cycle in a table of 16384 entries is 4096.
    EXPECT_EQ(converted.FieldOf(21, Partials::kPhase), 4096.0f);
    EXPECT_EQ(converted.outputGain, source.outputGain);

    Partials whole;
    // A limit of 0 switches the cut off.
    source.CopyTo(whole, 0, 0.0f, true);
    EXPECT_EQ(whole.count, 40);
    EXPECT_EQ(whole.FieldOf(39, Partials::kPhase), 4096.0f);
    // Copies the set onto itself. The phasesInTableUnits mark keeps the phases from being
    // multiplied by the table size a second time.
    whole.CopyTo(whole, 0, 0.0f, true);  // already in table units
    EXPECT_EQ(whole.FieldOf(39, Partials::kPhase), 4096.0f);

    source.harmonicMode = 0;  // Hz: the base frequency plays no part
    source.CopyTo(cut, 30, 1000.0f, false);
    // The frequencies 1, 2, 3 and so on now count as Hz. Partial 30 lies exactly on the limit and
    // is dropped, which leaves 29.
    EXPECT_EQ(cut.count, 29);
}

TEST(PartialsTest, CopyToReusesStorageThatIsLargeEnough) {
    Partials source, destination;
    source.CopyTo(destination, 0, 0.0f, true);
    // The address of the store tells whether the second copy allocated again.
    const float* storage = destination.BlockData();
    source.CopyTo(destination, 0, 0.0f, true);
    EXPECT_EQ(destination.BlockData(), storage);
}

TEST(PartialsTest, CopyDataKeepsOrReplacesTheDestinationsPartials) {
    Partials source;
    Fill(source, {{1, 0.5f, 0.25f}, {2, 0.5f, 0.25f}});
    source.FieldOf(0, Partials::kTargetAmplitude) = 0.7f;
    source.FieldOf(0, Partials::kIncrement) = 11.0f;
    source.records[0].slots[3] = 9.0f;
    source.outputGain = 0.3f;

    Partials same;
    Fill(same, {{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}});
    // With equal counts, frequencies, amplitudes and phases of the destination stay, and just the
    // moving values such as targets, increments and the gain arrive.
    source.CopyDataTo(same);
    EXPECT_EQ(PartialsOf(same), (std::vector<Partial>{{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}}));
    EXPECT_EQ(same.FieldOf(0, Partials::kTargetAmplitude), 0.7f);
    EXPECT_EQ(same.FieldOf(0, Partials::kIncrement), 11.0f);
    EXPECT_EQ(same.outputGain, 0.3f);

    Partials other;  // 100 partials: takes everything, the slots with their registrations
    // Its address merely serves as a key for the registration entries.
    int processor = 0;
    other.slotRegistrations.AddItem({&processor, 0, 5});
    source.slotRegistrations.AddItem({&processor, 1, 3});
    source.CopyDataTo(other);
    EXPECT_EQ(PartialsOf(other), PartialsOf(source));
    EXPECT_EQ(other.records.Count(), 2);
    EXPECT_EQ(other.records[0].slots[3], 9.0f);
    // Slot values mean something only together with the registrations that say whose they are, so
    // a full copy replaces the destination's list with the source's.
    ASSERT_EQ(other.slotRegistrations.Count(), 1);
    EXPECT_EQ(other.slotRegistrations[0].key, 1);
    EXPECT_EQ(other.slotRegistrations[0].slot, 3);

    Fill(same, {{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}});
    // For equal counts this one does bring frequencies and amplitudes, but leaves the
    // destination's phases running.
    source.CopyDataExceptPhasesTo(same);
    EXPECT_EQ(PartialsOf(same), (std::vector<Partial>{{1, 0.5f, 0.1f}, {2, 0.5f, 0.1f}}));

    Partials fresh;  // different size: a full copy with phases in table units
    source.CopyDataExceptPhasesTo(fresh);
    EXPECT_EQ(fresh.count, 2);
    EXPECT_EQ(fresh.FieldOf(1, Partials::kPhase), 4096.0f);
}

// A set's block store grows far beyond its partials; a copy sized for the partials takes
// only the blocks in use and keeps its storage.
TEST(PartialsTest, CopyUsedDataTakesOnlyTheBlocksInUse) {
    Partials large;  // 100 partials in a store of many more
    large.Clear();
    for (int32_t k = 1; k <= 100; ++k) large.AddPartial(static_cast<float>(k), 0.01f * k, 0.5f);
    large.records[3].slots[1] = 2.0f;
    // 100 partials need 13 blocks of eight, which makes 832 floats.
    const int32_t used = Partials::BlocksFor(100) * Partials::kBlockFloats;
    ASSERT_GT(large.blocks.Count(), used);

    Partials copy;
    copy.Clear();
    copy.records.Reserve(100, true);
    copy.blocks.SetCount(0);
    // The store has room for exactly the blocks in use. If the copy took the whole length of the
    // larger store, it would have to allocate, and the address compared below would change.
    copy.blocks.Reserve(used, true);
    const float* storage = copy.BlockData();
    large.CopyDataTo(copy);
    EXPECT_EQ(copy.BlockData(), storage);
    EXPECT_EQ(copy.blocks.Count(), used);
    EXPECT_EQ(PartialsOf(copy), PartialsOf(large));
    EXPECT_EQ(copy.records[3].slots[1], 2.0f);

    // A smaller set into it: the store keeps its length, zero past the new partials.
    Partials small;
    Fill(small, {{1, 0.5f, 0.25f}, {2, 0.5f, 0.25f}});
    small.CopyDataTo(copy);
    EXPECT_EQ(copy.BlockData(), storage);
    EXPECT_EQ(copy.blocks.Count(), used);
    EXPECT_EQ(PartialsOf(copy), PartialsOf(small));
    EXPECT_EQ(copy.records.Count(), 2);
    // Two partials fit in the first block, so zeros have to follow from the second block on.
    for (int32_t i = Partials::kBlockFloats; i < used; ++i) ASSERT_EQ(copy.blocks[i], 0.0f) << i;

    // Of the same size, only the moving fields arrive, as with CopyDataTo.
    Partials same;
    Fill(same, {{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}});
    small.FieldOf(1, Partials::kTargetAmplitude) = 0.7f;
    small.CopyDataTo(same);
    EXPECT_EQ(PartialsOf(same), (std::vector<Partial>{{5, 0.1f, 0.1f}, {6, 0.1f, 0.1f}}));
    EXPECT_EQ(same.FieldOf(1, Partials::kTargetAmplitude), 0.7f);
}

TEST(PartialsTest, TargetsAndInitialisation) {
    Partials source;
    Fill(source, {{1, 0.5f, 0}, {2, 0.25f, 0}, {3, 0.125f, 0}});
    source.outputGain = 0.5f;
    source.density = 42.0f;

    Partials target;
    // Takes over settings such as density and gain and makes room for two partials, but leaves
    // their values at 0.
    target.InitFrom(source, 2);
    EXPECT_EQ(target.count, 2);
    EXPECT_EQ(target.records.Count(), 2);
    EXPECT_EQ(target.blocks.Count(), 64);
    EXPECT_EQ(target.density, 42.0f);
    EXPECT_EQ(target.outputGain, 0.5f);
    EXPECT_EQ(PartialsOf(target), (std::vector<Partial>{{0, 0, 0}, {0, 0, 0}}));

    // Set to 0 so that the next call can be seen to bring the gain along.
    target.outputGain = 0.0f;
    // Amplitudes and frequencies go into the target fields, not the current ones. The third source
    // partial has no counterpart in a set of two and is skipped.
    source.CopyAsTargetsTo(target);
    EXPECT_EQ(target.FieldOf(1, Partials::kTargetAmplitude), 0.25f);
    EXPECT_EQ(target.FieldOf(1, Partials::kTargetFrequency), 2.0f);
    EXPECT_EQ(target.FieldOf(2, Partials::kTargetAmplitude), 0.0f);  // beyond its count
    EXPECT_EQ(target.outputGain, 0.5f);
    // Makes the target values current, which completes the step from the source to this set.
    target.ApplyTargets();
    EXPECT_EQ(PartialsOf(target), (std::vector<Partial>{{1, 0.5f, 0}, {2, 0.25f, 0}}));
}

TEST(PartialsTest, IncrementsFollowTheBaseFrequency) {
    Partials set;
    Fill(set, {{1, 1, 0}, {3, 1, 0}});
    set.harmonicMode = 1;
    set.FieldOf(0, Partials::kTargetFrequency) = 2.0f;
    // The first partial advances 10000 * 16384 / 48000 = 3413.3 table entries per sample. An
    // increment of 0 mutes the third harmonic.
    set.SetBaseFrequency(10000.0f, 48000.0f, true);
    EXPECT_EQ(set.frequencyScale, 10000.0f);
    EXPECT_FLOAT_EQ(set.FieldOf(0, Partials::kIncrement), 10000.0f * 16384.0f / 48000.0f);
    EXPECT_EQ(set.FieldOf(1, Partials::kIncrement), 0.0f);  // 30 kHz: above Nyquist
    EXPECT_FLOAT_EQ(set.incrementFactor, 16384.0f / 48000.0f);
    set.SetBaseFrequency(1000.0f, 48000.0f, false);  // from the targets
    // The target frequency of the first partial is 2, so its increment follows 2000 Hz although
    // its current frequency is still 1.
    EXPECT_FLOAT_EQ(set.FieldOf(0, Partials::kIncrement), 2000.0f * 16384.0f / 48000.0f);

    set.fixedScale = true;
    // With a fixed scale the new base frequency of 50 is ignored and the earlier 1000 stays.
    set.SetBaseFrequency(50.0f, 44100.0f, true);
    EXPECT_EQ(set.frequencyScale, 1000.0f);

    // Unlike SetBaseFrequency, this call uses the given 440 Hz even though the scale was fixed
    // before. It also sets the gain to one over the sum of the amplitudes, here 1 / (1 + 1).
    set.UpdatePhaseIncrements(true, 440.0f, 44100.0f);
    EXPECT_TRUE(set.fixedScale);
    EXPECT_FLOAT_EQ(set.FieldOf(1, Partials::kIncrement), 3 * 440.0f * 16384.0f / 44100.0f);
    EXPECT_FLOAT_EQ(set.outputGain, 0.5f);
    set.UpdatePhaseIncrements(false, 440.0f, 44100.0f);
    EXPECT_EQ(set.frequencyScale, 1.0f);
}

TEST(PartialsTest, WaveformGenerators) {
    Partials set;
    // A request for no harmonics still gives the fundamental.
    set.MakeSine(0);
    EXPECT_EQ(PartialsOf(set), (std::vector<Partial>{{1, 1, 0}}));
    EXPECT_EQ(set.outputGain, 1.0f);

    // Asking for 5 harmonics ends at the fourth, while MakeSquare(6) gives six in the tests
    // further down. The gain is 1 / (1 + 1/3) = 0.75.
    set.MakeSquare(5);
    EXPECT_EQ(PartialsOf(set),
              (std::vector<Partial>{{1, 1, 0}, {2, 0, 0}, {3, 1.0f / 3, 0}, {4, 0, 0}}));
    EXPECT_FLOAT_EQ(set.outputGain, 0.75f);

    set.MakeSawDown(3);
    EXPECT_EQ(PartialsOf(set),
              (std::vector<Partial>{{1, 0.5f, 0.5f}, {2, 0.25f, 0.5f}, {3, 0.5f / 3, 0.5f}}));

    // At a width of one half this is the plain square: even harmonics vanish and the odd ones are
    // 2 / (pi * k), or 0.637 for the first and 0.212 for the third.
    set.MakeAsymmetricSquare(4, 0.5f);
    EXPECT_NEAR(set.FieldOf(0, Partials::kAmplitude), 2.0 / std::numbers::pi, 1e-6);
    EXPECT_EQ(set.FieldOf(0, Partials::kPhase), 0.25f);
    EXPECT_NEAR(set.FieldOf(1, Partials::kAmplitude), 0.0f, 1e-6);
    EXPECT_NEAR(set.FieldOf(2, Partials::kAmplitude), 2.0 / (3 * std::numbers::pi), 1e-6);
    EXPECT_EQ(set.FieldOf(2, Partials::kPhase), 0.75f);

    set.MakeAlternatingTriangle(6);
    Partials asymmetric;
    asymmetric.MakeAsymmetricTriangle(6, 2.0f);
    // Compares harmonics 1, 3 and 5. One and the same quotient for all three means that the two
    // series differ just by a constant factor.
    for (int32_t k : {0, 2, 4}) {
        EXPECT_NEAR(
            asymmetric.FieldOf(k, Partials::kAmplitude) / set.FieldOf(k, Partials::kAmplitude),
            asymmetric.FieldOf(0, Partials::kAmplitude), 1e-6);
    }
    EXPECT_EQ(set.FieldOf(2, Partials::kPhase), 0.5f);

    // The generator leaves the sign in the amplitude, whereas AddOrAccumulate would turn it into a
    // phase of 0.5.
    set.MakeCubicSeries(2);  // negative amplitudes are kept
    EXPECT_LT(set.FieldOf(0, Partials::kAmplitude), 0.0f);
    set.MakeSemicircle(2);
    EXPECT_NEAR(set.FieldOf(0, Partials::kAmplitude), 8.0 / (std::numbers::pi * std::numbers::pi),
                1e-6);
}

TEST(PartialsTest, NoiseSegmentsMergeWhenTheyOverlap) {
    Partials set;
    set.AddNoiseSegment(Segment({{100, 1}, {200, 1}}), false);
    set.AddNoiseSegment(Segment({{500, 1}, {600, 1}}), false);
    set.AddNoiseSegment(Segment({{700, 1}, {700, 1}}), false);
    // Overlaps the first (50..150), the single-point one at 700 lies inside 650..800.
    set.AddNoiseSegment(Segment({{800, 0.5f}, {650, 0.5f}}), true);
    // Three and not four: the point at 700 was absorbed by the new segment. The flag true asks for
    // merging, and false simply appends.
    ASSERT_EQ(set.noiseSegments.CountItems(), 3);
    NoiseSegment* merged = set.noiseSegments.LastItem();
    EXPECT_EQ(merged->GetFirstFrequency(), 650.0f);  // sorted
    EXPECT_EQ(merged->points.Count(), 2);            // 700 lies within: nothing taken over

    // 150 to 300 overlaps 100 to 200. The old segment disappears and the new one, at the end of
    // the list, now starts at 100.
    set.AddNoiseSegment(Segment({{150, 0.5f}, {300, 0.5f}}), true);
    ASSERT_EQ(set.noiseSegments.CountItems(), 3);
    merged = set.noiseSegments.LastItem();
    EXPECT_EQ(merged->GetFirstFrequency(), 100.0f);  // took 100 from the first segment
    EXPECT_EQ(merged->GetLastFrequency(), 300.0f);

    // The order is now 500, 650 and 100 by first frequency, so removing positions 0 and 2 leaves
    // the one at 650.
    set.noiseSegments.ItemAt(0)->selected = true;
    set.noiseSegments.ItemAt(2)->selected = true;
    set.RemoveSelectedNoiseSegments();
    ASSERT_EQ(set.noiseSegments.CountItems(), 1);
    EXPECT_EQ(set.noiseSegments.ItemAt(0)->GetFirstFrequency(), 650.0f);

    Partials copy;
    copy.AddNoiseSegment(Segment({{1, 1}}), false);
    set.CopyNoiseSegmentsTo(copy);
    // The destination's own segment was dropped, and the copied one is a separate object, so the
    // two sets do not share it.
    ASSERT_EQ(copy.noiseSegments.CountItems(), 1);
    EXPECT_NE(copy.noiseSegments.ItemAt(0), set.noiseSegments.ItemAt(0));
    EXPECT_EQ(copy.noiseSegments.ItemAt(0)->points.Count(), 2);
}

TEST(PartialsTest, NoisePartialsFollowTheirSegments) {
    Partials set;
    set.noiseMode = 1;
    set.AddNoiseSegment(Segment({{1000, 0.5f}, {1990, 1.0f}}, 100), false);
    set.GenerateNoisePartials();
    ASSERT_EQ(set.count, 100);
    for (int32_t i = 0; i < 100; ++i) {
        // 100 partials over 990 Hz lie 990 / 99 = 10 Hz apart. Each is shifted upwards at random
        // by at most nine tenths of that step, so neighbours keep their order.
        float grid = 1000.0f + 10.0f * i;
        float f = set.FieldOf(i, Partials::kFrequency);
        EXPECT_GE(f, grid);
        EXPECT_LE(f, grid + 9.0f);
        // The amplitude is interpolated at the grid position, not at the shifted frequency, so it
        // does not depend on the random draw.
        EXPECT_FLOAT_EQ(set.FieldOf(i, Partials::kAmplitude), 0.5f + 0.5f * (grid - 1000) / 990);
        EXPECT_EQ(set.records[i].generated, 1);
    }
    const std::vector<Partial> first = PartialsOf(set);
    // A second run replaces the generated partials with the same ones. It neither adds to them nor
    // goes on from the generator state that the first run reached.
    set.GenerateNoisePartials();
    EXPECT_EQ(PartialsOf(set), first);

    set.noiseMode = 0;  // only in noise mode
    set.AddPartial(5, 1, 0);
    set.GenerateNoisePartials();
    EXPECT_EQ(set.count, 101);
}

TEST(PartialsTest, NoiseSegmentCountsThatMakeNoSenseStayBounded) {
    Partials set;
    set.noiseMode = 1;
    // With a single partial, a step of width / (count - 1) would divide by zero. The result must
    // be finite and may lie at most 90 Hz above the start, nine tenths of the width of 100.
    set.AddNoiseSegment(Segment({{100, 1}, {200, 1}}, 1), false);
    set.AddNoiseSegment(Segment({{300, 1}, {400, 1}}, 0), false);
    set.AddNoiseSegment(Segment({{500, 1}, {600, 1}}, -7), false);
    set.AddNoiseSegment(Segment({}, 50), false);
    set.AddNoiseSegment(Segment({{700, 1}, {1700, 1}}, 2000000000), false);
    set.GenerateNoisePartials();
    ASSERT_GE(set.count, 1);
    EXPECT_GE(set.FieldOf(0, Partials::kFrequency), 100.0f);
    EXPECT_LE(set.FieldOf(0, Partials::kFrequency), 190.0f);  // one partial, finite
    // One partial comes from the first segment, none from those with a count of 0, a count of -7
    // or no points, and 16384 from the last, whose huge count is held at that number.
    EXPECT_EQ(set.count, 1 + 16384);
}

TEST(PartialsTest, ChunkRoundTripOfStoredPartials) {
    Partials set;
    Fill(set, {{1, 0.5f, 0.25f}, {2.5f, 0.125f, 0.75f}, {7, 1.0f, 0}});
    set.frequencyScale = 440.0f;
    set.fixedScale = true;
    set.density = 12.0f;
    set.timelinePosition = 0.375f;
    set.isBreakpoint = true;
    set.harmonicMode = 0;
    set.generator = {11, 22};
    set.AddNoiseSegment(Segment({{100, 0.5f}, {200, 0.25f}}, 33), false);
    set.AddPartial(9, 0.5f, 0, 1);  // generated: not stored

    Partials loaded;
    ASSERT_EQ(Load(loaded, Flattened(set)), 0);
    EXPECT_EQ(PartialsOf(loaded),
              (std::vector<Partial>{{1, 0.5f, 0.25f}, {2.5f, 0.125f, 0.75f}, {7, 1.0f, 0}}));
    EXPECT_EQ(loaded.frequencyScale, 440.0f);
    EXPECT_TRUE(loaded.fixedScale);
    EXPECT_EQ(loaded.density, 12.0f);
    EXPECT_EQ(loaded.timelinePosition, 0.375f);
    EXPECT_TRUE(loaded.isBreakpoint);
    EXPECT_EQ(loaded.harmonicMode, 0);
    EXPECT_EQ(loaded.generator.s0, 11u);
    EXPECT_EQ(loaded.generator.s1, 22u);
    // Equals one over the sum of the stored amplitudes, 0.5 + 0.125 + 1. The generated partial at
    // 9 is not part of it.
    EXPECT_FLOAT_EQ(loaded.outputGain, 1.0f / 1.625f);
    EXPECT_FALSE(loaded.phasesInTableUnits);
    ASSERT_EQ(loaded.noiseSegments.CountItems(), 1);
    EXPECT_EQ(loaded.noiseSegments.ItemAt(0)->partialCount, 33);
    // Writing the loaded set gives the same bytes again, although the original still holds one
    // generated partial more.
    EXPECT_EQ(Flattened(loaded), Flattened(set));

    // A fixed scale stays put when the note changes.
    loaded.SetBaseFrequency(100.0f, 48000.0f, true);
    EXPECT_EQ(loaded.frequencyScale, 440.0f);

    // An unfixed scale is saved as 1.0.
    set.fixedScale = false;
    ASSERT_EQ(Load(loaded, Flattened(set)), 0);
    EXPECT_EQ(loaded.frequencyScale, 1.0f);
    EXPECT_FALSE(loaded.fixedScale);
}

TEST(PartialsTest, ChunkRoundTripOfANoiseSet) {
    Partials set;
    set.Clear();
    set.noiseMode = 1;
    set.generator = {0x1111, 0x2222};
    set.AddNoiseSegment(Segment({{200, 0.5f}, {400, 0.25f}}, 40), false);
    set.AddNoiseSegment(Segment({{1000, 1.0f}, {1100, 1.0f}}, 10), false);
    set.GenerateNoisePartials();
    ASSERT_EQ(set.count, 50);

    const std::vector<uint8_t> bytes = Flattened(set);
    // Only the segments and the generator words are stored: the count field is 0.
    int32_t stored = -1;
    // No partials follow, so the count is the last four bytes of the chunk.
    std::memcpy(&stored, bytes.data() + bytes.size() - 4, 4);
    EXPECT_EQ(stored, 0);

    Partials loaded;
    ASSERT_EQ(Load(loaded, bytes), 0);
    EXPECT_EQ(loaded.noiseMode, 1);
    // The noise partials were drawn anew from the stored segments and generator words, so equality
    // here means that the draw is repeatable bit for bit.
    EXPECT_EQ(PartialsOf(loaded), PartialsOf(set));
    EXPECT_EQ(loaded.records[0].generated, 1);
}

TEST(PartialsTest, ChunkMergesDuplicateStoredPartials) {
    Partials set;
    Fill(set, {{1, 0.1f, 0}, {2, 0.2f, 0}, {2, 0.3f, 0}, {3, 0.4f, 0}});
    Partials loaded;
    ASSERT_EQ(Load(loaded, Flattened(set)), 0);
    // The writer stored four partials as they were, and the reader merged the two at 2 into 0.2 +
    // 0.3 = 0.5.
    EXPECT_EQ(Frequencies(loaded), (std::vector<float>{1, 2, 3}));
    EXPECT_FLOAT_EQ(loaded.FieldOf(1, Partials::kAmplitude), 0.5f);
}

// Stored values all finite whose equal frequencies sum beyond the float range: the merged
// amplitude is held at the range, and the set writes and reads back the same.
TEST(PartialsTest, ChunkWhoseMergedAmplitudesOverflowReadsWritesAndReadsBack) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    const struct {
        std::vector<Partial> stored;
        float merged;
    } cases[] = {
        {{{2, -3e38f, 0}, {2, -3e38f, 0}}, -kLargest},
        {{{2, 3e38f, 0.5f}, {2, 3e38f, 0.5f}, {2, 3e38f, 0.5f}}, kLargest},
        {{{2, 3e38f, 0}, {2, 3e38f, 0}, {2, -3e38f, 0}}, kLargest - 3e38f},
    };
    for (const auto& c : cases) {
        PBuffer chunk;
        WriteHeader(chunk, 2, 0, 1.0f);
        // No noise segments, then the number of partials, each stored as frequency, amplitude and
        // phase.
        chunk.WriteInt32(0).WriteInt32(static_cast<int32_t>(c.stored.size()));
        for (const Partial& p : c.stored)
            chunk.WriteFloat(p.frequency).WriteFloat(p.amplitude).WriteFloat(p.phase);
        Partials read;
        ASSERT_EQ(Load(read, Bytes(chunk)), 0);
        ASSERT_EQ(read.count, 1);
        EXPECT_EQ(read.FieldOf(0, Partials::kAmplitude), c.merged);
        const std::vector<uint8_t> written = Flattened(read);
        Partials again;
        ASSERT_EQ(Load(again, written), 0) << "what reads also writes";
        EXPECT_EQ(Flattened(again), written);
    }
}

// An imported list merges equal frequencies as the chunk's reader does: what a save and a
// reload give is what the import gave.
TEST(PartialsTest, ListOfRepeatedFrequenciesIsMergedAsTheReaderMergesIt) {
    TArray<freq_ampl_phase> list;
    list.AddItem({200, 0.5f, 0});
    list.AddItem({100, 0.25f, 0});
    list.AddItem({200, 0.5f, 0.5f});
    Partials imported;
    imported.SetFromList(list, 100.0f);
    // Merging adds the amplitudes as they stand and keeps the phase of the first: 0.5 + 0.5 = 1
    // with phase 0. AddOrAccumulate would count the phase of 0.5 as a minus sign and arrive at 0.
    EXPECT_EQ(PartialsOf(imported), (std::vector<Partial>{{1, 0.25f, 0}, {2, 1.0f, 0}}));
    const std::vector<uint8_t> written = Flattened(imported);
    Partials reloaded;
    ASSERT_EQ(Load(reloaded, written), 0);
    EXPECT_EQ(PartialsOf(reloaded), PartialsOf(imported));
    EXPECT_EQ(Flattened(reloaded), written);
}

TEST(PartialsTest, ChunkReadsVersionOneAndLegacyGenerators) {
    PBuffer v1;
    WriteHeader(v1, 1, 0, 1.0f);
    v1.WriteInt32(0).WriteInt32(1).WriteFloat(3).WriteFloat(0.5f).WriteFloat(0);
    Partials loaded;
    loaded.timelinePosition = 0.5f;  // not in a version-1 chunk: kept
    ASSERT_EQ(Load(loaded, Bytes(v1)), 0);
    EXPECT_EQ(PartialsOf(loaded), (std::vector<Partial>{{3, 0.5f, 0}}));
    EXPECT_EQ(loaded.timelinePosition, 0.5f);
    // The density is part of the version 1 header as well, and 50 is what WriteHeader puts there.
    EXPECT_EQ(loaded.density, 50.0f);

    // A square of 5 harmonics; the segment read before it is dropped with the set.
    PBuffer legacy;
    WriteHeader(legacy, 2, 2, 440.0f);
    legacy.WriteInt32(1);
    std::unique_ptr<NoiseSegment>(Segment({{1, 1}, {2, 1}}))->Flatten(legacy);
    // A kind other than 0 is followed by twelve values of generator settings in place of a list of
    // partials. The first is the harmonic count.
    legacy.WriteInt32(5).WriteInt32(0).WriteFloat(0.5f);
    for (int32_t i = 0; i < 3; ++i) legacy.WriteFloat(0).WriteInt32(0).WriteFloat(0);
    ASSERT_EQ(Load(loaded, Bytes(legacy)), 0);
    EXPECT_EQ(Frequencies(loaded), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(loaded.outputGain, 0.75f);
    // The header said 440, but a generated waveform comes back with a scale of 1 that is not
    // fixed.
    EXPECT_EQ(loaded.frequencyScale, 1.0f);
    EXPECT_FALSE(loaded.fixedScale);
    EXPECT_EQ(loaded.noiseSegments.CountItems(), 0);

    // A chunk that ends after its header has no segments and no partials.
    PBuffer bare;
    WriteHeader(bare, 2, 0, 1.0f);
    ASSERT_EQ(Load(loaded, Bytes(bare)), 0);
    EXPECT_EQ(loaded.count, 0);
}

TEST(PartialsTest, ChunkRefusesWrongTagsAndVersions) {
    const std::vector<uint8_t> good = Flattened(Partials());
    struct Case {
        int32_t offset;
        int32_t value;
    };
    // Offset 0 overwrites the tag and offset 4 the version. The refused versions lie on both sides
    // of 1 and 2, the two that are read.
    for (Case c : {Case{0, 0x50617273}, Case{4, 3}, Case{4, 0}, Case{4, -1}}) {
        std::vector<uint8_t> bytes = good;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        Partials set;
        EXPECT_EQ(Load(set, bytes), -1) << c.offset << " " << c.value;
        EXPECT_EQ(set.count, 100);  // left as it was
    }
}

// Every cut of a chunk is refused, and leaves the set as it was, except the one cut the
// format allows: right after the fixed header, before the segment count.
TEST(PartialsTest, TruncatedChunksAreRefused) {
    Partials source;
    Fill(source, {{1, 0.5f, 0.25f}, {2, 0.25f, 0}});
    source.AddNoiseSegment(Segment({{100, 1}, {200, 1}}), false);
    const std::vector<uint8_t> bytes = Flattened(source);
    const size_t headerEnd = 4 * 16 + 8;  // 16 fields, two of them 64-bit
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        Partials set;
        // Six partials differ from the 100 of a new set and the 2 in the chunk, so a set that was
        // reset or half loaded would show.
        set.MakeSquare(6);
        int32_t result = Load(set, std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut));
        if (cut == headerEnd) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(set.count, 0);
        } else {
            EXPECT_EQ(result, -1) << "cut at " << cut;
            EXPECT_EQ(set.count, 6) << "cut at " << cut;
        }
    }
}

TEST(PartialsTest, ChunkWithoutFrequencyScaleIsRefused) {
    PBuffer b;
    b.WriteInt32(static_cast<int32_t>(Partials::kChunkTag)).WriteInt32(2).WriteInt32(0);
    // The chunk ends after twelve bytes, right where the frequency scale should start.
    Partials set;
    EXPECT_EQ(Load(set, Bytes(b)), -1);
    EXPECT_EQ(set.frequencyScale, 1.0f);
    EXPECT_FALSE(set.fixedScale);
}

TEST(PartialsTest, CorruptCountsAreRefused) {
    struct Case {
        int32_t segments;
        int32_t partials;
        int32_t legacyHarmonics;  // used when not 0: chunk of generator kind 1
    };
    // The largest int must be refused rather than used as a size to allocate. The case with 3
    // partials is plausible as a number, but just one partial follows in the bytes.
    for (Case c : {Case{-1, 0, 0}, Case{0x7fffffff, 0, 0}, Case{0, -1, 0}, Case{0, 0x7fffffff, 0},
                   Case{0, 3, 0}, Case{0, 0, -4}, Case{0, 0, 0x7fffffff}}) {
        PBuffer b;
        WriteHeader(b, 2, c.legacyHarmonics != 0 ? 1 : 0, 1.0f);
        b.WriteInt32(c.segments);
        if (c.legacyHarmonics != 0) {
            b.WriteInt32(c.legacyHarmonics);
            // Together with the harmonic count this makes the full twelve settings, so the chunk
            // is long enough and the count is the reason for the refusal.
            for (int32_t i = 0; i < 11; ++i) b.WriteInt32(0);
        } else {
            b.WriteInt32(c.partials).WriteFloat(1).WriteFloat(1).WriteFloat(0);
        }
        Partials set;
        EXPECT_EQ(Load(set, Bytes(b)), -1) << c.segments << " " << c.partials;
        EXPECT_EQ(set.count, 100);
    }
}

// A stored value that is not a number would reach every sample the set renders.
TEST(PartialsTest, ChunkValuesThatAreNotNumbersAreRefused) {
    Partials source;
    Fill(source, {{1, 0.5f, 0.25f}, {2, 0.25f, 0}});
    const std::vector<uint8_t> stored = Flattened(source);
    PBuffer legacyChunk;
    WriteHeader(legacyChunk, 2, 103, 1.0f);
    legacyChunk.WriteInt32(0).WriteInt32(5).WriteInt32(0).WriteFloat(0.5f);
    for (int32_t i = 0; i < 3; ++i) legacyChunk.WriteFloat(0).WriteInt32(0).WriteFloat(0);
    const std::vector<uint8_t> legacy = Bytes(legacyChunk);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        // Points at one of the two intact chunks above. Each case copies it and overwrites four
        // bytes.
        const std::vector<uint8_t>* chunk;
        size_t offset;
        float value;
        const char* what;
    } cases[] = {
        {&stored, 12, nan, "frequency scale"},     {&stored, 36, inf, "density"},
        {&stored, 40, -inf, "timeline position"},  {&stored, 80, nan, "partial frequency"},
        {&stored, 84, nan, "partial amplitude"},   {&stored, 100, inf, "partial phase"},
        {&legacy, 84, nan, "generator parameter"},
    };
    for (const Case& c : cases) {
        Partials intact;
        // The unpatched chunk must load first. The refusal below can then only come from the value
        // that was put in.
        ASSERT_EQ(Load(intact, *c.chunk), 0) << c.what;
        std::vector<uint8_t> bytes = *c.chunk;
        std::memcpy(bytes.data() + c.offset, &c.value, 4);
        Partials set;
        set.MakeSquare(6);
        EXPECT_EQ(Load(set, bytes), -1) << c.what;
        EXPECT_EQ(set.count, 6) << c.what;
    }
}

TEST(PartialsTest, BrokenNoiseSegmentIsRefused) {
    PBuffer b;
    WriteHeader(b, 2, 0, 1.0f);
    b.WriteInt32(1);
    b.WriteInt32(0x4E536567).WriteInt32(9);  // 'NSeg' of an unknown version
    // Keeps data behind the unknown version, so the chunk does not simply stop there.
    for (int32_t i = 0; i < 8; ++i) b.WriteInt32(0);
    Partials set;
    EXPECT_EQ(Load(set, Bytes(b)), -1);
    EXPECT_EQ(set.noiseSegments.CountItems(), 0);
}

TEST(PartialsTest, PartialListOwnsItsSetsOnlyWhenAsked) {
    // Outlives the borrowing list and then passes to the owning one, so this test must not delete
    // it itself.
    auto* kept = new Partials();
    {
        PartialList borrowing(false);
        borrowing.sets.AddItem(kept);
    }
    EXPECT_EQ(kept->count, 100);  // still alive
    PartialList owning;
    owning.sets.AddItem(kept);  // deleted with the list (ASan checks)
    EXPECT_TRUE(owning.sets.IsOwning());
}

}  // namespace

// Old generators accept up to 65,536 harmonics; their series are computed in a type wide
// enough for the square of the highest one.
TEST(PartialsTest, LegacyGeneratorsAtTheirLargestHarmonicCount) {
    // Its square is 2^32, one more than an unsigned 32-bit integer can hold.
    const int32_t harmonics = 65536;
    for (int32_t kind : {1, 2, 3, 4, 5, 13, 14, 103, 104}) {
        PBuffer b;
        WriteHeader(b, 2, kind, 1.0f);
        b.WriteInt32(0);  // no noise segments
        // The harmonic count, an integer and a parameter, followed by nine zeros, fill the twelve
        // settings that a generator kind expects.
        b.WriteInt32(harmonics).WriteInt32(0).WriteFloat(0.3f);
        for (int32_t i = 0; i < 3; ++i) b.WriteFloat(0).WriteInt32(0).WriteFloat(0);
        Partials set;
        ASSERT_EQ(Load(set, Bytes(b)), 0) << kind;
        ASSERT_GT(set.count, 0) << kind;
        for (int32_t i = 0; i < set.count; ++i) {
            // A squared harmonic number that wrapped round to 0 in a divisor would give infinity
            // or NaN here.
            ASSERT_TRUE(std::isfinite(set.FieldOf(i, Partials::kAmplitude))) << kind << " " << i;
        }
    }
}
