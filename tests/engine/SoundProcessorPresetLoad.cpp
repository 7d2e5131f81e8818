// A module preset (one processor's own data) is read aside and swapped in, as a 'Pres'
// load is: rendering goes on while it is read, the new processor takes the old one's place
// and links and plays the held note on, data that does not read changes nothing, and the
// replaced processor is freed by the loading thread after the swap. The automation
// controllers of the data join the sound's roster as the new parameters' own, while a held
// note renders on.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <string_view>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/engine/SoundManagerTesting.h"

namespace {

using namespace std::chrono_literals;

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 480;

ADSREnvelopeProcessor* EnvelopeOf(Sound* sound) {
    ADSREnvelopeProcessor* found = nullptr;
    sound->ForEachProcessor([&found](PartialProcessor* processor) {
        if (auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(processor)) found = envelope;
    });
    return found;
}

// An envelope's own data with a slow attack.
PBuffer SlowAttack() {
    ADSREnvelopeProcessor envelope;
    envelope.attackTime.SetValue(777.0f);
    PBuffer state;
    envelope.FlattenSpecific(state);
    return state;
}

// An envelope's own data whose sustain level follows a 5 Hz LFO over its whole range.
PBuffer WobblingSustain() {
    SoundManager source;
    Sound* sound = source.CreateBasicSound();
    VirtualControllerInstance* lfo = nullptr;
    const int32_t id =
        source.GetVirtualControllerRoster()->CreateVirtualController(kVirtualControllerLFO, &lfo);
    lfo->p[0] = 5.0f;
    lfo->p[1] = 1.0f;
    ADSREnvelopeProcessor* envelope = EnvelopeOf(sound);
    envelope->sustainLevel.AddController(kSourceAutomation, static_cast<uint32_t>(id));
    PBuffer state;
    sound->FlattenProcessorSpecific(envelope, state);
    return state;
}

// Where the text's bytes first stand in the data, or -1.
int32_t OffsetOf(const PBuffer& data, const char* text) {
    const std::string_view bytes(reinterpret_cast<const char*>(data.data),
                                 static_cast<size_t>(data.position));
    const size_t at = bytes.find(text);
    return at == std::string_view::npos ? -1 : static_cast<int32_t>(at);
}

struct ReadLatch {
    std::promise<void> reached;
    std::shared_future<void> release;
    std::atomic<bool> signalled{false};
    static void Hold(void* context) {
        auto* latch = static_cast<ReadLatch*>(context);
        if (!latch->signalled.exchange(true)) latch->reached.set_value();
        latch->release.wait();
    }
};

TEST(SoundProcessorPresetLoad, RenderingGoesOnWhileTheDataIsReadAndTheNoteGoesOnAfter) {
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    manager.SetSampleRate(kRate);
    Deliver(manager, Word(0x90, 69, 100));
    std::vector<float> out(kBlock);
    for (int32_t b = 0; b < 10; ++b)
        manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
    ADSREnvelopeProcessor* old = EnvelopeOf(sound);
    PartialProcessor* before = sound->FindPreviousProcessor(old);

    PBuffer state = SlowAttack();
    std::promise<void> release;
    ReadLatch latch;
    latch.release = release.get_future().share();
    Sound::SetReadHook(&ReadLatch::Hold, &latch);
    std::future<PartialProcessor*> load = std::async(std::launch::async, [sound, old, &state] {
        return sound->LoadProcessorSpecific(old, state);
    });
    ASSERT_EQ(latch.reached.get_future().wait_for(20s), std::future_status::ready);
    std::future<float> render = std::async(std::launch::async, [&manager, &out] {
        float peak = 0.0f;
        for (int32_t b = 10; b < 14; ++b) {
            manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
            for (float v : out) peak = std::max(peak, std::fabs(v));
        }
        return peak;
    });
    const bool rendered = render.wait_for(20s) == std::future_status::ready;
    release.set_value();
    Sound::SetReadHook(nullptr, nullptr);
    EXPECT_TRUE(rendered);
    EXPECT_GT(render.get(), 0.01f);

    PartialProcessor* replacement = load.get();
    ASSERT_NE(replacement, nullptr);
    auto* envelope = EnvelopeOf(sound);
    EXPECT_EQ(envelope, replacement);
    EXPECT_FLOAT_EQ(envelope->attackTime.GetValue(), 777.0f);
    EXPECT_EQ(sound->FindPreviousProcessor(envelope), before);
    EXPECT_TRUE(manager.GetParameterRoster()->HasParameter(&envelope->attackTime));
    // The held note sounds on through the new envelope.
    float peak = 0.0f;
    for (int32_t b = 14; b < 120; ++b) {
        manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
        for (float v : out) peak = std::max(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.01f);
}

TEST(SoundProcessorPresetLoad, DataThatDoesNotReadChangesNothing) {
    struct Case {
        const char* name;
        PBuffer (*make)();
        // How many bytes of the data are kept.
        int32_t (*keep)(const PBuffer& data);
    };
    const Case cases[] = {
        {"cut in half", SlowAttack, [](const PBuffer& data) { return data.position / 2; }},
        {"empty", SlowAttack, [](const PBuffer&) { return 0; }},
        {"cut inside the controller's record", WobblingSustain,
         [](const PBuffer& data) { return OffsetOf(data, "LFO #1") + 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager manager;
        Sound* sound = manager.CreateBasicSound();
        VirtualControllerRoster* controllers = manager.GetVirtualControllerRoster();
        const int32_t controllersBefore = controllers->CountInstances();
        const int32_t parametersBefore = manager.GetParameterRoster()->CountParameters();
        ADSREnvelopeProcessor* envelope = EnvelopeOf(sound);
        const float attack = envelope->attackTime.GetValue();
        const PBuffer data = c.make();
        const int32_t keep = c.keep(data);
        ASSERT_GE(keep, 0);
        PBuffer cut;
        cut.Borrow(data.data, keep);

        EXPECT_EQ(sound->LoadProcessorSpecific(envelope, cut), nullptr);
        EXPECT_EQ(EnvelopeOf(sound), envelope);
        EXPECT_FLOAT_EQ(envelope->attackTime.GetValue(), attack);
        EXPECT_EQ(envelope->sustainLevel.CountControllers(), 0);
        EXPECT_EQ(controllers->CountInstances(), controllersBefore);
        EXPECT_EQ(manager.GetParameterRoster()->CountParameters(), parametersBefore);
    }
}

TEST(SoundProcessorPresetLoad, AutomationOfTheDataJoinsTheSoundsRosterAndPlays) {
    struct Case {
        const char* name;
        // Before the load: another controller takes the data's id, or the envelope has
        // been given the same data in place, so that its own controller has that id.
        bool takenByAnother;
        int32_t controllersAfter;
    };
    const Case cases[] = {
        {"id taken by another controller", true, 2},
        {"over the envelope's own controller", false, 1},
    };
    const PBuffer preset = WobblingSustain();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SoundManager manager;
        Sound* sound = manager.CreateBasicSound();
        manager.SetSampleRate(kRate);
        VirtualControllerRoster* controllers = manager.GetVirtualControllerRoster();
        ADSREnvelopeProcessor* old = EnvelopeOf(sound);
        PBuffer state;
        state.Borrow(preset.data, preset.position);
        if (c.takenByAnother) {
            controllers->CreateVirtualController(kVirtualControllerSampleAndHold, nullptr);
        } else {
            ASSERT_EQ(sound->UnflattenProcessorSpecific(old, state), 0);
        }

        // A held note renders on its own thread all through the load.
        Deliver(manager, Word(0x90, 60, 100));
        std::atomic<bool> stop{false};
        std::future<int32_t> render = std::async(std::launch::async, [&manager, &stop] {
            std::vector<float> out(kBlock);
            int32_t b = 0;
            do {
                manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
                ++b;
            } while (!stop.load());
            return b;
        });
        PartialProcessor* replacement = sound->LoadProcessorSpecific(old, state);
        stop.store(true);
        const int32_t next = render.get();

        ASSERT_NE(replacement, nullptr);
        MIDIParameter& sustain = EnvelopeOf(sound)->sustainLevel;
        ASSERT_EQ(sustain.CountControllers(), 1);
        ASSERT_EQ(sustain.ControllerAt(0)->source, kSourceAutomation);
        VirtualControllerInstance* lfo =
            controllers->FindInstance(sustain.ControllerAt(0)->controllerId);
        ASSERT_NE(lfo, nullptr);
        EXPECT_EQ(lfo->type, kVirtualControllerLFO);
        EXPECT_EQ(lfo->owner, &sustain);
        lfo->Release();
        // The old envelope's own controller left with it.
        EXPECT_EQ(controllers->CountInstances(), c.controllersAfter);

        // A note started after the load: the LFO sweeps the sustain level while it plays.
        Deliver(manager, Word(0x90, 69, 100));
        std::vector<float> out(kBlock);
        float low = 1.0f;
        float high = 0.0f;
        for (int32_t b = next; b < next + 40; ++b) {
            manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
            const float level = sustain.GetCurrentValue(69);
            low = std::min(low, level);
            high = std::max(high, level);
        }
        EXPECT_GT(high - low, 0.5f);
    }
}

}  // namespace
