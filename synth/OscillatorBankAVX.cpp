// Oscillator-bank kernel for AVX without AVX2: 8 lanes, one block per vector; without
// 256-bit integer operations and gathers the table is read with 8 scalar loads.

#if defined(__x86_64__)

#include <immintrin.h>

#include "synth/OscillatorBankJob.h"
#include "synth/Partials.h"

#define VORL_AVX __attribute__((target("avx"))) VORL_NO_FP_CONTRACT

namespace {

VORL_AVX inline __m128 Lookup4(const float* table, __m128i index) {
    // Each 64-bit move carries two indices: 5 and 7 in lanes 0 and 1 arrive as 7 * 2^32 + 5, so
    // the cast yields 5 and the shift 7.
    uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
    uint64_t high = static_cast<uint64_t>(_mm_extract_epi64(index, 1));
    return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                       table[static_cast<uint32_t>(high)], table[high >> 32]);
}

VORL_AVX inline __m256 Lookup8(const float* table, __m256 masked) {
    // The conversion rounds to nearest in the default mode, so a phase of 2.6 reads entry 3. The
    // float AND works on raw bits, so it masks integers unchanged.
    __m256i index = _mm256_castps_si256(
        _mm256_and_ps(_mm256_castsi256_ps(_mm256_cvtps_epi32(masked)),
                      _mm256_castsi256_ps(_mm256_set1_epi32(kOscillatorIndexMask))));
    __m128 low = Lookup4(table, _mm256_castsi256_si128(index));
    __m128 high = Lookup4(table, _mm256_extractf128_si256(index, 1));
    return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
}

}  // namespace

#define VORL_LANES8_TARGET VORL_AVX
#include "synth/OscillatorBankLanes8.h"
#undef VORL_LANES8_TARGET

void RenderOscillatorBankAVX(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        // Gliding recomputes the increments from the stepped frequencies every frame; otherwise
        // they stay as loaded.
        RenderLanes8<true>(job);
    } else {
        RenderLanes8<false>(job);
    }
}

void Partials::RenderAVX(int32_t n, float* out) {
    OscillatorBankJob job;
    // The kernel adds into out, so earlier contents remain in the mix; a false result renders
    // nothing.
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX(job, false);
}

void Partials::RenderAVXGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX(job, true);
}

#endif  // __x86_64__
