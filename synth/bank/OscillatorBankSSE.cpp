// Oscillator-bank kernel for SSE: a block as two groups of 4 lanes that add into the same
// 4 accumulator lanes; the table is read with 4 scalar loads per group. Needs no more
// than SSE2, which every x86-64 processor has.

#if defined(__x86_64__)

#include <emmintrin.h>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"

namespace {

// Both halves of a block add into the same 4 accumulator lanes, so the additions happen in another
// order than with the portable kernel's eight lanes, and the last bits of the output may differ
// from it.
struct Lanes {
    using Vec = __m128;
    using Mask = __m128;
    static constexpr int32_t kWidth = 4;
    // The two halves of one block: two independent chains; more would not fit the 16
    // vector registers.
    static constexpr int32_t kGroup = 2;
    static constexpr int32_t kAccVectors = 1;

    // The aligned load and store fault unless p is a multiple of 16 bytes.
    VORL_BANK_TARGET static Vec Load(const float* p, bool) { return _mm_load_ps(p); }
    VORL_BANK_TARGET static void Store(float* p, Vec v, bool) { _mm_store_ps(p, v); }
    VORL_BANK_TARGET static Vec LoadAcc(const float* p) { return _mm_load_ps(p); }
    VORL_BANK_TARGET static void StoreAcc(float* p, Vec v) { _mm_store_ps(p, v); }
    VORL_BANK_TARGET static Vec Set1(float x) { return _mm_set1_ps(x); }
    VORL_BANK_TARGET static Vec Zero() { return _mm_setzero_ps(); }
    VORL_BANK_TARGET static Vec Add(Vec a, Vec b) { return _mm_add_ps(a, b); }
    VORL_BANK_TARGET static Vec Mul(Vec a, Vec b) { return _mm_mul_ps(a, b); }
    // An ordered comparison: a NaN increment gives a clear lane, which Keep turns into +0.
    VORL_BANK_TARGET static Mask Sounding(Vec inc, Vec limit) { return _mm_cmple_ps(inc, limit); }
    VORL_BANK_TARGET static bool None(Mask m) { return _mm_movemask_ps(m) == 0; }
    VORL_BANK_TARGET static Vec Keep(Vec v, Mask m) { return _mm_and_ps(m, v); }
    // Subtracts length at most once, so p must stay below twice length: with length 16384, 16390
    // becomes 6 and 100 is unchanged.
    VORL_BANK_TARGET static Vec Wrap(Vec p, Vec length) {
        return _mm_sub_ps(p, _mm_and_ps(_mm_cmpge_ps(p, length), length));
    }
    // Compares as integers: +0 and -0 differ, and a NaN equals the same NaN. Each of the 16 mask
    // bits stands for one byte, so all must be set.
    VORL_BANK_TARGET static bool SameBits(Vec a, Vec b) {
        __m128i equal = _mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b));
        return _mm_movemask_epi8(equal) == 0xFFFF;
    }
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec masked) {
        // Rounds in the thread's current mode, hence SetRenderThreadFloatMode before rendering; to
        // nearest, 2.5 reads entry 2 and 3.5 entry 4.
        __m128i index =
            _mm_and_si128(_mm_cvtps_epi32(masked), _mm_set1_epi32(kOscillatorIndexMask));
        // Each 64-bit half carries two indices, the even lane in its low 32 bits; unsigned shifts
        // bring in no sign bits.
        uint64_t low = static_cast<uint64_t>(_mm_cvtsi128_si64(index));
        uint64_t high = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        return _mm_setr_ps(table[static_cast<uint32_t>(low)], table[low >> 32],
                           table[static_cast<uint32_t>(high)], table[high >> 32]);
    }
    VORL_BANK_TARGET static void FinishChunk(const float* acc, int32_t frames, float gain,
                                             float* out) {
        // Must match kAccVectors: one vector means 4 floats per frame.
        AddChunkSums4(acc, frames, gain, out);
    }
};

}  // namespace

void RenderOscillatorBankSSE(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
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
