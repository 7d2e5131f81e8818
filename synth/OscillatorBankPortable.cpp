// Oscillator-bank kernel in plain C++: builds for any processor (the ARM64 build uses it)
// and serves as the reference the vector kernels are tested against.

#include <cstring>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

namespace {

// Four lanes in the compiler's generic vectors (SSE2 on x86-64, NEON on ARM64); a block
// is two of them, each adding into its own four of the eight accumulator lanes.
using Floats = float __attribute__((vector_size(16)));
using Ints = int32_t __attribute__((vector_size(16)));

inline Floats Load(const float* p) {
    Floats v;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

inline void Store(float* p, Floats v) {
    std::memcpy(p, &v, sizeof(v));
}

// v where the mask is set, +0 elsewhere. Bitwise, as the vector kernels do it: a select
// of generic vectors may be split into branches.
inline Floats Keep(Floats v, Ints mask) {
    return reinterpret_cast<Floats>(reinterpret_cast<Ints>(v) & mask);
}

// Round to the nearest integer, ties to even, as the vector conversions do in the
// rendering threads' rounding mode: adding 1.5 x 2^23 leaves no fraction bits. Values out
// of that range (and NaN) only occur for phases the bank never produces; they read entry 0.
VORL_NO_FP_CONTRACT inline Ints TableIndex(Floats phase) {
    constexpr float kRange = 4194304.0f;   // 2^22
    constexpr float kShift = 12582912.0f;  // 1.5 x 2^23
    Floats inRange = Keep(phase, (phase > -kRange) & (phase < kRange));
    Floats rounded = (inRange + kShift) - kShift;
    return __builtin_convertvector(rounded, Ints) & kOscillatorIndexMask;
}

inline Floats Lookup(const float* table, Ints index) {
    return Floats{table[index[0]], table[index[1]], table[index[2]], table[index[3]]};
}

template <bool kGlide>
VORL_NO_FP_CONTRACT void RenderPortable(const OscillatorBankJob& job) {
    constexpr int32_t L = 8;
    alignas(32) float acc[kOscillatorChunk * L];
    const float* table = job.table;
    const Floats zero = {};
    const Floats k = zero + job.incrementScale;
    const Floats length = zero + kOscillatorTableLength;
    for (int32_t start = 0; start < job.frames; start += kOscillatorChunk) {
        int32_t frames = job.frames - start;
        if (frames > kOscillatorChunk) frames = kOscillatorChunk;
        std::memset(acc, 0, sizeof(float) * L * frames);
        for (int32_t b = 0; b < job.blockCount; ++b) {
            for (int32_t h = 0; h < 2; ++h) {
                float* f = job.blocks + b * 64 + h * 4;
                Floats phase = Load(f);
                Floats amp = Load(f + 8);
                Floats inc = Load(f + 16);
                const Floats ampStep = Load(f + 24);
                const Floats freqStep = Load(f + 32);
                Floats freq = Load(f + 40);
                float* sum = acc + h * 4;
                for (int32_t s = 0; s < frames; ++s) {
                    Ints sounding = inc <= kOscillatorMaxIncrement;
                    Floats p = Keep(phase, sounding);
                    Floats a = Keep(amp, sounding);
                    Floats i = Keep(inc, sounding);
                    Floats product = Lookup(table, TableIndex(p)) * a;
                    Store(sum + s * L, Load(sum + s * L) + product);
                    p = p + i;
                    phase = p - Keep(length, p >= length);
                    amp = a + ampStep;
                    if constexpr (kGlide) {
                        freq = freq + freqStep;
                        inc = freq * k;
                    }
                }
                Store(f, phase);
                Store(f + 8, amp);
                if constexpr (kGlide) {
                    Store(f + 16, inc);
                    Store(f + 40, freq);
                }
            }
        }
        AddChunkSums8(acc, frames, job.gain, job.out + start);
    }
}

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
    if (glide) {
        RenderPortable<true>(job);
    } else {
        RenderPortable<false>(job);
    }
}

void Partials::RenderPortable(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankPortable(job, false);
}

void Partials::RenderPortableGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankPortable(job, true);
}
