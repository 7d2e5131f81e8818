#include "engine/model/VoiceContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIInputState.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/bank/SharedTables.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "tests/engine/SoundRig.h"

namespace {

// A context put together by hand: no sound, no channel, no manager behind it.
VoiceContext HandMadeContext(const MIDIInputState& input, int32_t rate, uint8_t note) {
    VoiceContext context;
    context.sampleRate = rate;
    context.note = note;
    context.velocity = 1.0f;
    context.input = &input;
    context.channelState = &input.Channel(0);
    return context;
}

// Primes voice 0 of a processor outside any sound and runs one block.
PartialList* PlayOneBlock(PartialProcessor& p, const VoiceContext& context, PartialList* in) {
    p.SetVoiceCount(2);
    p.ResetVoice(0);
    p.NoteOn(context, 0, 0, context.note, context.velocity, 0);
    PartialList* out = nullptr;
    p.Process(context, 0, 0, 0, in, &out);
    p.Process(context, 0, 100, 100, in, &out);
    return out;
}

}  // namespace

// What a processor needs comes from the context alone: rate, note frequency, glide and
// the MIDI values its parameters follow.
TEST(VoiceContext, ProcessorsPlayFromAHandMadeContextAlone) {
    BuildSharedTables();
    MIDIInputState input;

    struct Case {
        const char* what;
        int32_t rate;
        float expectedFrequency;
        int32_t expectedPartials;  // harmonics of the default waveform below half the rate
    };
    const Case cases[] = {
        {"at 48 kHz", 48000, 440.0f, 54},
        {"at 16 kHz", 16000, 440.0f, 18},
    };
    for (const Case& c : cases) {
        SimpleWaveforms waves;
        PartialList* out = PlayOneBlock(waves, HandMadeContext(input, c.rate, 69), nullptr);
        ASSERT_NE(out, nullptr) << c.what;
        ASSERT_EQ(out->sets.CountItems(), 1) << c.what;
        EXPECT_FLOAT_EQ(out->sets.ItemAt(0)->frequencyScale, c.expectedFrequency) << c.what;
        EXPECT_EQ(out->sets.ItemAt(0)->GetCount(), c.expectedPartials) << c.what;
    }

    // A glide under way sets the start frequency; the octave offset applies on top.
    SourcePartials source;
    source.octaveOffset.store(1);
    VoiceContext gliding = HandMadeContext(input, 48000, 60);
    gliding.gliding = true;
    gliding.glideFrequency = 300.0f;
    PartialList* played = PlayOneBlock(source, gliding, nullptr);
    ASSERT_NE(played, nullptr);
    EXPECT_FLOAT_EQ(played->sets.ItemAt(0)->frequencyScale, 600.0f);

    // A parameter follows the controller in the context's input state.
    SimpleWaveforms waves;
    const VoiceContext context = HandMadeContext(input, 48000, 69);
    PartialList* list = PlayOneBlock(waves, context, nullptr);
    ASSERT_NE(list, nullptr);
    const float before = list->sets.ItemAt(0)->FieldOf(0, Partials::kTargetAmplitude);
    Volume volume;
    volume.gain.AddController(80, 0);  // replaces the gain over -60 to +36 dB
    input.channels[0].controllers[80] = 127;
    PartialList* louder = PlayOneBlock(volume, context, list);
    ASSERT_EQ(louder, list);
    // +36 dB in the priming pass and again in the block.
    EXPECT_NEAR(list->sets.ItemAt(0)->FieldOf(0, Partials::kTargetAmplitude) / before,
                std::pow(10.0f, 72.0f / 20.0f), 0.5f);
}

// Voices share no scratch: each voice renders the same samples whichever voice goes first.
TEST(VoiceContext, TwoVoicesRenderTheSameWhateverTheirOrder) {
    auto play = [](bool reversed) {
        SoundRig rig;
        rig.BuildBasicSound();
        // The level follows the key, so that the two voices' waveforms differ.
        rig.waveforms->saw.AddController(kSourceNoteNumber, 0);
        rig.Strike(48, 100);
        rig.Strike(67, 60);
        rig.sound->NoteOn(0, 48, 100.0f / 127.0f, 0);
        rig.sound->NoteOn(40, 67, 60.0f / 127.0f, 0);
        std::vector<std::vector<float>> out(2, std::vector<float>(2000, 0.0f));
        std::lock_guard<std::mutex> lock(rig.sound->Mutex());
        for (int32_t b = 0; b < 20; ++b) {
            for (int32_t k = 0; k < 2; ++k) {
                int32_t v = reversed ? 1 - k : k;
                rig.sound->RenderVoice(v, static_cast<uint64_t>(b) * 100, 100,
                                       out[static_cast<size_t>(v)].data() + b * 100);
            }
        }
        return out;
    };
    std::vector<std::vector<float>> forward = play(false);
    std::vector<std::vector<float>> backward = play(true);
    for (size_t v = 0; v < 2; ++v) {
        float peak = 0.0f;
        for (float x : forward[v]) peak = std::max(peak, std::fabs(x));
        EXPECT_GT(peak, 0.001f) << v;
        EXPECT_EQ(forward[v], backward[v]) << v;
    }
    EXPECT_NE(forward[0], forward[1]);
}
