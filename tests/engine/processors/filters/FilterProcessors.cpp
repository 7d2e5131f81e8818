// The filters and the harmonic level setters, played inside a sound: a probe before and
// after the processor under test records what it did to each harmonic of a saw.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "synth/dsp/FilterKernels.h"
#include "synth/partials/PartialList.h"
#include "tests/engine/SoundRig.h"

namespace {

// The probes, the test input and the results all go through this one field, so the factors compare
// target amplitudes with target amplitudes.
constexpr int32_t kTarget = Partials::kTargetAmplitude;

// Records the target amplitudes and the output gain of the first set of voice 0.
class Probe : public PartialProcessor {
public:
    void Process(const VoiceContext&, int32_t voice, uint64_t, uint64_t, PartialList* in,
                 PartialList** out) override {
        // The list goes on unchanged, so two probes can sit around the processor under test
        // without altering the sound.
        if (out != nullptr) *out = in;
        // Other voices and empty input leave the last recording in place. After a render the probe
        // therefore holds the last block in which voice 0 had a set, not a mix of voices.
        if (voice != 0 || in == nullptr || in->sets.CountItems() == 0) return;
        const Partials* set = in->sets.ItemAt(0);
        // The vector is sized anew for each recorded block. Index i holds harmonic i + 1 of the
        // saw, which is why the accessors of the rig subtract 1.
        amplitudes.assign(static_cast<size_t>(set->GetCount()), 0.0f);
        for (int32_t i = 0; i < set->GetCount(); ++i) {
            amplitudes[static_cast<size_t>(i)] = set->FieldOf(i, kTarget);
        }
        gain = set->outputGain;
    }
    std::vector<float> amplitudes;
    float gain = 1.0f;
};

// Puts the tested processor between two probes, so its effect can be read as a ratio per harmonic
// and does not depend on the shape of the saw. Settings can still be changed between construction
// and Play, and the tests rely on that: they build the rig first and set parameters afterwards.
struct FilterRig : SoundRig {
    // A saw of 100 harmonics through the processor, note 60 played for one block.
    explicit FilterRig(PartialProcessor* tested) : processor(tested) {
        before = new Probe();
        after = new Probe();
        Chain({new SimpleWaveforms(), before, tested, after});
    }
    void Play(uint8_t note = 60) {
        sound->NoteOn(0, note, 1.0f, 0);
        Render(0, 256);
    }
    // The factor the processor applied to harmonic h.
    float Factor(int32_t h) const {
        // A harmonic beyond the end of the saw makes at() throw, so a case that asks for too high
        // a number fails instead of reading past the vector. A harmonic that was already silent
        // gives 0 rather than a division by zero.
        float a = before->amplitudes.at(static_cast<size_t>(h - 1));
        return a != 0.0f ? after->amplitudes.at(static_cast<size_t>(h - 1)) / a : 0.0f;
    }
    float Amplitude(int32_t h) const { return after->amplitudes.at(static_cast<size_t>(h - 1)); }
    PartialProcessor* processor;
    Probe* before;
    Probe* after;
};

using ProcessorPtr = std::unique_ptr<PartialProcessor, void (*)(PartialProcessor*)>;

// Owns one reference to a processor made from its type number and gives it back through Release
// instead of delete. A null result is kept as null, and unique_ptr then skips the deleter, so
// callers can test for it.
ProcessorPtr Create(int32_t typeId) {
    return ProcessorPtr(PartialProcessor::CreateByType(typeId),
                        [](PartialProcessor* p) { p->Release(); });
}

struct Expected {
    // Counted from 1, so 1 is the fundamental.
    int32_t harmonic;
    float factor;
};

// Runs the processor once over a set of the given target frequencies (at amplitude 1) and
// returns the target amplitudes it left.
std::vector<float> ProcessTargets(SoundRig& rig, PartialProcessor& processor, float scale,
                                  std::span<const float> frequencies) {
    // The set is a local variable that the list only refers to, so set, list and processor call
    // have to stay within this function. The results are copied out before it returns.
    Partials set;
    set.frequencyScale = scale;
    set.SetPartialCount(static_cast<int32_t>(frequencies.size()));
    for (int32_t i = 0; i < set.GetCount(); ++i) {
        set.FieldOf(i, Partials::kTargetFrequency) = frequencies[static_cast<size_t>(i)];
        // With amplitude 1 going in, the amplitude that comes out is directly the factor applied,
        // and a partial left alone still reads 1.
        set.FieldOf(i, kTarget) = 1.0f;
    }
    PartialList list(false);
    list.sets.AddItem(&set);
    PartialList* out = nullptr;
    // This calls the processor directly for voice 0 without a NoteOn, which lets a test supply
    // frequencies that the saw would not produce and lets it see how a voice without a note
    // behaves.
    processor.Process(rig.Context(0), 0, 0, 0, &list, &out);
    // The processors are expected to change the list in place and hand the same one on. The loop
    // below relies on it, since it reads the results from the input set.
    EXPECT_EQ(out, &list);
    std::vector<float> after;
    for (int32_t i = 0; i < set.GetCount(); ++i) after.push_back(set.FieldOf(i, kTarget));
    return after;
}

void ExpectFactors(const FilterRig& rig, std::initializer_list<Expected> cases, const char* label) {
    for (const Expected& e : cases) {
        EXPECT_NEAR(rig.Factor(e.harmonic), e.factor, 1e-4f) << label << " h" << e.harmonic;
    }
}

}  // namespace

// Checks that each type number creates a processor of that type, and that the object and the
// static parameter table agree on the number of parameters. The first name pins the order, since
// the other tests address parameters by index.
TEST(FilterProcessors, EveryTypeComesFromTheRegistry) {
    struct Type {
        int32_t id;
        int32_t parameters;
        const char* first;
    };
    for (const Type& t :
         {Type{12, 5, "Level 1x (Octave)"}, Type{13, 13, "Level 1x"}, Type{14, 3, "Even Harmonics"},
          Type{15, 4, "Center Frequency"}, Type{22, 3, "Frequency"}}) {
        // A failed creation has to stop the test here, as the checks below dereference the
        // pointer.
        ProcessorPtr p = Create(t.id);
        ASSERT_NE(p, nullptr) << t.id;
        EXPECT_EQ(p->typeId, t.id);
        EXPECT_EQ(p->processorClass, kProcessorEffect);
        ASSERT_EQ(p->parameters.CountItems(), t.parameters) << t.id;
        EXPECT_STREQ(p->parameters.ItemAt(0)->name.String(), t.first);
        EXPECT_EQ(static_cast<int32_t>(ProcessorParameterTable(t.id).size()), t.parameters);
    }
}

// Plays each filter type with straight slopes, so the expected factors can be worked out by hand.
// Low pass at 6 with bandwidth 3 falls from 1 at harmonic 6 to 0 at 9, which gives 2/3 at 7. High
// pass at 10 with bandwidth 4 rises from 0 at 6, so 8 gets 2/4. Band pass spreads its bandwidth
// over both sides: 10 with 4 reaches 0 at 8 and 12, and 9 gets 1/2. The brickwall reject at 4 with
// 2 removes 3 to 5, edges included.
TEST(FilterProcessors, FilterResponsesAroundTheCutoff) {
    struct Case {
        const char* label;
        int32_t type;
        int32_t mode;
        int32_t shape;
        float frequency;
        float bandwidth;
        // The backing arrays live as long as the local table because each case is
        // brace-initialised in place. Assigning a Case from a temporary later on would leave this
        // list pointing at dead values.
        std::initializer_list<Expected> factors;
    };
    const Case cases[] = {
        {"LP",
         kFilterLowPass,
         kFilterModeHarmonics,
         kFilterShapeExponential,
         6.0f,
         3.0f,
         {{1, 1.0f}, {6, 1.0f}, {7, 2.0f / 3.0f}, {8, 1.0f / 3.0f}, {9, 0.0f}, {20, 0.0f}}},
        {"HP",
         kFilterHighPass,
         kFilterModeHarmonics,
         kFilterShapeExponential,
         10.0f,
         4.0f,
         {{1, 0.0f}, {5, 0.0f}, {7, 0.25f}, {8, 0.5f}, {10, 1.0f}, {11, 1.0f}, {40, 1.0f}}},
        {"BP",
         kFilterBandPass,
         kFilterModeHarmonics,
         kFilterShapeExponential,
         10.0f,
         4.0f,
         {{7, 0.0f}, {8, 0.0f}, {9, 0.5f}, {10, 1.0f}, {11, 0.5f}, {12, 0.0f}, {13, 0.0f}}},
        {"BR brickwall",
         kFilterBandReject,
         kFilterModeHarmonics,
         kFilterShapeBrickwall,
         4.0f,
         2.0f,
         {{2, 1.0f}, {3, 0.0f}, {4, 0.0f}, {5, 0.0f}, {6, 1.0f}}},
        // Note 60 is 261.6 Hz: harmonics 1 and 2 lie below 600 Hz, 3 above.
        {"LP hertz brickwall",
         kFilterLowPass,
         kFilterModeHertz,
         kFilterShapeBrickwall,
         600.0f,
         100.0f,
         {{1, 1.0f}, {2, 1.0f}, {3, 0.0f}, {10, 0.0f}}},
    };
    for (const Case& c : cases) {
        auto* filter = new FilterCC();
        FilterRig rig(filter);
        filter->filterType.store(c.type);
        filter->frequencyMode.store(c.mode);
        filter->shape.store(c.shape);
        // The ranges follow the mode, so they are brought up to date before the values are set.
        // The hertz case needs this: its cutoff of 600 lies above the maximum of 200 that applies
        // to harmonics.
        filter->UpdateParameterRanges();
        filter->Parameter(FilterCC::kFrequency)->SetValue(c.frequency);
        filter->Parameter(FilterCC::kBandwidth)->SetValue(c.bandwidth);
        filter->Parameter(FilterCC::kCurve)->SetValue(0.5f);  // exponent 1: straight slopes
        rig.Play();
        ExpectFactors(rig, c.factors, c.label);
    }
}

// Around harmonic 4 the gain in decibels turns into a factor of 10^(gain / 20). The brickwall with
// bandwidth 2.5 reaches 1.25 to either side, so 3 and 5 get the full gain and 6, at a distance of
// 2, gets none. The sinc with bandwidth 4 has its edges at 2 and 6, where the factor is back at 1.
TEST(FilterProcessors, ResonancePeaksAtTheCentre) {
    struct Case {
        const char* label;
        int32_t shape;
        float gain;
        float bandwidth;
        std::initializer_list<Expected> factors;
    };
    // The decibel value for exactly a factor of 2, about 6.02. A rounded 6 would give 1.9953 and
    // miss the tolerance of 1e-4.
    const float six = 20.0f * std::log10(2.0f);
    const Case cases[] = {
        {"brickwall",
         kFilterShapeBrickwall,
         six,
         2.5f,
         {{2, 1.0f}, {3, 2.0f}, {4, 2.0f}, {5, 2.0f}, {6, 1.0f}}},
        {"sinc",
         kFilterShapeSinc,
         six,
         4.0f,
         {{1, 1.0f}, {2, 1.0f}, {3, 1.4626f}, {4, 2.0f}, {5, 1.4626f}, {6, 1.0f}}},
        {"notch", kFilterShapeBrickwall, -six, 2.5f, {{3, 0.5f}, {4, 0.5f}, {6, 1.0f}}},
        {"no gain", kFilterShapeBrickwall, 0.0f, 2.5f, {{3, 1.0f}, {4, 1.0f}}},
    };
    for (const Case& c : cases) {
        auto* resonance = new ResonanceCC();
        FilterRig rig(resonance);
        resonance->shape.store(c.shape);
        resonance->Parameter(ResonanceCC::kCenter)->SetValue(4.0f);
        resonance->Parameter(ResonanceCC::kBandwidth)->SetValue(c.bandwidth);
        resonance->Parameter(ResonanceCC::kGain)->SetValue(c.gain);
        rig.Play();
        ExpectFactors(rig, c.factors, c.label);
    }
}

// Switching the mode moves the limits and the unit but does not convert the number: 6 harmonics
// becomes 6 Hz. Code that changes the mode has to set a fitting frequency itself.
TEST(FilterProcessors, ModeChangesRangesButNotValues) {
    FilterCC filter;
    MIDIParameter* frequency = filter.Parameter(FilterCC::kFrequency);
    EXPECT_EQ(frequency->max, 200.0f);
    frequency->SetValue(6.0f);
    filter.frequencyMode.store(kFilterModeHertz);
    filter.UpdateParameterRanges();
    EXPECT_EQ(frequency->max, 24000.0f);
    EXPECT_STREQ(frequency->unit.String(), "Hz");
    EXPECT_EQ(frequency->GetValue(), 6.0f);

    // Randomising in the absolute mode is not held to the harmonic range.
    for (int32_t i = 0; i < 60; ++i) {
        // Each draw may leave the filter in either mode, so the mode found afterwards decides
        // which bounds apply. Repeating it 60 times on the same object also covers the change from
        // one mode to the other.
        filter.Randomize();
        float f = frequency->GetValue();
        if (filter.frequencyMode.load() == kFilterModeHertz) {
            EXPECT_GE(f, 20.0f);
            EXPECT_LT(f, 10000.0f);
        } else {
            EXPECT_GE(f, 2.0f);
            EXPECT_LT(f, 30.0f);
        }
        EXPECT_GE(filter.filterType.load(), 0);
        EXPECT_LT(filter.filterType.load(), 4);
    }
}

TEST(FilterProcessors, HarmonicClasses) {
    {
        // Only the 3/2 class and the remainder are changed. Harmonics 3, 6, 12, 24 and 48 are all
        // 3/2 once octaves are taken out, so they go to 0. Harmonics 5 and 9 stay at 1 although
        // the remainder is set to 2, which shows that they have classes of their own; 17 has none
        // and doubles.
        auto* octave = new OctaveFilterCC();
        FilterRig rig(octave);
        octave->Parameter(1)->SetValue(0.0f);  // 3/2
        octave->Parameter(4)->SetValue(2.0f);  // all others
        rig.Play();
        ExpectFactors(rig,
                      {{1, 1.0f},
                       {2, 1.0f},
                       {3, 0.0f},
                       {6, 0.0f},
                       {12, 0.0f},
                       {24, 0.0f},
                       {48, 0.0f},
                       {5, 1.0f},
                       {9, 1.0f},
                       {17, 2.0f}},
                      "octave");
    }
    {
        // In the default mode the levels multiply what comes in. Harmonics 9 and 33 are not on the
        // list and take the level for the others, while 32 is the last listed one and keeps 1. The
        // output gain has to stay as it was in this mode.
        auto* setter = new HarmonicsSetterCC();
        FilterRig rig(setter);
        setter->Parameter(2)->SetValue(0.5f);   // 3x
        setter->Parameter(12)->SetValue(2.0f);  // others
        rig.Play();
        ExpectFactors(rig, {{1, 1.0f}, {3, 0.5f}, {9, 2.0f}, {32, 1.0f}, {33, 2.0f}}, "change");
        EXPECT_EQ(rig.after->gain, rig.before->gain);
    }
    {
        // Replace: the twelve listed classes get their level; the gain normalises them.
        auto* setter = new HarmonicsSetterCC();
        FilterRig rig(setter);
        setter->mode.store(kHarmonicLevelsReplace);
        rig.Play();
        for (int32_t h : {1, 2, 3, 4, 5, 6, 7, 8, 12, 16, 24, 32})
            EXPECT_EQ(rig.Amplitude(h), 1.0f);
        // Harmonic 9 has no level of its own, so even when replacing it keeps its saw amplitude,
        // scaled by the level for the others, here 1. The gain below counts just the twelve listed
        // levels of 1, which add up to 12.
        EXPECT_NEAR(rig.Factor(9), 1.0f, 1e-6f);
        EXPECT_FLOAT_EQ(rig.after->gain, 1.0f / 12.0f);
    }
    {
        auto* evenOdd = new EvenOddHarmonicsCC();
        FilterRig rig(evenOdd);
        evenOdd->mode.store(kHarmonicLevelsReplace);
        evenOdd->Parameter(0)->SetValue(0.0f);
        rig.Play();
        // The saw stops below half the rate: 91 harmonics at note 60.
        const int32_t n = static_cast<int32_t>(rig.after->amplitudes.size());
        // Makes sure the loop below has harmonics to look at; with an empty recording it would
        // pass without checking a thing.
        ASSERT_GT(n, 40);
        for (int32_t h = 1; h <= n; ++h) EXPECT_EQ(rig.Amplitude(h), h % 2 == 1 ? 1.0f : 0.0f);
        // With the even harmonics at 0 the levels add up to the number of odd ones. For n = 91
        // that is 92 / 2 = 46, so the gain is 1/46.
        EXPECT_FLOAT_EQ(rig.after->gain, 1.0f / static_cast<float>((n + 1) / 2));
    }
}

// Checks both ends of the key range, where the controller has to reach exactly its minimum and its
// maximum.
TEST(FilterProcessors, LevelsFollowTheKeyOfTheVoice) {
    // The note number drives the fundamental's level from 0.5 (key 0) to 3 (key 127).
    for (uint8_t note : {uint8_t{0}, uint8_t{127}}) {
        auto* setter = new HarmonicsSetterCC();
        FilterRig rig(setter);
        MIDIControllerInfo* info = setter->Parameter(0)->AddController(kSourceNoteNumber, 0);
        ASSERT_NE(info, nullptr);
        info->min = 0.5f;
        info->max = 3.0f;
        // Publishing comes after the range has been filled in; keep this order when adding
        // controllers to a test.
        setter->Parameter(0)->PublishControllers();
        rig.Play(note);
        EXPECT_NEAR(rig.Factor(1), note == 0 ? 0.5f : 3.0f, 1e-3f) << int{note};
    }

    // A voice without a note reads its levels for key 0.
    SoundRig rig;
    auto* setter = new HarmonicsSetterCC();
    rig.Chain({new SimpleWaveforms(), setter});
    MIDIControllerInfo* info = setter->Parameter(0)->AddController(kSourceNoteNumber, 0);
    info->min = 1.0f;
    info->max = 4.0f;
    setter->Parameter(0)->PublishControllers();
    const float frequencies[] = {1.0f};
    // Key 0 maps to the minimum of 1. A level read for a higher key would move towards 4 and show
    // up as an amplitude above 1.
    EXPECT_NEAR(ProcessTargets(rig, *setter, 1.0f, frequencies).at(0), 1.0f, 1e-4f);
}

// Compares the bytes of a second write with the first, then looks at single values as well,
// because a setting missing from both writes would leave the bytes equal. The processors carry
// values that differ from their defaults for the same reason.
TEST(FilterProcessors, EveryTypeRoundTripsThroughASound) {
    SoundRig rig;
    auto* filter = new FilterCC();
    filter->filterType.store(kFilterBandPass);
    filter->frequencyMode.store(kFilterModeHertz);
    filter->shape.store(kFilterShapeSinc);
    filter->UpdateParameterRanges();
    filter->Parameter(FilterCC::kFrequency)->SetValue(1234.0f);
    auto* resonance = new ResonanceCC();
    resonance->shape.store(kFilterShapeBrickwall);
    resonance->Parameter(ResonanceCC::kGain)->SetValue(-7.0f);
    auto* octave = new OctaveFilterCC();
    octave->Parameter(3)->SetValue(0.25f);
    auto* setter = new HarmonicsSetterCC();
    setter->mode.store(kHarmonicLevelsReplace);
    setter->Parameter(10)->SetValue(3.0f);
    auto* evenOdd = new EvenOddHarmonicsCC();
    evenOdd->mode.store(kHarmonicLevelsReplace);
    evenOdd->Parameter(2)->SetValue(0.5f);
    auto* curves = new Filter();
    curves->timeline.SetValue(40.0f);
    auto* octaveCurves = new OctaveFilter();
    octaveCurves->envelopes.GetEnvelope(0)->SetMode(FreqEnvelope::kModeHarmonics);
    rig.Chain(
        {new SimpleWaveforms(), filter, resonance, octave, setter, evenOdd, curves, octaveCurves});
    PBuffer written;
    rig.sound->Flatten(written);

    SoundRig other;
    PBuffer view;
    // The length is the write position, that is, the bytes really written. The view refers to the
    // memory of the written buffer, which has to outlive it.
    view.Borrow(written.data, written.position);
    ASSERT_EQ(other.sound->Unflatten(view), 0);
    PBuffer again;
    other.sound->Flatten(again);
    EXPECT_EQ(again, written);

    ProcessorQueue* queue = other.sound->GetQueues().FirstItem();
    ASSERT_NE(queue, nullptr);
    ASSERT_EQ(queue->CountProcessors(), 8);
    // Index 0 is the waveform source, so the processors follow from 1 in the order they were
    // chained.
    auto* readFilter = dynamic_cast<FilterCC*>(queue->processors.ItemAt(1));
    ASSERT_NE(readFilter, nullptr);
    EXPECT_EQ(readFilter->filterType.load(), kFilterBandPass);
    EXPECT_EQ(readFilter->Parameter(FilterCC::kFrequency)->GetValue(), 1234.0f);
    // The test does not update the ranges on the sound it reads. Reading has to do that from the
    // stored mode, or 1234 would sit above a maximum of 200.
    EXPECT_EQ(readFilter->Parameter(FilterCC::kFrequency)->max, 24000.0f);
    auto* readResonance = dynamic_cast<ResonanceCC*>(queue->processors.ItemAt(2));
    ASSERT_NE(readResonance, nullptr);
    EXPECT_EQ(readResonance->Parameter(ResonanceCC::kGain)->GetValue(), -7.0f);
    auto* readSetter = dynamic_cast<HarmonicsSetterCC*>(queue->processors.ItemAt(4));
    ASSERT_NE(readSetter, nullptr);
    EXPECT_EQ(readSetter->mode.load(), kHarmonicLevelsReplace);
    EXPECT_EQ(readSetter->Parameter(10)->GetValue(), 3.0f);
    auto* readCurves = dynamic_cast<Filter*>(queue->processors.ItemAt(6));
    ASSERT_NE(readCurves, nullptr);
    EXPECT_EQ(readCurves->timeline.GetValue(), 40.0f);
    auto* readOctave = dynamic_cast<OctaveFilter*>(queue->processors.ItemAt(7));
    ASSERT_NE(readOctave, nullptr);
    EXPECT_EQ(readOctave->envelopes.GetEnvelope(0)->GetMode(), FreqEnvelope::kModeHarmonics);
}

// Refusal has to be all or nothing: a reader that returns -1 must leave settings and parameters as
// they were. Each part damages a different place and then looks at values that come before the
// damage in the chunk, since those are the ones a reader would already have picked up.
TEST(FilterProcessors, RefusedChunksChangeNothing) {
    // A 'FilC' chunk whose second parameter is damaged.
    FilterCC written;
    written.filterType.store(kFilterHighPass);
    written.Parameter(FilterCC::kFrequency)->SetValue(50.0f);
    written.Parameter(FilterCC::kCurve)->SetValue(0.9f);
    PBuffer bytes;
    written.FlattenSpecific(bytes);
    PBuffer probe;
    written.Parameter(FilterCC::kFrequency)->Flatten(probe);
    // The header takes seven 32-bit fields, 28 bytes, and the frequency follows as the first
    // parameter. Its size is measured by flattening it alone, so the offset stays right if the
    // name or the controllers change its length.
    const int32_t secondTag = 7 * 4 + probe.position;
    bytes.data[secondTag] = 'X';

    FilterCC read;
    read.Parameter(FilterCC::kCurve)->SetValue(0.3f);
    PBuffer view;
    view.Borrow(bytes.data, bytes.position);
    EXPECT_EQ(read.UnflattenSpecific(view), -1);
    EXPECT_EQ(read.filterType.load(), kFilterLowPass);
    // The stored frequency of 50 is intact and is read before the damaged tag, yet it must not
    // reach the filter, which keeps its default of 6.
    EXPECT_EQ(read.Parameter(FilterCC::kFrequency)->GetValue(), 6.0f);
    EXPECT_EQ(read.Parameter(FilterCC::kCurve)->GetValue(), 0.3f);

    // Header fields outside their ranges, a wrong version, a cut chunk.
    struct Damage {
        const char* label;
        int32_t offset;
        int32_t value;
    };
    PBuffer good;
    written.FlattenSpecific(good);
    for (const Damage& d : {Damage{"version", 4, 2}, Damage{"type", 8, 9}, Damage{"mode", 12, 1},
                            Damage{"shape", 16, -1}}) {
        PBuffer damaged;
        damaged.Borrow(good.data, good.position);
        PBuffer copy;
        // Each case damages its own copy, so the good bytes stay intact for the next one. The
        // position goes back to 0 afterwards because reading starts there.
        damaged.ReadRestInto(copy);
        std::memcpy(copy.data + d.offset, &d.value, 4);
        copy.position = 0;
        FilterCC target;
        EXPECT_EQ(target.UnflattenSpecific(copy), -1) << d.label;
        EXPECT_EQ(target.filterType.load(), kFilterLowPass) << d.label;
    }
    PBuffer cut;
    cut.Borrow(good.data, good.position - 3);
    FilterCC target;
    EXPECT_EQ(target.UnflattenSpecific(cut), -1);
    EXPECT_EQ(target.Parameter(FilterCC::kCurve)->GetValue(), 0.2f);

    // A 'HarS' chunk whose count field lies still holds its thirteen parameters.
    HarmonicsSetterCC setter;
    setter.mode.store(kHarmonicLevelsReplace);
    setter.Parameter(12)->SetValue(2.5f);
    PBuffer harmonic;
    setter.FlattenSpecific(harmonic);
    // The stored count says 3 although thirteen levels follow. The reader has to go by its own
    // number: level 12 arrives with its value, and nothing remains in the buffer, so a chunk
    // behind this one would be found at the right place.
    const int32_t lie = 3;
    std::memcpy(harmonic.data + 12, &lie, 4);
    HarmonicsSetterCC back;
    PBuffer harmonicView;
    harmonicView.Borrow(harmonic.data, harmonic.position);
    EXPECT_EQ(back.UnflattenSpecific(harmonicView), 0);
    EXPECT_EQ(back.mode.load(), kHarmonicLevelsReplace);
    EXPECT_EQ(back.Parameter(12)->GetValue(), 2.5f);
    EXPECT_EQ(harmonicView.Remaining(), 0);

    // Cut inside the levels: refused, mode and levels as they were.
    PBuffer cutLevels;
    cutLevels.Borrow(harmonic.data, harmonic.position - 5);
    HarmonicsSetterCC untouched;
    EXPECT_EQ(untouched.UnflattenSpecific(cutLevels), -1);
    EXPECT_EQ(untouched.mode.load(), kHarmonicLevelsChange);
    EXPECT_EQ(untouched.Parameter(12)->GetValue(), 1.0f);
}

TEST(FilterProcessors, OctaveLevelsEndOnPartialsThatCannotFold) {
    // Frequency and ring modulation leave partials at 0 Hz or below; a damaged set may hold
    // infinities. Folding them must end, and the unfoldable ones keep their amplitude.
    SoundRig rig;
    auto* octave = new OctaveFilterCC();
    rig.Chain({new SimpleWaveforms(), octave});
    // With all levels equal, a partial gets 0.5 whichever class it falls into. An amplitude still
    // at 1 can then only mean that the partial was left alone.
    for (int32_t i = 0; i < OctaveFilterCC::kLevelCount; ++i) octave->Parameter(i)->SetValue(0.5f);
    const float frequencies[] = {std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(), 1e38f, 3.0f};
    std::vector<float> after = ProcessTargets(rig, *octave, 1.0f, frequencies);
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i], std::isfinite(frequencies[i]) ? 0.5f : 1.0f) << frequencies[i];
    }
}

namespace {

// A curve over harmonic numbers at a timeline position.
FreqEnvelope HarmonicCurve(float position, std::initializer_list<std::pair<float, float>> points) {
    // Builds the curve from pairs of harmonic number and value. The first pair resets the curve to
    // a single point, which drops the default contents, and the others are inserted after that. An
    // empty list would leave the default curve in place.
    FreqEnvelope curve;
    curve.SetMode(FreqEnvelope::kModeHarmonics);
    curve.position = position;
    bool first = true;
    for (auto [x, value] : points) {
        if (first) {
            curve.curve.ResetToSinglePoint(x, value, 1.0f, 1);
        } else {
            curve.curve.InsertPoint(x, value, 1.0f, 1, 0);
        }
        first = false;
    }
    return curve;
}

// Swaps the complete set of curves, including the default one a new filter starts with. An empty
// list leaves the filter without curves, which the chunk test uses on purpose.
void ReplaceCurves(EnvelopeFilterBase& filter, std::initializer_list<FreqEnvelope> curves) {
    while (filter.envelopes.CountEnvelopes() > 0) filter.envelopes.RemoveEnvelopeAt(0);
    for (const FreqEnvelope& curve : curves) filter.envelopes.InsertEnvelope(curve, -1);
}

}  // namespace

// The default curve has to be neutral at both ends and in the middle of the timeline, for the
// plain and for the octave filter.
TEST(EnvelopeFilters, ANewFilterPassesEverything) {
    for (float position : {0.0f, 50.0f, 100.0f}) {
        for (int32_t type : {5, 11}) {
            PartialProcessor* p = PartialProcessor::CreateByType(type);
            // The pointer goes straight into the chain of the rig, so it is not wrapped in the
            // releasing pointer that the registry test uses.
            ASSERT_NE(p, nullptr);
            FilterRig rig(p);
            static_cast<EnvelopeFilterBase*>(p)->timeline.SetValue(position);
            rig.Play();
            ExpectFactors(rig, {{1, 1.0f}, {3, 1.0f}, {7, 1.0f}, {40, 1.0f}}, "new");
        }
    }
}

// The timeline runs from 0 to 100 and the curve positions from 0 to 1, so 50 lies midway between
// the two curves. Constant curves of 1 and 0 then give 0.5 at each harmonic, and the same values
// with unequal point counts give the 1 of the lower curve.
TEST(EnvelopeFilters, VoicesMorphAlongTheTimeline) {
    struct Case {
        const char* label;
        FreqEnvelope second;
        float factor;
    };
    const Case cases[] = {
        // Same number of points: the pointwise average.
        {"morph", HarmonicCurve(1.0f, {{0.0f, 0.0f}}), 0.5f},
        // Different numbers of points: the lower curve unchanged.
        {"no morph", HarmonicCurve(1.0f, {{0.0f, 0.0f}, {100.0f, 0.0f}}), 1.0f},
    };
    for (const Case& c : cases) {
        auto* filter = new Filter();
        FilterRig rig(filter);
        ReplaceCurves(*filter, {HarmonicCurve(0.0f, {{0.0f, 1.0f}}), c.second});
        filter->SetVoiceCount(rig.sound->GetVoiceCount());
        filter->timeline.SetValue(50.0f);
        rig.Play();
        ExpectFactors(rig, {{1, c.factor}, {5, c.factor}, {30, c.factor}}, c.label);
    }
}

// The curve is deliberately different at its two ends. Harmonic 2 folds to 1 and gets 0.2, not the
// 1.0 that the curve holds at 2, so the octave includes its lower end and excludes its upper one.
// Harmonic 3 folds to 1.5 and 5 to 1.25; on the rising curve that puts 3 above 5 and 5 above the
// fundamental.
TEST(EnvelopeFilters, OctaveFilterFoldsHarmonicsIntoOneOctave) {
    auto* octave = new OctaveFilter();
    FilterRig rig(octave);
    ReplaceCurves(*octave, {HarmonicCurve(0.0f, {{1.0f, 0.2f}, {2.0f, 1.0f}})});
    rig.Play();
    const float atOne = rig.Factor(1);
    EXPECT_NEAR(atOne, 0.2f, 1e-4f);
    for (int32_t h : {2, 4, 8, 16, 32, 64}) EXPECT_NEAR(rig.Factor(h), atOne, 1e-5f) << h;
    for (int32_t h : {6, 12, 24, 48}) EXPECT_NEAR(rig.Factor(h), rig.Factor(3), 1e-5f) << h;
    for (int32_t h : {10, 20, 40}) EXPECT_NEAR(rig.Factor(h), rig.Factor(5), 1e-5f) << h;
    EXPECT_GT(rig.Factor(3), rig.Factor(5));
    EXPECT_GT(rig.Factor(5), atOne);
}

TEST(EnvelopeFilters, OctaveFilterInHertzLeavesUnfoldablePartials) {
    // Partials at 0 Hz or below, or not finite, have no octave: the fold must end and
    // leave them as they are.
    SoundRig rig;
    auto* octave = new OctaveFilter();
    rig.Chain({new SimpleWaveforms(), octave});
    FreqEnvelope half;
    half.SetMode(FreqEnvelope::kModeFrequency);
    // A constant curve gives 0.5 wherever a partial lands in the octave, so the check below
    // separates folded partials from untouched ones without depending on the exact position.
    half.ResetToConstant(0.5f);
    ReplaceCurves(*octave, {half});
    const float frequencies[] = {0.0f,
                                 -3.0f,
                                 std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 1.0f,
                                 2.0f};
    std::vector<float> after = ProcessTargets(rig, *octave, 261.62558f, frequencies);
    for (size_t i = 0; i < after.size(); ++i) {
        const float f = frequencies[i];
        EXPECT_EQ(after[i], std::isfinite(f) && f > 0.0f ? 0.5f : 1.0f) << f;
    }
}

TEST(EnvelopeFilters, Chunks) {
    // Round trip, with two curves and a controller on the timeline.
    Filter written;
    ReplaceCurves(written, {HarmonicCurve(0.0f, {{1.0f, 1.0f}, {10.0f, 0.0f}}),
                            HarmonicCurve(1.0f, {{1.0f, 0.5f}, {20.0f, 0.0f}})});
    written.timeline.SetValue(25.0f);
    written.timeline.AddController(1, 0);
    written.editorHarmonicRange = 64;
    PBuffer bytes;
    written.FlattenSpecific(bytes);
    Filter read;
    PBuffer view;
    view.Borrow(bytes.data, bytes.position);
    ASSERT_EQ(read.UnflattenSpecific(view), 0);
    EXPECT_EQ(read.envelopes.CountEnvelopes(), 2);
    EXPECT_EQ(read.timeline.GetValue(), 25.0f);
    EXPECT_EQ(read.timeline.CountControllers(), 1);
    EXPECT_EQ(read.editorHarmonicRange, 64);
    // The curves refer to the timeline by pointer. After reading, that pointer has to lead to the
    // timeline of the filter that was read, not to the one of the filter that wrote the chunk.
    EXPECT_EQ(read.envelopes.controllingParameter, &read.timeline);
    PBuffer again;
    read.FlattenSpecific(again);
    EXPECT_EQ(again, bytes);

    // A stored range of 0 reads as 200.
    const int32_t zero = 0;
    // The editor range is the field at offset 8. Overwriting it in the written bytes produces a
    // stored value that still has to be accepted, but with a replacement.
    std::memcpy(bytes.data + 8, &zero, 4);
    view.Borrow(bytes.data, bytes.position);
    ASSERT_EQ(read.UnflattenSpecific(view), 0);
    EXPECT_EQ(read.editorHarmonicRange, 200);

    // A curve set cut short: refused, the timeline as it was.
    Filter untouched;
    untouched.timeline.SetValue(70.0f);
    view.Borrow(bytes.data, bytes.position - 6);
    // The timeline of 25 in this chunk must not be taken over when the curves behind it cannot be
    // read, and the single default curve has to survive as well.
    EXPECT_EQ(untouched.UnflattenSpecific(view), -1);
    EXPECT_EQ(untouched.timeline.GetValue(), 70.0f);
    EXPECT_EQ(untouched.envelopes.CountEnvelopes(), 1);

    // A stored set without curves gets the default curve, which passes everything.
    OctaveFilter empty;
    ReplaceCurves(empty, {});
    PBuffer none;
    empty.FlattenSpecific(none);
    OctaveFilter fromEmpty;
    view.Borrow(none.data, none.position);
    ASSERT_EQ(fromEmpty.UnflattenSpecific(view), 0);
    ASSERT_EQ(fromEmpty.envelopes.CountEnvelopes(), 1);
    EXPECT_EQ(fromEmpty.envelopes.GetEnvelope(0)->GetValue(1.5f), 1.0f);

    // Another tag or version.
    view.Borrow(none.data, none.position);
    Filter other;
    EXPECT_EQ(other.UnflattenSpecific(view), -1);
}
