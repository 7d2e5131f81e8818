// The workspace over a graph of about 100 modules (chains of five joined in pairs by
// Adders, each followed by an envelope, and a splitter diamond): rebuilding the whole view,
// one full redraw at 1920 x 1080, one drag step and one zoom step; and the longest render
// block (48 kHz, blocks of 480 frames, 4 held notes) while a window thread rebuilds,
// drags and redraws the view of the playing sound, against the same run without it and a
// control whose thread does the same to the view of another engine's copy of the graph.
// The counters give the longest and the mean block in microseconds (a block lasts 10,000).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchToolkit.h"
#include "bench/PacedBlocks.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/UIWorkspace.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 100;
constexpr uint32_t kHeldNotes = 4;
constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kPairs = 8;

PartialProcessor* Link(Sound* sound, int32_t type, PartialProcessor* before) {
    PartialProcessor* p = PartialProcessor::CreateByType(type);
    sound->InsertProcessorBetween(p, before, nullptr);
    return p;
}

// Waveforms, Detune, Filter, Tremolo, Gain; the tail.
PartialProcessor* Chain(Sound* sound) {
    PartialProcessor* at = Link(sound, 21, nullptr);
    for (int32_t type : {19, 5, 6, 20}) at = Link(sound, type, at);
    return at;
}

// The graph in a fresh basic sound of the manager.
Sound* BigGraph(SoundManager& manager) {
    Sound* sound = manager.CreateBasicSound();
    for (int32_t pair = 0; pair < kPairs; ++pair) {
        PartialProcessor* left = Chain(sound);
        PartialProcessor* right = Chain(sound);
        PartialProcessor* adder = Link(sound, 2, left);
        sound->Connect(adder, right);
        Link(sound, 4, adder);
    }
    PartialProcessor* source = Link(sound, 21, nullptr);
    PartialProcessor* splitter = Link(sound, 3, source);
    PartialProcessor* filter = Link(sound, 5, splitter);
    PartialProcessor* tremolo = Link(sound, 6, splitter);
    PartialProcessor* adder = Link(sound, 2, filter);
    sound->Connect(adder, tremolo);
    sound->Connect(adder, splitter);
    Link(sound, 4, adder);
    return sound;
}

struct View {
    explicit View(Sound* sound) : window(std::make_unique<HeadlessWindow>(kWidth, kHeight)) {
        window->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth, kHeight));
        window->SetRoot(root);
        workspace = new UIWorkspace(nullptr, nullptr);
        root->AddChild(workspace);
        workspace->SetFrame(PRect(0, 0, kWidth, kHeight));
        workspace->SetSound(sound);
        window->Draw();
    }
    void Redraw() {
        window->Invalidate(window->Bounds(), 0, nullptr);
        window->Draw();
    }
    std::unique_ptr<HeadlessWindow> window;
    UIWorkspace* workspace = nullptr;
};

void BM_RegenerateUI(benchmark::State& state) {
    BenchToolkit toolkit;
    SoundManager manager(1);
    View view(BigGraph(manager));
    for (auto _ : state) view.workspace->RegenerateUI();
    state.counters["modules"] = static_cast<double>(view.workspace->Modules().size());
}
BENCHMARK(BM_RegenerateUI)->Unit(benchmark::kMillisecond);

void BM_FullRedraw(benchmark::State& state) {
    BenchToolkit toolkit;
    SoundManager manager(1);
    View view(BigGraph(manager));
    for (auto _ : state) view.Redraw();
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

void BM_DragStep(benchmark::State& state) {
    BenchToolkit toolkit;
    SoundManager manager(1);
    View view(BigGraph(manager));
    float step = 3;
    for (auto _ : state) {
        view.workspace->ScrollBy(PPoint(step, step));
        view.window->Draw();
        step = -step;
    }
}
BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);

void BM_ZoomStep(benchmark::State& state) {
    BenchToolkit toolkit;
    SoundManager manager(1);
    View view(BigGraph(manager));
    bool in = true;
    for (auto _ : state) {
        // One step of the animation towards a width 5 % away, and its redraw.
        view.workspace->MouseWheel(PPoint(), in ? 1.0f : -1.0f, 0);
        view.workspace->ZoomAnimationStep();
        view.window->Draw();
        in = !in;
    }
}
BENCHMARK(BM_ZoomStep)->Unit(benchmark::kMillisecond);

// A window thread rebuilding the view and dragging it, redrawing after each step, with the
// window locked as a drag holds it.
void Edit(View* view, std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
    float step = 3;
    while (!stop->load(std::memory_order_relaxed)) {
        view->window->LockWindow();
        if (steps->load() % 8 == 0) view->workspace->RegenerateUI();
        view->workspace->ScrollBy(PPoint(step, 0));
        view->window->UnlockWindow();
        view->window->Draw();
        step = -step;
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

enum Mode : int64_t { kQuiet = 0, kEditing = 1, kControl = 2 };

void BM_LongestBlockWhileEditing(benchmark::State& state) {
    const auto mode = static_cast<Mode>(state.range(0));
    BenchToolkit toolkit;
    SoundManager manager(1);
    Sound* sound = BigGraph(manager);
    manager.SetSampleRate(kRate);
    // The control edits the view of the same graph in another engine: what it costs the
    // renderer is processor time, not waiting.
    SoundManager other(1);
    Sound* otherSound = BigGraph(other);
    View view(mode == kControl ? otherSound : sound);
    TimeBlocksBeside(
        state, manager, kHeldNotes, kBlocks, kFrames, mode != kQuiet, "edit_steps",
        [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) { Edit(&view, stop, steps); });
}
BENCHMARK(BM_LongestBlockWhileEditing)
    ->ArgName("mode")
    ->Arg(kQuiet)
    ->Arg(kEditing)
    ->Arg(kControl)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
