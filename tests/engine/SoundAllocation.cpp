// Rendering and note handling allocate nothing once the sound is built.

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "engine/processors/filters/EnvelopeFilters.h"
#include "engine/processors/filters/HarmonicLevelFilters.h"
#include "engine/processors/sources/Noise.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/AllocationCounter.h"

VORL_COUNT_GLOBAL_ALLOCATIONS();

namespace {

// What one run of PlayAndRender saw. A test needs the other counts next to the allocations: zero
// allocations prove little if no voice has started or ended.
struct Counted {
    int64_t allocations = 0;
    int32_t notesStarted = 0;
    int32_t voicesEnded = 0;
    int32_t mostVoicePartials = 0;  // the most partials a voice rendered in one block
};

// Renders the sound block by block with a new note every fourth block. Each call starts its clock
// at frame 0 again, also on a sound that has already played.
Counted PlayAndRender(SoundRig& rig, int32_t blocks) {
    constexpr int32_t kFrames = 256;
    std::vector<float> buffer(kFrames);
    // The buffer and the strikes for all 128 notes come before the counter is made, so that
    // preparing the run doesn't count as playing.
    for (uint8_t n = 0; n < 128; ++n) rig.Strike(n, 100);
    Counted result;
    AllocationCounter counter;
    uint64_t time = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        if (b % 4 == 0) {
            // The notes climb from 36 to 83 and then start over: block 0 plays 36, block 4 plays
            // 37, and block 192 plays 36 again.
            uint8_t note = static_cast<uint8_t>(36 + (b / 4) % 48);
            // Inside the coming block, so that notes also start between its frames.
            rig.sound->NoteOn(time + 37, note, 0.8f, 0);
            // The release is handed over together with the start, 768 frames later. The next note
            // starts after 1024 frames, so each key is up before the next goes down.
            rig.sound->NoteOff(time + 37 + 3 * kFrames, note, 0.0f, 0);
            ++result.notesStarted;
        }
        int32_t active = rig.sound->CountActiveVoices();
        std::fill(buffer.begin(), buffer.end(), 0.0f);
        rig.sound->Render(time, kFrames, buffer.data());
        time += kFrames;
        int32_t after = rig.sound->CountActiveVoices();
        // Only the net drop over a block is seen. A voice that starts while another ends hides it,
        // so the total is a lower bound and the tests ask for more than some number, not for an
        // exact one.
        if (after < active) result.voicesEnded += active - after;
        for (const SoundVoice& voice : rig.sound->GetVoices()) {
            result.mostVoicePartials = std::max(result.mostVoicePartials, voice.partialCount);
        }
    }
    // The voices render on the manager's workers too: their allocations count as well.
    result.allocations = counter.CountAllThreads();
    return result;
}

TEST(SoundAllocation, TheBasicSoundPlaysWithoutAllocating) {
    SoundRig rig;
    rig.BuildBasicSound();
    rig.envelope->releaseTime.SetValue(30.0f);
    // 400 blocks with a note in every fourth give the 100 notes expected below.
    Counted c = PlayAndRender(rig, 400);
    EXPECT_EQ(c.allocations, 0);
    EXPECT_EQ(c.notesStarted, 100);
    EXPECT_GT(c.voicesEnded, 50);  // voices end and are taken again
}

// A panel's edit of the harmonic count, as its number field makes it (under the sound's
// lock), leaves the voices room for the new count: rendering them does not grow a table.
TEST(SoundAllocation, AHarmonicCountRaisedByItsSettingPlaysWithoutAllocating) {
    SoundRig rig;
    rig.BuildBasicSound();
    rig.envelope->releaseTime.SetValue(30.0f);
    // Playing first means that the voices have already been used with the old count when it is
    // raised.
    PlayAndRender(rig, 40);
    const SettingDescription* count = nullptr;
    for (const SettingDescription& s : rig.waveforms->Layout()->settings)
        if (s.value == SettingOf(&SimpleWaveforms::harmonicCount)) count = &s;
    ASSERT_NE(count, nullptr);
    {
        // The inner block gives the lock back before rendering starts again. A std::mutex must not
        // be locked twice by the same thread.
        std::lock_guard<std::mutex> lock(rig.sound->Mutex());
        ASSERT_TRUE(rig.waveforms->SetSetting(*count, count->displayMax));
    }
    Counted c = PlayAndRender(rig, 200);
    EXPECT_EQ(c.allocations, 0);
    // The new count plays (the detune adds its copies).
    EXPECT_GE(c.mostVoicePartials, count->displayMax);
}

TEST(SoundAllocation, MonoModesAndTheInternalEnvelopeDoNotAllocate) {
    for (int32_t mode : {kPlayModeMono, kPlayModeMonoLegato}) {
        SoundRig rig;
        // The chain has no envelope processor, so the sound has to fall back on its internal one,
        // as the check at the end confirms.
        rig.Chain({new SimpleWaveforms(), new Detune()});
        rig.sound->SetPlayMode(mode);
        rig.sound->SetPortamento(1);
        Counted c = PlayAndRender(rig, 300);
        EXPECT_EQ(c.allocations, 0) << mode;
        EXPECT_TRUE(rig.sound->UsesInternalEnvelope());
    }
}

TEST(SoundAllocation, TheFiltersAndLevelSettersPlayWithoutAllocating) {
    SoundRig rig;
    auto* resonance = new ResonanceCC();
    resonance->frequencyMode.store(kFilterModeHertz);
    // Comes after the mode is stored, so that the ranges are worked out for the mode in hertz.
    resonance->UpdateParameterRanges();
    auto* setter = new HarmonicsSetterCC();
    setter->mode.store(kHarmonicLevelsReplace);
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->releaseTime.SetValue(30.0f);
    // Two curves along the filter's timeline, so that the voices morph between them.
    auto* filter = new Filter();
    // A copy of the first curve, so that only the position and the points need to be changed. It
    // goes to position 1, and the timeline value of 50 makes the filter work between the two.
    FreqEnvelope second = *filter->envelopes.GetEnvelope(0);
    second.position = 1.0f;
    second.curve.ResetToSinglePoint(0.0f, 0.5f, 1.0f, 1);
    filter->envelopes.InsertEnvelope(second, -1);
    filter->timeline.SetValue(50.0f);
    // The source comes first and the envelope last, so the partials pass through each filter and
    // setter before the envelope shapes them.
    rig.Chain({new SimpleWaveforms(), new FilterCC(), resonance, new OctaveFilterCC(), setter,
               new EvenOddHarmonicsCC(), filter, new OctaveFilter(), envelope});
    Counted c = PlayAndRender(rig, 300);
    EXPECT_EQ(c.allocations, 0);
    EXPECT_GT(c.voicesEnded, 0);
}

TEST(SoundAllocation, TheWaveMorpherPlaysWithoutAllocating) {
    SoundRig rig;
    auto* morpher = new WaveformsWithTimeline();
    morpher->TimelineParameter()->SetValue(50.0f);
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->releaseTime.SetValue(30.0f);
    rig.Chain({morpher, envelope});
    Counted c = PlayAndRender(rig, 300);
    EXPECT_EQ(c.allocations, 0);
    EXPECT_GT(c.voicesEnded, 0);
}

TEST(SoundAllocation, ModulationEnvelopeAndDecayTypesPlayWithoutAllocating) {
    const struct {
        const char* name;
        std::vector<int32_t> types;
    } chains[] = {
        {"tremolo and vibrato", {6, 7}},
        {"controller LFOs", {17, 18}},
        {"shapers", {9, 10, 16}},
        {"decays", {25, 26}},
        {"noise band", {23}},
        {"FM", {36}},
        {"delay", {24}},
    };
    for (const auto& chain : chains) {
        SoundRig rig;
        // The queue is put together in full, source first and envelope last, before the sound gets
        // it.
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(new SimpleWaveforms(), nullptr);
        for (int32_t type : chain.types) {
            queue->InsertProcessor(PartialProcessor::CreateByType(type), nullptr);
        }
        auto* envelope = new ADSREnvelopeProcessor();
        envelope->releaseTime.SetValue(30.0f);
        queue->InsertProcessor(envelope, nullptr);
        rig.sound->AddQueue(queue);
        Counted c = PlayAndRender(rig, 400);
        EXPECT_EQ(c.allocations, 0) << chain.name;
        EXPECT_GT(c.voicesEnded, 50) << chain.name;
    }
    // The natural envelope ends its own voices.
    SoundRig rig;
    auto* natural = new InstrumentEnvelope();
    // These levels are the recorded course of the envelope, filled in before the sound takes the
    // processor over. There is no ADSR envelope in this chain, so the voices can end only through
    // this one.
    for (float level : {0.2f, 1.0f, 0.8f, 0.5f}) natural->samples.AddItem(level);
    natural->releaseTime.SetValue(30.0f);
    rig.Chain({new SimpleWaveforms(), natural});
    Counted c = PlayAndRender(rig, 400);
    EXPECT_EQ(c.allocations, 0);
    EXPECT_GT(c.voicesEnded, 50);
}

}  // namespace

// Octave bands hold more partials than their count; bands in Hz and wide bands at the
// largest count are sized before playing too.
TEST(SoundAllocation, NoiseBandsOfEveryShapePlayWithoutAllocating) {
    for (int32_t type : {0, 1, 2, 3}) {
        for (int32_t mode : {Noise::kModeRelative, Noise::kModeAbsolute}) {
            SoundRig rig;
            auto* noise = new Noise();
            noise->noiseType.store(type);
            noise->frequencyMode.store(mode);
            // The order matters: first the mode, then its ranges, then the values. A centre of
            // 3000 is meant for the absolute mode and one of 40 for the relative mode.
            noise->UpdateParameterRanges();
            // The largest count is set before the processor joins the sound, so the sizing done on
            // joining already has to allow for it.
            noise->SetHarmonicCount(Noise::kMaxHarmonics);
            noise->center.SetValue(mode == Noise::kModeRelative ? 40.0f : 3000.0f);
            // The widths stay just under twice the centre, 79 for 40 and 5999 for 3000, which
            // makes the bands about as wide as their place allows.
            noise->bandwidth.SetValue(mode == Noise::kModeRelative ? 79.0f : 5999.0f);
            auto* envelope = new ADSREnvelopeProcessor();
            envelope->releaseTime.SetValue(30.0f);
            rig.Chain({noise, envelope});
            Counted c = PlayAndRender(rig, 120);
            EXPECT_EQ(c.allocations, 0) << type << " mode " << mode;
        }
    }
}

namespace {

SimpleWaveforms* Harmonics(int32_t count) {
    auto* waves = new SimpleWaveforms();
    // Stored before the processor is part of a sound, so that whatever is sized while the graph is
    // built sees this count.
    waves->harmonicCount.store(count);
    return waves;
}

ADSREnvelopeProcessor* ShortRelease() {
    auto* envelope = new ADSREnvelopeProcessor();
    envelope->releaseTime.SetValue(30.0f);
    return envelope;
}

// Where every snapshot of the sound's delays keeps its partials: the counter does not see
// the plain storage of a set, so growing shows as moved storage.
std::vector<const void*> SnapshotStorage(Sound& sound) {
    // The list has two addresses for each snapshot, in the order of processors, voices and ring
    // places. Two lists can be compared only if the graph and the voice count stay the same in
    // between.
    std::vector<const void*> storage;
    sound.ForEachProcessor([&storage](PartialProcessor* processor) {
        auto* delay = dynamic_cast<Delay*>(processor);
        // Other processors have no snapshots. A sound without a delay gives an empty list, which
        // the test refuses before it plays.
        if (delay == nullptr) return;
        for (int32_t v = 0; v < delay->CountVoiceRecords(); ++v) {
            const DelayVoice* record = delay->VoiceRecord(v);
            for (int32_t k = 0; k < record->capacity; ++k) {
                storage.push_back(record->ring[k].set->records.Data());
                storage.push_back(record->ring[k].set->blocks.Data());
            }
        }
    });
    return storage;
}

}  // namespace

// A delay snapshots every set it gets; sets larger than a fresh delay holds are copied in
// without allocating however the graph came together.
TEST(SoundAllocation, ADelayBehindLargeSetsPlaysWithoutAllocating) {
    // The cases end in the same kind of sound but reach it by different steps. The builders
    // capture nothing, so they convert to plain function pointers.
    const struct {
        const char* name;
        int32_t partials;  // a voice reaches at least this many
        void (*build)(SoundRig& rig);
    } cases[] = {
        {"the default waveform, then the delay", 100,
         [](SoundRig& rig) {
             rig.Chain({new SimpleWaveforms(), new Delay(), ShortRelease()});
         }},
        {"500 harmonics, then the delay", 300,
         [](SoundRig& rig) {
             rig.Chain({Harmonics(500), new Delay(), ShortRelease()});
         }},
        {"the delay inserted behind the source", 300,
         [](SoundRig& rig) {
             SimpleWaveforms* waves = Harmonics(500);
             ADSREnvelopeProcessor* envelope = ShortRelease();
             rig.Chain({waves, envelope});
             // A failing ASSERT in here leaves only the lambda, and the test goes on. Without the
             // delay the storage list is then empty, which stops the test.
             ASSERT_TRUE(rig.sound->InsertProcessorBetween(new Delay(), waves, envelope));
         }},
        {"the source's queue added after the delay's", 300,
         [](SoundRig& rig) {
             auto* delay = new Delay();
             rig.Chain({delay, ShortRelease()});
             SimpleWaveforms* waves = Harmonics(500);
             rig.Chain({waves});
             // The delay joined the sound before there was a source. Only this link brings it the
             // 500 harmonics, so its snapshots have to be made larger at this point.
             rig.sound->Connect(delay, waves);
         }},
        {"more voices after building", 300,
         [](SoundRig& rig) {
             rig.Chain({Harmonics(500), new Delay(), ShortRelease()});
             // Voices added after building need snapshots of the same size as those the first
             // voices got.
             rig.sound->SetVoiceCount(48);
         }},
        {"read from a preset", 300,
         [](SoundRig& rig) {
             SoundRig written;
             written.Chain({Harmonics(500), new Delay(), ShortRelease()});
             PBuffer buffer;
             written.sound->Flatten(buffer);
             PBuffer in;
             // The view borrows bytes from a buffer local to this lambda, so the preset has to be
             // read before the lambda returns.
             in.Borrow(buffer.data, buffer.position);
             ASSERT_EQ(rig.sound->Unflatten(in), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SoundRig rig;
        c.build(rig);
        // Taken after the graph is complete and before the first note, so growth while building is
        // allowed and growth while playing is not.
        const std::vector<const void*> storage = SnapshotStorage(*rig.sound);
        ASSERT_FALSE(storage.empty());
        Counted counted = PlayAndRender(rig, 300);
        EXPECT_EQ(counted.allocations, 0);
        EXPECT_TRUE(SnapshotStorage(*rig.sound) == storage) << "snapshots grew while playing";
        EXPECT_GT(counted.voicesEnded, 30);
        // Makes sure that large sets really reached the voices. The lowest note, 36, is about 65.4
        // Hz, so its 300th harmonic lies near 19.6 kHz and its 500th near 32.7 kHz, above half of
        // the common sample rates.
        EXPECT_GE(counted.mostVoicePartials, c.partials);
    }
}
