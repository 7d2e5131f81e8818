// The public span routines run the vector forms where the processor has them.
#include "base/pixels/PixelSpans.h"

#include "base/pixels/PixelSpansWeighted.h"

namespace {

// The ARM64 build keeps its own arithmetic (PixelSpansWeighted.h).
const PixelSpanRoutines& Active() {
    static const PixelSpanRoutines& routines = NEONPixelSpans() != nullptr   ? *NEONPixelSpans()
                                               : SSE2PixelSpans() != nullptr ? *SSE2PixelSpans()
                                                                             : PortablePixelSpans();
    return routines;
}

}  // namespace

void FillPixelSpan(uint32_t* d, int32_t count, uint32_t value) {
    Active().fill(d, count, value);
}
void BlendPixelSpan(uint32_t* d, int32_t count, uint32_t colour) {
    Active().blend(d, count, colour);
}
void BlendSpanSourceOver(const uint32_t* s, uint32_t* d, int32_t count) {
    Active().sourceOver(s, d, count);
}
void BlendSpanSourceOverScaled(const uint32_t* s, uint32_t* d, int32_t count, int32_t opacity) {
    Active().sourceOverScaled(s, d, count, opacity);
}
void BlendColorByCoverage(const uint8_t* m, uint32_t* d, int32_t count, uint32_t colour) {
    Active().coverage(m, d, count, colour);
}
