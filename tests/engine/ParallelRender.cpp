// Voices rendered on several threads sound as they do on one: the same samples within
// float rounding, the same voices ending, the same graph errors reported; automation edited
// while they render reaches them from the next block on.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/threads/ScopedPLock.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/effects/Detune.h"
#include "engine/processors/effects/Irregulator.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/modulation/ControllerLFO.h"
#include "engine/processors/routing/Adder.h"
#include "engine/processors/routing/PartialScope.h"
#include "engine/processors/routing/Splitter.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/bank/SharedTables.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kBlock = 480;
constexpr int32_t kParallelThreads = 4;

ProcessorQueue* AddChain(Sound* sound, std::initializer_list<PartialProcessor*> processors) {
    auto* queue = new ProcessorQueue();
    for (PartialProcessor* p : processors) queue->InsertProcessor(p, nullptr);
    sound->AddQueue(queue);
    return queue;
}

// A source forked into three gain branches and joined again by an Adder.
Sound* ForkedSound(SoundManager& manager) {
    Sound* sound = manager.CreateTestSound(-1, 0);
    auto* splitter = new Splitter();
    ProcessorQueue* fork = AddChain(sound, {new SimpleWaveforms(), splitter});
    auto* adder = new Adder();
    ProcessorQueue* join = AddChain(sound, {adder, new ADSREnvelopeProcessor()});
    for (int32_t k = 0; k < 3; ++k) {
        ProcessorQueue* branch = AddChain(sound, {new Volume()});
        splitter->outputQueues.AddItem(branch);
        branch->Head()->inputQueues.AddItem(fork);
        branch->Tail()->outputQueues.AddItem(join);
        adder->inputQueues.AddItem(branch);
    }
    return sound;
}

// An Adder waiting for a queue that never delivers: every voice plays what arrived and
// the sound reports the broken connection.
Sound* BrokenSound(SoundManager& manager) {
    Sound* sound = manager.CreateTestSound(-1, 0);
    ProcessorQueue* source = AddChain(sound, {new SimpleWaveforms()});
    auto* adder = new Adder();
    ProcessorQueue* sum = AddChain(sound, {adder, new ADSREnvelopeProcessor()});
    ProcessorQueue* dead = AddChain(sound, {new Volume()});
    for (ProcessorQueue* q : {source, dead}) {
        q->Tail()->outputQueues.AddItem(sum);
        adder->inputQueues.AddItem(q);
    }
    dead->Head()->inputQueues.AddItem(dead);
    return sound;
}

struct Played {
    std::vector<float> samples;
    std::vector<int32_t> activeVoices;  // after every block
    PString error;
};

// Notes struck inside blocks, some released again, over a quarter of a second of sound.
Played Play(int32_t threads, const std::function<Sound*(SoundManager&)>& build, int32_t notes) {
    SoundManager manager(threads);
    manager.SetSampleRate(kRate);
    Sound* sound = build(manager);
    Played played;
    std::vector<float> out(kBlock);
    uint64_t position = 0;
    for (int32_t block = 0; block < kRate / kBlock / 4; ++block, position += kBlock) {
        if (block == 0) {
            for (int32_t i = 0; i < notes; ++i) {
                auto note = static_cast<uint8_t>(36 + i);
                manager.NoteOn(position + static_cast<uint64_t>(7 * i), 0, note, 0.8f);
            }
        }
        if (block == 10) {
            for (int32_t i = 0; i < notes; i += 2) {
                manager.NoteOff(position + 91, 0, static_cast<uint8_t>(36 + i), 0.0f);
            }
        }
        manager.RenderMono(position, kBlock, out.data());
        played.samples.insert(played.samples.end(), out.begin(), out.end());
        played.activeVoices.push_back(sound->CountActiveVoices());
    }
    played.error = sound->GetErrorMessage();
    return played;
}

TEST(ParallelRender, VoicesOnSeveralThreadsSoundAsOnOne) {
    BuildSharedTables();
    const struct {
        const char* name;
        std::function<Sound*(SoundManager&)> build;
        std::vector<int32_t> notes;
    } sounds[] = {
        {"default", [](SoundManager& m) { return m.CreateDefaultSound(); }, {1, 9, 32}},
        {"basic", [](SoundManager& m) { return m.CreateBasicSound(); }, {1, 9, 32}},
        {"test spectrum", [](SoundManager& m) { return m.CreateTestSound(3, 100); }, {9}},
        {"forked", ForkedSound, {9}},
        {"broken", BrokenSound, {9}},
    };
    for (const auto& sound : sounds) {
        for (int32_t notes : sound.notes) {
            const Played one = Play(1, sound.build, notes);
            const Played many = Play(kParallelThreads, sound.build, notes);
            ASSERT_EQ(one.samples.size(), many.samples.size());
            float peak = 0.0f;
            size_t worst = 0;
            float worstDifference = 0.0f;
            for (size_t i = 0; i < one.samples.size(); ++i) {
                peak = std::max(peak, std::fabs(one.samples[i]));
                const float d = std::fabs(one.samples[i] - many.samples[i]);
                if (d > worstDifference) {
                    worstDifference = d;
                    worst = i;
                }
            }
            EXPECT_GT(peak, 0.01f) << sound.name << ", " << notes << " notes";
            // Each voice rounds once more when its own buffer is added to the sum.
            EXPECT_LE(worstDifference, 1e-5f * std::max(1.0f, peak))
                << sound.name << ", " << notes << " notes, at frame " << worst;
            EXPECT_EQ(one.activeVoices, many.activeVoices) << sound.name << ", " << notes;
            EXPECT_STREQ(one.error.String(), many.error.String()) << sound.name;
        }
    }
}

TEST(ParallelRender, RunsAgainGiveTheSameSamples) {
    BuildSharedTables();
    auto basic = [](SoundManager& m) { return m.CreateBasicSound(); };
    const Played first = Play(kParallelThreads, basic, 32);
    const Played second = Play(kParallelThreads, basic, 32);
    EXPECT_EQ(first.samples, second.samples);
}

TEST(ParallelRender, TheSamplesDoNotDependOnHowManyThreadsTakePart) {
    // However the voices are grouped into jobs and spread over threads (light voices
    // together on few threads, heavy ones alone on many), each voice renders into its own
    // buffer and the buffers are summed in voice order: the same samples, bit for bit.
    BuildSharedTables();
    const struct {
        const char* name;
        std::function<Sound*(SoundManager&)> build;
        int32_t notes;
    } sounds[] = {
        {"default", [](SoundManager& m) { return m.CreateDefaultSound(); }, 32},
        {"basic", [](SoundManager& m) { return m.CreateBasicSound(); }, 32},
        {"forked", ForkedSound, 9},
    };
    for (const auto& sound : sounds) {
        const Played two = Play(2, sound.build, sound.notes);
        for (int32_t threads : {3, 8}) {
            const Played many = Play(threads, sound.build, sound.notes);
            EXPECT_EQ(two.samples, many.samples) << sound.name << " on " << threads;
            EXPECT_EQ(two.activeVoices, many.activeVoices) << sound.name << " on " << threads;
        }
    }
}

TEST(ParallelRender, GraphsThatShareStateAcrossVoicesRenderOnOneThread) {
    BuildSharedTables();
    const struct {
        const char* name;
        std::function<PartialProcessor*()> make;
        bool parallel;
    } cases[] = {
        {"waveforms only", [] { return new Volume(); }, true},
        {"partial viewer", [] { return new PartialScope(); }, false},
        {"jitter and shimmer", [] { return new Irregulator(); }, false},
        {"free-running tremolo",
         [] {
             auto* lfo = new TremoloCC();
             lfo->trigger.store(kLFOFreeRunning);
             return lfo;
         },
         false},
        {"tremolo from note-on", [] { return new TremoloCC(); }, true},
    };
    for (const auto& c : cases) {
        SoundManager manager(kParallelThreads);
        Sound* sound = manager.CreateTestSound(-1, 0);
        AddChain(sound, {new SimpleWaveforms(), c.make()});
        EXPECT_EQ(sound->CanRenderVoicesInParallel(), c.parallel) << c.name;
    }
}

TEST(ParallelRender, TheRenderThreadCountFollowsTheSetting) {
    SoundManager manager(kParallelThreads);
    EXPECT_EQ(manager.GetRenderThreads(), kParallelThreads);
    const struct {
        int32_t asked;
        int32_t used;
    } cases[] = {{1, 1}, {2, 2}, {0, kParallelThreads}, {100, kParallelThreads}};
    for (const auto& c : cases) {
        manager.SetRenderThreads(c.asked);
        EXPECT_EQ(manager.GetRenderThreads(), c.used) << c.asked;
    }
    EXPECT_EQ(SoundManager(1).GetRenderThreads(), 1);
}

// Renders the manager's blocks on a thread of its own until it goes, keeping the number
// and the peak of the last finished block.
class BackgroundRender {
public:
    explicit BackgroundRender(SoundManager& manager)
        : manager_(manager), thread_([this] { Loop(); }) {}
    ~BackgroundRender() {
        stop_.store(true);
        thread_.join();
    }

    // The peak of the second block that starts after the call: one may have been under way
    // already, and the first to start afterwards glides from the earlier values.
    float PeakOfABlockFromNowOn() {
        const int64_t wanted = blocks_.load() + 3;
        while (blocks_.load() < wanted) std::this_thread::yield();
        return peak_.load();
    }

private:
    void Loop() {
        std::vector<float> out(kBlock);
        for (uint64_t position = 0; !stop_.load(); position += kBlock) {
            manager_.RenderMono(position, kBlock, out.data());
            float peak = 0.0f;
            for (float x : out) peak = std::max(peak, std::fabs(x));
            peak_.store(peak);
            blocks_.fetch_add(1);
        }
    }

    SoundManager& manager_;
    std::atomic<bool> stop_{false};
    std::atomic<int64_t> blocks_{0};
    std::atomic<float> peak_{0.0f};
    std::thread thread_;
};

TEST(ParallelRender, AutomationEditedWhileVoicesRenderReachesThem) {
    BuildSharedTables();
    SoundManager manager(kParallelThreads);
    manager.SetSampleRate(kRate);
    Sound* sound = manager.CreateDefaultSound();
    SimpleWaveforms* waves = nullptr;
    sound->ForEachProcessorPrivate([&waves](PartialProcessor* p) {
        if (waves == nullptr) waves = dynamic_cast<SimpleWaveforms*>(p);
    });
    ASSERT_NE(waves, nullptr);
    for (MIDIParameter* level :
         {&waves->triangle, &waves->saw, &waves->square, &waves->evenHarmonics,
          &waves->oddHarmonics, &waves->octaves, &waves->fifths}) {
        level->SetValue(0.0f);
    }
    // The sine's level is the controller's value alone: 0 to 100 percent.
    VirtualControllerRoster& roster = *manager.GetVirtualControllerRoster();
    constexpr uint32_t kId = 7;
    MIDIControllerInfo* info = waves->sine.AddController(kSourceAutomation, kId);
    info->min = 0.0f;
    info->max = 100.0f;
    waves->sine.PublishControllers();
    // Enough voices to be spread over the render threads.
    for (uint8_t note = 36; note < 68; ++note) manager.NoteOn(0, 0, note, 0.8f);
    auto setRange = [&waves](float max) {
        {
            ScopedPLock hold(waves->sine.Lock());
            waves->sine.ControllerAt(0)->max = max;
        }
        waves->sine.PublishControllers();
    };

    BackgroundRender render(manager);
    constexpr float kSilent = 1e-6f;
    constexpr float kSounding = 0.05f;
    // No controller has the id yet: it reads 0.
    EXPECT_LT(render.PeakOfABlockFromNowOn(), kSilent);

    // A controller made under that id, then set in place to hold at 1 from the start.
    VirtualControllerInstance* ramp = nullptr;
    while (roster.nextId < kId) roster.CreateVirtualController(kVirtualControllerLFO, nullptr);
    ASSERT_EQ(roster.CreateVirtualController(kVirtualControllerPassingTime, &ramp),
              static_cast<int32_t>(kId));
    {
        std::lock_guard<std::mutex> lock(roster.Mutex());
        ramp->trigger = kTriggerFreeRunning;
        ramp->p[0] = 0.0f;  // no duration: the ramp has arrived at once
    }
    roster.PublishInstances();
    EXPECT_GT(render.PeakOfABlockFromNowOn(), kSounding);

    // The assignment's range changed in place, down to nothing and back.
    setRange(0.0f);
    EXPECT_LT(render.PeakOfABlockFromNowOn(), kSilent);
    setRange(100.0f);
    EXPECT_GT(render.PeakOfABlockFromNowOn(), kSounding);

    // Controllers replaced by none, then read back from a chunk.
    PBuffer with;
    roster.Flatten(with);
    roster.RemoveAllInstances();
    EXPECT_LT(render.PeakOfABlockFromNowOn(), kSilent);
    PBuffer in;
    in.Borrow(with.data, with.position);
    ASSERT_EQ(roster.Unflatten(in), 0);
    EXPECT_GT(render.PeakOfABlockFromNowOn(), kSounding);

    // Without the assignment the base value plays again.
    waves->sine.RemoveAllControllers();
    EXPECT_LT(render.PeakOfABlockFromNowOn(), kSilent);
}

}  // namespace
