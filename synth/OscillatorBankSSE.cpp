// Oscillator-bank kernel for SSE: a block as two groups of 4 lanes that add into the same
// 4 accumulator lanes; the table is read with 4 scalar loads per group. Needs no more
// than SSE2, which every x86-64 processor has.

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstring>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

#define VORL_SSE VORL_NO_FP_CONTRACT

namespace {

// Blocks advanced together per sample; the two halves of a block are already two
// independent chains, and more would not fit the 16 vector registers.
constexpr int32_t kGroup = 1;

// Four of a block's eight lanes, held in locals while a chunk runs. Without kGlide, freq and
// freqStep are neither loaded nor read.
struct HalfState {
    __m128 phase, amp, inc, ampStep, freq, freqStep;
};

// SSE2 has no gather instruction, so two 64-bit moves bring out the four indices, and a cast and a
// shift split each pair. The indices must already be masked, since nothing here checks them
// against the table.
VORL_SSE inline __m128 Lookup4(const float* table, __m128i index) {
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
    return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                       table[static_cast<uint32_t>(high)], table[high >> 32]);
}

template <bool kGlide, int32_t kCount>
VORL_SSE inline void RunGroup(float* blocks, int32_t frames, float* acc, const float* table,
                              __m128 k) {
    constexpr int32_t kHalves = kCount * 2;
    const __m128 limit = _mm_set1_ps(kOscillatorMaxIncrement);
    const __m128 length = _mm_set1_ps(kOscillatorTableLength);
    const __m128i mask = _mm_set1_epi32(kOscillatorIndexMask);
    HalfState st[kHalves];
#pragma GCC unroll 8
    for (int32_t h = 0; h < kHalves; ++h) {
        // Each field takes eight floats of a 64-float block. For h = 3 the offset is 64 + 4: lanes
        // 4 to 7 of the second block.
        const float* f = blocks + (h >> 1) * 64 + (h & 1) * 4;
        st[h].phase = _mm_load_ps(f);
        st[h].amp = _mm_load_ps(f + 8);
        st[h].inc = _mm_load_ps(f + 16);
        st[h].ampStep = _mm_load_ps(f + 24);
        if constexpr (kGlide) {
            st[h].freqStep = _mm_load_ps(f + 32);
            st[h].freq = _mm_load_ps(f + 40);
        }
    }
    for (int32_t s = 0; s < frames; ++s) {
        __m128 sum = _mm_load_ps(acc + s * 4);
#pragma GCC unroll 8
        for (int32_t h = 0; h < kHalves; ++h) {
            HalfState& b = st[h];
            // A lane whose increment is above the limit, or NaN, gets a zero mask: its phase
            // restarts at 0 and its amplitude at one ampStep. b.inc itself is kept, so without
            // glide the lane stays silent, while a gliding one can return.
            __m128 sounding = _mm_cmple_ps(b.inc, limit);
            __m128 p = _mm_and_ps(sounding, b.phase);
            __m128 a = _mm_and_ps(sounding, b.amp);
            __m128 i = _mm_and_ps(sounding, b.inc);
            // In the default rounding mode this goes to the nearest entry: 2.6 reads entry 3. A
            // phase can round up to the table length, so the mask has to come after the
            // conversion.
            __m128i index = _mm_and_si128(_mm_cvtps_epi32(p), mask);
            sum = _mm_add_ps(sum, _mm_mul_ps(Lookup4(table, index), a));
            p = _mm_add_ps(p, i);
            // Wraps without a branch. One subtraction is enough only if the phase came in below
            // the length and the limit is no larger than the length.
            b.phase = _mm_sub_ps(p, _mm_and_ps(_mm_cmpge_ps(p, length), length));
            b.amp = _mm_add_ps(a, b.ampStep);
            if constexpr (kGlide) {
                b.freq = _mm_add_ps(b.freq, b.freqStep);
                b.inc = _mm_mul_ps(b.freq, k);
            }
        }
        _mm_store_ps(acc + s * 4, sum);
    }
#pragma GCC unroll 8
    // The next chunk goes on from these values. The steps are not written back because they never
    // change; inc changes only when gliding.
    for (int32_t h = 0; h < kHalves; ++h) {
        float* f = blocks + (h >> 1) * 64 + (h & 1) * 4;
        _mm_store_ps(f, st[h].phase);
        _mm_store_ps(f + 8, st[h].amp);
        if constexpr (kGlide) {
            _mm_store_ps(f + 16, st[h].inc);
            _mm_store_ps(f + 40, st[h].freq);
        }
    }
}

template <bool kGlide>
VORL_SSE void RenderSSE(const OscillatorBankJob& job) {
    alignas(16) float acc[kOscillatorChunk * 4];
    const __m128 k = _mm_set1_ps(job.incrementScale);
    for (int32_t start = 0; start < job.frames; start += kOscillatorChunk) {
        int32_t frames = job.frames - start;
        if (frames > kOscillatorChunk) frames = kOscillatorChunk;
        std::memset(acc, 0, sizeof(float) * 4 * frames);
        int32_t b = 0;
        for (; b + kGroup <= job.blockCount; b += kGroup) {
            RunGroup<kGlide, kGroup>(job.blocks + b * 64, frames, acc, job.table, k);
        }
        for (; b < job.blockCount; ++b) {
            RunGroup<kGlide, 1>(job.blocks + b * 64, frames, acc, job.table, k);
        }
        AddChunkSums4(acc, frames, job.gain, job.out + start);
    }
}

}  // namespace

// Chooses the template once per job, so the sample loop carries no glide test.
void RenderOscillatorBankSSE(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        RenderSSE<true>(job);
    } else {
        RenderSSE<false>(job);
    }
}

void Partials::RenderSSE(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankSSE(job, false);
}

void Partials::RenderSSEGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankSSE(job, true);
}

#endif  // __x86_64__
