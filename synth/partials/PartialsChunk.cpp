// The 'Part' chunk of a Partials.

#include <algorithm>
#include <cmath>

#include "base/chunks/PBuffer.h"
#include "synth/partials/Partials.h"

namespace {

// Generator kinds of old chunks whose partials are made by a waveform generator.
enum LegacyGenerator : int32_t {
    // These numbers are stored in chunks, so they must keep their values. Kind 0 is not listed: it
    // means the partials themselves follow.
    kLegacySine = 1,
    kLegacySquare = 2,
    kLegacySawUp = 3,
    kLegacyTriangle = 4,
    kLegacyCubic = 5,
    kLegacySawDown = 13,
    kLegacySemicircle = 14,
    kLegacyAsymmetricSquare = 103,
    kLegacyAsymmetricTriangle = 104,
};

// 24 bytes. Like the sizes below, it must match the reads it guards, because Unflatten compares it
// with what is left before it reads the group.
constexpr int32_t kHeaderV1Bytes = 8 + 8 + 4 + 4;              // generator words, mode, density
constexpr int32_t kHeaderV2Bytes = 4 + 4 + 4 + 2 * 4 + 3 * 4;  // position ... reserved
// Harmonics, one ignored word, the parameter, then three floats, three integers and three floats
// that are ignored: 48 bytes.
constexpr int32_t kLegacyBytes = 12 * 4;
constexpr int32_t kPartialBytes = 3 * 4;
// Tag, version and the seven header words of a noise segment.
constexpr int32_t kMinSegmentBytes = 9 * 4;
// Harmonic count a legacy generator accepts; old sets never came near it.
constexpr int32_t kMaxLegacyHarmonics = 65536;

// The two legacy settings still used. The parameter is the duty or the asymmetry, and only kinds
// 103 and 104 read it.
struct LegacyFields {
    int32_t harmonics = 0;
    float parameter = 0.0f;
};

// Runs on a set already emptied by Unflatten, so a kind without a case leaves it with no partials
// from a generator. The generators clear the tail and recompute the gain themselves.
void RunLegacyGenerator(Partials& set, int32_t kind, const LegacyFields& legacy) {
    int32_t n = legacy.harmonics;
    switch (kind) {
        case kLegacySine:
            set.MakeSine(n);
            break;
        case kLegacySquare:
            set.MakeSquare(n);
            break;
        case kLegacySawUp:
            set.MakeSawUp(n);
            break;
        case kLegacyTriangle:
            set.MakeAlternatingTriangle(n);
            break;
        case kLegacyCubic:
            set.MakeCubicSeries(n);
            break;
        case kLegacySawDown:
            set.MakeSawDown(n);
            break;
        case kLegacySemicircle:
            set.MakeSemicircle(n);
            break;
        case kLegacyAsymmetricSquare:
            set.MakeAsymmetricSquare(n, legacy.parameter);
            break;
        case kLegacyAsymmetricTriangle:
            set.MakeAsymmetricTriangle(n, legacy.parameter);
            break;
        default:
            break;
    }
}

}  // namespace

// Writes the version 2 layout in exactly the order Unflatten reads it; a change to one needs the
// same change in the other.
void Partials::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kChunkTag)).WriteInt32(kChunkVersion);
    buffer.WriteInt32(0);  // stored partials, no generator
    // The chunk has no flag for a fixed scale: the reader takes any value other than 1 as fixed,
    // so a scale that is not fixed is written as 1.
    buffer.WriteFloat(fixedScale ? frequencyScale : 1.0f);
    buffer.WriteUInt64(generator.s0).WriteUInt64(generator.s1);
    buffer.WriteInt32(harmonicMode).WriteFloat(density);
    buffer.WriteFloat(timelinePosition).WriteInt32(isBreakpoint ? 1 : 0).WriteInt32(noiseMode);
    // Five reserved words, 20 bytes, which the reader skips and kHeaderV2Bytes includes.
    buffer.WriteInt32(0).WriteInt32(0);
    buffer.WriteFloat(0.0f).WriteFloat(0.0f).WriteFloat(0.0f);

    buffer.WriteInt32(noiseSegments.CountItems());
    for (NoiseSegment* segment : noiseSegments) {
        if (segment != nullptr) {
            segment->Flatten(buffer);
        } else {
            NoiseSegment().Flatten(buffer);  // keeps the count true
        }
    }

    // Generated partials come back from the segments; only the others are stored.
    auto stored = [this](int32_t i) {
        // A partial without a record counts as stored, since nothing marks it as generated.
        return i >= records.Count() || records.Data()[i].generated == 0;
    };
    // The count precedes the partials, so they are counted first. Both loops use the same test,
    // which keeps the count equal to the number of triples written.
    int32_t m = 0;
    for (int32_t i = 0; i < count; ++i) m += stored(i) ? 1 : 0;
    buffer.WriteInt32(m);
    for (int32_t i = 0; i < count; ++i) {
        if (!stored(i)) continue;
        buffer.WriteFloat(FieldOf(i, kFrequency));
        buffer.WriteFloat(FieldOf(i, kAmplitude));
        buffer.WriteFloat(FieldOf(i, kPhase));
    }
}

// Everything is read and checked before the set changes, so a chunk that is refused
// leaves the set as it was.
int32_t Partials::Unflatten(PBuffer& buffer) {
    int32_t tag = 0;
    int32_t version = 0;
    if (buffer.Remaining() < 8) return -1;
    buffer.ReadInt32(tag);
    if (static_cast<uint32_t>(tag) != kChunkTag) return -1;
    buffer.ReadInt32(version);
    if (version != 1 && version != 2) return -1;

    // Without the frequency scale the set would load as a silent one at 0 Hz.
    if (buffer.Remaining() < 8) return -1;
    int32_t kind = 0;
    float scale = 0.0f;
    buffer.ReadInt32(kind).ReadFloat(scale);

    if (buffer.Remaining() < kHeaderV1Bytes) return -1;
    RandomState words;
    int32_t mode = 0;
    float newDensity = 0.0f;
    buffer.ReadUInt64(words.s0).ReadUInt64(words.s1).ReadInt32(mode).ReadFloat(newDensity);

    // Version 1 has none of these three fields, so the set's present values are the defaults and
    // survive such a chunk.
    float position = timelinePosition;
    int32_t breakpoint = isBreakpoint ? 1 : 0;
    int32_t noise = noiseMode;
    if (version == 2) {
        if (buffer.Remaining() < kHeaderV2Bytes) return -1;
        int32_t reserved = 0;
        float reservedFloat = 0.0f;
        buffer.ReadFloat(position).ReadInt32(breakpoint).ReadInt32(noise);
        buffer.ReadInt32(reserved).ReadInt32(reserved);
        buffer.ReadFloat(reservedFloat).ReadFloat(reservedFloat).ReadFloat(reservedFloat);
    }

    // Values that are not numbers would reach every rendered sample.
    if (!std::isfinite(scale) || !std::isfinite(newDensity) || !std::isfinite(position)) return -1;

    // Owns the segments while reading goes on, so each early return below frees them.
    TObjectList<NoiseSegment*> segments;
    TArray<freq_ampl_phase> stored;
    LegacyFields legacy;
    // The chunk may end before the segment count: no segments and no stored partials.
    if (buffer.Remaining() > 0) {
        if (buffer.Remaining() < 4) return -1;
        int32_t n = 0;
        buffer.ReadInt32(n);
        // Dividing the bytes left bounds the count without overflow: with 100 bytes left, at most
        // 100 / 36 = 2 segments are accepted.
        if (n < 0 || n > buffer.Remaining() / kMinSegmentBytes) return -1;
        for (int32_t i = 0; i < n; ++i) {
            auto* segment = new NoiseSegment();
            // Added before it is read, so that a failed read still leaves it with an owner.
            segments.AddItem(segment);
            if (segment->Unflatten(buffer) != 0) return -1;
        }
        if (kind != 0) {
            if (buffer.Remaining() < kLegacyBytes) return -1;
            int32_t ignored = 0;
            float ignoredFloat = 0.0f;
            buffer.ReadInt32(legacy.harmonics).ReadInt32(ignored).ReadFloat(legacy.parameter);
            for (int32_t i = 0; i < 3; ++i) buffer.ReadFloat(ignoredFloat);
            for (int32_t i = 0; i < 3; ++i) buffer.ReadInt32(ignored);
            for (int32_t i = 0; i < 3; ++i) buffer.ReadFloat(ignoredFloat);
            if (legacy.harmonics < 0 || legacy.harmonics > kMaxLegacyHarmonics) return -1;
            if (!std::isfinite(legacy.parameter)) return -1;
        } else {
            if (buffer.Remaining() < 4) return -1;
            int32_t m = 0;
            buffer.ReadInt32(m);
            // Checked before Reserve, so a false count cannot ask for more storage than the data
            // could fill: 100 bytes allow 8 partials.
            if (m < 0 || m > buffer.Remaining() / kPartialBytes) return -1;
            stored.Reserve(m);
            for (int32_t i = 0; i < m; ++i) {
                freq_ampl_phase p{};
                buffer.ReadFloat(p.frequency).ReadFloat(p.amplitude).ReadFloat(p.phase);
                if (!std::isfinite(p.frequency) || !std::isfinite(p.amplitude) ||
                    !std::isfinite(p.phase)) {
                    return -1;
                }
                stored.AddItem(p);
            }
        }
    } else if (kind != 0) {
        return -1;  // a generator without its settings
    }

    // Nothing below returns an error; the set changes only from here on.
    frequencyScale = scale;
    fixedScale = scale != 1.0f;
    generator = words;
    harmonicMode = mode;
    density = newDensity;
    timelinePosition = position;
    isBreakpoint = breakpoint != 0;
    noiseMode = noise;

    count = 0;
    records.SetCount(0);
    clearedCount = 0;
    // Zeroes the old partials in all blocks, since lanes beyond the new count must be 0.
    if (blocks.Count() > 0) std::fill(blocks.begin(), blocks.end(), 0.0f);
    noiseSegments.MakeEmpty();
    for (NoiseSegment* segment : segments) noiseSegments.AddItem(segment);
    // The set's list now holds these pointers; without this the local list would delete them on
    // return.
    segments.SetOwning(false);

    if (kind != 0) {
        RunLegacyGenerator(*this, kind, legacy);
    } else {
        for (const freq_ampl_phase& p : stored) AddPartial(p.frequency, p.amplitude, p.phase);
        ClearUnusedTail(true);
        UpdateGain();
    }
    // Runs after the stored partials are in, and needs the segments, generator words and density
    // set above.
    GenerateNoisePartials();
    // The flag described the old contents. Left set, it would make ConvertPhasesToTableUnits
    // return early, and a phase of 0.5 would stay 0.5 instead of becoming 8192.
    phasesInTableUnits = false;
    // Comes last so that it covers stored and generated partials alike; the final count can
    // therefore be lower than the one in the chunk.
    MergeDuplicateFrequencies();
    return 0;
}
