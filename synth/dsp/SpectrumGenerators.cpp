/*
 * Builds spectra partial by partial from formulas and small tables. The series, harmonic table, FM
 * and vowel builders clear the set, add their partials and end in Finish, which brings the output
 * gain in line with the new amplitudes. The noise band only appends, so several bands can share
 * one set, and clearing and updating the gain are left to the caller. Its random values come from
 * a state the caller owns, which moves on with every partial, so the order of bands affects the
 * phases they get.
 */
#include "synth/dsp/SpectrumGenerators.h"

#include <algorithm>
#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/bessel.hpp>
#include <cmath>

#include "synth/dsp/SynthMath.h"
#include "synth/partials/PartialsEditing.h"

namespace {

// Errors set errno and give a value; nothing throws.
using BesselPolicy = boost::math::policies::policy<
    boost::math::policies::domain_error<boost::math::policies::errno_on_error>,
    boost::math::policies::pole_error<boost::math::policies::errno_on_error>,
    boost::math::policies::overflow_error<boost::math::policies::errno_on_error>,
    boost::math::policies::evaluation_error<boost::math::policies::errno_on_error>>;

// Indexed by voice type, vowel and formant, in Hz, rising within each row. The range checks in
// MakeVowel match these dimensions, so a new row or voice type means changing both.
constexpr float kFormants[3][6][3] = {
    {{730, 1090, 2440},
     {660, 1720, 2410},
     {530, 1840, 2480},
     {270, 2290, 3010},
     {570, 840, 2410},
     {300, 870, 2240}},
    {{850, 1220, 2810},
     {860, 2050, 2850},
     {610, 2330, 2990},
     {310, 2790, 3310},
     {590, 920, 2710},
     {370, 950, 2670}},
    {{1030, 1370, 3170},
     {1010, 2320, 3320},
     {690, 2610, 3570},
     {370, 3200, 3730},
     {680, 1060, 3180},
     {430, 1170, 3260}},
};
constexpr float kFormantAmplitudes[3] = {1.0f, 0.9f, 0.5f};

// Runs after the amplitudes are final, because the gain is derived from their absolute sum.
void Finish(Partials& set) {
    set.ClearUnusedTail(true);
    set.UpdateGain();
}

// White and sinc bands: partials at even steps from the start.
void AddLinearBand(Partials& set, float start, float high, float step, float jitter, float c,
                   float half, float level, bool sinc, RandomState* state) {
    const float inverseHalf = 1.0f / half;
    // Both ends are included, so a band from 100 to 200 in steps of 25 gets five partials for a
    // count of 4.
    for (float f = start; f <= high;) {
        float amplitude = sinc ? level * SincKernelWindowed((f - c) * inverseHalf) : level;
        float phase = RandomUnitFloat(state);
        // Drawn even when the jitter is 0, so a white or sinc band uses two random values per
        // partial whether or not it is randomized. The sinc level above is taken at the even
        // position, not the jittered one.
        float u2 = RandomUnitFloat(state);
        set.AddPartial(f + u2 * jitter, amplitude, phase);
        float next = f + step;
        if (!(next > f)) break;  // a step lost to rounding would never reach the end
        f = next;
    }
}

// Pink and brown bands: s partials per octave, each the start of a chain of octaves.
void AddOctaveBand(Partials& set, float low, float high, float level, int32_t count, bool brown,
                   RandomState* state, bool randomize) {
    float octaves = std::log2(high / low);
    double perOctave = static_cast<double>(count) / static_cast<double>(octaves);
    // With less than one partial per octave a single chain remains, which may exceed the count: 20
    // to 160 Hz with a count of 1 gives 20, 40, 80 and 160.
    int32_t s = 1;
    float ratio = 2.0f;
    if (perOctave >= 1.0) {
        // From 100 to 400 Hz with a count of 8 there are 4 partials per octave and the ratio is
        // about 1.189, so chains start near 100, 118.9, 141.4 and 168.2 and give 9 partials in
        // all. The limit keeps the conversion to int32 in range.
        s = perOctave < 2147483647.0 ? static_cast<int32_t>(perOctave) : 2147483647;
        ratio = std::pow(2.0f, 1.0f / static_cast<float>(s));
    }
    float levelDB = 20.0f * std::log10(level);
    // The negated test also catches the NaN that the logarithm of a negative level gives; a level
    // of 0 arrives as minus infinity.
    if (!(levelDB >= -100.0f)) levelDB = -100.0f;
    // A legitimate band has at most count + 1 chains; a ratio that rounds to 1 (a band far
    // narrower than its partial count) would otherwise start one chain per t.
    const int32_t maxChains = count + 2;
    for (int32_t t = 0; t < s && t < maxChains; ++t) {
        const float b = std::pow(ratio, static_cast<float>(t));
        const float first = low * b;
        if (!(first <= high)) break;
        float amplitude = level;
        if (brown) {
            float chainDB = levelDB - 3.0f * std::log2(b);
            amplitude = chainDB <= -100.0f ? 0.0f : std::pow(10.0f, chainDB * 0.05f);
        }
        // Doubling leaves the band only because MakeNoiseBand keeps low above 0; a start of 0
        // would loop forever.
        for (float f = first; f <= high; f *= 2.0f) {
            float phase = RandomUnitFloat(state);
            float frequency = f;
            if (randomize) {
                float u2 = RandomUnitFloat(state);
                // Spreads the partial by half the relative gap to each side: a ratio of 1.189
                // gives factors from about 0.905 to 1.095. The chain itself goes on from the
                // unrandomized f.
                frequency = f * ((u2 - 0.5f) * (ratio - 1.0f) + 1.0f);
            }
            set.AddPartial(frequency, amplitude, phase);
            if (brown) amplitude *= 0.5f;
        }
    }
    // Chains are added one after another, so the frequencies jump back at the start of each one.
    set.SortByFrequency();
}

}  // namespace

void MakeGeometricSeries(Partials& set, int32_t n, float factor, float offset,
                         float amplitudeFactor) {
    set.Clear();
    float frequency = 1.0f;
    float amplitude = 1.0f;
    for (int32_t i = 0; i < n; ++i) {
        set.AddPartial(frequency, amplitude, 0.0f);
        // Offset 1 with factor 1 gives the harmonics 1, 2, 3; offset 1 with factor 2 gives 1, 4,
        // 10, since the offset is added before the multiplication.
        frequency = (frequency + offset) * factor;
        amplitude *= amplitudeFactor;
    }
    FlipNegativeAmplitudes(set);
    Finish(set);
}

RandomState StateSeededFromObject(const void* object) {
    RandomState state;
    state.s0 = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object)) ^ 0x987654321abcdef0ull;
    state.s1 = 0x3738023750375209ull;
    return state;
}

void SetFromHarmonicAmplitudes(Partials& set, const float* table, int32_t n, bool randomPhases) {
    set.Clear();
    RandomState state = StateSeededFromObject(&set);
    // A null table is treated as no harmonics: the set ends up empty but is still finished.
    if (table == nullptr) n = 0;
    for (int32_t k = 1; k <= n; ++k) {
        float phase = randomPhases ? RandomUnitFloat(&state) : 0.0f;
        set.AddPartial(static_cast<float>(k), table[k - 1], phase);
    }
    FlipNegativeAmplitudes(set);
    Finish(set);
}

void MakeFMSpectrum(Partials& set, float ratio, float index, int32_t n) {
    // The lower limit on the ratio avoids a division by 0 and keeps the sideband spacing at 100 or
    // less.
    const float d = 1.0f / std::max(ratio, 0.01f);
    set.Clear();
    for (int32_t k = 0; k < n / 2; ++k) {
        // With index 0, J_0 is 1 and J_1 is 0, so only the carrier is added.
        float j = boost::math::cyl_bessel_j(static_cast<float>(k), index, BesselPolicy());
        if (!(std::fabs(j) >= 1e-4f)) break;  // NaN ends the series too
        const float kd = static_cast<float>(k) * d;
        set.AddPartial(1.0f + kd, j, 0.0f);
        // At k = 0 both sidebands fall on the carrier, which must be added only once.
        if (k == 0) continue;
        const float lower = 1.0f - kd;
        if (lower >= 0.0f) {
            set.AddPartial(lower, j, 0.0f);
        } else {
            // A reflected sideband can meet a partial that is already there: with ratio 0.5 the
            // spacing is 2, and the first lower sideband at -1 folds onto the carrier at 1.
            set.AddOrAccumulate(-lower, j, 0.0f);
        }
    }
    // Signs are resolved only after the loop, once the reflected sidebands have been accumulated
    // with their signed amplitudes.
    FlipNegativeAmplitudes(set);
    Finish(set);
}

void MakeNoiseBand(Partials& set, float centre, float width, float level, bool harmonicUnits,
                   int32_t spectrum, int32_t count, RandomState* state, bool randomize) {
    const float half = width / 2.0f;
    // The lower edge has to stay above 0 for the logarithm and the doubling in AddOctaveBand.
    const float low = std::max(centre - half, harmonicUnits ? 0.01f : 20.0f);
    const float high = centre + half;
    // An infinite upper edge would keep the band loops from ending.
    if (!std::isfinite(low) || !std::isfinite(high)) return;
    const int32_t partials = std::max(count, 1);
    float span = high - low;
    // A zero or negative width still needs a positive step.
    if (!(span > 0.0f)) span = 1.0f;
    const float step = span / static_cast<float>(partials);
    // At 0.9 of a step, a jittered partial stays below the next even position, so the partials
    // keep their order.
    const float jitter = randomize ? step * 0.9f : 0.0f;
    const float start = std::max(low, harmonicUnits ? 0.01f : 5.0f);
    switch (spectrum) {
        case kNoiseWhite:
        case kNoiseSinc:
            AddLinearBand(set, start, high, step, jitter, centre, half, level,
                          spectrum == kNoiseSinc, state);
            break;
        case kNoisePink:
        case kNoiseBrown:
            AddOctaveBand(set, low, high, level, partials, spectrum == kNoiseBrown, state,
                          randomize);
            break;
        default:
            break;
    }
}

void MakeVowel(Partials& set, int32_t voiceType, int32_t vowel) {
    set.Clear();
    if (voiceType >= 0 && voiceType < 3 && vowel >= 0 && vowel < 6) {
        for (int32_t i = 0; i < 3; ++i) {
            set.AddPartial(kFormants[voiceType][vowel][i], kFormantAmplitudes[i], 0.0f);
        }
    }
    Finish(set);
    set.SortByFrequency();
}
