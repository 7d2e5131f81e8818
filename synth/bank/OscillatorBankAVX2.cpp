// Oscillator-bank kernel for AVX2: 8 lanes, one block per vector. The table is read with
// 8 scalar loads rather than a gather: with the blocks' state kept in registers the loads
// measured faster than vgatherdps on the machines we have.

#if defined(__x86_64__)

#include <immintrin.h>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET __attribute__((target("avx2"))) VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"
#include "synth/bank/OscillatorBankLanes8.h"

namespace {

struct Lanes : Lanes8 {
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec masked) {
        __m256i index =
            _mm256_and_si256(_mm256_cvtps_epi32(masked), _mm256_set1_epi32(kOscillatorIndexMask));
        return _mm256_insertf128_ps(
            _mm256_castps128_ps256(Lookup4(table, _mm256_castsi256_si128(index))),
            Lookup4(table, _mm256_extracti128_si256(index, 1)), 1);
    }
};

}  // namespace

void RenderOscillatorBankAVX2(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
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
