// The noise band and FM sources: the spectra they build, how voices play them inside a
// rendering sound, and their chunks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIInputState.h"
#include "engine/graph/ProcessorMutateOption.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "engine/processors/sources/Noise.h"
#include "tests/engine/ModulationRig.h"

namespace {

// Keeps the stored order, so callers can also check that a spectrum is sorted. The values are
// those before frequencyScale is applied: harmonics for a relative band, Hz for an absolute one.
std::vector<float> Frequencies(const Partials& set) {
    std::vector<float> out;
    for (int32_t i = 0; i < set.GetCount(); ++i)
        out.push_back(set.FieldOf(i, Partials::kFrequency));
    return out;
}

// A sound playing only the source, with a capture after it.
struct SourceRig : SoundRig {
    // The sound gets its rate before the chain is put in place. The capture comes last, so its
    // blocks hold what the source delivered.
    explicit SourceRig(TemplateSource* s, int32_t rate = kRate) : source(s) {
        sound->SetSampleRate(rate);
        capture = new Capture();
        Chain({source, capture});
    }
    // This is the voice's live set and not a copy: its fields change as further blocks are
    // rendered.
    Partials& VoiceSet(int32_t voice = 0) { return *source->VoiceRecord(voice)->partials; }
    // Renders whole blocks while the start of the block lies before end, so 0 to 1024 is eight
    // blocks of 128. A span that is no multiple of frames runs past end. Successive calls should
    // carry on where the last one stopped.
    void Play(uint64_t start, uint64_t end, int32_t frames = 128) {
        for (uint64_t t = start; t < end; t += static_cast<uint64_t>(frames)) Render(t, frames);
    }
    // Full bend up (value 1) or centre (0) on channel 0, as the manager delivers it.
    void Bend(uint64_t time, bool up) {
        // A bend is a 14-bit value sent as two 7-bit halves, low half first. 0x7F and 0x7F make
        // 0x3FFF, the top; 0x00 and 0x40 make 0x2000, the centre.
        const uint32_t lsb = up ? 0x7F : 0x00;
        const uint32_t msb = up ? 0x7F : 0x40;
        // The input state takes the message before the sound is told of the bend, so the new
        // position is already there when the event is handled. The value passed to PitchBend is 0
        // in both directions; the bend itself travels through the message.
        Input().ProcessMessage(0xE0u | (lsb << 8) | (msb << 16), nullptr, nullptr);
        sound->PitchBend(time, 0.0f, 0);
    }
    TemplateSource* source;
    Capture* capture = nullptr;
};

// The first n written bytes (all of them when n < 0), ready to read.
PBuffer View(const PBuffer& written, int32_t n = -1) {
    // The view borrows the bytes of the written buffer, which must therefore outlive it. Callers
    // keep that buffer in a named variable for this reason.
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

// A copy of the written bytes with the int32 at `at` replaced.
PBuffer Patched(const PBuffer& written, int32_t at, int32_t value) {
    // Works on a copy, so one good chunk can serve many cases. The position is put back to the end
    // because View takes it as the length.
    PBuffer b(written);
    const int32_t end = b.position;
    b.position = at;
    b.WriteInt32(value);
    b.position = end;
    return b;
}

// The sound's preset written and read into another sound; the processor of type T there,
// or null when the preset did not read.
template <typename T>
T* ThroughPreset(SoundRig& from, SoundRig& to) {
    PBuffer written;
    from.sound->Flatten(written);
    PBuffer in = View(written);
    if (to.sound->Unflatten(in) != 0) return nullptr;
    // With several processors of type T the last one visited is returned. It belongs to the
    // receiving sound, so the pointer is good as long as that sound keeps it.
    T* read = nullptr;
    to.sound->ForEachProcessor([&](PartialProcessor* p) {
        if (auto* t = dynamic_cast<T*>(p)) read = t;
    });
    return read;
}

// A context that reads the parameters' own values, as a voice without controllers does.
VoiceContext PlainContext() {
    // Static because the returned context holds a pointer to it; a local object would be gone by
    // then. All callers share this one state.
    static MIDIInputState input;
    VoiceContext context;
    context.sampleRate = 48000;
    context.input = &input;
    return context;
}

}  // namespace

// --- Noise ---

TEST(Noise, TheDefaultBandFillsTheThirdToTheNinthHarmonic) {
    const VoiceContext context = PlainContext();
    Noise noise;
    Partials band;
    noise.GenerateNoise(&context, band, 60);
    std::vector<float> f = Frequencies(band);
    // A band 6 harmonics wide in steps of 0.03 has about 200 partials; the margin leaves room for
    // one more or less at the edges.
    ASSERT_GE(f.size(), 199u);
    ASSERT_LE(f.size(), 202u);
    EXPECT_GE(f.front(), 3.0f);
    EXPECT_LE(f.back(), 9.0f + 0.03f);
    // Two neighbours can be pushed by different amounts, so their distance lies between 0.1 and
    // 1.9 steps, or 0.003 to 0.057 harmonics. It stays positive, which keeps the band in ascending
    // order.
    for (size_t i = 1; i < f.size(); ++i) {
        // Steps of 0.03 harmonics, each partial pushed up by less than 0.9 of a step.
        EXPECT_NEAR(f[i] - f[i - 1], 0.03f, 0.9f * 0.03f + 1e-4f) << i;
    }
    for (int32_t i = 0; i < band.GetCount(); ++i) {
        EXPECT_FLOAT_EQ(band.FieldOf(i, Partials::kAmplitude), 0.5f);
    }
    EXPECT_EQ(band.outputGain, 1.0f);  // not normalised
}

TEST(Noise, TheSameInputsGiveTheSameBandAndEverySpectrumStaysInsideIt) {
    const VoiceContext context = PlainContext();
    for (int32_t type : {0, 1, 2, 3}) {
        for (int32_t mode : {Noise::kModeRelative, Noise::kModeAbsolute}) {
            SCOPED_TRACE(std::to_string(type) + " mode " + std::to_string(mode));
            Noise noise;
            noise.frequencyMode.store(mode);
            // The ranges must follow the mode before the values are set: a centre of 1000 Hz lies
            // outside the relative range, which ends at 200.
            noise.UpdateParameterRanges();
            noise.noiseType.store(type);
            const float c = mode == Noise::kModeRelative ? 20.0f : 1000.0f;
            const float b = mode == Noise::kModeRelative ? 10.0f : 400.0f;
            noise.center.SetValue(c);
            noise.bandwidth.SetValue(b);
            Partials first;
            Partials second;
            noise.GenerateNoise(&context, first, 60);
            noise.GenerateNoise(&context, second, 60);
            ASSERT_GT(first.GetCount(), 100);
            // Compared exactly: the random shifts have to repeat for equal inputs, or the band
            // would change each time it is built again.
            EXPECT_EQ(Frequencies(first), Frequencies(second));
            std::vector<float> f = Frequencies(first);
            EXPECT_TRUE(std::is_sorted(f.begin(), f.end()));
            // Octave bands may push a partial by up to half a ratio step around the band.
            EXPECT_GE(f.front(), (c - b / 2) * 0.98f);
            // The relative band runs from 15 to 25 harmonics and the absolute one from 800 to 1200
            // Hz; with 2 percent of margin the upper limits are 25.5 and 1224.
            EXPECT_LE(f.back(), (c + b / 2) * 1.02f);
        }
    }
}

TEST(Noise, ABandWiderThanTwiceItsCentreStartsAtTheLowestFrequency) {
    const VoiceContext context = PlainContext();
    const struct {
        int32_t mode;
        float centre;
        float width;
        float lowest;
    } cases[] = {{Noise::kModeRelative, 2.0f, 10.0f, 0.01f},
                 {Noise::kModeAbsolute, 100.0f, 400.0f, 20.0f}};
    // Half the width reaches below zero in both cases: 2 - 5 = -3 harmonics and 100 - 200 = -100
    // Hz. The band must then begin at the lowest frequency of its mode, 0.01 harmonics or 20 Hz.
    for (const auto& c : cases) {
        Noise noise;
        noise.frequencyMode.store(c.mode);
        noise.UpdateParameterRanges();
        // Without the random shift the first partial sits exactly on the lower edge, which allows
        // an exact check.
        noise.randomize.store(0);
        noise.center.SetValue(c.centre);
        noise.bandwidth.SetValue(c.width);
        Partials band;
        noise.GenerateNoise(&context, band, 60);
        ASSERT_GT(band.GetCount(), 0);
        EXPECT_FLOAT_EQ(band.FieldOf(0, Partials::kFrequency), c.lowest) << c.mode;
    }
}

TEST(Noise, ModeRangesFollowTheFrequencyMode) {
    Noise noise;
    EXPECT_EQ(noise.center.max, 200.0f);
    noise.frequencyMode.store(Noise::kModeAbsolute);
    noise.UpdateParameterRanges();
    EXPECT_EQ(noise.center.max, 24000.0f);
    EXPECT_EQ(noise.bandwidth.max, 24000.0f);
    EXPECT_EQ(noise.center.unit, "Hz");
    // 5000 fits the range in Hz but not the relative one, so going back to the relative mode has
    // to change it.
    noise.center.SetValue(5000.0f);
    EXPECT_EQ(noise.center.GetValue(), 5000.0f);
    noise.frequencyMode.store(Noise::kModeRelative);
    noise.UpdateParameterRanges();
    EXPECT_EQ(noise.center.GetValue(), 200.0f);  // clamped into the new range
    EXPECT_EQ(noise.center.unit, "");
}

TEST(Noise, RelativeBandsPlayAtTheNoteAndAreCutAtHalfTheSampleRate) {
    for (int32_t rate : {44100, 48000, 96000}) {
        auto* noise = new Noise();
        noise->center.SetValue(150.0f);
        noise->bandwidth.SetValue(200.0f);  // 50 to 250 harmonics of 220 Hz
        SourceRig rig(noise, rate);
        rig.sound->NoteOn(0, 57, 1.0f, 0);
        rig.Play(0, 1024);
        Partials& set = rig.VoiceSet();
        EXPECT_NEAR(set.frequencyScale, 220.0f, 0.01f) << rate;
        ASSERT_GT(set.GetCount(), 0);
        const float nyquist = static_cast<float>(rate) / 2.0f;
        // The band would reach 250 x 220 = 55000 Hz, above half of even the highest rate, so it is
        // cut at each of the three. At 48 kHz the last partial must lie below harmonic 24000 / 220
        // = 109.1, and the check after this one makes sure that the cut does not come much too
        // early.
        EXPECT_LT(set.FieldOf(set.GetCount() - 1, Partials::kFrequency) * 220.0f, nyquist) << rate;
        EXPECT_GT(set.FieldOf(set.GetCount() - 1, Partials::kFrequency) * 220.0f, nyquist * 0.95f)
            << rate;
        // The increment of each partial follows the sample rate.
        const float f0 = set.FieldOf(0, Partials::kFrequency) * 220.0f;
        // One cycle is 16384 increment units. Harmonic 50 of 220 Hz is 11000 Hz, which at 48 kHz
        // makes 11000 x 16384 / 48000, about 3755 units per sample.
        EXPECT_NEAR(set.FieldOf(0, Partials::kIncrement), f0 * 16384.0f / rate, 0.05f) << rate;
    }
}

TEST(Noise, AbsoluteBandsStayInHertzAndAreNotCut) {
    auto* noise = new Noise();
    noise->frequencyMode.store(Noise::kModeAbsolute);
    noise->UpdateParameterRanges();
    noise->center.SetValue(20000.0f);
    noise->bandwidth.SetValue(12000.0f);  // 14 to 26 kHz, partly above 24 kHz
    SourceRig rig(noise);
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    rig.Play(0, 1024);
    Partials& set = rig.VoiceSet();
    // An absolute band holds its frequencies in Hz, so the scale is 1 and the note, here 440 Hz,
    // has no part in it.
    EXPECT_EQ(set.frequencyScale, 1.0f);
    ASSERT_GT(set.GetCount(), 100);
    EXPECT_GT(set.FieldOf(set.GetCount() - 1, Partials::kFrequency), 24000.0f);
    EXPECT_GE(set.FieldOf(0, Partials::kFrequency), 14000.0f);
}

// A bend used to set a band in Hz to the note's frequency, moving a 100 Hz band to tens of
// kHz; bend and glide now move it by their ratio.
TEST(Noise, PitchBendAndGlideMoveAnAbsoluteBandByTheirRatio) {
    // Two semitones at a full bend: 2^(2/12) is about 1.1225, which takes 440 Hz to about 493.9
    // and an absolute band from 1 to 1.1225.
    const float upRatio = std::exp2(2.0f * PitchBendToBipolar(0x3FFF) / 12.0f);
    for (int32_t mode : {Noise::kModeAbsolute, Noise::kModeRelative}) {
        auto* noise = new Noise();
        noise->frequencyMode.store(mode);
        noise->UpdateParameterRanges();
        SourceRig rig(noise);
        rig.sound->NoteOn(0, 69, 1.0f, 0);
        rig.Play(0, 512);
        const float base = mode == Noise::kModeAbsolute ? 1.0f : 440.0f;
        EXPECT_NEAR(rig.VoiceSet().frequencyScale, base, 1e-3f) << mode;
        // A bend to the centre is sent first, to show that the arrival of a bend event alone does
        // not move the band.
        rig.Bend(512, false);
        rig.Play(512, 1024);
        EXPECT_NEAR(rig.VoiceSet().frequencyScale, base, 1e-3f) << mode;
        rig.Bend(1024, true);
        rig.Play(1024, 1536);
        EXPECT_NEAR(rig.VoiceSet().frequencyScale, base * upRatio, 1e-3f * base) << mode;
    }
    // A glide from A3 to A4 in a monophonic sound: half the band's frequencies at first.
    auto* noise = new Noise();
    noise->frequencyMode.store(Noise::kModeAbsolute);
    noise->UpdateParameterRanges();
    SourceRig rig(noise);
    // In a monophonic mode the second note takes over the voice of the first, so there is a pitch
    // to glide from and voice 0 is still the one to look at.
    rig.sound->SetPlayMode(kPlayModeMonoLegato);
    rig.sound->SetPortamento(1);
    rig.sound->SetPortamentoTime(1000);
    rig.sound->NoteOn(0, 57, 1.0f, 0);
    rig.Play(0, 512);
    rig.sound->NoteOn(512, 69, 1.0f, 0);
    rig.Play(512, 1024);
    const float scale = rig.VoiceSet().frequencyScale;
    // The glide spans an octave, so the ratio runs from 0.5 to 1. The limits accept whatever point
    // it has reached after 512 samples but not a scale in Hz, which would be 220 or more.
    EXPECT_GT(scale, 0.45f);
    EXPECT_LT(scale, 1.05f);
}

TEST(Noise, PitchBendOffLeavesThePitchAlone) {
    auto* noise = new Noise();
    noise->pitchBendOff.store(1);
    SourceRig rig(noise);
    rig.sound->NoteOn(0, 69, 1.0f, 0);
    rig.Play(0, 512);
    rig.Bend(512, true);
    rig.Play(512, 1024);
    // With the bend applied the scale would be about 493.9.
    EXPECT_NEAR(rig.VoiceSet().frequencyScale, 440.0f, 1e-3f);
}

TEST(Noise, ParameterMovesReachPlayingVoicesAndMutingSilencesThem) {
    auto* noise = new Noise();
    SourceRig rig(noise);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 512);
    // Set while the note sounds and without a new note-on, so the change has to reach a voice that
    // is already playing.
    noise->amplitude.SetValue(0.25f);
    rig.Play(512, 1024);
    const Capture::Block& last = rig.capture->blocks.back();
    ASSERT_FALSE(last.amplitudes.empty());
    ASSERT_FALSE(last.amplitudes[0].empty());
    for (float a : last.amplitudes[0]) EXPECT_FLOAT_EQ(a, 0.25f);
    noise->muted.store(1);
    rig.Play(1024, 1536);
    // The last block is fetched anew, since the reference taken above stands for the block before
    // the mute.
    for (float a : rig.capture->blocks.back().amplitudes[0]) EXPECT_EQ(a, 0.0f);
}

// The rows of its table: a reset gives each its default and the frequencies the relative
// ranges; an edit through the table takes what a chunk may hold (a switch held to 0 or 1),
// refuses the rest, and a new mode brings its ranges.
TEST(Noise, TheTableResetsItsSettingsAndTakesOnlyWhatAChunkMayHold) {
    // Each setting is moved off its default first, so a row that the reset skipped would show.
    Noise noise;
    noise.frequencyMode.store(Noise::kModeAbsolute);
    noise.UpdateParameterRanges();
    noise.center.SetValue(5000.0f);
    noise.noiseType.store(3);
    noise.SetHarmonicCount(999);
    noise.pitchBendOff.store(1);
    noise.randomize.store(0);
    noise.ResetToDefaults();
    EXPECT_EQ(noise.frequencyMode.load(), Noise::kModeRelative);
    EXPECT_EQ(noise.noiseType.load(), 0);
    EXPECT_EQ(noise.harmonicCount.load(), Noise::kDefaultHarmonics);
    EXPECT_EQ(noise.pitchBendOff.load(), 0);
    EXPECT_EQ(noise.randomize.load(), 1);
    EXPECT_FLOAT_EQ(noise.center.GetValue(), 6.0f);
    EXPECT_FLOAT_EQ(noise.center.max, 200.0f);

    // For a refused value, stored is the default that a new processor holds, as the edit must
    // leave it alone. The two switches differ from the other rows: 5 is taken and held as 1.
    const struct {
        int32_t row;
        int32_t value;
        bool taken;
        int32_t stored;
    } cases[] = {
        {Noise::kSpectrumSetting, 3, true, 3},
        {Noise::kSpectrumSetting, 4, false, 0},
        {Noise::kSpectrumSetting, -1, false, 0},
        {Noise::kCountSetting, Noise::kMaxHarmonics, true, Noise::kMaxHarmonics},
        {Noise::kCountSetting, 0, false, Noise::kDefaultHarmonics},
        {Noise::kCountSetting, Noise::kMaxHarmonics + 1, false, Noise::kDefaultHarmonics},
        {Noise::kPitchBendSetting, 5, true, 1},
        {Noise::kRandomizeSetting, 0, true, 0},
        {Noise::kModeSetting, Noise::kModeAbsolute, true, Noise::kModeAbsolute},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " value " << c.value);
        // A new processor for each case, so that an edit in one row cannot affect the next.
        Noise edited;
        const SettingDescription& row = edited.Layout()->settings[c.row];
        EXPECT_EQ(edited.SetSetting(row, c.value), c.taken);
        EXPECT_EQ(edited.GetSetting(row), c.stored);
        // Just the last case changes the mode; for the others this checks that an edit elsewhere
        // leaves the relative range and its empty unit in place.
        const bool hertz = edited.frequencyMode.load() == Noise::kModeAbsolute;
        EXPECT_FLOAT_EQ(edited.center.max, hertz ? 24000.0f : 200.0f);
        EXPECT_EQ(edited.center.unit, hertz ? "Hz" : "");
    }
}

TEST(Noise, AbsoluteSettingsSurviveAPresetRoundTrip) {
    SoundRig rig;
    auto* noise = new Noise();
    rig.Chain({noise});
    // Mode and ranges come before the centre, or 5000 would not fit. The reader faces the same
    // order: it needs the Hz ranges in place before it takes over the stored centre.
    noise->frequencyMode.store(Noise::kModeAbsolute);
    noise->UpdateParameterRanges();
    noise->center.SetValue(5000.0f);
    noise->bandwidth.SetValue(800.0f);
    noise->amplitude.SetValue(0.3f);
    noise->noiseType.store(2);
    noise->harmonicCount.store(321);
    noise->pitchBendOff.store(1);
    noise->randomize.store(0);
    SoundRig other;
    Noise* read = ThroughPreset<Noise>(rig, other);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->frequencyMode.load(), Noise::kModeAbsolute);
    EXPECT_EQ(read->center.GetValue(), 5000.0f);  // not clamped to the relative range
    EXPECT_EQ(read->bandwidth.GetValue(), 800.0f);
    EXPECT_FLOAT_EQ(read->amplitude.GetValue(), 0.3f);
    EXPECT_EQ(read->noiseType.load(), 2);
    EXPECT_EQ(read->harmonicCount.load(), 321);
    EXPECT_EQ(read->pitchBendOff.load(), 1);
    EXPECT_EQ(read->randomize.load(), 0);
    EXPECT_EQ(read->center.unit, "Hz");
}

TEST(Noise, RefusedChunksLeaveTheProcessorUnchanged) {
    Noise source;
    PBuffer good;
    source.FlattenSpecific(good);
    // Offsets: tag 0, version 4, mode 8, type 12, count 16, flags 20..23, float 24, count 28.
    const struct {
        // Each case damages one field of a chunk that is otherwise good, at the byte offsets
        // listed above, so the field named is the reason for the refusal.
        const char* name;
        int32_t at;
        int32_t value;
    } cases[] = {
        {"version 2", 4, 2},
        {"no partials", 16, 0},
        {"too many partials", 16, 2001},
        {"unknown spectrum", 12, 4},
        {"a damaged parameter", 32, 0x12345678},
    };
    for (const auto& c : cases) {
        // 42 and 77 differ from the defaults that the chunk carries, so a value taken over from it
        // before the refusal would be noticed.
        Noise target;
        target.center.SetValue(42.0f);
        target.harmonicCount.store(77);
        PBuffer patched = Patched(good, c.at, c.value);
        PBuffer bytes = View(patched);
        EXPECT_EQ(target.UnflattenSpecific(bytes), -1) << c.name;
        EXPECT_EQ(target.center.GetValue(), 42.0f) << c.name;
        EXPECT_EQ(target.harmonicCount.load(), 77) << c.name;
    }
    // A chunk cut inside its last parameter is refused as a whole.
    for (int32_t cut : {10, 30, good.position - 4}) {
        // 10 ends inside the mode, which starts at byte 8, and 30 inside the count at byte 28. The
        // last cut leaves everything but the final four bytes, the hardest case for a reader that
        // stores values as it goes.
        Noise target;
        target.center.SetValue(42.0f);
        PBuffer bytes = View(good, cut);
        EXPECT_EQ(target.UnflattenSpecific(bytes), -1) << cut;
        EXPECT_EQ(target.center.GetValue(), 42.0f) << cut;
    }
}

// --- FM ---

TEST(FrequencyModulator, RatioOneIndexTwoFoldsTheLowerSidebandsOntoTheUpperOnes) {
    // Sideband k has the amplitude J_k(index) and lies k / ratio away from the carrier at 1, with
    // negative frequencies folded back to positive. For index 2, frequency 2 gets J_1 from the
    // upper side and J_3 folded from the lower: 0.5767 + 0.1289 = 0.7057 after rounding. The
    // carrier gets J_0 + J_2 = 0.2239 + 0.3528 = 0.5767, and frequency 0 gets J_1 alone.
    const VoiceContext context = PlainContext();
    FrequencyModulator fm;
    fm.ratio.SetValue(1.0f);
    fm.index.SetValue(2.0f);
    Partials set;
    fm.GenerateSpectrum(&context, set, 60);
    const struct {
        float frequency;
        float amplitude;
    } expected[] = {{0.0f, 0.5767f}, {1.0f, 0.5767f}, {2.0f, 0.7057f},
                    {3.0f, 0.3868f}, {4.0f, 0.1360f}, {5.0f, 0.0352f},
                    {6.0f, 0.0072f}, {7.0f, 0.0012f}, {8.0f, 0.0002f}};
    ASSERT_EQ(set.GetCount(), 9);
    for (const auto& e : expected) {
        // Looked up by frequency, so the test does not depend on the order in which sidebands are
        // stored.
        int32_t i = set.FindPartialByFrequency(e.frequency);
        ASSERT_GE(i, 0) << e.frequency;
        EXPECT_NEAR(set.FieldOf(i, Partials::kAmplitude), e.amplitude, 1e-3f) << e.frequency;
        EXPECT_EQ(set.FieldOf(i, Partials::kPhase), 0.0f) << e.frequency;  // all in phase
    }
    EXPECT_EQ(set.outputGain, 1.0f);
}

TEST(FrequencyModulator, SpectraAtTheEdgesOfTheRanges) {
    const VoiceContext context = PlainContext();
    FrequencyModulator fm;
    // The lowest ratio: sidebands ten carriers apart, every lower one folded.
    fm.ratio.SetValue(0.1f);
    fm.index.SetValue(1.0f);
    Partials set;
    fm.GenerateSpectrum(&context, set, 60);
    for (float f : Frequencies(set)) {
        // Finds the nearest sideband number for either side. For f = 9 it is round(8 / 10) = 1,
        // which matches the folded 10 x 1 - 1; for f = 11 it is also 1 and matches 1 + 10 x 1.
        const float k = std::round(std::fabs(f - 1.0f) / 10.0f);
        EXPECT_TRUE(std::fabs(f - (1.0f + 10.0f * k)) < 1e-3f ||
                    std::fabs(f - (10.0f * k - 1.0f)) < 1e-3f)
            << f;
        EXPECT_GE(f, 0.0f);
    }
    // Where J_0 vanishes the series ends at once.
    fm.index.SetValue(2.404826f);
    // 2.404826 is the first zero of J_0. The set still holds the previous spectrum, so the count
    // of 0 also shows that a new one replaces the old.
    fm.GenerateSpectrum(&context, set, 60);
    EXPECT_EQ(set.GetCount(), 0);
    // The largest index stays within the order limit.
    fm.ratio.SetValue(20.0f);
    fm.index.SetValue(50.0f);
    fm.GenerateSpectrum(&context, set, 60);
    // At index 50 many sidebands carry weight, and ratio 20 places them just 0.05 carriers apart.
    // The spectrum must be large and still keep to its limit.
    EXPECT_GT(set.GetCount(), 50);
    EXPECT_LE(set.GetCount(), FrequencyModulator::kSpectrumLimit);
}

TEST(FrequencyModulator, VoicesPlayAtTheNoteAndARetriggeredVoiceKeepsItsPhases) {
    for (int32_t rate : {44100, 48000, 96000}) {
        auto* fm = new FrequencyModulator();
        SourceRig rig(fm, rate);
        rig.sound->NoteOn(0, 69, 1.0f, 0);
        rig.Play(0, 1024);
        Partials& set = rig.VoiceSet();
        ASSERT_GT(set.GetCount(), 3);
        EXPECT_TRUE(set.phasesInTableUnits);
        EXPECT_NEAR(set.frequencyScale, 440.0f, 0.01f);
        // Frequencies are multiples of the note's, so the carrier is the partial at 1. At 48 kHz
        // its increment is 440 x 16384 / 48000, about 150.2.
        const int32_t carrier = set.FindPartialByFrequency(1.0f);
        ASSERT_GE(carrier, 0);
        EXPECT_NEAR(set.FieldOf(carrier, Partials::kIncrement), 440.0f * 16384.0f / rate, 0.01f)
            << rate;
    }
    // The same note struck again on a playing voice goes on from where its phases are.
    auto* fm = new FrequencyModulator();
    SourceRig rig(fm);
    // In mono mode the second note lands on the voice already playing, so VoiceSet reads the same
    // voice before and after it.
    rig.sound->SetPlayMode(kPlayModeMono);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 1024);
    std::vector<float> phases;
    for (int32_t i = 0; i < rig.VoiceSet().GetCount(); ++i)
        phases.push_back(rig.VoiceSet().FieldOf(i, Partials::kPhase));
    rig.sound->NoteOn(1024, 62, 1.0f, 0);
    rig.Play(1024, 1152);
    int32_t moved = 0;
    // The new note has another pitch and may have another number of partials, so the loop stops at
    // the smaller of the two counts.
    for (int32_t i = 0; i < rig.VoiceSet().GetCount() && size_t(i) < phases.size(); ++i) {
        // Phases in table units, carried on, not restarted at 0.
        if (rig.VoiceSet().FieldOf(i, Partials::kPhase) != 0.0f) ++moved;
    }
    EXPECT_GT(moved, 0);
}

TEST(FrequencyModulator, IndexMovesRebuildTheSpectrumOfPlayingVoices) {
    auto* fm = new FrequencyModulator();
    fm->ratio.SetValue(1.0f);
    fm->index.SetValue(2.0f);
    SourceRig rig(fm);
    rig.sound->NoteOn(0, 60, 1.0f, 0);
    rig.Play(0, 512);
    // Copied, because more blocks are captured before it is compared.
    const std::vector<float> before = rig.capture->blocks.back().amplitudes[0];
    fm->index.SetValue(1.0f);
    rig.Play(512, 1024);
    const std::vector<float> after = rig.capture->blocks.back().amplitudes[0];
    // Checked first because vectors of different length are unequal anyway; with equal lengths the
    // next check is about the amplitudes themselves.
    ASSERT_EQ(before.size(), after.size());
    EXPECT_NE(before, after);
    // The carrier now at J_0(1) + J_2(1), the second lower sideband folded onto it.
    const std::vector<float>& f = rig.capture->blocks.back().frequencies[0];
    // The capture holds frequencies as multiples of the note's, so the carrier can be found as
    // exactly 1. Its new amplitude is 0.7652 + 0.1149 = 0.8801.
    const auto carrier = std::find(f.begin(), f.end(), 1.0f);
    ASSERT_NE(carrier, f.end());
    EXPECT_NEAR(after[size_t(carrier - f.begin())], 0.8801f, 1e-3f);
}

TEST(FrequencyModulator, ChunksRoundTripAndBadOnesAreRefused) {
    SoundRig rig;
    auto* fm = new FrequencyModulator();
    rig.Chain({fm});
    fm->ratio.SetValue(3.5f);
    fm->index.SetValue(7.25f);
    fm->sidebandCount.store(123);
    SoundRig other;
    FrequencyModulator* read = ThroughPreset<FrequencyModulator>(rig, other);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ratio.GetValue(), 3.5f);
    EXPECT_EQ(read->index.GetValue(), 7.25f);
    EXPECT_EQ(read->sidebandCount.load(), 123);

    PBuffer good;
    fm->FlattenSpecific(good);
    // The version is at byte 4 and the sideband count at byte 8; byte 16 lies inside the stored
    // parameters.
    const struct {
        const char* name;
        int32_t at;
        int32_t value;
    } cases[] = {{"version 2", 4, 2}, {"negative count", 8, -5}, {"damaged parameter", 16, 7}};
    for (const auto& c : cases) {
        FrequencyModulator target;
        PBuffer patched = Patched(good, c.at, c.value);
        PBuffer bytes = View(patched);
        EXPECT_EQ(target.UnflattenSpecific(bytes), -1) << c.name;
        // The chunk carries 3.5 and 123, so finding the defaults here means that nothing was taken
        // from it.
        EXPECT_EQ(target.ratio.GetValue(), 4.0f) << c.name;
        EXPECT_EQ(target.sidebandCount.load(), FrequencyModulator::kDefaultSidebands) << c.name;
    }
    FrequencyModulator target;
    PBuffer cut = View(good, good.position - 3);
    EXPECT_EQ(target.UnflattenSpecific(cut), -1);
    EXPECT_EQ(target.ratio.GetValue(), 4.0f);
}

TEST(GeneratedSources, RandomizeAndMutateStayInRange) {
    // Each round draws new values on new objects; a single round would say little about the
    // limits.
    for (int32_t round = 0; round < 50; ++round) {
        Noise noise;
        EXPECT_TRUE(noise.Randomize());
        EXPECT_GE(noise.noiseType.load(), 0);
        EXPECT_LT(noise.noiseType.load(), 4);
        EXPECT_GE(noise.harmonicCount.load(), 100);
        EXPECT_LT(noise.harmonicCount.load(), 400);
        const int32_t mode = noise.frequencyMode.load();
        EXPECT_TRUE(mode == Noise::kModeAbsolute || mode == Noise::kModeRelative);
        // Random centres stay well inside the ranges a user may set: at most 10000 of 24000 Hz, or
        // 30 of 200 harmonics.
        EXPECT_LE(noise.center.GetValue(), mode == Noise::kModeAbsolute ? 10000.0f : 30.0f);
        ProcessorMutateOption option;
        // The offered parameters go straight into the option, so the mutation below works on all
        // five.
        noise.GetMutateOptions(&option.parameters);
        EXPECT_EQ(option.parameters.CountItems(), 5);
        noise.Mutate(&option, 1.0f);
        EXPECT_GE(noise.harmonicCount.load(), 100);
        // A full mutation may carry the count past the 400 that random presets stay under, but not
        // to twice that or beyond.
        EXPECT_LT(noise.harmonicCount.load(), 800);
        EXPECT_GE(noise.bandwidth.GetValue(), 1.0f);

        FrequencyModulator fm;
        EXPECT_TRUE(fm.Randomize());
        // The same limits as the lowest and highest ratio and the largest index tried in the edge
        // test above.
        EXPECT_GE(fm.ratio.GetValue(), 0.1f);
        EXPECT_LE(fm.ratio.GetValue(), 20.0f);
        EXPECT_GE(fm.index.GetValue(), 0.1f);
        EXPECT_LE(fm.index.GetValue(), 50.0f);
    }
}
