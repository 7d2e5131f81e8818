/*
 * Plays short notes through the processors that modulate, reshape or fade partials and compares
 * what leaves them with what entered. A ModulationRig renders the chain block by block and keeps
 * the partials before and after it; AmplitudeRatio and FrequencyRatio then give the factor applied
 * to one partial in one block, which is checked against a formula written out in the test.
 * Settings go onto the processor before the note starts. The chunk tests compare bytes instead:
 * SetNonDefaults moves the settings, the processor is flattened, and Bytes shows either a faithful
 * round trip or a refused read that changed nothing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "base/chunks/PBuffer.h"
#include "base/containers/PList.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/envelopes/Decay.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/modulation/FrequencyLFO.h"
#include "engine/processors/modulation/SpectrumShapers.h"
#include "synth/dsp/LFOShape.h"
#include "synth/dsp/LFOShapeNames.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/PartialList.h"
#include "tests/engine/ModulationRig.h"
#include "tests/synth/PartialsTestSets.h"

namespace {

// Used where the expected value depends on time: code that took 48 kHz for granted would pass at
// the middle rate and fail at the other two.
constexpr int32_t kRates[] = {44100, 48000, 96000};

// The phase moves before it is applied, so block 0 already holds one step. With 480 frames at
// 48000 the step is 4 x 480 / 48000 = 0.04 cycle, the rising saw is 2 x 0.04 - 1 = -0.92, and
// depth 20 makes the factor 1 - 0.92 x 0.2 = 0.816. The rate is not set here, so the 4 Hz is the
// processor's own default.
TEST(ControllerLFO, PhaseStepsByRateTimesBlockAtEverySampleRate) {
    for (int32_t rate : kRates) {
        // Two block lengths show that the step follows the number of frames and is not a fixed
        // amount per block.
        for (int32_t frames : {100, 480}) {
            auto* tremolo = new TremoloCC();
            ModulationRig rig({tremolo}, rate);
            tremolo->shape.store(kLFOSawUp);
            tremolo->depth.SetValue(20.0f);
            rig.sound->NoteOn(0, 60, 1.0f, 0);
            rig.Play(0, static_cast<uint64_t>(frames) * 6, frames);
            auto blocks = ModulationRig::Processed(rig.after);
            ASSERT_GE(blocks.size(), 5u) << rate;
            for (size_t b = 0; b < 5; ++b) {
                // Worked out from the note's start for each block, so no rounding error builds up.
                // The largest value here is 4 x 480 x 5 / 44100 = 0.218, still inside the first
                // cycle.
                double phase = 4.0 * frames * static_cast<double>(b + 1) / rate;
                phase -= std::floor(phase);
                const float expected = 1.0f + (2.0f * static_cast<float>(phase) - 1.0f) * 0.2f;
                EXPECT_NEAR(rig.AmplitudeRatio(b, 0), expected, 1e-4) << rate << " block " << b;
            }
        }
    }
}

// At rate 0 the factor is depth / 50: 50 changes nothing, 100 doubles, 25 halves and 0 takes the
// value to zero. The same rule holds for amplitudes and frequencies.
TEST(ControllerLFO, RateZeroMakesTheDepthAGain) {
    const struct {
        float depth;
        float factor;
    } cases[] = {{50.0f, 1.0f}, {100.0f, 2.0f}, {0.0f, 0.0f}, {25.0f, 0.5f}};
    for (const auto& c : cases) {
        auto* tremolo = new TremoloCC();
        auto* vibrato = new VibratoCC();
        // Both can share one chain because one moves amplitudes and the other frequencies, so each
        // ratio below shows the effect of one processor.
        ModulationRig rig({tremolo, vibrato});
        // A braced list in a range-for needs a single element type; the two pointers differ in
        // type, hence the casts to the base.
        for (ControllerLFO* lfo :
             {static_cast<ControllerLFO*>(tremolo), static_cast<ControllerLFO*>(vibrato)}) {
            lfo->rate.SetValue(0.0f);
            lfo->depth.SetValue(c.depth);
        }
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 300, 100);
        ASSERT_FALSE(ModulationRig::Processed(rig.after).empty());
        EXPECT_NEAR(rig.AmplitudeRatio(0, 0), c.factor, 1e-6) << c.depth;
        EXPECT_NEAR(rig.FrequencyRatio(0, 2), c.factor, 1e-6) << c.depth;
        // What the oscillators play from the note's start (no glide takes it there).
        EXPECT_NEAR(rig.PlayedHz(0, 2), rig.TargetHz(0, 2), 1e-3f) << c.depth;
    }
}

TEST(ControllerLFO, TriggerGatesTheModulation) {
    // Note-off trigger: untouched while the key is held, modulated in the release.
    auto* tremolo = new TremoloCC();
    ModulationRig rig({tremolo});
    tremolo->trigger.store(kLFONoteOff);
    // Rate 0 with depth 100 is a constant factor of 2, so modulation that leaked into the held
    // part would show in whichever block it happened, whatever the phase.
    tremolo->rate.SetValue(0.0f);
    tremolo->depth.SetValue(100.0f);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 500, 100);
    auto held = ModulationRig::Processed(rig.after);
    ASSERT_FALSE(held.empty());
    for (size_t b = 0; b < held.size(); ++b) EXPECT_FLOAT_EQ(rig.AmplitudeRatio(b, 0), 1.0f);
    // The note-off falls where the first Play ended, so the next call renders the release.
    rig.sound->NoteOff(500, 60, 0.5f, 0);
    rig.Play(500, 800, 100);
    EXPECT_FLOAT_EQ(rig.AmplitudeRatio(ModulationRig::Processed(rig.after).size() - 1, 0), 2.0f);
}

TEST(ControllerLFO, EverySetOfAVoiceGetsTheSameValue) {
    auto* detune = new Detune();
    auto* tremolo = new TremoloCC();
    ModulationRig rig({detune, tremolo});
    // A count of 2 gives the voice three sets, which the size check below confirms before the
    // phase is compared.
    detune->oscillatorCount.store(2);
    tremolo->shape.store(kLFOSawUp);
    tremolo->depth.SetValue(50.0f);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 500, 100);
    auto blocks = ModulationRig::Processed(rig.after);
    ASSERT_FALSE(blocks.empty());
    const auto& last = blocks.back();
    ASSERT_EQ(last.amplitudes.size(), 3u);
    // Three sets, one LFO step per block: phase 4 x 100 x 4 / 48000 after four blocks.
    const float phase = 4.0f * 100.0f * static_cast<float>(blocks.size()) / 48000.0f;
    // Had each of the three sets moved the phase, it would be three times as far: 0.1 instead of
    // 0.0333 after four blocks.
    EXPECT_NEAR(tremolo->VoicePhase(0), phase, 1e-6);
}

TEST(FrequencyLFO, EachPartialsPhaseStepsOncePerBlockAtEverySampleRate) {
    for (int32_t rate : kRates) {
        auto* tremolo = new Tremolo();
        auto* vibrato = new Vibrato();
        ModulationRig rig({tremolo, vibrato}, rate);
        tremolo->shape.store(kLFOSawUp);
        vibrato->shape.store(kLFOSquare);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 480 * 6, 480);
        auto blocks = ModulationRig::Processed(rig.after);
        ASSERT_GE(blocks.size(), 5u) << rate;
        for (size_t b = 0; b < 5; ++b) {
            // 4 Hz from phase 0: 0.04 cycle per 480-frame block at 48 kHz.
            double phase = 4.0 * 480.0 * static_cast<double>(b + 1) / rate;
            phase -= std::floor(phase);
            const float saw = 2.0f * static_cast<float>(phase) - 1.0f;
            // Index 3 is the fourth partial, so the modulation is seen to reach past the first
            // one. At 48 kHz the last block checked has phase 0.2, saw -0.6 and a factor of 1 -
            // 0.2 x 0.6 = 0.88.
            EXPECT_NEAR(rig.AmplitudeRatio(b, 3), 1.0f + 0.2f * saw, 1e-4) << rate << " " << b;
            // The phase stays at or below 0.218 over these five blocks, so the square is in its
            // first half throughout and the expected frequency factor is 1.01.
            const float square = phase < 0.5 ? 1.0f : -1.0f;
            EXPECT_NEAR(rig.FrequencyRatio(b, 3), 1.0f + 0.01f * square, 1e-5) << rate << " " << b;
        }
    }
}

TEST(FrequencyLFO, CurvesInAnotherModeLeaveThePartialsAlone) {
    auto* tremolo = new Tremolo();
    ModulationRig rig({tremolo});
    // Changing the mode of the depth curve is enough; the rate curve keeps its mode, and the
    // amplitudes must still pass through with a factor of 1.
    tremolo->depthCurves.GetEnvelope(0)->SetMode(1);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 1000, 100);
    auto blocks = ModulationRig::Processed(rig.after);
    ASSERT_FALSE(blocks.empty());
    for (size_t b = 0; b < blocks.size(); ++b) EXPECT_FLOAT_EQ(rig.AmplitudeRatio(b, 0), 1.0f);
}

// The shape is a row of the table that panels set; as before it was one, a reset keeps
// it, and neither random presets nor the strongest mutation of every option change it.
TEST(FrequencyLFO, TheShapeRowIsSetThroughTheTableAndKeptByResetRandomAndMutation) {
    // Used bare, without a rig: the table, reset, random presets and mutation need no sound around
    // them.
    Tremolo tremolo;
    Vibrato vibrato;
    for (FrequencyLFO* lfo : std::initializer_list<FrequencyLFO*>{&tremolo, &vibrato}) {
        SCOPED_TRACE(lfo->typeId);
        // The shape is expected in row 0. The name is checked first, so a reordered table fails
        // here and not in a confusing way further down.
        const SettingDescription& shape = lfo->Layout()->settings[0];
        EXPECT_STREQ(shape.name, "LFO Shape");
        EXPECT_EQ(shape.choices.size(), static_cast<size_t>(kLFOShapeMenuCount));
        EXPECT_EQ(lfo->GetSetting(shape), kLFOSine) << "a new LFO's";
        ASSERT_TRUE(lfo->SetSetting(shape, kLFOSquareRootSine));
        EXPECT_EQ(lfo->shape.load(), kLFOSquareRootSine);
        lfo->ResetToDefaults();
        EXPECT_EQ(lfo->shape.load(), kLFOSquareRootSine) << "reset";
        // Repeated because a single random result could leave the shape as it was by chance.
        for (int32_t i = 0; i < 20; ++i) lfo->Randomize();
        EXPECT_EQ(lfo->shape.load(), kLFOSquareRootSine) << "random presets";
        PList offered;
        lfo->GetMutateOptions(&offered);
        ProcessorMutateOption option;
        // All the offered parameters go into one option, so each Mutate call below may touch any
        // of them at full strength.
        for (int32_t i = 0; i < offered.CountItems(); ++i)
            option.parameters.AddItem(
                static_cast<ProcessorParameterMutateOption*>(offered.ItemAt(i)));
        for (int32_t i = 0; i < 20; ++i) lfo->Mutate(&option, 1.0f);
        EXPECT_EQ(lfo->shape.load(), kLFOSquareRootSine) << "mutation";
    }
}

TEST(FrequencyLFO, AStoredValueOfZeroReadsAsTheDefault) {
    Tremolo source;
    source.storedA = 0;
    PBuffer chunk;
    source.FlattenSpecific(chunk);
    // After writing, the position marks the end of the data. Making it the size and going back to
    // 0 turns the buffer into one that can be read.
    chunk.size = chunk.position;
    chunk.position = 0;
    Tremolo read;
    // 55 is neither the stored 0 nor the default, so the 200 expected below must have been set by
    // the read.
    read.storedA = 55;
    ASSERT_EQ(read.UnflattenSpecific(chunk), 0);
    EXPECT_EQ(read.storedA, 200);
}

TEST(SpectrumShapers, ReshapeEveryPartialByItsFormula) {
    {
        auto* pwm = new PWM();
        ModulationRig rig({pwm});
        pwm->type.store(kPWMNormal);
        pwm->duty.SetValue(50.0f);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 200, 100);
        for (int32_t n = 1; n <= 8; ++n) {
            // A pulse of half width has no even harmonics: n = 2, 4, 6 and 8 drop to 0 while the
            // odd ones keep their amplitude. Harmonics count from 1, the rig's partials from 0.
            EXPECT_NEAR(rig.AmplitudeRatio(0, n - 1), n % 2 == 0 ? 0.0f : 1.0f, 1e-3) << n;
        }
    }
    {
        auto* bend = new PitchBendCC();
        ModulationRig rig({bend});
        bend->range.SetValue(12.0f);
        // A full bend down over a range of 12 semitones is 2^(-12/12), which halves each
        // frequency.
        bend->bend.SetValue(-100.0f);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 200, 100);
        for (size_t i : {0u, 4u, 9u}) EXPECT_NEAR(rig.FrequencyRatio(0, i), 0.5f, 1e-6);
        // A note that starts under the bend takes its frequencies without a glide: the
        // oscillators play the increments, which must follow the bend too.
        for (size_t i : {0u, 4u, 9u}) {
            EXPECT_NEAR(rig.PlayedHz(0, i), rig.TargetHz(0, i), rig.TargetHz(0, i) * 1e-5f);
        }
    }
    {
        auto* stretch = new Inharmonicity();
        ModulationRig rig({stretch});
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 200, 100);
        // Amount 3: B = 1e-4, so the 10th partial moves by sqrt(1.01).
        EXPECT_NEAR(rig.FrequencyRatio(0, 9), std::sqrt(1.01f), 1e-5);
        // Together with amount 3 giving 1e-4 above, this fits a coefficient of 10^(amount - 7).
        EXPECT_NEAR(Inharmonicity::CoefficientOfAmount(0.0f), 1e-7f, 1e-12f);
        // Note 69 is 440 Hz, for which the formula gives about 1.07e-4.
        EXPECT_NEAR(Inharmonicity::PianoCoefficient(69), std::pow(440.0f, 2.54f) * std::exp(-24.6f),
                    1e-9f);
    }
}

TEST(SpectrumShapers, PWMRandomDutyCoversBothLimitsDespiteTheirOrder) {
    PWM pwm;
    // The two start values lie at the wrong ends on purpose, so that the draws themselves set both
    // extremes.
    float lowest = 100.0f;
    float highest = 0.0f;
    for (int32_t i = 0; i < 200; ++i) {
        pwm.Randomize();
        lowest = std::min(lowest, pwm.duty.GetValue());
        highest = std::max(highest, pwm.duty.GetValue());
        EXPECT_GE(pwm.type.load(), 0);
        EXPECT_LE(pwm.type.load(), 2);
    }
    // If the draws stuck to one limit, lowest and highest would be equal and one of these two
    // checks would fail.
    EXPECT_LT(lowest, 10.0f);
    EXPECT_GT(highest, 40.0f);
}

TEST(Decay, LevelFollowsTheRateAtEverySampleRate) {
    for (int32_t rate : kRates) {
        auto* decay = new Decay();
        ModulationRig rig({decay}, rate);
        decay->rateCurves.GetEnvelope(0)->ResetToConstant(1.0f);
        rig.sound->NoteOn(0, 60, 1.0f, 0);
        rig.Play(0, 1000, 100);
        auto blocks = ModulationRig::Processed(rig.after);
        ASSERT_GE(blocks.size(), 3u);
        for (size_t b = 0; b < 3; ++b) {
            // Block 0 already includes its own 100 samples: at 48 kHz the level is 0.9992^100 =
            // 0.923, while at 96 kHz the same samples last half as long and leave 0.9992^50 =
            // 0.961.
            const double samples = 100.0 * static_cast<double>(b + 1);
            // 1/e in 1250 samples at 48 kHz, the same time in seconds at any rate.
            const double expected = std::pow(1.0 - 0.0008, samples * 48000.0 / rate);
            EXPECT_NEAR(rig.AmplitudeRatio(b, 0), expected, 1e-4) << rate << " block " << b;
        }
        // At twice the rate two samples cover the time of one, so the factor per sample is the
        // square root.
        EXPECT_NEAR(DecayFactor(1.0f, 96000.0f), std::sqrt(DecayFactor(1.0f, 48000.0f)), 1e-7);
    }
}

TEST(Decay, FinishesTheVoiceOnlyWhenASetHasDecayed) {
    auto* decay = new Decay();
    ModulationRig rig({decay});
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 20000, 100);
    EXPECT_EQ(decay->VoiceState(0).finished, 0);  // rate 0 sustains
    auto blocks = ModulationRig::Processed(rig.after);
    EXPECT_FLOAT_EQ(rig.AmplitudeRatio(blocks.size() - 1, 0), 1.0f);

    auto* fast = new Decay();
    ModulationRig other({fast});
    fast->rateCurves.GetEnvelope(0)->ResetToConstant(1.0f);
    other.sound->NoteOn(0, 60, 1.0f, 0);
    // 0.9992^14000 is about 1.4e-5, just above the threshold, and 0.9992^15000 about 6e-6, below
    // it. The two calls therefore stand on either side of the end.
    other.Play(0, 14000, 100);
    EXPECT_EQ(fast->VoiceState(0).finished, 0);
    other.Play(14000, 15000, 100);  // below 1e-5 after about 14400 samples
    EXPECT_EQ(fast->VoiceState(0).finished, 1);
}

// A voice carries several sets behind an effect that copies (detune, duplicates): it ends
// when every one of them has decayed, not when the first has. An empty set has decayed; a
// set whose partials have no records holds no level and has not.
TEST(Decay, TheVoiceEndsWhenEverySetHasDecayed) {
    const struct {
        const char* name;
        // The lambdas below capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*make)(Partials&);
        bool ends;  // once the full set has decayed
    } others[] = {
        {"an empty set", [](Partials& set) { set.Clear(); }, true},
        {"a decaying set", [](Partials& set) { FillHarmonics(set, 2); }, true},
        {"partials without records",
         [](Partials& set) {
             FillHarmonics(set, 2);
             set.records.SetCount(0);
         },
         false},
    };
    for (const auto& other : others) {
        auto* decay = new Decay();
        ModulationRig rig({decay});
        decay->rateCurves.GetEnvelope(0)->ResetToConstant(1.0f);
        // The processor is driven by hand instead of through Play, so that the test itself decides
        // which sets the voice holds.
        const VoiceContext context = rig.Context(0, 0);
        decay->NoteOn(context, 0, 0, 60, 1.0f, 0);
        // Both sets are declared before the list that points at them and so outlive it.
        Partials full;
        FillHarmonics(full, 3);
        Partials second;
        other.make(second);
        PartialList list(false);
        list.sets.AddItem(&full);
        list.sets.AddItem(&second);
        PartialList* out = nullptr;
        decay->Process(context, 0, 0, 0, &list, &out);  // the priming pass
        for (uint64_t at = 0; at < 14000; at += 100)
            decay->Process(context, 0, at, 100, &list, &out);
        // The full set is still just above the threshold here, so the voice must go on in every
        // case, including the one whose other set is empty.
        EXPECT_EQ(decay->VoiceState(0).finished, 0) << other.name;
        for (uint64_t at = 14000; at < 15000; at += 100)
            decay->Process(context, 0, at, 100, &list, &out);
        EXPECT_EQ(decay->VoiceState(0).finished, other.ends ? 1 : 0) << other.name;
    }
}

TEST(Decay, RandomRatesStayAroundTheAverage) {
    auto* decay = new RandomDecay();
    ModulationRig rig({decay});
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 200, 100);
    auto blocks = ModulationRig::Processed(rig.after);
    ASSERT_FALSE(blocks.empty());
    // A faster decay leaves a smaller ratio, so the slowest rate gives the upper limit and the
    // fastest the lower one.
    const float slowest = std::pow(DecayFactor(0.1f, 48000.0f), 100.0f);
    const float fastest = std::pow(DecayFactor(0.3f, 48000.0f), 100.0f);
    for (size_t i = 0; i < blocks[0].amplitudes[0].size(); ++i) {
        // A partial that enters at zero has no ratio to check.
        if (ModulationRig::Processed(rig.before)[0].amplitudes[0][i] == 0.0f) continue;
        const float r = rig.AmplitudeRatio(0, i);
        EXPECT_LE(r, slowest + 1e-5f) << i;
        EXPECT_GE(r, fastest - 1e-5f) << i;
    }
}

// Every new type with settings away from its defaults.
void SetNonDefaults(PartialProcessor& p) {
    // The casts are separate tests and not an else chain, so a processor that matches more than
    // one of them gets the settings of each.
    if (auto* lfo = dynamic_cast<ControllerLFO*>(&p)) {
        lfo->shape.store(kLFOTriangle);
        lfo->trigger.store(kLFOFreeRunning);
        lfo->rate.SetValue(7.5f);
        lfo->depth.SetValue(12.0f);
    }
    if (auto* pwm = dynamic_cast<PWM*>(&p)) {
        pwm->type.store(kPWMAggressive);
        pwm->duty.SetValue(33.0f);
    }
    if (auto* stretch = dynamic_cast<Inharmonicity*>(&p)) {
        stretch->pianoMode.store(1);
        stretch->amount.SetValue(1.5f);
    }
    if (auto* bend = dynamic_cast<PitchBendCC*>(&p)) {
        bend->range.SetValue(7.0f);
        bend->bend.SetValue(-40.0f);
    }
    if (auto* decay = dynamic_cast<Decay*>(&p)) {
        decay->timeline.SetValue(30.0f);
        decay->rateCurves.GetEnvelope(0)->ResetToConstant(0.25f);
        decay->rateCurves.GetEnvelope(0)->SetMode(3);
    }
    if (auto* lfo = dynamic_cast<FrequencyLFO*>(&p)) {
        lfo->shape.store(kLFOSineCube);
        lfo->rateTimeline.SetValue(40.0f);
        lfo->depthTimeline.SetValue(60.0f);
        lfo->rateCurves.GetEnvelope(0)->ResetToConstant(6.0f);
        lfo->depthCurves.GetEnvelope(0)->SetMode(3);
        lfo->initialPhase.ResetToConstant(0.25f);
        // Must not be 0: a stored 0 reads back as 200, and the bytes would then differ after a
        // round trip.
        lfo->storedA = 300;
        lfo->storedB = 7;
    }
    if (auto* natural = dynamic_cast<InstrumentEnvelope*>(&p)) {
        natural->samples.AddItem(0.5f);
        natural->samples.AddItem(0.75f);
        natural->sustainMode.store(kSustainContinueEnvelope);
        natural->sustainPosition = 15.0f;
        natural->endPosition = 40.0f;
        natural->releaseShape.SetValue(20.0f);
    }
    if (auto* random = dynamic_cast<RandomDecay*>(&p)) {
        random->average.SetValue(0.6f);
        random->difference.SetValue(0.05f);
    }
}

// Type numbers as CreateByType takes them. A type added here also needs a branch in
// SetNonDefaults, or its chunks are tested with default values.
constexpr int32_t kNewTypes[] = {6, 7, 9, 10, 16, 17, 18, 25, 26, 27};

// The bytes written so far.
std::string Bytes(const PBuffer& buffer) {
    // The length is given explicitly, so zero bytes inside the chunk do not end the string. The
    // position must still be at the end of the data when this is called.
    return std::string(reinterpret_cast<const char*>(buffer.data),
                       static_cast<size_t>(buffer.position));
}

TEST(ModulationChunks, EveryTypeRoundTripsThroughASound) {
    for (int32_t type : kNewTypes) {
        SoundRig rig;
        PartialProcessor* p = PartialProcessor::CreateByType(type);
        ASSERT_NE(p, nullptr) << type;
        SetNonDefaults(*p);
        rig.Chain({new SimpleWaveforms(), p});
        PBuffer written;
        rig.sound->Flatten(written);
        // Taken before the position is set back for reading, since Bytes uses it as the length.
        const std::string stored = Bytes(written);

        SoundRig other;
        written.position = 0;
        ASSERT_EQ(other.sound->Unflatten(written), 0) << type;
        PBuffer again;
        other.sound->Flatten(again);
        EXPECT_EQ(Bytes(again), stored) << type;
        int32_t found = 0;
        // The comparison adds 0 or 1; a processor lost or read twice gives a count other than 1.
        other.sound->ForEachProcessor([&](PartialProcessor* q) { found += q->typeId == type; });
        EXPECT_EQ(found, 1) << type;
    }
}

TEST(ModulationChunks, AnotherVersionIsRefusedAndChangesNothing) {
    for (int32_t type : kNewTypes) {
        PartialProcessor* source = PartialProcessor::CreateByType(type);
        SetNonDefaults(*source);
        PBuffer chunk;
        source->FlattenSpecific(chunk);
        source->Release();
        const int32_t end = chunk.position;
        // The version follows the first four bytes. The rest of the chunk stays valid, so the
        // version alone is the reason for the refusal.
        chunk.position = 4;
        chunk.WriteInt32(7);  // a version no reader knows
        chunk.position = end;
        chunk.size = end;

        PartialProcessor* p = PartialProcessor::CreateByType(type);
        // The target holds defaults and the chunk does not, so a field taken over before the
        // refusal would change the bytes written afterwards.
        PBuffer before;
        p->FlattenSpecific(before);
        chunk.position = 0;
        EXPECT_EQ(p->UnflattenSpecific(chunk), -1) << type;
        PBuffer after;
        p->FlattenSpecific(after);
        EXPECT_EQ(Bytes(after), Bytes(before)) << type;
        p->Release();
    }
}

TEST(ModulationChunks, ACutChunkOfCurvesIsRefusedAndChangesNothing) {
    for (int32_t type : {6, 7, 25, 27}) {
        PartialProcessor* source = PartialProcessor::CreateByType(type);
        SetNonDefaults(*source);
        PBuffer chunk;
        source->FlattenSpecific(chunk);
        source->Release();
        // Everything before the cut can still be read. A reader that stored fields as it went
        // would have changed the processor by the time it met the short end.
        chunk.size = chunk.position - 6;  // the last field is cut short

        PartialProcessor* p = PartialProcessor::CreateByType(type);
        PBuffer before;
        p->FlattenSpecific(before);
        chunk.position = 0;
        EXPECT_EQ(p->UnflattenSpecific(chunk), -1) << type;
        PBuffer after;
        p->FlattenSpecific(after);
        EXPECT_EQ(Bytes(after), Bytes(before)) << type;
        p->Release();
    }
}

}  // namespace
