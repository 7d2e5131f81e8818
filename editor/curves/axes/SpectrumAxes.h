#pragma once
// The mappings between axis values and pixels that every spectrum-like editor and the
// frequency ruler share, so that one value lands on the same pixel in all of them: linear
// axes over min..max, and log10 / log2 axes of which only the part low..high (fractions of
// the full axis 1..xMax) is visible. Results are pixels relative to the frame's left edge
// (or, for ValueToPixelOffset, up from its bottom edge). Also two small helpers the
// editors use for their choices and for wrapping phases.

#include <utility>

#include "base/containers/TArray.h"
#include "base/geometry/PRect.h"

// Values below this are drawn where it is: the log axes have no place for 0.
constexpr float kLowestLogValue = 0.01f;

float ValueToPixelOffset(float v, PRect rect, float min, float max);
float LinearToPixel(float x, PRect rect, float min, float max);
float PixelToLinear(float px, PRect rect, float min, float max);
float Log10ToPixel(float x, PRect rect, float xMax, float low, float high);
float Log2ToPixel(float x, PRect rect, float xMax, float low, float high);

// Wraps the value into lo..hi (a value at hi or above loses one span, then anything still
// outside is folded with fmod), as phases are kept within one turn.
float WrapToRange(float value, float lo, float hi);

// The item at the position of the value among the keys, the last item when the value is
// not a key (a default item when there are no items). Both lists are emptied: they are
// meant as temporary choice tables.
template <typename K, typename T>
T LookupParallelItem(K value, TArray<K>& keys, TArray<T>& items) {
    T found{};
    if (items.Count() > 0) {
        found = items[items.Count() - 1];
        const int n = keys.Count() < items.Count() ? keys.Count() : items.Count();
        for (int i = 0; i < n; ++i) {
            if (keys[i] == value) {
                found = items[i];
                break;
            }
        }
    }
    keys.FreeAll();
    items.FreeAll();
    return found;
}

template <typename K, typename T>
T LookupParallelItem(K value, TArray<K>&& keys, TArray<T>&& items) {
    return LookupParallelItem(value, keys, items);
}
