// The generated module panels: building the panels of every registered type, one full
// redraw of each, and the longest render block (48 kHz, blocks of 480 frames, the default
// sound with 8 held notes) while a window thread drags a generated slider of the playing
// sound and redraws it, against the same run without the drag and a control whose drag
// moves a slider of another engine. The counters give the longest and the mean block in
// microseconds (a block lasts 10,000).

#include "editor/workspace/ModulePanels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchToolkit.h"
#include "bench/PacedBlocks.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/widgets/UIBackground.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 100;
constexpr uint32_t kHeldNotes = 8;

std::vector<int32_t> RegisteredTypes() {
    std::vector<int32_t> ids;
    for (int32_t id = 1; id <= kHighestProcessorType; ++id)
        if (PartialProcessor::CanCreateType(id)) ids.push_back(id);
    return ids;
}

// A module of every registered type, each in its own queue of one sound.
struct EveryType {
    SoundManager manager{1};
    Sound* sound = manager.CreateDefaultSound();
    std::vector<PartialProcessor*> modules;

    EveryType() {
        for (int32_t type : RegisteredTypes()) {
            auto* queue = new ProcessorQueue();
            modules.push_back(PartialProcessor::CreateByType(type));
            queue->InsertProcessor(modules.back(), nullptr);
            sound->AddQueue(queue);
        }
    }
};

std::unique_ptr<HeadlessWindow> PanelWindow(UIPartialProcessor* panel) {
    auto window = std::make_unique<HeadlessWindow>(340, 640);
    window->SetAnimationThreadEnabled(false);
    UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
    root->SetFrame(PRect(0, 0, 340, 640));
    window->SetRoot(root);
    root->AddChild(panel);
    panel->SetFrame(PRect(0, 0, 340, 640));
    panel->Relayout(340, 640);
    return window;
}

void BM_BuildEveryGeneratedPanel(benchmark::State& state) {
    BenchToolkit toolkit;
    EveryType types;
    for (auto _ : state) {
        for (PartialProcessor* module : types.modules) {
            std::unique_ptr<UIPartialProcessor> panel(CreateModulePanel(module, nullptr));
            panel->Relayout(340, 640);
            benchmark::DoNotOptimize(panel.get());
        }
    }
    state.counters["panels"] = static_cast<double>(types.modules.size());
}
BENCHMARK(BM_BuildEveryGeneratedPanel)->Unit(benchmark::kMillisecond);

void BM_RedrawEveryGeneratedPanel(benchmark::State& state) {
    BenchToolkit toolkit;
    EveryType types;
    std::vector<std::unique_ptr<HeadlessWindow>> windows;
    for (PartialProcessor* module : types.modules)
        windows.push_back(PanelWindow(CreateModulePanel(module, nullptr)));
    for (auto _ : state) {
        for (auto& window : windows) {
            window->Invalidate(window->Bounds(), 0, nullptr);
            window->Draw();
        }
    }
    state.counters["panels"] = static_cast<double>(windows.size());
}
BENCHMARK(BM_RedrawEveryGeneratedPanel)->Unit(benchmark::kMillisecond);

// The first generated slider of the sound's first module that has parameters.
UISliderControl* FirstSlider(UIPartialProcessor* panel) {
    for (UIElement* child : panel->body->Children())
        if (auto* slider = dynamic_cast<UISliderControl*>(child)) return slider;
    return nullptr;
}

PartialProcessor* ModuleWithParameters(Sound* sound) {
    for (ProcessorQueue* queue : sound->GetQueues())
        for (PartialProcessor* p : queue->processors)
            if (p->Layout() != nullptr && !p->Layout()->parameters.empty()) return p;
    return nullptr;
}

// A window thread dragging the slider to and fro, redrawing after each step, with the
// window locked as a drag holds it.
void Drag(HeadlessWindow* window, UISliderControl* slider, std::atomic<bool>* stop,
          std::atomic<int64_t>* steps) {
    int32_t step = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        window->LockWindow();
        step = (step + 1) % 64;
        slider->SetPosition(0.25f + static_cast<float>(step) / 128.0f);
        window->UnlockWindow();
        window->Draw();
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

enum Mode : int64_t { kQuiet = 0, kDragging = 1, kControl = 2 };

void BM_LongestBlockWhileDragging(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    BenchToolkit toolkit;
    SoundManager manager(1);
    Sound* sound = manager.CreateDefaultSound();
    manager.SetSampleRate(kRate);
    SoundManager other(1);
    Sound* otherSound = other.CreateDefaultSound();
    Sound* dragged = mode == kControl ? otherSound : sound;
    UIPartialProcessor* panel = CreateModulePanel(ModuleWithParameters(dragged), nullptr);
    std::unique_ptr<HeadlessWindow> window = PanelWindow(panel);
    UISliderControl* slider = FirstSlider(panel);
    window->Draw();

    TimeBlocksBeside(state, manager, kHeldNotes, kBlocks, kFrames,
                     mode != kQuiet && slider != nullptr, "drag_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         Drag(window.get(), slider, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileDragging)
    ->ArgName("mode")
    ->Arg(kQuiet)
    ->Arg(kDragging)
    ->Arg(kControl)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
