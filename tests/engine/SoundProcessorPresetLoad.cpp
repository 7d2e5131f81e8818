// A module preset (one processor's own data) is read aside and swapped in, as a 'Pres'
// load is: rendering goes on while it is read, the new processor takes the old one's place
// and links and plays the held note on, data that does not read changes nothing, and the
// replaced processor is freed by the loading thread after the swap.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <future>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "engine/control/MIDIParameterRoster.h"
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
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    ADSREnvelopeProcessor* envelope = EnvelopeOf(sound);
    const float attack = envelope->attackTime.GetValue();
    PBuffer state = SlowAttack();
    PBuffer cut;
    cut.Borrow(state.data, state.position / 2);
    EXPECT_EQ(sound->LoadProcessorSpecific(envelope, cut), nullptr);
    EXPECT_EQ(EnvelopeOf(sound), envelope);
    EXPECT_FLOAT_EQ(envelope->attackTime.GetValue(), attack);
    PBuffer empty;
    EXPECT_EQ(sound->LoadProcessorSpecific(envelope, empty), nullptr);
    EXPECT_EQ(EnvelopeOf(sound), envelope);
}

}  // namespace
