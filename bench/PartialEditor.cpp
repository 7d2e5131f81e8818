// The partial editor with 4,096 partials: a full redraw of a 1200 x 300 editor (reusing the
// waveform preview, or rendering it anew as after an edit), and drags of all 4,096
// partials, selected, while a sound renders blocks on its own thread. A drag is a press,
// 64 pointer steps a millisecond apart and the release (which sorts, merges and rebuilds the
// module's timeline data); its manual time is the steps' and the release's own time,
// without the pauses, and the counters give the mean step and the mean release.
// The drag modes: quiet (rendering alone), loaded (the rendered module is dragged, under
// the sound's mutex) and control (the same drags on a module the sound does not play): the
// longest block of loaded against control is what the renderer waits for the editor. The
// render thread runs 480-frame blocks every 2 ms, as bench/RenderUnderLoad.cpp does.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <thread>
#include <vector>

#include "editor/context/ModuleHandle.h"
#include "editor/curves/axes/SpectrumDisplayOptions.h"
#include "editor/curves/partials/UIPartialEditor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "synth/partials/Partials.h"
#include "tests/engine/SoundRig.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/element/UIElement.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr int32_t kPartials = 4096;
constexpr float kWidth = 1200, kHeight = 300;
constexpr int32_t kFrames = 480;
constexpr auto kBlockPeriod = std::chrono::microseconds(2000);
constexpr int kDragSteps = 64;
constexpr auto kPointerPeriod = std::chrono::microseconds(1000);

using Clock = std::chrono::steady_clock;

// Harmonics 1 .. 4096 falling as 1 / n; selected when asked.
void FillPartials(Partials& set, bool selected) {
    set.Clear();
    for (int32_t n = 1; n <= kPartials; ++n)
        set.AddPartial(static_cast<float>(n), 1.0f / static_cast<float>(n), 0, 0, false,
                       selected ? 1 : 0);
    set.UpdateGain();
}

// Fonts, colours and a headless window whose root holds an editor of the module.
struct EditorRig {
    explicit EditorRig(SourcePartials* module) {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
        window = new HeadlessWindow(static_cast<int32_t>(kWidth) + 20,
                                    static_cast<int32_t>(kHeight) + 40);
        window->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(0, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth + 20, kHeight + 40));
        window->SetRoot(root);
        editor = new UIPartialEditor();
        root->AddChild(editor);
        editor->SetFrame(PRect(10, 10, 10 + kWidth, 10 + kHeight));
        editor->SetModule(ModuleHandle(module, nullptr), true);
    }
    ~EditorRig() {
        window->LockWindow();
        window->Root()->RemoveChild(editor, false);
        window->UnlockWindow();
        delete window;
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
    EditorRig(const EditorRig&) = delete;
    EditorRig& operator=(const EditorRig&) = delete;

    HeadlessWindow* window;
    UIPartialEditor* editor;
};

// mode 0: the stored preview; 1: the preview rendered anew, as after an edit.
void BM_PartialEditorRedraw(benchmark::State& state) {
    const bool freshPreview = state.range(0) != 0;
    SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    auto* module = new SourcePartials();
    FillPartials(module->ownPartials, false);
    {
        EditorRig rig(module);
        rig.window->Draw();
        for (auto _ : state) {
            if (freshPreview) rig.editor->EditedSetChanged();
            rig.editor->Invalidate(false);
            rig.window->Draw();
        }
        benchmark::DoNotOptimize(rig.window->PixelAt(100, 100));
    }
    module->Release();
}
BENCHMARK(BM_PartialEditorRedraw)
    ->ArgName("fresh_preview")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

enum DragMode : int64_t { kQuiet = 0, kLoaded = 1, kControl = 2 };

void BM_PartialDragWhileRendering(benchmark::State& state) {
    const auto mode = static_cast<DragMode>(state.range(0));
    SetSpectrumDisplayOptions(SpectrumDisplayOptions());
    SoundRig sound;
    auto* played = new SourcePartials();
    FillPartials(played->ownPartials, true);
    played->ReanalyzeBreakpoints(true);
    sound.Chain({played});
    // The control's module is not in the sound; the sound keeps it for the editor's sake
    // alone.
    auto* unplayed = new SourcePartials();
    FillPartials(unplayed->ownPartials, true);
    unplayed->ReanalyzeBreakpoints(true);
    SourcePartials* edited = mode == kControl ? unplayed : played;

    for (uint8_t note = 36; note < 44; ++note) {
        sound.Strike(note, 100);
        sound.sound->NoteOn(0, note, 0.8f, 0);
    }
    std::atomic<bool> stop{false};
    double longest = 0, total = 0;
    int64_t blocks = 0;
    std::thread render([&] {
        std::vector<float> out(kFrames, 0.0f);
        for (uint64_t t = 0; !stop.load(std::memory_order_relaxed); t += kFrames) {
            const auto start = Clock::now();
            std::fill(out.begin(), out.end(), 0.0f);
            sound.sound->Render(t, kFrames, out.data());  // under the sound's mutex
            const std::chrono::duration<double> took = Clock::now() - start;
            benchmark::DoNotOptimize(out.data());
            if (t >= 20 * kFrames) {  // past the attacks
                longest = std::max(longest, took.count());
                total += took.count();
                ++blocks;
            }
            std::this_thread::sleep_until(start + kBlockPeriod);
        }
    });

    double stepTotal = 0, releaseTotal = 0;
    int64_t steps = 0, drags = 0;
    {
        EditorRig rig(edited);
        UIPartialEditor* editor = rig.editor;
        if (mode == kLoaded) editor->SetModule(ModuleHandle(edited, &sound.sound->Mutex()), false);
        // The bar of harmonic 64 at half its height: a frequency drag of the whole set.
        const float x0 = 10 + kWidth * editor->FrequencyToFraction(64);
        const float y = 10 + kHeight - editor->AmplitudeToHeight(1.0f / 64) / 2;
        std::deque<PPoint> script;
        Clock::time_point resumed{};
        double iteration = 0;
        rig.window->SetSleepFunction([&](bigtime_t) {
            const auto now = Clock::now();
            if (resumed != Clock::time_point{}) {
                iteration += std::chrono::duration<double>(now - resumed).count();
                ++steps;
            }
            std::this_thread::sleep_for(kPointerPeriod);
            if (script.empty()) {
                rig.window->SetButtons(0);
            } else {
                rig.window->SetPointer(script.front());
                script.pop_front();
            }
            resumed = Clock::now();
        });
        for (auto _ : state) {
            iteration = 0;
            if (mode == kQuiet) {
                std::this_thread::sleep_for(kDragSteps * kPointerPeriod);
                state.SetIterationTime(1e-6);
                continue;
            }
            const PPoint press(x0, y);
            // Past the drag threshold, then to and fro by up to 4 harmonics.
            script.clear();
            script.push_back(PPoint(x0 + 8, y));
            for (int i = 0; i < kDragSteps - 1; ++i)
                script.push_back(PPoint(x0 + static_cast<float>(i % 16) - 8, y));
            script.push_back(press);  // back where it started, so that drags do not drift
            resumed = Clock::time_point{};
            rig.window->SetPointer(press);
            rig.window->SetButtons(1);
            editor->MouseDown(press, 1, 1, 0);
            // The release sorts, merges and rebuilds after the last pause.
            const double release = std::chrono::duration<double>(Clock::now() - resumed).count();
            rig.window->SetButtons(0);
            stepTotal += iteration;
            releaseTotal += release;
            ++drags;
            state.SetIterationTime(iteration + release);
        }
    }
    stop.store(true);
    render.join();
    unplayed->Release();

    state.counters["max_block_us"] = longest * 1e6;
    state.counters["mean_block_us"] = blocks > 0 ? total * 1e6 / static_cast<double>(blocks) : 0;
    state.counters["drag_step_us"] = steps > 0 ? stepTotal * 1e6 / static_cast<double>(steps) : 0;
    state.counters["release_us"] = drags > 0 ? releaseTotal * 1e6 / static_cast<double>(drags) : 0;
}
BENCHMARK(BM_PartialDragWhileRendering)
    ->ArgName("mode")
    ->Arg(kQuiet)
    ->Arg(kLoaded)
    ->Arg(kControl)
    ->UseManualTime()
    ->Iterations(40)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
