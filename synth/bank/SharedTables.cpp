/*
 * Computes the sine, sinc and LFO tables into static arrays and then points the public pointers at
 * them. BuildSharedTables must have returned before a reader uses a pointer or LFOShapeTableFor.
 * SetRenderThreadFloatMode is separate and acts on the calling thread alone, so it has to run on
 * each rendering thread.
 */
#include "synth/bank/SharedTables.h"

#include <cfenv>
#include <cmath>
#include <numbers>

#include "synth/dsp/SynthMath.h"

#if defined(__x86_64__) || defined(__i386__)
#include <xmmintrin.h>
#endif

const float* gSineTable = nullptr;
const float* gSincTable = nullptr;
const float* gLFOShapeTables[kLFOTableCount] = {};

namespace {

constexpr int32_t kEntries = kSharedTableLength + 1;

// Static storage: building the tables never allocates, and 64-byte alignment keeps each
// table on whole cache lines.
alignas(64) float sineStorage[kEntries];
alignas(64) float sincStorage[kEntries];
alignas(64) float lfoStorage[kLFOTableCount][kEntries];

// Takes the root of the magnitude and puts the sign back, so -0.25 gives -0.5 and not NaN.
double SignedSquareRoot(double s) {
    double r = std::sqrt(std::fabs(s));
    return s < 0.0 ? -r : r;
}

void FillTables() {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    for (int32_t k = 0; k < kSharedTableLength; ++k) {
        double t = kTwoPi * k / kSharedTableLength;
        double s = std::sin(t);
        sineStorage[k] = static_cast<float>(s);
        // Maps k to -1 up to just below 1: entry 0 is K(-1), entry 8192 is K(0), entry 12288 is
        // K(0.5).
        sincStorage[k] = SincKernelValue(static_cast<float>(k - 8192) / 8192.0f);
        lfoStorage[kLFOTableRandomSine1][k] =
            static_cast<float>(0.33 * (s + std::sin(3.0 * t) + std::sin(6.0 * t)));
        lfoStorage[kLFOTableRandomSine2][k] =
            static_cast<float>(0.33 * (s + std::sin(2.0 * t) + std::sin(4.0 * t)));
        lfoStorage[kLFOTableSineSquared][k] = static_cast<float>(s * std::fabs(s));
        lfoStorage[kLFOTableSineCube][k] = static_cast<float>(s * s * s);
        lfoStorage[kLFOTableSquareRootSine][k] = static_cast<float>(SignedSquareRoot(s));
    }
    sineStorage[kSharedTableLength] = sineStorage[0];
    // The argument 1 therefore reads the value computed for -1.
    sincStorage[kSharedTableLength] = sincStorage[0];
    for (auto& table : lfoStorage) table[kSharedTableLength] = table[0];

    // The pointers are set last, when the tables they expose are complete.
    gSineTable = sineStorage;
    gSincTable = sincStorage;
    for (int32_t i = 0; i < kLFOTableCount; ++i) gLFOShapeTables[i] = lfoStorage[i];
}

}  // namespace

const float* LFOShapeTableFor(int32_t shape) {
    if (shape == 0) return gSineTable;
    // Shape 5 is table 0 and shape 9 is table 4, so the enum order must follow the shape numbers.
    if (shape >= 5 && shape <= 9) return gLFOShapeTables[shape - 5];
    return nullptr;
}

void BuildSharedTables() {
    // The language runs a local static's initializer once and makes concurrent callers wait until
    // it has finished.
    static const bool built = (FillTables(), true);
    (void)built;
}

void SetRenderThreadFloatMode() {
#if defined(__x86_64__) || defined(__i386__)
    constexpr unsigned kRoundingMask = 0x6000;  // 00 = round to nearest
    constexpr unsigned kFlushToZero = 0x8000;
    constexpr unsigned kDenormalsAreZero = 0x0040;
    // The other control bits, such as the exception masks, keep their values.
    _mm_setcsr((_mm_getcsr() & ~kRoundingMask) | kFlushToZero | kDenormalsAreZero);
#elif defined(__aarch64__)
    // FPCR: RMode (bits 22-23) 00 = round to nearest; FZ (bit 24) flushes inputs and
    // results alike, which covers denormals-are-zero.
    unsigned fpcr = __builtin_aarch64_get_fpcr();
    fpcr = (fpcr & ~(3u << 22)) | (1u << 24);
    __builtin_aarch64_set_fpcr(fpcr);
#else
    std::fesetround(FE_TONEAREST);
#endif
}
