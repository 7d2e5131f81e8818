/*
 * Turns axis values into pixels and back by proportion, on log axes by proportion of the
 * logarithms.
 */
#include "editor/curves/axes/SpectrumAxes.h"

#include <algorithm>
#include <cmath>

float ValueToPixelOffset(float v, PRect rect, float min, float max) {
    return rect.Height() * (v - min) / (max - min);
}

float LinearToPixel(float x, PRect rect, float min, float max) {
    return rect.Width() * (x - min) / (max - min);
}

float PixelToLinear(float px, PRect rect, float min, float max) {
    return px / rect.Width() * (max - min) + min;
}

float Log10ToPixel(float x, PRect rect, float xMax, float low, float high) {
    const float top = std::log10(xMax);
    // low and high are fractions of log10(xMax): with xMax 10000 and 0.5..1 visible, x = 100 has
    // log 2 and lands on pixel 0.
    return rect.Width() * (std::log10(std::max(x, kLowestLogValue)) - low * top) /
           ((high - low) * top);
}

float Log2ToPixel(float x, PRect rect, float xMax, float low, float high) {
    const float top = std::log2(xMax);
    return rect.Width() * (std::log2(std::max(x, kLowestLogValue)) - low * top) /
           ((high - low) * top);
}

float WrapToRange(float value, float lo, float hi) {
    const float span = hi - lo;
    if (!(span > 0) || !std::isfinite(value)) return value;
    if (value >= hi) {
        value -= span;
        if (value >= hi) value = std::fmod(value, span) + lo;
    } else if (value < lo) {
        value += span;
        if (value < lo) {
            // fmod keeps the sign of the value, hence the extra span below: in 0..2, -7 becomes
            // -5, then -1, then 1.
            value = std::fmod(value, span) + lo;
            if (value < lo) value += span;
        }
    }
    return value;
}
