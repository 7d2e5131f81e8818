// Oscillator-bank kernel for AVX-512F: 16 lanes, two blocks per vector (the even block in
// lanes 0-7, the odd one in lanes 8-15), table reads by gather. The two halves of the
// accumulator are added at the end, the first of the final additions.

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from deliberately undefined registers, which its
// -Wmaybe-uninitialized reports at -O2 wherever they are inlined.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include <immintrin.h>

#include <cstring>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

#define VORL_AVX512 __attribute__((target("avx512f"))) VORL_NO_FP_CONTRACT

namespace {

// Block pairs advanced together per sample: two gathers in flight.
constexpr int32_t kGroup = 2;

struct PairState {
    __m512 phase, amp, inc, ampStep, freq, freqStep;
};

// Field f of blocks b and b + 1; a missing second block reads as zeros (a silent block:
// its increment 0 sounds, at phase 0 with amplitude 0).
VORL_AVX512 inline __m512 LoadPair(const float* f, bool second) {
    __m512d low = _mm512_castpd256_pd512(_mm256_castps_pd(_mm256_load_ps(f)));
    __m256d high = second ? _mm256_castps_pd(_mm256_load_ps(f + 64)) : _mm256_setzero_pd();
    return _mm512_castpd_ps(_mm512_insertf64x4(low, high, 1));
}

VORL_AVX512 inline void StorePair(float* f, __m512 v, bool second) {
    _mm256_store_ps(f, _mm512_castps512_ps256(v));
    if (second) {
        _mm256_store_ps(f + 64, _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
    }
}

template <bool kGlide, int32_t kCount>
VORL_AVX512 inline void RunGroup(float* blocks, bool lastSecond, int32_t frames, float* acc,
                                 const float* table, __m512 k) {
    const __m512 limit = _mm512_set1_ps(kOscillatorMaxIncrement);
    const __m512 length = _mm512_set1_ps(kOscillatorTableLength);
    const __m512i mask = _mm512_set1_epi32(kOscillatorIndexMask);
    PairState st[kCount];
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const float* f = blocks + j * 128;
        bool second = j + 1 < kCount || lastSecond;
        st[j].phase = LoadPair(f, second);
        st[j].amp = LoadPair(f + 8, second);
        st[j].inc = LoadPair(f + 16, second);
        st[j].ampStep = LoadPair(f + 24, second);
        if constexpr (kGlide) {
            st[j].freqStep = LoadPair(f + 32, second);
            st[j].freq = LoadPair(f + 40, second);
        }
    }
    for (int32_t s = 0; s < frames; ++s) {
        __m512 sum = _mm512_load_ps(acc + s * 16);
#pragma GCC unroll 8
        for (int32_t j = 0; j < kCount; ++j) {
            PairState& b = st[j];
            __mmask16 sounding = _mm512_cmp_ps_mask(b.inc, limit, _CMP_LE_OQ);
            __m512 p = _mm512_maskz_mov_ps(sounding, b.phase);
            __m512 a = _mm512_maskz_mov_ps(sounding, b.amp);
            __m512 i = _mm512_maskz_mov_ps(sounding, b.inc);
            __m512i index = _mm512_and_si512(_mm512_cvtps_epi32(p), mask);
            __m512 value = _mm512_i32gather_ps(index, table, 4);
            sum = _mm512_add_ps(sum, _mm512_mul_ps(value, a));
            p = _mm512_add_ps(p, i);
            __mmask16 wrap = _mm512_cmp_ps_mask(p, length, _CMP_GE_OQ);
            b.phase = _mm512_mask_sub_ps(p, wrap, p, length);
            b.amp = _mm512_add_ps(a, b.ampStep);
            if constexpr (kGlide) {
                b.freq = _mm512_add_ps(b.freq, b.freqStep);
                b.inc = _mm512_mul_ps(b.freq, k);
            }
        }
        _mm512_store_ps(acc + s * 16, sum);
    }
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        float* f = blocks + j * 128;
        bool second = j + 1 < kCount || lastSecond;
        StorePair(f, st[j].phase, second);
        StorePair(f + 8, st[j].amp, second);
        if constexpr (kGlide) {
            StorePair(f + 16, st[j].inc, second);
            StorePair(f + 40, st[j].freq, second);
        }
    }
}

template <bool kGlide>
VORL_AVX512 void RenderAVX512(const OscillatorBankJob& job) {
    alignas(64) float acc[kOscillatorChunk * 16];
    const __m512 k = _mm512_set1_ps(job.incrementScale);
    const int32_t pairs = (job.blockCount + 1) / 2;
    const bool lastSecond = (job.blockCount & 1) == 0;
    for (int32_t start = 0; start < job.frames; start += kOscillatorChunk) {
        int32_t frames = job.frames - start;
        if (frames > kOscillatorChunk) frames = kOscillatorChunk;
        std::memset(acc, 0, sizeof(float) * 16 * frames);
        int32_t q = 0;
        for (; q + kGroup <= pairs; q += kGroup) {
            bool second = q + kGroup < pairs || lastSecond;
            RunGroup<kGlide, kGroup>(job.blocks + q * 128, second, frames, acc, job.table, k);
        }
        for (; q < pairs; ++q) {
            bool second = q + 1 < pairs || lastSecond;
            RunGroup<kGlide, 1>(job.blocks + q * 128, second, frames, acc, job.table, k);
        }
        // Even blocks' lanes plus odd blocks' lanes, compacted to 8 lanes per frame.
        for (int32_t s = 0; s < frames; ++s) {
            __m256 low = _mm256_load_ps(acc + s * 16);
            __m256 high = _mm256_load_ps(acc + s * 16 + 8);
            _mm256_store_ps(acc + s * 8, _mm256_add_ps(low, high));
        }
        AddChunkSums8(acc, frames, job.gain, job.out + start);
    }
}

}  // namespace

void RenderOscillatorBankAVX512(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        RenderAVX512<true>(job);
    } else {
        RenderAVX512<false>(job);
    }
}

void Partials::RenderAVX512(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX512(job, false);
}

void Partials::RenderAVX512Glide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX512(job, true);
}

#endif  // __x86_64__
