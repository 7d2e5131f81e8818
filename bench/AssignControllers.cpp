// The "Assign MIDI Controllers" pop-up and MIDI learning: the learn hook's cost per MIDI
// word, called as the manager's hook dispatch calls it and through the dispatch itself
// (words that count and decide without ever electing a source, so that every word takes
// the whole path), and a full redraw of the pop-up with 16 assignment lines (twelve MIDI,
// four automation), with and without building its content again first.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchToolkit.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kLines = 16;
constexpr int32_t kAutomationLines = 4;
constexpr int32_t kWidth = 520;
constexpr int32_t kHeight = 640;

// The first parameter of the default sound's first module.
MIDIParameter* FirstParameter(Sound* sound) {
    for (ProcessorQueue* queue : sound->GetQueues())
        for (PartialProcessor* p : queue->processors)
            if (MIDIParameter* parameter = p->Parameter(0)) return parameter;
    return nullptr;
}

UIButton* ButtonLabelled(UIElement* element, const char* label) {
    if (auto* button = dynamic_cast<UIButton*>(element))
        if (std::string(button->GetLabel()) == label) return button;
    for (UIElement* child : element->Children())
        if (UIButton* found = ButtonLabelled(child, label)) return found;
    return nullptr;
}

// A row of the default sound's first parameter, its pop-up content built into a group that
// fills a window of its own (as the pop-up's layer would hold it).
struct PopUpRig {
    BenchToolkit toolkit;
    SoundManager manager{1};
    Sound* sound = manager.CreateDefaultSound();
    MIDIParameter* parameter = FirstParameter(sound);
    std::unique_ptr<HeadlessWindow> window;
    UIMIDIParameter* row = nullptr;
    UIElement* content = nullptr;

    explicit PopUpRig(int32_t lines) {
        RegisterWorkspaceColors();
        VirtualControllerRoster* roster = manager.GetVirtualControllerRoster();
        for (int32_t i = 0; i < lines; ++i) {
            if (i >= lines - kAutomationLines) {
                // Of every type but the first, "Unspecified".
                const int32_t types = roster->typeList.CountItems();
                const int32_t type = roster->typeList.ItemAt(1 + i % (types - 1))->type;
                VirtualControllerInstance* instance = nullptr;
                const int32_t id = roster->CreateVirtualController(type, &instance);
                parameter->AddController(kSourceAutomation, static_cast<uint32_t>(id));
            } else {
                parameter->AddController(static_cast<uint8_t>(1 + i), static_cast<uint32_t>(-1));
            }
        }
        window = std::make_unique<HeadlessWindow>(kWidth, kHeight);
        window->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth, kHeight));
        window->SetRoot(root);
        window->LockWindow();
        row = new UIMIDIParameter(*parameter, 110);
        content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->AddChild(content);
        root->AddChild(row);
        Build();
        window->UnlockWindow();
        window->Draw();
    }

    void Build() {
        row->CreateAssignMIDIControllersDialog(content, row->AssignButton());
        window->Root()->Relayout(kWidth, kHeight);
    }

    // The learn button of the content clicked: the row's hook is on the manager.
    void StartLearning() {
        window->LockWindow();
        UIButton* learn = ButtonLabelled(content, "Add MIDI CC By Learning");
        learn->MouseDown(learn->Frame().Center(), 1, 1, 0);
        learn->MouseUp(learn->Frame().Center());
        window->UnlockWindow();
    }
};

// Note-offs and controllers that are no sources of their own: counted (or not) and decided
// every time, never electing a source.
std::vector<uint32_t> UndecidingWords() {
    std::vector<uint32_t> words;
    for (uint32_t i = 0; i < 64; ++i) {
        words.push_back(0x80u | (i & 127u) << 8 | 64u << 16);
        words.push_back(0xB0u | (32u + i % 32u) << 8 | (i & 127u) << 16);
    }
    return words;
}

// Argument 0: the hook called as the dispatch calls it; 1: the word handed to the manager,
// whose dispatch takes its hook lock and runs the hook (which consumes the word).
void BM_LearnHookPerWord(benchmark::State& state) {
    const bool dispatched = state.range(0) == 1;
    PopUpRig rig(0);
    rig.StartLearning();
    const std::vector<uint32_t> words = UndecidingWords();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(dispatched ? rig.manager.HandleMIDIMessage(words[next])
                                            : UIMIDIParameter::LearnHook(rig.row, words[next]));
        next = (next + 1) % words.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LearnHookPerWord)->ArgName("dispatched")->Arg(0)->Arg(1);

void BM_RedrawAssignmentPopUp(benchmark::State& state) {
    PopUpRig rig(kLines);
    for (auto _ : state) {
        rig.window->Invalidate(rig.window->Bounds(), 0, nullptr);
        rig.window->Draw();
    }
    state.counters["lines"] = kLines;
    state.counters["elements"] = rig.window->RenderedElements();
}
BENCHMARK(BM_RedrawAssignmentPopUp)->Unit(benchmark::kMicrosecond);

void BM_RebuildAndRedrawAssignmentPopUp(benchmark::State& state) {
    PopUpRig rig(kLines);
    for (auto _ : state) {
        rig.window->LockWindow();
        rig.Build();
        rig.window->UnlockWindow();
        rig.window->Invalidate(rig.window->Bounds(), 0, nullptr);
        rig.window->Draw();
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_RebuildAndRedrawAssignmentPopUp)->Unit(benchmark::kMicrosecond);

}  // namespace
