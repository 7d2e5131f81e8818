/*
 * Reshapes the target amplitudes of a partial set according to the partials' frequencies.
 * ApplyFilterShape and ApplyResonance check their arguments, pack them into a FilterParams and
 * hand a gain function to RunFilter, which walks the stored blocks and overwrites the amplitudes
 * in place. The two envelope functions walk the same lanes but take a factor or an offset from a
 * curve. Since results replace the target amplitudes, successive filters multiply up, and adding
 * an envelope before a filter gives another result than adding it after.
 */
#include "synth/dsp/FilterKernels.h"

#include <algorithm>
#include <cmath>

#include "synth/curves/FreqEnvelope.h"
#include "synth/dsp/SynthMath.h"
#include "synth/partials/PartialsLanes.h"
#include "synth/partials/PartialsModes.h"

namespace {

constexpr int32_t kTargetAmplitude = Partials::kTargetAmplitude;
constexpr int32_t kTargetFrequency = Partials::kTargetFrequency;

bool IsFrequencyMode(int32_t mode) {
    return mode == FreqEnvelope::kModeFrequency || mode == FreqEnvelope::kModeHarmonics;
}

// One parameter set serves all gain functions; g is read by Resonance alone, so the other filters
// receive a neutral 1.
struct FilterParams {
    float c;  // cutoff or centre
    float w;  // transition band or whole band
    float k;  // exponent of the slope shapes
    int32_t shape;
    float g;  // resonance gain
};

// New amplitude of a partial of amplitude a at compared frequency F.
using Gain = float (*)(float a, float F, const FilterParams& p);

// Callers deal with the sinc and brickwall shapes before they come here, so the second branch
// stands for the connecting shape.
float Slope(const FilterParams& p, float x) {
    return p.shape == kFilterShapeExponential ? PowNonNegative(x, p.k) : SCurve(x, p.k);
}

// x = numerator / denominator; a zero width leaves only the cutoff itself, at factor 1.
float Ratio(float numerator, float denominator) {
    return denominator != 0.0f ? numerator / denominator : 1.0f;
}

// Sinc of the signed distance (F - c) / half, 1 at the centre even for a zero width.
float SincAt(float F, float c, float half) {
    float d = F - c;
    // At width 0 the callers' band tests let through just F == c, and testing d first keeps that
    // case from becoming 0 / 0.
    return SincKernelWindowed(d == 0.0f ? 0.0f : d / half);
}

// Position inside a band folded about its centre: 0 at the edges, 1 at c.
float FoldedBandPosition(const FilterParams& p, float F) {
    float h = p.w * 0.5f;
    float lo = p.c - h;
    // Mirrors the upper half of the band onto the lower one. With c = 1000 and w = 400, lo is 800;
    // F = 1100 becomes 900 and gives 100 / 200 = 0.5, the same as F = 900.
    float G = F > p.c ? 2.0f * p.c - F : F;
    // At the upper edge the mirrored value can round to just below lo; the clamp keeps the
    // position from going negative.
    G = std::max(G, lo);
    return Ratio(G - lo, h);
}

float LowPass(float a, float F, const FilterParams& p) {
    const float c = p.c;
    const float e = c + p.w;
    // Tested first because it ignores the width. It also removes a partial lying exactly on the
    // cutoff, where the sloped shapes only begin to fall.
    if (p.shape == kFilterShapeBrickwall) return F >= c ? 0.0f : a;
    if (F < c) return a;
    if (F > e) return 0.0f;
    if (p.shape == kFilterShapeSinc) return a * SincAt(F, c, p.w * 0.5f);
    // With c = 1000, w = 500 and F = 1100, e is 1500 and x is 400 / 500 = 0.8; the exponential
    // shape with exponent 2 then keeps 0.64 of the amplitude.
    return a * Slope(p, Ratio(e - F, p.w));
}

// Mirror image of LowPass: the transition band lies below the cutoff, from c - w up to c, and x
// rises towards 1 at c.
float HighPass(float a, float F, const FilterParams& p) {
    const float c = p.c;
    const float s = c - p.w;
    if (p.shape == kFilterShapeBrickwall) return F <= c ? 0.0f : a;
    if (F > c) return a;
    if (F < s) return 0.0f;
    if (p.shape == kFilterShapeSinc) return a * SincAt(F, c, p.w * 0.5f);
    return a * Slope(p, Ratio(F - s, p.w));
}

// Both edges belong to the band, so a zero width still contains F == c.
bool InBand(const FilterParams& p, float F) {
    float h = p.w * 0.5f;
    return F >= p.c - h && F <= p.c + h;
}

float BandPass(float a, float F, const FilterParams& p) {
    if (!InBand(p, F)) return 0.0f;
    if (p.shape == kFilterShapeBrickwall) return a;
    if (p.shape == kFilterShapeSinc) return a * SincAt(F, p.c, p.w * 0.5f);
    return a * Slope(p, FoldedBandPosition(p, F));
}

// Complement of BandPass: for equal parameters the two gains add up to 1 at any frequency, so the
// two results add up to the input.
float BandReject(float a, float F, const FilterParams& p) {
    if (!InBand(p, F)) return a;
    if (p.shape == kFilterShapeBrickwall) return 0.0f;
    if (p.shape == kFilterShapeSinc) return a * (1.0f - SincAt(F, p.c, p.w * 0.5f));
    return a * (1.0f - Slope(p, FoldedBandPosition(p, F)));
}

float Resonance(float a, float F, const FilterParams& p) {
    if (!InBand(p, F)) return a;
    float y = 0.0f;
    switch (p.shape) {
        case kFilterShapeExponential:
        case kFilterShapeExponentialConnecting:
            y = Slope(p, FoldedBandPosition(p, F));
            break;
        case kFilterShapeSinc:
            y = SincAt(F, p.c, p.w * 0.5f);
            break;
        case kFilterShapeBrickwall:
            return a * p.g;
        default:
            return a;
    }
    // Blends between 1 (y = 0, the band edge of the slope shapes) and g (y = 1, the centre). With
    // g = 2 and y = 0.5 the factor is 1.5; with g below 1 the same formula cuts a notch.
    return a * (y * (p.g - 1.0f) + 1.0f);
}

void RunFilter(Partials& set, int32_t mode, Gain gain, const FilterParams& p) {
    const float scale = mode == FreqEnvelope::kModeFrequency ? set.frequencyScale : 1.0f;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        // Stops at the used lanes so that the unused ones at the end of the last block stay as
        // they are.
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            amplitude[l] = gain(amplitude[l], frequency[l] * scale, p);
        }
    }
}

// Left fold starting from 0, which is also the result for a set without blocks. The start value
// suits the maximum too, because absolute values never lie below it.
template <typename Read>
float SumOverWholeBlocks(const Partials& set, int32_t field, Read read) {
    float result = 0.0f;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        const float* lanes = LanesOf(set, b, field);
        for (int32_t l = 0; l < Partials::kLanes; ++l) result = read(result, lanes[l]);
    }
    return result;
}

}  // namespace

void ApplyEnvelopeGain(Partials& set, const FreqEnvelope& envelope) {
    if (!IsFrequencyMode(envelope.mode)) return;
    const float scale = set.frequencyScale;
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        const float* frequency = LanesOf(set, b, kTargetFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            amplitude[l] *= EnvelopeAt(envelope, frequency[l], scale, 1.0f);
        }
    }
}

void AddEnvelopeToTargetAmplitudes(Partials& set, const FreqEnvelope& envelope) {
    for (int32_t b = 0; b < StoredBlockCount(set); ++b) {
        float* amplitude = LanesOf(set, b, kTargetAmplitude);
        // Reads the current frequency lane, unlike the other kernels here, so changes already made
        // to the target frequencies do not move the position on the curve.
        const float* frequency = LanesOf(set, b, Partials::kFrequency);
        for (int32_t l = 0; l < UsedLanes(set, b); ++l) {
            // The limit to used lanes matters for an addition: it would turn the 0 of an unused
            // lane into a value that the whole-block sums count.
            amplitude[l] += envelope.curve.GetValue(frequency[l]);
        }
    }
}

void ApplyFilterShape(Partials& set, int32_t type, int32_t mode, float cutoff, float width,
                      int32_t shape, float exponent) {
    if (!IsFrequencyMode(mode)) return;
    // Relies on the shape values being contiguous. An unknown shape let through would be treated
    // as an S-curve by Slope.
    if (shape < kFilterShapeExponential || shape > kFilterShapeBrickwall) return;
    Gain gain = nullptr;
    switch (type) {
        case kFilterLowPass:
            gain = LowPass;
            break;
        case kFilterHighPass:
            gain = HighPass;
            break;
        case kFilterBandPass:
            gain = BandPass;
            break;
        case kFilterBandReject:
            gain = BandReject;
            break;
        default:
            return;
    }
    RunFilter(set, mode, gain, {cutoff, width, exponent, shape, 1.0f});
}

void ApplyResonance(Partials& set, int32_t mode, float center, float gainDB, float width,
                    int32_t shape, float exponent) {
    if (!IsFrequencyMode(mode)) return;
    // 0 dB would multiply by 1 throughout. At width 0 the band would still hold a partial exactly
    // at the centre, and it would get the full gain.
    if (gainDB == 0.0f || width == 0.0f) return;
    // Decibels to an amplitude factor: 20 dB gives 10, -20 dB gives 0.1.
    float g = gainDB > -100.0f ? std::pow(10.0f, gainDB * 0.05f) : 0.0f;
    RunFilter(set, mode, Resonance, {center, width, exponent, shape, g});
}

float SumAbsAmplitudes(const Partials& set) {
    return SumOverWholeBlocks(set, Partials::kAmplitude,
                              [](float sum, float v) { return sum + std::fabs(v); });
}

float SumAbsTargetAmplitudes(const Partials& set) {
    return SumOverWholeBlocks(set, kTargetAmplitude,
                              [](float sum, float v) { return sum + std::fabs(v); });
}

float GetMaxAbsAmplitude(const Partials& set) {
    return SumOverWholeBlocks(set, Partials::kAmplitude,
                              [](float peak, float v) { return std::max(peak, std::fabs(v)); });
}

void SetGain(Partials& set, float gain) {
    set.outputGain = gain;
}
