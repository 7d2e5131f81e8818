// Oscillator-bank kernel for AVX without AVX2: 8 lanes, one block per vector; without
// 256-bit integer operations and gathers the table is read with 8 scalar loads.

#if defined(__x86_64__)

#include <immintrin.h>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET __attribute__((target("avx"))) VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"
#include "synth/bank/OscillatorBankLanes8.h"

namespace {

struct Lanes : Lanes8 {
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec masked) {
        __m256i index = _mm256_castps_si256(
            _mm256_and_ps(_mm256_castsi256_ps(_mm256_cvtps_epi32(masked)),
                          _mm256_castsi256_ps(_mm256_set1_epi32(kOscillatorIndexMask))));
        __m128 low = Lookup4(table, _mm256_castsi256_si128(index));
        __m128 high = Lookup4(table, _mm256_extractf128_si256(index, 1));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
};

}  // namespace

void RenderOscillatorBankAVX(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
}

void Partials::RenderAVX(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX(job, false);
}

void Partials::RenderAVXGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankAVX(job, true);
}

#endif  // __x86_64__
