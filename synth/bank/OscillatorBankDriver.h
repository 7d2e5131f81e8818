#pragma once
// The loop every oscillator-bank kernel runs, written once over the lane operations of one
// instruction set. The including kernel file first defines VORL_BANK_TARGET (its target
// attributes, which every function here needs to inline the lane operations) and, in an
// anonymous namespace, a lane-operations type L with:
//   Vec, Mask            kWidth floats, and the result of comparing them
//   kWidth               lanes per vector: 4, 8, or 16 (two blocks: the even one in lanes
//                        0-7, the odd one in lanes 8-15)
//   kGroup               vectors advanced together per sample (independent chains that
//                        still fit the vector registers)
//   kAccVectors          accumulator vectors per frame; vector j of a group adds into
//                        accumulator vector j % kAccVectors
//   Load(p, whole), Store(p, v, whole)   one field's lanes at p; a 16-lane vector has its
//                        upper half one block further on, or zeros (not stored) unless whole
//   LoadAcc(p), StoreAcc(p, v)           kWidth contiguous floats
//   Set1, Zero, Add, Mul
//   Sounding(inc, limit) lanes with inc <= limit (false for NaN); None(mask); Keep(v, mask)
//   Lookup(table, phase) the entries at the phases rounded to nearest, ties to even
//   Wrap(p, length)      p - length where p >= length
//   SameBits(a, b)       every lane of a equals b bit for bit
//   FinishChunk(acc, frames, gain, out)  adds each frame's lane sums times gain to out
//
// Two kinds of group are not rendered sample by sample, since that cannot change a bit of
// the output or the end state:
// - a glide group whose frequency steps no longer move any frequency (frequency + step is
//   the frequency itself, as when a glide has arrived within float resolution) takes the
//   plain loop, once its increments equal frequency x K (one glide sample sets them);
// - a group whose increments stay above the limit in every lane adds exactly +0 to every
//   sum, so it only receives its end state: phase +0, amplitude +0 + amplitude step.

#include <cstring>

#include "synth/bank/OscillatorBankJob.h"
#include "synth/partials/Partials.h"

#ifndef VORL_BANK_TARGET
#error "OscillatorBankDriver.h is for the oscillator-bank kernel files only"
#endif

namespace {

// Float offsets of a block's fields, eight lanes each.
constexpr int32_t kBlockPhase = Partials::kPhase * Partials::kLanes;
constexpr int32_t kBlockAmplitude = Partials::kAmplitude * Partials::kLanes;
constexpr int32_t kBlockIncrement = Partials::kIncrement * Partials::kLanes;
constexpr int32_t kBlockAmplitudeStep = Partials::kAmplitudeStep * Partials::kLanes;
constexpr int32_t kBlockFrequencyStep = Partials::kFrequencyStep * Partials::kLanes;
constexpr int32_t kBlockFrequency = Partials::kFrequency * Partials::kLanes;

template <class L>
struct LaneState {
    typename L::Vec phase, amp, inc, ampStep, freq, freqStep;
};

// Float offset of vector u's first lane in the block data.
template <class L>
constexpr int32_t VectorOffset(int32_t u) {
    return (u * L::kWidth / Partials::kLanes) * Partials::kBlockFloats +
           (u * L::kWidth) % Partials::kLanes;
}

// Samples from to to - 1 of a chunk for kCount vectors from vector first on. Only the last
// may be a 16-lane vector with a missing upper block (lastWhole false).
template <class L, bool kGlide, int32_t kCount>
VORL_BANK_TARGET inline void RunGroup(float* blocks, int32_t first, bool lastWhole, int32_t from,
                                      int32_t to, float* acc, const float* table,
                                      typename L::Vec k) {
    using Vec = typename L::Vec;
    constexpr int32_t kFrameFloats = L::kWidth * L::kAccVectors;
    const Vec limit = L::Set1(kOscillatorMaxIncrement);
    const Vec length = L::Set1(kOscillatorTableLength);
    LaneState<L> st[kCount];
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const float* f = blocks + VectorOffset<L>(first + j);
        const bool whole = j + 1 < kCount || lastWhole;
        st[j].phase = L::Load(f + kBlockPhase, whole);
        st[j].amp = L::Load(f + kBlockAmplitude, whole);
        st[j].inc = L::Load(f + kBlockIncrement, whole);
        st[j].ampStep = L::Load(f + kBlockAmplitudeStep, whole);
        if constexpr (kGlide) {
            st[j].freqStep = L::Load(f + kBlockFrequencyStep, whole);
            st[j].freq = L::Load(f + kBlockFrequency, whole);
        }
    }
    for (int32_t s = from; s < to; ++s) {
        float* frame = acc + s * kFrameFloats;
        Vec sum[L::kAccVectors];
#pragma GCC unroll 8
        for (int32_t a = 0; a < L::kAccVectors; ++a) sum[a] = L::LoadAcc(frame + a * L::kWidth);
#pragma GCC unroll 8
        for (int32_t j = 0; j < kCount; ++j) {
            LaneState<L>& b = st[j];
            const typename L::Mask sounding = L::Sounding(b.inc, limit);
            Vec p = L::Keep(b.phase, sounding);
            Vec a = L::Keep(b.amp, sounding);
            Vec i = L::Keep(b.inc, sounding);
            Vec& total = sum[j % L::kAccVectors];
            total = L::Add(total, L::Mul(L::Lookup(table, p), a));
            b.phase = L::Wrap(L::Add(p, i), length);
            b.amp = L::Add(a, b.ampStep);
            if constexpr (kGlide) {
                b.freq = L::Add(b.freq, b.freqStep);
                b.inc = L::Mul(b.freq, k);
            }
        }
#pragma GCC unroll 8
        for (int32_t a = 0; a < L::kAccVectors; ++a) L::StoreAcc(frame + a * L::kWidth, sum[a]);
    }
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        float* f = blocks + VectorOffset<L>(first + j);
        const bool whole = j + 1 < kCount || lastWhole;
        L::Store(f + kBlockPhase, st[j].phase, whole);
        L::Store(f + kBlockAmplitude, st[j].amp, whole);
        if constexpr (kGlide) {
            L::Store(f + kBlockIncrement, st[j].inc, whole);
            L::Store(f + kBlockFrequency, st[j].freq, whole);
        }
    }
}

enum class Glide { kMoving, kArrived, kArrivedIncrementsStale };

// Whether adding the frequency steps still changes a frequency of the group and, if not,
// whether its increments already equal frequency x k.
template <class L, int32_t kCount>
VORL_BANK_TARGET inline Glide GlideOf(const float* blocks, int32_t first, bool lastWhole,
                                      typename L::Vec k) {
    bool arrived = true;
    bool incrementsSet = true;
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const float* f = blocks + VectorOffset<L>(first + j);
        const bool whole = j + 1 < kCount || lastWhole;
        const typename L::Vec freq = L::Load(f + kBlockFrequency, whole);
        arrived &= L::SameBits(L::Add(freq, L::Load(f + kBlockFrequencyStep, whole)), freq);
        incrementsSet &= L::SameBits(L::Mul(freq, k), L::Load(f + kBlockIncrement, whole));
    }
    if (!arrived) return Glide::kMoving;
    return incrementsSet ? Glide::kArrived : Glide::kArrivedIncrementsStale;
}

// No lane of the group sounds while its increments stay as they are.
template <class L, int32_t kCount>
VORL_BANK_TARGET inline bool IsSilent(const float* blocks, int32_t first, bool lastWhole) {
    const typename L::Vec limit = L::Set1(kOscillatorMaxIncrement);
    bool silent = true;
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const bool whole = j + 1 < kCount || lastWhole;
        const float* f = blocks + VectorOffset<L>(first + j);
        silent &= L::None(L::Sounding(L::Load(f + kBlockIncrement, whole), limit));
    }
    return silent;
}

// The state any number of silent samples leaves.
template <class L, int32_t kCount>
VORL_BANK_TARGET inline void Silence(float* blocks, int32_t first, bool lastWhole) {
#pragma GCC unroll 8
    for (int32_t j = 0; j < kCount; ++j) {
        const bool whole = j + 1 < kCount || lastWhole;
        float* f = blocks + VectorOffset<L>(first + j);
        L::Store(f + kBlockPhase, L::Zero(), whole);
        const typename L::Vec ampStep = L::Load(f + kBlockAmplitudeStep, whole);
        L::Store(f + kBlockAmplitude, L::Add(L::Zero(), ampStep), whole);
    }
}

// One chunk of a group, by the cheapest loop that gives the same bits (by the loop the
// job's glide flag names when skip is false).
template <class L, bool kGlide, int32_t kCount>
VORL_BANK_TARGET inline void RenderGroup(float* blocks, int32_t first, bool lastWhole,
                                         int32_t frames, float* acc, const float* table,
                                         typename L::Vec k, bool skip) {
    int32_t from = 0;
    if constexpr (kGlide) {
        const Glide glide = skip ? GlideOf<L, kCount>(blocks, first, lastWhole, k) : Glide::kMoving;
        if (glide == Glide::kMoving) {
            RunGroup<L, true, kCount>(blocks, first, lastWhole, 0, frames, acc, table, k);
            return;
        }
        if (glide == Glide::kArrivedIncrementsStale) {
            // The first sample still uses the stored increments; it leaves frequency x k.
            RunGroup<L, true, kCount>(blocks, first, lastWhole, 0, 1, acc, table, k);
            from = 1;
        }
    }
    if (from == frames) return;
    if (skip && IsSilent<L, kCount>(blocks, first, lastWhole)) {
        Silence<L, kCount>(blocks, first, lastWhole);
    } else {
        RunGroup<L, false, kCount>(blocks, first, lastWhole, from, frames, acc, table, k);
    }
}

// Blocks in the outer loop and samples in the inner one, the sums per lane in a small
// accumulator: each lane still adds its blocks in block order.
template <class L, bool kGlide>
VORL_BANK_TARGET void RenderBank(const OscillatorBankJob& job) {
    static_assert(L::kGroup % L::kAccVectors == 0);
    constexpr int32_t kFrameFloats = L::kWidth * L::kAccVectors;
    alignas(64) float acc[kOscillatorChunk * kFrameFloats];
    const typename L::Vec k = L::Set1(job.incrementScale);
    const int32_t lanes = job.blockCount * Partials::kLanes;
    const int32_t vectors = (lanes + L::kWidth - 1) / L::kWidth;
    const bool lastWhole = vectors * L::kWidth == lanes;
    for (int32_t start = 0; start < job.frames; start += kOscillatorChunk) {
        int32_t frames = job.frames - start;
        if (frames > kOscillatorChunk) frames = kOscillatorChunk;
        std::memset(acc, 0, sizeof(float) * kFrameFloats * frames);
        int32_t u = 0;
        for (; u + L::kGroup <= vectors; u += L::kGroup) {
            RenderGroup<L, kGlide, L::kGroup>(job.blocks, u, u + L::kGroup < vectors || lastWhole,
                                              frames, acc, job.table, k, job.skipIdleGroups);
        }
        for (; u + L::kAccVectors <= vectors; u += L::kAccVectors) {
            RenderGroup<L, kGlide, L::kAccVectors>(job.blocks, u,
                                                   u + L::kAccVectors < vectors || lastWhole,
                                                   frames, acc, job.table, k, job.skipIdleGroups);
        }
        L::FinishChunk(acc, frames, job.gain, job.out + start);
    }
}

template <class L>
VORL_BANK_TARGET void RenderBank(const OscillatorBankJob& job, bool glide) {
    if (glide) {
        RenderBank<L, true>(job);
    } else {
        RenderBank<L, false>(job);
    }
}

}  // namespace
