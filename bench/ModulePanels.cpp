// The generated module panels: building the panels of every registered type, one full
// redraw of each, and the longest render block (48 kHz, blocks of 480 frames, the default
// sound with 8 held notes) while a window thread drags the slider of a generated parameter
// row of the playing sound and redraws it, against the same run without the drag and a control
// whose drag moves a slider of another engine. The counters give the longest and the mean block in
// microseconds (a block lasts 10,000).

#include "editor/workspace/ModulePanels.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/BenchToolkit.h"
#include "bench/PacedBlocks.h"
#include "bench/RowSliderDrag.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/model/ProcessorTypes.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"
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

// The slider of the panel's row of its first parameter, found by the row's name: a panel
// may place its rows in a column of their own, away from the body's children.
UIMIDISlider* FirstSlider(UIPartialProcessor* panel) {
    const ProcessorLayout* layout = panel->processor->Layout();
    if (layout == nullptr || layout->parameters.empty()) return nullptr;
    auto* row = dynamic_cast<UIMIDIParameter*>(panel->ControlOf(layout->parameters[0].name));
    return row != nullptr ? row->Slider() : nullptr;
}

PartialProcessor* ModuleWithParameters(Sound* sound) {
    for (ProcessorQueue* queue : sound->GetQueues())
        for (PartialProcessor* p : queue->processors)
            if (p->Layout() != nullptr && !p->Layout()->parameters.empty()) return p;
    return nullptr;
}

void BM_LongestBlockWhileDragging(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    BenchToolkit toolkit;
    RowDragEngines engines(kRate);
    Sound* dragged = mode == kRowsControl ? engines.otherSound : engines.playingSound;
    UIPartialProcessor* panel = CreateModulePanel(ModuleWithParameters(dragged), nullptr);
    std::unique_ptr<HeadlessWindow> window = PanelWindow(panel);
    UIMIDISlider* slider = FirstSlider(panel);
    window->Draw();

    TimeBlocksBeside(state, engines.playing, kHeldNotes, kBlocks, kFrames,
                     mode != kRowsQuiet && slider != nullptr, "drag_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         DragRowSlider(window.get(), slider, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileDragging)->Apply(RowDragModes)->UseManualTime()->Iterations(20);

}  // namespace
