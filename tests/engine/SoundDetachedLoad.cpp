// Presets ('Pres') and states ('SMgr') are read aside and attached in one short step: the
// render thread never waits for a parse, a refused chunk changes nothing (controllers
// included), controllers travel with the preset, and replaced graphs are deleted by the
// loading thread.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>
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

PBuffer View(const PBuffer& written, int32_t n = -1) {
    PBuffer view;
    view.Borrow(written.data, n < 0 ? written.position : n);
    return view;
}

ADSREnvelopeProcessor* EnvelopeOf(Sound* sound) {
    ADSREnvelopeProcessor* found = nullptr;
    sound->ForEachProcessor([&found](PartialProcessor* processor) {
        if (auto* envelope = dynamic_cast<ADSREnvelopeProcessor*>(processor)) found = envelope;
    });
    return found;
}

// A basic sound whose envelope's attack follows a passing-time controller.
PBuffer AutomatedPreset(float seconds) {
    SoundManager source;
    Sound* sound = source.CreateBasicSound();
    EnvelopeOf(sound)->attackTime.AddPassingTimeController(seconds,
                                                           source.GetVirtualControllerRoster());
    PBuffer chunk;
    sound->Flatten(chunk);
    return chunk;
}

TEST(SoundDetachedLoad, ControllersTravelWithThePresetKeepingIdsAndBytes) {
    PBuffer chunk = AutomatedPreset(3.0f);
    SoundManager manager;
    Sound* sound = manager.CreateBasicSound();
    VirtualControllerRoster* controllers = manager.GetVirtualControllerRoster();
    const int32_t parameters = manager.GetParameterRoster()->CountParameters();

    PBuffer in = View(chunk);
    ASSERT_EQ(sound->Unflatten(in), 0);
    EXPECT_EQ(in.Remaining(), 0);

    MIDIParameter* attack = &EnvelopeOf(sound)->attackTime;
    ASSERT_EQ(attack->CountControllers(), 1);
    EXPECT_EQ(attack->ControllerAt(0)->source, kSourceAutomation);
    const uint32_t id = attack->ControllerAt(0)->controllerId;
    VirtualControllerInstance* instance = attack->FindPassingTimeController(controllers);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->id, id);
    EXPECT_EQ(instance->p[0], 3.0f);
    instance->Release();
    // The new parameters replace the old ones in the roster.
    EXPECT_EQ(manager.GetParameterRoster()->CountParameters(), parameters);
    EXPECT_TRUE(manager.GetParameterRoster()->HasParameter(attack));

    PBuffer again;
    sound->Flatten(again);
    ASSERT_EQ(again.position, chunk.position);
    EXPECT_EQ(std::memcmp(again.data, chunk.data, static_cast<size_t>(chunk.position)), 0);
}

TEST(SoundDetachedLoad, RefusedPresetKeepsTheSoundItsParametersAndTheControllers) {
    PBuffer chunk = AutomatedPreset(2.0f);
    // Cut inside the controller chunk, inside the first queue, and further on.
    for (int32_t keep : {60, 120, 300, 600}) {
        SoundManager manager;
        Sound* sound = manager.CreateBasicSound();
        VirtualControllerRoster* controllers = manager.GetVirtualControllerRoster();
        controllers->CreateVirtualController(kVirtualControllerLFO, nullptr);
        controllers->CreateVirtualController(kVirtualControllerSampleAndHold, nullptr);
        const int32_t parameters = manager.GetParameterRoster()->CountParameters();
        MIDIParameter* attack = &EnvelopeOf(sound)->attackTime;

        PBuffer in = View(chunk, keep);
        ASSERT_EQ(sound->Unflatten(in), -1) << keep;
        EXPECT_EQ(controllers->CountInstances(), 2) << keep;
        EXPECT_EQ(controllers->GetControllerName(1), "LFO #1") << keep;
        EXPECT_EQ(manager.GetParameterRoster()->CountParameters(), parameters) << keep;
        EXPECT_EQ(&EnvelopeOf(sound)->attackTime, attack) << keep;
        EXPECT_EQ(attack->CountControllers(), 0) << keep;
    }
}

// Holds every read at the point where its graph has been read aside, until released.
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

TEST(SoundDetachedLoad, RenderingGoesOnWhileAPresetOrAStateIsBeingRead) {
    struct Case {
        const char* name;
        bool state;  // 'SMgr' through the manager, else 'Pres' into the playing sound
    };
    for (const Case& c : {Case{"Pres", false}, Case{"SMgr", true}}) {
        SoundManager source;
        source.CreateBasicSound();
        PBuffer chunk;
        if (c.state) {
            source.Flatten(chunk);
        } else {
            source.FindChannel(0)->sound->Flatten(chunk);
        }

        SoundManager manager;
        manager.CreateDefaultSound();
        manager.SetSampleRate(kRate);
        Deliver(manager, Word(0x90, 69, 100));
        std::vector<float> out(kBlock);
        manager.RenderMono(0, kBlock, out.data());

        std::promise<void> release;
        ReadLatch latch;
        latch.release = release.get_future().share();
        Sound::SetReadHook(&ReadLatch::Hold, &latch);
        std::future<int32_t> load = std::async(std::launch::async, [&manager, &chunk, &c] {
            PBuffer in = View(chunk);
            return c.state ? manager.Unflatten(in) : manager.FindChannel(0)->sound->Unflatten(in);
        });
        std::future<void> reached = latch.reached.get_future();
        ASSERT_EQ(reached.wait_for(20s), std::future_status::ready) << c.name;

        // The read is held mid-way; blocks still render, with the old graph playing.
        std::future<float> render = std::async(std::launch::async, [&manager, &out] {
            float peak = 0.0f;
            for (int32_t b = 1; b <= 4; ++b) {
                manager.RenderMono(static_cast<uint64_t>(b) * kBlock, kBlock, out.data());
                for (float v : out) peak = std::max(peak, std::fabs(v));
            }
            return peak;
        });
        const bool rendered = render.wait_for(20s) == std::future_status::ready;
        release.set_value();
        EXPECT_TRUE(rendered) << c.name;
        EXPECT_EQ(load.get(), 0) << c.name;
        EXPECT_GT(render.get(), 0.1f) << c.name;
        Sound::SetReadHook(nullptr, nullptr);
        EXPECT_NE(EnvelopeOf(manager.FindChannel(0)->sound), nullptr) << c.name;
    }
}

// A source that notes which thread deleted it.
class DeletionWitness : public RecordingSource {
public:
    explicit DeletionWitness(std::thread::id* deleter) : deleter_(deleter) {}
    ~DeletionWitness() override { *deleter_ = std::this_thread::get_id(); }

private:
    std::thread::id* deleter_;
};

TEST(SoundDetachedLoad, ReplacedGraphsAreDeletedByTheLoadingThread) {
    for (bool state : {false, true}) {
        SoundManager source;
        source.CreateDefaultSound();
        PBuffer chunk;
        if (state) {
            source.Flatten(chunk);
        } else {
            source.FindChannel(0)->sound->Flatten(chunk);
        }

        SoundManager manager;
        std::thread::id deleter;
        auto* sound = new Sound();
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(new DeletionWitness(&deleter), nullptr);
        sound->AddQueue(queue);
        manager.AddChannel(new SoundChannel(0, sound));

        std::thread::id loader;
        std::thread thread([&] {
            loader = std::this_thread::get_id();
            PBuffer in = View(chunk);
            EXPECT_EQ(state ? manager.Unflatten(in) : sound->Unflatten(in), 0);
        });
        thread.join();
        EXPECT_EQ(deleter, loader) << state;
    }
}

// States load while the render thread and its workers play a chord that MIDI keeps
// changing, and while another thread saves: the tempo and volume a load sets are read by
// the voices (their context), the output stage and the sound's chunk from other threads.
// ThreadSanitizer fails this when any of them reads them as plain floats.
TEST(SoundDetachedLoad, StatesLoadWhileSeveralThreadsRenderSaveAndTakeMIDI) {
    SoundManager source;
    source.CreateBasicSound();
    std::vector<PBuffer> states(2);
    for (size_t i = 0; i < states.size(); ++i) {
        source.SetTempo(90.0f + 40.0f * static_cast<float>(i));
        source.SetVolume(0.3f + 0.2f * static_cast<float>(i));
        source.Flatten(states[i]);
    }

    for (int32_t threads : {4, 8}) {
        SoundManager manager(threads);
        manager.CreateBasicSound();
        manager.SetSampleRate(kRate);
        ASSERT_EQ(manager.GetRenderThreads(), threads);
        std::atomic<bool> loading{true};

        std::thread loader([&] {
            for (int32_t i = 0; i < 12; ++i) {
                PBuffer in = View(states[static_cast<size_t>(i) % states.size()]);
                EXPECT_EQ(manager.Unflatten(in), 0) << threads;
            }
            loading.store(false);
        });
        std::thread player([&] {
            for (uint32_t i = 0; loading.load(); ++i) {
                const uint32_t note = 48 + i % 24;
                manager.HandleMIDIMessage(Word(0x90, note, 100));
                manager.HandleMIDIMessage(Word(0x80, 48 + (i + 12) % 24, 0));
                std::this_thread::yield();
            }
        });
        std::thread saver([&] {
            while (loading.load()) {
                PBuffer out;
                manager.Flatten(out);
                std::this_thread::yield();
            }
        });
        std::vector<float> out(2 * kBlock);
        uint64_t position = 0;
        while (loading.load()) {
            manager.RenderBlock(position, kBlock, out.data());
            position += kBlock;
        }
        loader.join();
        player.join();
        saver.join();
        // The last state loaded sets both.
        EXPECT_EQ(manager.GetTempo(), 130.0f) << threads;
        EXPECT_FLOAT_EQ(manager.GetVolume(), 0.5f) << threads;
    }
}

}  // namespace
