// The noise editor with ten selected sections of 5,000 partials each: one step of a section
// drag (the sections put back and moved by the drag's ratio, and their 50,000 partials
// generated anew under the sound's mutex), a full redraw of a 1000 x 300 editor showing
// them, and the longest render block while a thread drags: the sound renders 480-frame
// blocks at 48 kHz playing the module, paced five times faster than real time, as in
// RenderUnderLoad. The counters give the longest and mean block in microseconds; mode 0
// renders alone, 1 drags the playing module, 2 (the control) drags the same sections of
// a module no sound plays, so the difference between 1 and 2 is what rendering waits for.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "bench/BenchToolkit.h"
#include "bench/PacedBlocks.h"
#include "editor/context/ModuleHandle.h"
#include "editor/curves/noise/UINoiseEditor.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/element/UIElement.h"

namespace {

constexpr int32_t kSections = 10;
constexpr int32_t kPartialsPerSection = 5000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 50;

// Ten neighbouring bands from 100 Hz to 10 kHz, all selected.
NoisePartials* MakeModule() {
    auto* module = new NoisePartials();
    for (int32_t i = 0; i < kSections; ++i) {
        auto* s = new NoiseSegment();
        const float start = 100.0f + 1000.0f * static_cast<float>(i);
        s->points.AddItem({start, 0.2f});
        s->points.AddItem({start + 400, 0.5f});
        s->points.AddItem({start + 900, 0.1f});
        s->partialCount = kPartialsPerSection;
        s->selected = true;
        module->ownPartials.noiseSegments.AddItem(s);
    }
    module->ReanalyzeBreakpoints(true);
    return module;
}

// A window showing an editor of the module.
struct EditorRig {
    explicit EditorRig(NoisePartials* module) : window(1020, 320) {
        window.SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, 1020, 320));
        window.SetRoot(root);
        editor = new UINoiseEditor();
        root->AddChild(editor);
        editor->SetFrame(PRect(10, 10, 1010, 310));
        editor->SetModule(ModuleHandle(module, nullptr), true);
        window.Draw();
    }
    HeadlessWindow window;
    UINoiseEditor* editor = nullptr;
};

// The drag's ratio moving to and fro by up to 5 %.
float Ratio(int step) {
    return 1.0f + 0.05f * static_cast<float>(step % 21 - 10) / 10.0f;
}

void BM_NoiseDragStep(benchmark::State& state) {
    BenchToolkit toolkit;
    NoisePartials* module = MakeModule();
    {
        EditorRig rig(module);
        const UINoiseEditor::SectionDrag drag = rig.editor->BeginSectionDrag(0);
        int step = 0;
        for (auto _ : state) rig.editor->ApplySectionDrag(drag, Ratio(++step), 1);
        state.counters["partials"] = static_cast<double>(module->ownPartials.GetCount());
    }
    module->Release();
}
BENCHMARK(BM_NoiseDragStep)->Unit(benchmark::kMillisecond);

void BM_NoiseRedraw(benchmark::State& state) {
    BenchToolkit toolkit;
    NoisePartials* module = MakeModule();
    {
        EditorRig rig(module);
        for (auto _ : state) {
            rig.window.Invalidate(rig.window.Bounds(), 0, nullptr);
            rig.window.Draw();
        }
        benchmark::DoNotOptimize(rig.window.PixelAt(500, 300));
    }
    module->Release();
}
BENCHMARK(BM_NoiseRedraw)->Unit(benchmark::kMicrosecond);

enum Mode : int64_t { kQuiet = 0, kDragging = 1, kControl = 2 };

void BM_NoiseLongestBlockWhileDragging(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    BenchToolkit toolkit;
    SoundRig sound;
    NoisePartials* played = MakeModule();
    sound.Chain({played});
    NoisePartials* other = MakeModule();
    std::mutex otherMutex;
    {
        NoisePartials* edited = mode == kControl ? other : played;
        EditorRig rig(edited);
        rig.editor->SetModule(
            ModuleHandle(edited, mode == kControl ? &otherMutex : &sound.sound->Mutex()), false);
        sound.Strike(60, 100);
        sound.sound->NoteOn(0, 60, 1.0f, 0);
        std::vector<float> out(kFrames);
        uint64_t position = 0;
        for (int i = 0; i < 5; ++i, position += kFrames)
            sound.sound->Render(position, kFrames, out.data());

        std::atomic<bool> stop{false};
        std::atomic<int64_t> steps{0};
        std::thread drag;
        if (mode != kQuiet)
            drag = std::thread([&] {
                const UINoiseEditor::SectionDrag d = rig.editor->BeginSectionDrag(0);
                int step = 0;
                while (!stop.load(std::memory_order_relaxed)) {
                    rig.editor->ApplySectionDrag(d, Ratio(++step), 1);
                    steps.fetch_add(1, std::memory_order_relaxed);
                    // A pointer reports about every 4 ms.
                    std::this_thread::sleep_for(std::chrono::milliseconds(4));
                }
            });
        TimePacedBlocks(state, kBlocks, kFrames, position, [&](uint64_t at) {
            sound.sound->Render(at, kFrames, out.data());
            benchmark::DoNotOptimize(out.data());
        });
        stop.store(true);
        if (drag.joinable()) drag.join();
        state.counters["drag_steps"] = static_cast<double>(steps.load());
    }
    other->Release();
}
BENCHMARK(BM_NoiseLongestBlockWhileDragging)
    ->ArgName("mode")
    ->Arg(kQuiet)
    ->Arg(kDragging)
    ->Arg(kControl)
    ->UseManualTime()
    ->Iterations(10);

}  // namespace
