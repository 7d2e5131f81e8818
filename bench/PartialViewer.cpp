// The partial viewer: drawing one snapshot of 16 voices x 1,000 partials, and the longest
// block render (48 kHz, blocks of 480 frames, the default sound with a scope at the end
// of its chain and 8 held notes) while a viewer captures at full rate and is redrawn as
// fast as it asks, against the same run without a viewer. The figures compare with
// RenderUnderLoad's runs, which render the same sound the same way.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "bench/PacedBlocks.h"
#include "editor/curves/viewer/UIPartialViewer.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/VoiceContext.h"
#include "engine/processors/routing/PartialScope.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 100;
constexpr uint32_t kHeldNotes = 8;
constexpr int32_t kVoices = 16;
constexpr int32_t kPartialsPerVoice = 1000;

// The labels of the amplitude scale need fonts.
struct Fonts {
    Fonts() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
    }
    ~Fonts() { PFontEngine::ReleaseInstance(); }
};

template <typename Condition>
void WaitFor(Condition condition) {
    while (!condition()) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

void BM_DrawFrame(benchmark::State& state) {
    Fonts fonts;
    auto* scope = new PartialScope();
    {
        UIPartialViewer viewer(scope);
        viewer.SetFrame(PRect(0, 0, 1000, 200));
        PBufferWindow buffer(PRect(0, 0, 1000, 200), 4);
        viewer.Render(&buffer);  // starts the worker, which asks for a snapshot

        // One snapshot of every voice, handed over as the render thread would.
        std::vector<std::unique_ptr<Partials>> sets;
        std::vector<std::unique_ptr<PartialList>> lists;
        for (int32_t v = 0; v < kVoices; ++v) {
            auto set = std::make_unique<Partials>();
            set->Clear();
            const float base = 55.0f * static_cast<float>(v + 1);
            for (int32_t j = 0; j < kPartialsPerVoice; ++j) {
                set->AddPartial(base * static_cast<float>(j + 1), 1.0f / static_cast<float>(j + 1),
                                0);
                set->FieldOf(j, Partials::kTargetFrequency) = set->FieldOf(j, Partials::kFrequency);
                set->FieldOf(j, Partials::kTargetAmplitude) = set->FieldOf(j, Partials::kAmplitude);
            }
            set->frequencyScale = 1.0f;
            lists.push_back(std::make_unique<PartialList>(false));
            lists.back()->sets.AddItem(set.get());
            sets.push_back(std::move(set));
        }
        WaitFor([scope] { return scope->IsCapturing(); });
        VoiceContext context;
        for (int32_t block = 0; block < 3; ++block) {
            for (int32_t v = 0; v < kVoices; ++v) {
                PartialList* out = nullptr;
                scope->Process(context, v, 0, kFrames, lists[static_cast<size_t>(v)].get(), &out);
            }
        }
        WaitFor([&viewer] { return viewer.FramesReceived() > 0; });

        for (auto _ : state) {
            viewer.Render(&buffer);
            benchmark::DoNotOptimize(buffer.Pixels());
        }
        state.counters["partials"] = viewer.FramePointCount();
    }
    scope->Release();
}

BENCHMARK(BM_DrawFrame)->Unit(benchmark::kMicrosecond);

enum Mode : int64_t { kWithoutViewer = 0, kCapturing = 1 };

void BM_LongestBlockWhileCapturing(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    Fonts fonts;
    SoundManager manager(1);  // the render thread alone
    manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    Sound* sound = manager.FindChannel(0)->sound;
    auto* scope = new PartialScope();
    ProcessorQueue* queue = sound->GetQueues().FirstItem();
    queue->InsertProcessor(scope, queue->Tail());
    for (uint32_t n = 0; n < kHeldNotes; ++n) {
        manager.HandleMIDIMessage(0x90u | ((48 + n) << 8) | (100u << 16));
    }
    std::vector<float> out(2 * kFrames);
    uint64_t position = 0;
    for (int32_t i = 0; i < 20; ++i, position += kFrames) {
        manager.RenderBlock(position, kFrames, out.data());
    }

    // The window: redraws the viewer as soon as the worker has a new snapshot, so that the
    // worker asks for the next one at once (every 30 ms, its pace).
    std::unique_ptr<UIPartialViewer> viewer;
    std::atomic<bool> stop{false};
    std::thread window;
    if (mode == kCapturing) {
        viewer = std::make_unique<UIPartialViewer>(scope);
        viewer->SetFrame(PRect(0, 0, 1000, 200));
        window = std::thread([&viewer, &stop] {
            PBufferWindow buffer(PRect(0, 0, 1000, 200), 4);
            int64_t drawn = -1;
            while (!stop.load(std::memory_order_relaxed)) {
                const int64_t frames = viewer->FramesReceived();
                if (frames != drawn) {
                    viewer->Render(&buffer);
                    drawn = frames;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }

    TimePacedBlocks(state, kBlocks, kFrames, position, [&](uint64_t at) {
        manager.RenderBlock(at, kFrames, out.data());
        benchmark::DoNotOptimize(out.data());
    });
    stop.store(true);
    if (window.joinable()) window.join();

    if (viewer != nullptr) {
        state.counters["frames"] = static_cast<double>(viewer->FramesReceived());
        state.counters["partials"] = viewer->FramePointCount();
    }
    // The viewer lets go of the scope before the sound goes.
    viewer.reset();
}

BENCHMARK(BM_LongestBlockWhileCapturing)
    ->ArgName("mode")
    ->Arg(kWithoutViewer)
    ->Arg(kCapturing)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
