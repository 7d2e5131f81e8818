// Oscillator-bank kernel for AVX2: 8 lanes, one block per vector. The table is read with
// 8 scalar loads rather than a gather: with the blocks' state kept in registers the loads
// measured faster than vgatherdps on the machines we have.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

#define VORL_AVX2 __attribute__((target("avx2"))) VORL_NO_FP_CONTRACT

namespace {

// Blocks advanced together per sample: two independent chains, and their state still fits
// the 16 vector registers.
constexpr int32_t kGroup = 2;

VORL_AVX2 inline __m128 Lookup4(const float* table, __m128i index) {
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
    return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                       table[static_cast<uint32_t>(high)], table[high >> 32]);
}

struct BlockState {
    __m256 phase, amp, inc, ampStep, freq, freqStep;
};

template <bool kGlide, int32_t kCount>
VORL_AVX2 inline void RunGroup(float* blocks, int32_t frames, float* acc, const float* table,
                               __m256 k) {
    const __m256 limit = _mm256_set1_ps(kOscillatorMaxIncrement);
    const __m256 length = _mm256_set1_ps(kOscillatorTableLength);
    const __m256i mask = _mm256_set1_epi32(kOscillatorIndexMask);
    BlockState st[kCount];
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const float* f = blocks + j * 64;
        st[j].phase = _mm256_load_ps(f);
        st[j].amp = _mm256_load_ps(f + 8);
        st[j].inc = _mm256_load_ps(f + 16);
        st[j].ampStep = _mm256_load_ps(f + 24);
        if constexpr (kGlide) {
            st[j].freqStep = _mm256_load_ps(f + 32);
            st[j].freq = _mm256_load_ps(f + 40);
        }
    }
    for (int32_t s = 0; s < frames; ++s) {
        __m256 sum = _mm256_load_ps(acc + s * 8);
#pragma GCC unroll 8
        for (int32_t j = 0; j < kCount; ++j) {
            BlockState& b = st[j];
            __m256 sounding = _mm256_cmp_ps(b.inc, limit, _CMP_LE_OQ);
            __m256 p = _mm256_and_ps(sounding, b.phase);
            __m256 a = _mm256_and_ps(sounding, b.amp);
            __m256 i = _mm256_and_ps(sounding, b.inc);
            __m256i index = _mm256_and_si256(_mm256_cvtps_epi32(p), mask);
            __m256 value = _mm256_insertf128_ps(
                _mm256_castps128_ps256(Lookup4(table, _mm256_castsi256_si128(index))),
                Lookup4(table, _mm256_extracti128_si256(index, 1)), 1);
            sum = _mm256_add_ps(sum, _mm256_mul_ps(value, a));
            p = _mm256_add_ps(p, i);
            __m256 wrap = _mm256_cmp_ps(p, length, _CMP_GE_OQ);
            b.phase = _mm256_sub_ps(p, _mm256_and_ps(wrap, length));
            b.amp = _mm256_add_ps(a, b.ampStep);
            if constexpr (kGlide) {
                b.freq = _mm256_add_ps(b.freq, b.freqStep);
                b.inc = _mm256_mul_ps(b.freq, k);
            }
        }
        _mm256_store_ps(acc + s * 8, sum);
    }
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        float* f = blocks + j * 64;
        _mm256_store_ps(f, st[j].phase);
        _mm256_store_ps(f + 8, st[j].amp);
        if constexpr (kGlide) {
            _mm256_store_ps(f + 16, st[j].inc);
            _mm256_store_ps(f + 40, st[j].freq);
        }
    }
}

template <bool kGlide>
VORL_AVX2 void RenderAVX2(const OscillatorBankJob& job) {
    alignas(32) float acc[kOscillatorChunk * 8];
    const __m256 k = _mm256_set1_ps(job.incrementScale);
    for (int32_t start = 0; start < job.frames; start += kOscillatorChunk) {
        int32_t frames = job.frames - start;
        if (frames > kOscillatorChunk) frames = kOscillatorChunk;
        std::memset(acc, 0, sizeof(float) * 8 * frames);
        int32_t b = 0;
        for (; b + kGroup <= job.blockCount; b += kGroup) {
            RunGroup<kGlide, kGroup>(job.blocks + b * 64, frames, acc, job.table, k);
        }
        for (; b < job.blockCount; ++b) {
            RunGroup<kGlide, 1>(job.blocks + b * 64, frames, acc, job.table, k);
        }
        AddChunkSums8(acc, frames, job.gain, job.out + start);
    }
}

}  // namespace

void RenderOscillatorBankAVX2(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        RenderAVX2<true>(job);
    } else {
        RenderAVX2<false>(job);
    }
}

void Partials::RenderAVX2(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX2(job, false);
}

void Partials::RenderAVX2Glide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX2(job, true);
}

#endif  // __x86_64__
