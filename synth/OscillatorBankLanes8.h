#pragma once
// The 8-lane body of the AVX and AVX2 oscillator-bank kernels, compiled once in each of
// their files for that file's instruction set. The including file first defines
// VORL_LANES8_TARGET (its target attributes) and, in an anonymous namespace,
// Lookup8(table, phases): the eight table entries, read as its instruction set allows.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstring>

#include "synth/OscillatorBankJob.h"

#ifndef VORL_LANES8_TARGET
#error "OscillatorBankLanes8.h is for the AVX and AVX2 kernel files only"
#endif

namespace {

// Blocks advanced together per sample: two independent chains, and their state still fits
// the 16 vector registers.
constexpr int32_t kGroup = 2;

struct BlockState {
    __m256 phase, amp, inc, ampStep, freq, freqStep;
};

template <bool kGlide, int32_t kCount>
VORL_LANES8_TARGET inline void RunGroup(float* blocks, int32_t frames, float* acc,
                                        const float* table, __m256 k) {
    const __m256 limit = _mm256_set1_ps(kOscillatorMaxIncrement);
    const __m256 length = _mm256_set1_ps(kOscillatorTableLength);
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
            sum = _mm256_add_ps(sum, _mm256_mul_ps(Lookup8(table, p), a));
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
VORL_LANES8_TARGET void RenderLanes8(const OscillatorBankJob& job) {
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

#endif  // __x86_64__
