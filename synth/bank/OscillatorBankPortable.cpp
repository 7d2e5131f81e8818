// Oscillator-bank kernel in plain C++: builds for any processor and serves as the
// reference the vector kernels are tested against.

#include <cstring>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"

namespace {

// Four lanes in the compiler's generic vectors (SSE2 on x86-64, NEON on ARM64); a block
// is two of them, each adding into its own four of the eight accumulator lanes.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

struct Lanes {
    using Vec = Floats;
    using Mask = Ints;
    static constexpr int32_t kWidth = 4;
    static constexpr int32_t kGroup = 2;
    static constexpr int32_t kAccVectors = 2;

    VORL_BANK_TARGET static Vec LoadAcc(const float* p) {
        Floats v;
        std::memcpy(&v, p, sizeof(v));
        return v;
    }
    VORL_BANK_TARGET static void StoreAcc(float* p, Vec v) { std::memcpy(p, &v, sizeof(v)); }
    VORL_BANK_TARGET static Vec Load(const float* p, bool) { return LoadAcc(p); }
    VORL_BANK_TARGET static void Store(float* p, Vec v, bool) { StoreAcc(p, v); }
    VORL_BANK_TARGET static Vec Set1(float x) { return Floats{} + x; }
    VORL_BANK_TARGET static Vec Zero() { return Floats{}; }
    VORL_BANK_TARGET static Vec Add(Vec a, Vec b) { return a + b; }
    VORL_BANK_TARGET static Vec Mul(Vec a, Vec b) { return a * b; }
    VORL_BANK_TARGET static Mask Sounding(Vec inc, Vec limit) { return inc <= limit; }
    VORL_BANK_TARGET static bool None(Mask m) { return (m[0] | m[1] | m[2] | m[3]) == 0; }
    // v where the mask is set, +0 elsewhere. Bitwise, as the vector kernels do it: a
    // select of generic vectors may be split into branches.
    VORL_BANK_TARGET static Vec Keep(Vec v, Mask m) {
        return reinterpret_cast<Floats>(reinterpret_cast<Ints>(v) & m);
    }
    VORL_BANK_TARGET static Vec Wrap(Vec p, Vec length) { return p - Keep(length, p >= length); }
    VORL_BANK_TARGET static bool SameBits(Vec a, Vec b) {
        Ints equal = reinterpret_cast<Ints>(a) == reinterpret_cast<Ints>(b);
        return (equal[0] & equal[1] & equal[2] & equal[3]) != 0;
    }
    // Rounds to the nearest integer, ties to even, as the vector conversions do in the
    // rendering threads' rounding mode: adding 1.5 x 2^23 leaves no fraction bits. Values
    // out of that range (and NaN) only occur for phases the bank never produces; they
    // read entry 0.
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec phase) {
        constexpr float kRange = 4194304.0f;   // 2^22
        constexpr float kShift = 12582912.0f;  // 1.5 x 2^23
        Floats inRange = Keep(phase, (phase > -kRange) & (phase < kRange));
        Floats rounded = (inRange + kShift) - kShift;
        Ints index = __builtin_convertvector(rounded, Ints) & kOscillatorIndexMask;
        return Floats{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
    }
    VORL_BANK_TARGET static void FinishChunk(const float* acc, int32_t frames, float gain,
                                             float* out) {
        AddChunkSums8(acc, frames, gain, out);
    }
};

}  // namespace

VORL_NO_FP_CONTRACT void AddChunkSums8(const float* lanes, int32_t frames, float gain, float* out) {
    for (int32_t s = 0; s < frames; ++s) {
        const float* x = lanes + s * 8;
        float y0 = x[0] + x[4];
        float y1 = x[1] + x[5];
        float y2 = x[2] + x[6];
        float y3 = x[3] + x[7];
        float product = ((y0 + y1) + (y2 + y3)) * gain;
        out[s] = out[s] + product;
    }
}

VORL_NO_FP_CONTRACT void AddChunkSums4(const float* lanes, int32_t frames, float gain, float* out) {
    for (int32_t s = 0; s < frames; ++s) {
        const float* x = lanes + s * 4;
        float product = ((x[0] + x[1]) + (x[2] + x[3])) * gain;
        out[s] = out[s] + product;
    }
}

void RenderOscillatorBankPortable(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
}

void Partials::RenderPortable(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankPortable(job, false);
}

void Partials::RenderPortableGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankPortable(job, true);
}
