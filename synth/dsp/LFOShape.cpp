#include "synth/dsp/LFOShape.h"

#include "synth/bank/SharedTables.h"

namespace {

// Truncated table index of a phase; a phase outside [0, 1] (only a NaN or a broken slot
// can give one) reads entry 0.
int32_t TableIndex(float p) {
    float scaled = p * static_cast<float>(kSharedTableLength);
    if (!(scaled >= 0.0f && scaled <= static_cast<float>(kSharedTableLength))) return 0;
    return static_cast<int32_t>(scaled);
}

}  // namespace

float LFOValue(int32_t shape, float p) {
    switch (shape) {
        case kLFOSquare:
            return p < 0.5f ? 1.0f : -1.0f;
        case kLFOSawUp:
            return 2.0f * p - 1.0f;
        case kLFOSawDown:
            return 1.0f - 2.0f * p;
        case kLFOTriangle:
            if (p <= 0.25f) return 2.0f * p;
            if (p <= 0.75f) return 1.0f - 2.0f * p;
            return 2.0f * p - 2.0f;
        default:
            break;
    }
    const float* table = LFOShapeTableFor(shape);
    if (table == nullptr) return 0.0f;
    return table[TableIndex(p)];
}
