// The ARM64 build's span arithmetic pixel by pixel: the reference for its NEON forms and
// their tails.
#include "base/pixels/PixelSpansWeighted.h"

namespace {

using namespace weighted_spans;

void WeightedFill(uint32_t* d, int32_t count, uint32_t value) {
    for (int32_t i = 0; i < count; ++i) d[i] = value;
}

void WeightedBlend(uint32_t* d, int32_t count, uint32_t colour) {
    // The weights add up to 255, so even a colour of alpha 0 changes the pixel: a channel of 200
    // becomes 200 x 255 >> 8 = 199, and alpha 255.
    for (int32_t i = 0; i < count; ++i) d[i] = Mix(d[i], colour, colour >> 24);
}

void WeightedSourceOver(const uint32_t* s, uint32_t* d, int32_t count) {
    for (int32_t i = 0; i < count; ++i) d[i] = Mix(d[i], s[i], s[i] >> 24);
}

void WeightedSourceOverScaled(const uint32_t* s, uint32_t* d, int32_t count, int32_t opacity) {
    // Full opacity on an opaque source gives 255 x 255 >> 8 = 254, so d keeps weight 1.
    for (int32_t i = 0; i < count; ++i) d[i] = Mix(d[i], s[i], ScaledWeight(s[i] >> 24, opacity));
}

void WeightedCoverage(const uint8_t* m, uint32_t* d, int32_t count, uint32_t colour) {
    // These weights add up to 256, so coverage 0 leaves the pixel as it was.
    for (int32_t i = 0; i < count; ++i) d[i] = MixAll(d[i], colour, CoverageWeight(m[i], colour));
}

}  // namespace

const PixelSpanRoutines& WeightedPixelSpans() {
    static const PixelSpanRoutines routines = {
        "weighted",      WeightedFill, WeightedBlend, WeightedSourceOver, WeightedSourceOverScaled,
        WeightedCoverage};
    return routines;
}
