// Oscillator-bank kernel for AVX2: 8 lanes, one block per vector. The table is read with
// 8 scalar loads rather than a gather: with the blocks' state kept in registers the loads
// measured faster than vgatherdps on the machines we have.

#if defined(__x86_64__)

#include <immintrin.h>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

#define VORL_AVX2 __attribute__((target("avx2"))) VORL_NO_FP_CONTRACT

namespace {

VORL_AVX2 inline __m128 Lookup4(const float* table, __m128i index) {
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
    return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                       table[static_cast<uint32_t>(high)], table[high >> 32]);
}

VORL_AVX2 inline __m256 Lookup8(const float* table, __m256 masked) {
    __m256i index =
        _mm256_and_si256(_mm256_cvtps_epi32(masked), _mm256_set1_epi32(kOscillatorIndexMask));
    return _mm256_insertf128_ps(
        _mm256_castps128_ps256(Lookup4(table, _mm256_castsi256_si128(index))),
        Lookup4(table, _mm256_extracti128_si256(index, 1)), 1);
}

}  // namespace

#define VORL_LANES8_TARGET VORL_AVX2
#include "synth/OscillatorBankLanes8.h"
#undef VORL_LANES8_TARGET

void RenderOscillatorBankAVX2(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        RenderLanes8<true>(job);
    } else {
        RenderLanes8<false>(job);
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
