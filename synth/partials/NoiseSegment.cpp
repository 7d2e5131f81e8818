/*
 * Holds a noise spectrum as a curve of frequency and amplitude points and converts it to and from
 * a chunk. Lookup, the end frequencies and merging rely on points in rising frequency order, so
 * Sort has to follow any edit that breaks it; Merge sorts by itself, while MakeFlat and Unflatten
 * keep the order they are given.
 */
#include "synth/partials/NoiseSegment.h"

#include <cmath>

#include "base/chunks/ChunkHeader.h"
#include "base/chunks/PBuffer.h"

namespace {

// selected, partial count, two reserved int32, two reserved floats, point count.
constexpr int32_t kHeaderBytes = 7 * 4;
// 64 bits wide, so that a huge point count read from a chunk cannot overflow when multiplied by
// it.
constexpr int64_t kPointBytes = 8;

}  // namespace

void NoiseSegment::MakeFlat(int32_t n, float f0, float f1, float a) {
    if (n < 2) n = 2;  // both ends are always there
    points.SetCount(n);
    FreqAmpl* p = points.Data();
    for (int32_t i = 0; i < n; ++i) {
        // From 100 to 200 with n = 5 the points are 100, 125, 150, 175 and 200; the minimum of two
        // points keeps the divisor above 0.
        p[i].frequency = f0 + static_cast<float>(i) * (f1 - f0) / static_cast<float>(n - 1);
        p[i].amplitude = a;
    }
}

float NoiseSegment::GetAmplitudeAt(float f) const {
    int32_t n = points.Count();
    if (n == 0) return 0.0f;
    const FreqAmpl* p = points.Data();
    if (f <= p[0].frequency) return p[0].amplitude;
    if (f >= p[n - 1].frequency) return p[n - 1].amplitude;
    // The first matching segment wins. With points at 100, 200, 200 and 300, a lookup at 200 ends
    // the first segment and returns the amplitude of the earlier of the two equal points.
    for (int32_t i = 0; i + 1 < n; ++i) {
        float x0 = p[i].frequency;
        float x1 = p[i + 1].frequency;
        if (x0 <= f && f <= x1) {
            if (x1 == x0) return p[i].amplitude;
            float t = (f - x0) / (x1 - x0);
            return p[i].amplitude + (p[i + 1].amplitude - p[i].amplitude) * t;
        }
    }
    return p[n - 1].amplitude;  // unsorted points or NaN
}

float NoiseSegment::GetMaxAmplitude() const {
    // Starting at 0 means that an empty segment, or one with only negative amplitudes, reports 0.
    float peak = 0.0f;
    for (const FreqAmpl& p : points) {
        if (p.amplitude > peak) peak = p.amplitude;
    }
    return peak;
}

void NoiseSegment::ScaleAmplitudes(float x) {
    for (FreqAmpl& p : points) p.amplitude *= x;
}

void NoiseSegment::Sort() {
    points.Sort([](const FreqAmpl& a, const FreqAmpl& b) { return a.frequency < b.frequency; });
}

float NoiseSegment::GetFirstFrequency() const {
    return points.Count() > 0 ? points.Data()[0].frequency : 0.0f;
}

float NoiseSegment::GetLastFrequency() const {
    int32_t n = points.Count();
    return n > 0 ? points.Data()[n - 1].frequency : 0.0f;
}

void NoiseSegment::Merge(const NoiseSegment& other) {
    // Merging with itself would append to the array while the loop below walks it.
    if (&other == this) return;
    float first = GetFirstFrequency();
    float last = GetLastFrequency();
    for (const FreqAmpl& p : other.points) {
        // Inside its own range this segment keeps its points. With a range of 100 to 200, points
        // at 50, 200 and 250 are taken while 100 and 150 are not. An empty segment has both limits
        // at 0 and so takes them all.
        if (p.frequency < first || p.frequency >= last) points.AddItem(p);
    }
    Sort();
}

// The field order must match Unflatten. After the tag and version come 28 bytes of header and 8
// per point, so three points take 52.
void NoiseSegment::Flatten(PBuffer& buffer) const {
    buffer.WriteInt32(static_cast<int32_t>(kTag)).WriteInt32(kVersion);
    buffer.WriteInt32(selected ? 1 : 0).WriteInt32(partialCount);
    buffer.WriteInt32(0).WriteInt32(0).WriteFloat(0.0f).WriteFloat(0.0f);
    int32_t n = points.Count();
    buffer.WriteInt32(n);
    for (const FreqAmpl& p : points) buffer.WriteFloat(p.frequency).WriteFloat(p.amplitude);
}

// Returns 0 on success and -1 when the chunk is refused. Members are assigned only after every
// point has passed, though the buffer's read position may already have moved.
int32_t NoiseSegment::Unflatten(PBuffer& buffer) {
    if (buffer.Remaining() < 8 || !FetchChunkHeader(buffer, kTag, kVersion)) return -1;
    if (buffer.Remaining() < kHeaderBytes) return -1;

    int32_t flag = 0, count = 0, reservedInt = 0, n = 0;
    float reservedFloat = 0.0f;
    buffer.ReadInt32(flag).ReadInt32(count);
    buffer.ReadInt32(reservedInt).ReadInt32(reservedInt);
    buffer.ReadFloat(reservedFloat).ReadFloat(reservedFloat);
    buffer.ReadInt32(n);
    // The point count is bounded by the bytes that remain: a corrupt count neither
    // allocates without limit nor reads a truncated list as zeros.
    if (n < 0 || buffer.Remaining() < n * kPointBytes) return -1;

    // Read aside first: a point that is not a number refuses the chunk and leaves the
    // segment as it was.
    TArray<FreqAmpl> read;
    read.SetCount(n);
    for (FreqAmpl& p : read) {
        buffer.ReadFloat(p.frequency).ReadFloat(p.amplitude);
        if (!std::isfinite(p.frequency) || !std::isfinite(p.amplitude)) return -1;
    }
    points.SetCount(n);
    for (int32_t i = 0; i < n; ++i) points.Data()[i] = read.Data()[i];
    selected = flag != 0;
    partialCount = count;
    return 0;
}
