// Interpolation of noise segments along the timeline. It runs per voice and block, so the
// target's segment objects and their points are reused rather than made anew.

#include <cstring>

#include "synth/partials/NoiseSegment.h"
#include "synth/partials/PartialBreakpointArray.h"

namespace {

float Lerp(float a, float b, float u) {
    return a + (b - a) * u;
}

// n points, growing the storage only when it is too small.
void SizePoints(NoiseSegment& segment, int32_t n) {
    if (segment.points.Capacity() < n) segment.points.Reserve(n);
    segment.points.SetCount(n);
}

// A copy of the segment's points, partial count and flag, amplitudes x gain.
void CopyScaled(const NoiseSegment& from, NoiseSegment& to, float gain) {
    const int32_t n = from.points.Count();
    SizePoints(to, n);
    if (n > 0) std::memcpy(to.points.Data(), from.points.Data(), sizeof(FreqAmpl) * n);
    if (gain != 1.0f) to.ScaleAmplitudes(gain);
    to.partialCount = from.partialCount;
    to.selected = from.selected;
}

// Stable in-place insertion sort by first frequency: no allocation, and a list that is
// already in order (the usual case) costs one pass.
void SortByFirstFrequency(TObjectList<NoiseSegment*>& list) {
    NoiseSegment** items = list.Items();
    const int32_t n = list.CountItems();
    auto key = [](const NoiseSegment* s) { return s != nullptr ? s->GetFirstFrequency() : 0.0f; };
    for (int32_t i = 1; i < n; ++i) {
        NoiseSegment* item = items[i];
        const float k = key(item);
        int32_t j = i;
        while (j > 0 && key(items[j - 1]) > k) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

}  // namespace

NoiseSegment* PartialBreakpointArray::TakeSegment() {
    const int32_t n = spareSegments.CountItems();
    if (n > 0) return spareSegments.RemoveItemAt(n - 1);
    return new NoiseSegment();
}

void PartialBreakpointArray::ReleaseSegments(Partials& target) {
    // Pushed last first, so that the next block takes each object back for the same index
    // and finds its points already sized.
    for (int32_t i = target.noiseSegments.CountItems() - 1; i >= 0; --i) {
        NoiseSegment* segment = target.noiseSegments.ItemAt(i);
        if (segment != nullptr) spareSegments.AddItem(segment);
    }
    target.noiseSegments.PList::MakeEmpty();  // handed over, not deleted
}

void PartialBreakpointArray::InterpolateNoiseSegmentPair(float u, const NoiseSegment& a,
                                                         const NoiseSegment& b, NoiseSegment& out) {
    const float a0 = a.GetFirstFrequency();
    const float a1 = a.GetLastFrequency();
    const float b0 = b.GetFirstFrequency();
    const float b1 = b.GetLastFrequency();
    const float from = Lerp(a0, b0, u);
    const float to = Lerp(a1, b1, u);
    SizePoints(out, kNoisePoints);
    FreqAmpl* p = out.points.Data();
    for (int32_t j = 0; j < kNoisePoints; ++j) {
        const float t = static_cast<float>(j) / static_cast<float>(kNoisePoints - 1);
        const float amplitudeA = a.GetAmplitudeAt(a0 + (a1 - a0) * t);
        const float amplitudeB = b.GetAmplitudeAt(b0 + (b1 - b0) * t);
        p[j].frequency = from + (to - from) * t;
        p[j].amplitude = Lerp(amplitudeA, amplitudeB, u);
    }
    out.partialCount = NoiseSegment::kDefaultPartialCount;
    out.selected = false;
}

void PartialBreakpointArray::DoInterpolateNoise(float u, Partials& a, Partials& b, Partials& target,
                                                bool) {
    if (&target == &a || &target == &b) return;
    SortByFirstFrequency(a.noiseSegments);
    SortByFirstFrequency(b.noiseSegments);
    ReleaseSegments(target);
    const int32_t na = a.noiseSegments.CountItems();
    const int32_t nb = &a == &b ? 0 : b.noiseSegments.CountItems();
    const int32_t n = na > nb ? na : nb;
    for (int32_t i = 0; i < n; ++i) {
        const NoiseSegment* sa = i < na ? a.noiseSegments.ItemAt(i) : nullptr;
        const NoiseSegment* sb = i < nb ? b.noiseSegments.ItemAt(i) : nullptr;
        if (sa == nullptr && sb == nullptr) continue;
        NoiseSegment* out = TakeSegment();
        if (&a == &b) {
            CopyScaled(*sa, *out, 1.0f);
        } else if (sa != nullptr && sb != nullptr) {
            InterpolateNoiseSegmentPair(u, *sa, *sb, *out);
        } else if (sa != nullptr) {
            CopyScaled(*sa, *out, 1.0f - u);
        } else {
            CopyScaled(*sb, *out, u);
        }
        target.noiseSegments.AddItem(out);
    }
}
