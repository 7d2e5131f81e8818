#pragma once
// The 8-lane operations the AVX and AVX2 oscillator-bank kernels share, compiled once in
// each of their files for that file's instruction set: one block per vector, two blocks
// advanced together. The including file first defines VORL_BANK_TARGET (its target
// attributes) and then derives its lane operations from Lanes8, adding Lookup.

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstdint>

#include "synth/bank/OscillatorBankJob.h"

#ifndef VORL_BANK_TARGET
#error "OscillatorBankLanes8.h is for the AVX and AVX2 kernel files only"
#endif

namespace {

struct Lanes8 {
    using Vec = __m256;
    using Mask = __m256;
    static constexpr int32_t kWidth = 8;
    // Two independent chains, and their state still fits the 16 vector registers.
    static constexpr int32_t kGroup = 2;
    static constexpr int32_t kAccVectors = 1;

    VORL_BANK_TARGET static Vec Load(const float* p, bool) { return _mm256_load_ps(p); }
    VORL_BANK_TARGET static void Store(float* p, Vec v, bool) { _mm256_store_ps(p, v); }
    VORL_BANK_TARGET static Vec LoadAcc(const float* p) { return _mm256_load_ps(p); }
    VORL_BANK_TARGET static void StoreAcc(float* p, Vec v) { _mm256_store_ps(p, v); }
    VORL_BANK_TARGET static Vec Set1(float x) { return _mm256_set1_ps(x); }
    VORL_BANK_TARGET static Vec Zero() { return _mm256_setzero_ps(); }
    VORL_BANK_TARGET static Vec Add(Vec a, Vec b) { return _mm256_add_ps(a, b); }
    VORL_BANK_TARGET static Vec Mul(Vec a, Vec b) { return _mm256_mul_ps(a, b); }
    VORL_BANK_TARGET static Mask Sounding(Vec inc, Vec limit) {
        return _mm256_cmp_ps(inc, limit, _CMP_LE_OQ);
    }
    VORL_BANK_TARGET static bool None(Mask m) { return _mm256_movemask_ps(m) == 0; }
    VORL_BANK_TARGET static Vec Keep(Vec v, Mask m) { return _mm256_and_ps(m, v); }
    VORL_BANK_TARGET static Vec Wrap(Vec p, Vec length) {
        Vec wrap = _mm256_cmp_ps(p, length, _CMP_GE_OQ);
        return _mm256_sub_ps(p, _mm256_and_ps(wrap, length));
    }
    VORL_BANK_TARGET static bool SameBits(Vec a, Vec b) {
        __m256i x = _mm256_castps_si256(_mm256_xor_ps(a, b));
        return _mm256_testz_si256(x, x) != 0;
    }
    VORL_BANK_TARGET static void FinishChunk(const float* acc, int32_t frames, float gain,
                                             float* out) {
        AddChunkSums8(acc, frames, gain, out);
    }

    // Four table entries by scalar loads: with the blocks' state kept in registers they
    // measured faster than a gather.
    VORL_BANK_TARGET static __m128 Lookup4(const float* table, __m128i index) {
        uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
        uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
        return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                           table[static_cast<uint32_t>(high)], table[high >> 32]);
    }
};

}  // namespace

#endif  // __x86_64__
