// Oscillator-bank kernel for ARM64 (NEON, which every such processor has): a block as two
// vectors of 4 lanes, each adding into its own four of eight accumulator lanes, so the
// lanes are summed in the same order as the portable kernel and the output is the same to
// the bit. The 32 vector registers hold two blocks' state at once.

#if defined(__aarch64__)

#include <arm_neon.h>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#define VORL_BANK_TARGET VORL_NO_FP_CONTRACT
#include "synth/bank/OscillatorBankDriver.h"

namespace {

struct Lanes {
    using Vec = float32x4_t;
    using Mask = uint32x4_t;
    static constexpr int32_t kWidth = 4;
    static constexpr int32_t kGroup = 4;
    static constexpr int32_t kAccVectors = 2;

    VORL_BANK_TARGET static Vec Load(const float* p, bool) { return vld1q_f32(p); }
    VORL_BANK_TARGET static void Store(float* p, Vec v, bool) { vst1q_f32(p, v); }
    VORL_BANK_TARGET static Vec LoadAcc(const float* p) { return vld1q_f32(p); }
    VORL_BANK_TARGET static void StoreAcc(float* p, Vec v) { vst1q_f32(p, v); }
    VORL_BANK_TARGET static Vec Set1(float x) { return vdupq_n_f32(x); }
    VORL_BANK_TARGET static Vec Zero() { return vdupq_n_f32(0.0f); }
    VORL_BANK_TARGET static Vec Add(Vec a, Vec b) { return vaddq_f32(a, b); }
    VORL_BANK_TARGET static Vec Mul(Vec a, Vec b) { return vmulq_f32(a, b); }
    // An ordered comparison: false for NaN.
    VORL_BANK_TARGET static Mask Sounding(Vec inc, Vec limit) { return vcleq_f32(inc, limit); }
    VORL_BANK_TARGET static bool None(Mask m) { return vmaxvq_u32(m) == 0; }
    VORL_BANK_TARGET static Vec Keep(Vec v, Mask m) {
        return vreinterpretq_f32_u32(vandq_u32(vreinterpretq_u32_f32(v), m));
    }
    VORL_BANK_TARGET static Vec Wrap(Vec p, Vec length) {
        return vsubq_f32(p, Keep(length, vcgeq_f32(p, length)));
    }
    VORL_BANK_TARGET static bool SameBits(Vec a, Vec b) {
        return vminvq_u32(vceqq_u32(vreinterpretq_u32_f32(a), vreinterpretq_u32_f32(b))) ==
               0xFFFFFFFFu;
    }
    // vcvtnq rounds to nearest, ties to even, whatever the rounding mode. Phases outside
    // the table (only from a corrupt set) saturate or give 0, and the mask keeps them in.
    VORL_BANK_TARGET static Vec Lookup(const float* table, Vec phase) {
        const uint32x4_t index = vandq_u32(vreinterpretq_u32_s32(vcvtnq_s32_f32(phase)),
                                           vdupq_n_u32(kOscillatorIndexMask));
        float32x4_t v = vdupq_n_f32(table[vgetq_lane_u32(index, 0)]);
        v = vld1q_lane_f32(table + vgetq_lane_u32(index, 1), v, 1);
        v = vld1q_lane_f32(table + vgetq_lane_u32(index, 2), v, 2);
        return vld1q_lane_f32(table + vgetq_lane_u32(index, 3), v, 3);
    }
    VORL_BANK_TARGET static void FinishChunk(const float* acc, int32_t frames, float gain,
                                             float* out) {
        AddChunkSums8(acc, frames, gain, out);
    }
};

}  // namespace

void RenderOscillatorBankNEON(const OscillatorBankJob& job, bool glide) {
    RenderBank<Lanes>(job, glide);
}

void Partials::RenderNEON(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankNEON(job, false);
}

void Partials::RenderNEONGlide(int32_t n, float* out) {
    OscillatorBankJob job;
    if (MakeRenderJob(n, out, &job)) RenderOscillatorBankNEON(job, true);
}

#endif  // __aarch64__
