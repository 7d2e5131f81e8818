// Oscillator-bank kernel for AVX-512F: 16 lanes, two blocks per vector (the even block in
// lanes 0-7, the odd one in lanes 8-15), table reads by gather. The two halves of the
// accumulator are added at the end, the first of the final additions.

#if defined(__x86_64__)

// GCC 12's AVX-512 intrinsics start from deliberately undefined registers, which its
// -Wuninitialized and -Wmaybe-uninitialized report at -O2 wherever they are inlined.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)  // a GCC-only warning; clang rejects the name
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET __attribute__((target("avx512f"))) VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"

namespace {

struct Lanes {
    using Vec = __m512;
    using Mask = __mmask16;
    static constexpr int32_t kWidth = 16;
    // Two gathers in flight.
    static constexpr int32_t kGroup = 2;
    static constexpr int32_t kAccVectors = 1;

    // A missing second block reads as zeros: a silent block (its increment 0 sounds, at
    // phase 0 with amplitude 0).
    VORL_BANK_TARGET static Vec Load(const float* p, bool whole) {
        __m512d low = _mm512_castpd256_pd512(_mm256_castps_pd(_mm256_load_ps(p)));
        __m256d high = whole ? _mm256_castps_pd(_mm256_load_ps(p + Partials::kBlockFloats))
                             : _mm256_setzero_pd();
        return _mm512_castpd_ps(_mm512_insertf64x4(low, high, 1));
    }
    VORL_BANK_TARGET static void Store(float* p, Vec v, bool whole) {
        _mm256_store_ps(p, _mm512_castps512_ps256(v));
        if (whole) {
            _mm256_store_ps(p + Partials::kBlockFloats,
                            _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)));
        }
    }
    VORL_BANK_TARGET static Vec LoadAcc(const float* p) { return _mm512_load_ps(p); }
    VORL_BANK_TARGET static void StoreAcc(float* p, Vec v) { _mm512_store_ps(p, v); }
    VORL_BANK_TARGET static Vec Set1(float x) { return _mm512_set1_ps(x); }
    VORL_BANK_TARGET static Vec Zero() { return _mm512_setzero_ps(); }
    VORL_BANK_TARGET static Vec Add(Vec a, Vec b) { return _mm512_add_ps(a, b); }
    VORL_BANK_TARGET static Vec Mul(Vec a, Vec b) { return _mm512_mul_ps(a, b); }
    VORL_BANK_TARGET static Mask Sounding(Vec inc, Vec limit) {
        return _mm512_cmp_ps_mask(inc, limit, _CMP_LE_OQ);
    }
    VORL_BANK_TARGET static bool None(Mask m) { return m == 0; }
    VORL_BANK_TARGET static Vec Keep(Vec v, Mask m) { return _mm512_maskz_mov_ps(m, v); }
    VORL_BANK_TARGET static Vec Wrap(Vec p, Vec length) {
        return _mm512_mask_sub_ps(p, _mm512_cmp_ps_mask(p, length, _CMP_GE_OQ), p, length);
    }
    VORL_BANK_TARGET static bool SameBits(Vec a, Vec b) {
        return _mm512_cmpeq_epi32_mask(_mm512_castps_si512(a), _mm512_castps_si512(b)) == 0xFFFF;
    }
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec masked) {
        __m512i index =
            _mm512_and_si512(_mm512_cvtps_epi32(masked), _mm512_set1_epi32(kOscillatorIndexMask));
        return _mm512_i32gather_ps(index, table, 4);
    }
    // Even blocks' lanes plus odd blocks' lanes, compacted to 8 lanes per frame.
    VORL_BANK_TARGET static void FinishChunk(float* acc, int32_t frames, float gain, float* out) {
        for (int32_t s = 0; s < frames; ++s) {
            __m256 low = _mm256_load_ps(acc + s * 16);
            __m256 high = _mm256_load_ps(acc + s * 16 + 8);
            _mm256_store_ps(acc + s * 8, _mm256_add_ps(low, high));
        }
        AddChunkSums8(acc, frames, gain, out);
    }
};

}  // namespace

void RenderOscillatorBankAVX512(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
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
