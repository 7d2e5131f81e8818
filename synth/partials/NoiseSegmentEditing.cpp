/*
 * Edits noise segments in two layers: small helpers change one segment, and two wrappers choose
 * which segments they are applied to. The functions taking an index go through ForSegment and the
 * Selected ones through ForSelected, so both forms share the same arithmetic. Scaling and shifting
 * work in place on the points, while the shape conversions first read the segment's ends and peak
 * and then overwrite the points. The peak, start and end setters look the segment up themselves
 * because they also return the value that took effect.
 */
#include "synth/partials/NoiseSegmentEditing.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kConvertedPoints = 160;

// The list holds pointers, so a const set still hands out a segment that can be changed. Callers
// test for null, which is how an invalid index ends up changing nothing.
NoiseSegment* SegmentAt(const Partials& set, int32_t s) {
    return set.noiseSegments.ItemAt(s);
}

template <typename Edit>
void ForSegment(Partials& set, int32_t s, Edit edit) {
    NoiseSegment* segment = SegmentAt(set, s);
    if (segment != nullptr) edit(*segment);
}

template <typename Edit>
void ForSelected(Partials& set, Edit edit) {
    for (NoiseSegment* segment : set.noiseSegments) {
        if (segment != nullptr && segment->selected) edit(*segment);
    }
}

void ScaleAmplitudes(NoiseSegment& segment, float x) {
    segment.ScaleAmplitudes(x);
}

// Each point's distance from the middle is multiplied by x. With ends 200 and 400 and x = 0.5 the
// middle is 300 and the ends become 250 and 350.
void ScaleWidth(NoiseSegment& segment, float x) {
    float m = (segment.GetFirstFrequency() + segment.GetLastFrequency()) / 2.0f;
    for (FreqAmpl& p : segment.points) p.frequency = (p.frequency - m) * x + m;
}

void ScaleFrequencies(NoiseSegment& segment, float x) {
    for (FreqAmpl& p : segment.points) p.frequency *= x;
}

void Shift(NoiseSegment& segment, float dx) {
    for (FreqAmpl& p : segment.points) p.frequency += dx;
}

// 160 points from F0 at steps of (F1 - F0) / 160, amplitude from value(f).
template <typename Value>
void Resample(NoiseSegment& segment, Value value) {
    // Both ends are copied before SetCount, because resizing changes which point is the last one.
    // For the same reason value must rely on nothing it would still have to read from the old
    // points.
    const float f0 = segment.GetFirstFrequency();
    const float f1 = segment.GetLastFrequency();
    segment.points.SetCount(kConvertedPoints);
    FreqAmpl* p = segment.points.Data();
    for (int32_t j = 0; j < kConvertedPoints; ++j) {
        // j stops at 159, so the last point lies one step short of f1: ends 100 and 260 give 100,
        // 101 and so on up to 259.
        float f = f0 + static_cast<float>(j) * (f1 - f0) / static_cast<float>(kConvertedPoints);
        p[j] = {f, value(f)};
    }
}

void ToSinc(NoiseSegment& segment) {
    if (segment.points.Count() == 0) return;
    const float peak = segment.GetMaxAmplitude();
    const float m = (segment.GetFirstFrequency() + segment.GetLastFrequency()) / 2.0f;
    const float half = segment.GetLastFrequency() - m;
    Resample(segment, [&](float f) {
        float d = f - m;
        // The middle is answered separately, since sin(0) / 0 would be NaN.
        if (d == 0.0f) return peak;
        float h = d / half;  // a zero width has no point off the middle
        // Written as a negated range test so that NaN also ends up as 0.
        if (!(h >= -1.0f && h <= 1.0f)) return 0.0f;
        // The two constants add up to 1, so the curve approaches the peak at the middle. At h = 1
        // or -1, sin(4.5) / 4.5 is about -0.2172, and times 0.8215 that cancels the offset 0.1785,
        // so the curve reaches 0 at the ends.
        return peak * (0.82153815f * std::sin(4.5f * h) / (4.5f * h) + 0.17846185f);
    });
}

void ToSlope(NoiseSegment& segment, float dbPerOctave) {
    if (segment.points.Count() == 0) return;
    const float peak = segment.GetMaxAmplitude();
    const float f0 = segment.GetFirstFrequency();
    float level = 20.0f * std::log10(peak);
    // A silent segment has a level of minus infinity. Clamped to -100 it fails the strict
    // comparison below even at f0, so it stays silent.
    if (!(level >= -100.0f)) level = -100.0f;
    Resample(segment, [&](float f) {
        // With peak 1 and 3 dB per octave, a point at twice f0 has l = -3 and amplitude
        // 10^(-0.15), about 0.708.
        float l = level - dbPerOctave * std::log2(f / f0);
        // NaN (a start at 0) is silence too.
        return l > -100.0f ? std::pow(10.0f, l * 0.05f) : 0.0f;
    });
}

void ToRectangle(NoiseSegment& segment) {
    if (segment.points.Count() == 0) return;
    const float peak = segment.GetMaxAmplitude();
    const float f0 = segment.GetFirstFrequency();
    const float f1 = segment.GetLastFrequency();
    // Peak and ends are already saved here; a segment of one point grows to two at the same
    // frequency.
    segment.points.SetCount(2);
    segment.points.Data()[0] = {f0, peak};
    segment.points.Data()[1] = {f1, peak};
}

void ToPink(NoiseSegment& segment) {
    ToSlope(segment, 3.0f);
}

void ToBrown(NoiseSegment& segment) {
    ToSlope(segment, 6.0f);
}

}  // namespace

void ScaleNoiseSegment(Partials& set, int32_t s, float x) {
    ForSegment(set, s, [x](NoiseSegment& g) { ScaleAmplitudes(g, x); });
}
void ScaleSelectedNoiseSegments(Partials& set, float x) {
    ForSelected(set, [x](NoiseSegment& g) { ScaleAmplitudes(g, x); });
}
void ScaleNoiseSegmentWidth(Partials& set, int32_t s, float x) {
    ForSegment(set, s, [x](NoiseSegment& g) { ScaleWidth(g, x); });
}
void ScaleSelectedNoiseSegmentWidths(Partials& set, float x) {
    ForSelected(set, [x](NoiseSegment& g) { ScaleWidth(g, x); });
}
void ScaleNoiseSegmentFrequencies(Partials& set, int32_t s, float x) {
    ForSegment(set, s, [x](NoiseSegment& g) { ScaleFrequencies(g, x); });
}
void ScaleSelectedNoiseSegmentFrequencies(Partials& set, float x) {
    ForSelected(set, [x](NoiseSegment& g) { ScaleFrequencies(g, x); });
}
void ShiftNoiseSegment(Partials& set, int32_t s, float dx) {
    ForSegment(set, s, [dx](NoiseSegment& g) { Shift(g, dx); });
}
void ShiftSelectedNoiseSegments(Partials& set, float dx) {
    ForSelected(set, [dx](NoiseSegment& g) { Shift(g, dx); });
}

float GetNoiseSegmentPeak(const Partials& set, int32_t s) {
    NoiseSegment* segment = SegmentAt(set, s);
    return segment != nullptr ? segment->GetMaxAmplitude() : 0.0f;
}

float SetNoiseSegmentPeak(Partials& set, int32_t s, float x) {
    // The floor keeps the scale factor above zero, as a segment scaled to silence could not be
    // scaled back up.
    x = std::max(x, 0.001f);
    NoiseSegment* segment = SegmentAt(set, s);
    if (segment == nullptr) return x;
    float peak = segment->GetMaxAmplitude();
    if (peak != 0.0f) segment->ScaleAmplitudes(x / peak);
    return x;
}

float GetNoiseSegmentStart(const Partials& set, int32_t s) {
    NoiseSegment* segment = SegmentAt(set, s);
    return segment != nullptr ? segment->GetFirstFrequency() : 0.0f;
}

float GetNoiseSegmentEnd(const Partials& set, int32_t s) {
    NoiseSegment* segment = SegmentAt(set, s);
    return segment != nullptr ? segment->GetLastFrequency() : 0.0f;
}

float SetNoiseSegmentStart(Partials& set, int32_t s, float x) {
    NoiseSegment* segment = SegmentAt(set, s);
    if (segment == nullptr) return 0.0f;
    const float f0 = segment->GetFirstFrequency();
    const float f1 = segment->GetLastFrequency();
    // A segment of zero width cannot be stretched (the ratio below would be 0 / 0).
    if (x >= f1 || !(f1 > f0)) return f0;
    for (FreqAmpl& p : segment->points) {
        // Distances to the fixed end shrink or grow by (f1 - x) / (f1 - f0). Moving the start of
        // 200..400 to 300 halves them, so a point at 300 goes to 350. f0 and f1 are copies, since
        // the loop moves the first point itself.
        p.frequency = f1 - (f1 - p.frequency) * (f1 - x) / (f1 - f0);
    }
    return x;
}

float SetNoiseSegmentEnd(Partials& set, int32_t s, float x) {
    NoiseSegment* segment = SegmentAt(set, s);
    if (segment == nullptr) return 0.0f;
    const float f0 = segment->GetFirstFrequency();
    const float f1 = segment->GetLastFrequency();
    if (x <= f0 || !(f1 > f0)) return f1;
    for (FreqAmpl& p : segment->points) {
        // Mirror of the start: moving the end of 200..400 to 600 doubles the distances from f0, so
        // 300 goes to 400.
        p.frequency = (p.frequency - f0) * (x - f0) / (f1 - f0) + f0;
    }
    return x;
}

void RemoveNoiseSegment(Partials& set, int32_t s) {
    NoiseSegment* segment = set.noiseSegments.RemoveItemAt(s);
    // A list that does not own its segments leaves the deleting to this call.
    if (segment != nullptr && !set.noiseSegments.IsOwning()) delete segment;
}

void ConvertNoiseSegmentToSinc(Partials& set, int32_t s) {
    ForSegment(set, s, ToSinc);
}
void ConvertSelectedNoiseSegmentsToSinc(Partials& set) {
    ForSelected(set, ToSinc);
}
void ConvertNoiseSegmentToRectangle(Partials& set, int32_t s) {
    ForSegment(set, s, ToRectangle);
}
void ConvertSelectedNoiseSegmentsToRectangle(Partials& set) {
    ForSelected(set, ToRectangle);
}
void ConvertNoiseSegmentToPink(Partials& set, int32_t s) {
    ForSegment(set, s, ToPink);
}
void ConvertSelectedNoiseSegmentsToPink(Partials& set) {
    ForSelected(set, ToPink);
}
void ConvertNoiseSegmentToBrown(Partials& set, int32_t s) {
    ForSegment(set, s, ToBrown);
}
void ConvertSelectedNoiseSegmentsToBrown(Partials& set) {
    ForSelected(set, ToBrown);
}
