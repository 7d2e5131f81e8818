// The Wave Morpher's panel (32 keyframes of 1000 harmonics, playing): the longest render
// block (48 kHz, blocks of 480 frames, 8 held notes) while a window thread works every
// control of the panel in a loop (each value, switch and selector, keyframe selection, an
// added, dragged and removed keyframe, a preview, Auto Adjust and a random waveform), against the
// quiet run and a control that works the panel of a second morpher on another engine while the
// first plays untouched (so that every run renders the same); and the time of one regeneration of
// every keyframe, in the three forms it can take: the panel's (built and analysed outside the lock,
// copied in in a short step), the short step alone, and the processor's own in place (what a step
// would hold the lock for if it built and analysed under it). The counters give the longest and the
// mean block in microseconds (a block lasts 10,000).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench/BenchToolkit.h"
#include "bench/PacedBlocks.h"
#include "bench/RowSliderDrag.h"
#include "editor/curves/timelines/GenericTimeline.h"
#include "editor/workspace/panels/UIWaveformsWithTimeline.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "engine/processors/sources/WaveMorpher.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

// A Wave Morpher of 32 keyframes of 1000 harmonics into an envelope, the sound of channel 0
// next to the engine's default one, with its panel in a window of its own.
constexpr int32_t kMorpherKeyframes = 32;
constexpr int32_t kMorpherHarmonics = 1000;

struct MorpherPanel {
    std::unique_ptr<HeadlessWindow> window;
    WaveformsWithTimeline* module = new WaveformsWithTimeline();
    UIWaveformsWithTimeline* panel = nullptr;

    explicit MorpherPanel(SoundManager& manager) {
        module->harmonicCount = kMorpherHarmonics;
        // The two keyframes a new morpher has, at 0 and 1/31, then 30 more up to 1.
        const auto last = static_cast<float>(kMorpherKeyframes - 1);
        module->Options(1)->position = 1.0f / last;
        WaveformOptions options;
        for (int32_t k = 2; k < kMorpherKeyframes; ++k) {
            options.position = static_cast<float>(k) / last;
            options.values[WaveformOptions::kSine] = static_cast<float>(k * 3);
            module->AddBreakpoint(options);
        }
        module->RegenerateBreakpoints(true);
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(module, nullptr);
        queue->InsertProcessor(new ADSREnvelopeProcessor(), nullptr);
        auto* sound = new Sound();
        sound->SetVoiceCount(32);
        sound->AddQueue(queue);
        manager.AddChannel(new SoundChannel(0, sound));
        window = std::make_unique<HeadlessWindow>(560, 600);
        window->SetAnimationThreadEnabled(false);
        panel = new UIWaveformsWithTimeline(module, nullptr);
        window->SetRoot(panel);
        window->LockWindow();
        panel->SetFrame(PRect(0, 0, 560, 600));
        panel->Relayout(560, 600);
        window->UnlockWindow();
        window->Draw();
    }
};

void PressButton(HeadlessWindow* window, UIButton* button) {
    window->LockWindow();
    const PPoint at = button->Frame().Center();
    button->MouseDown(at, 1, 1, 0);
    button->MouseUp(at);
    window->UnlockWindow();
}

// The number field of a generated setting row, inside its label group.
UIElement* GeneratedField(UIWaveformsWithTimeline& panel, const char* row) {
    auto* group = dynamic_cast<UILabelGroup*>(panel.ControlOf(row));
    return group != nullptr && !group->Children().empty() ? group->Children()[0] : nullptr;
}

void Wheel(HeadlessWindow* window, UIElement* selector, float delta) {
    if (selector == nullptr) return;
    window->LockWindow();
    selector->MouseWheel(selector->Frame().Center(), delta, 0);
    window->UnlockWindow();
}

// One round over every control of the panel, each as the window delivers it, the window
// redrawn after each; a step is one control worked.
void WorkMorpherPanel(MorpherPanel* m, std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
    HeadlessWindow* window = m->window.get();
    UIWaveformsWithTimeline& panel = *m->panel;
    float direction = -1;
    int32_t round = 0;
    auto done = [&] {
        window->Draw();
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return stop->load(std::memory_order_relaxed);
    };
    while (!stop->load(std::memory_order_relaxed)) {
        direction = -direction;
        ++round;
        window->LockWindow();
        panel.SelectKeyframe(round % kMorpherKeyframes);
        window->UnlockWindow();
        if (done()) return;
        for (UIValueSelector<float>* selector : panel.valueSelectors) {
            Wheel(window, selector, direction);
            if (done()) return;
        }
        for (UIUniversalControllerT<int32_t>* control :
             {panel.evenFlipControl, panel.oddFlipControl, panel.wipeControl}) {
            control->ChooseValue(round % 2);
            if (done()) return;
        }
        // The morpher's own settings, their generated fields found by row name.
        for (const char* row : {"Octave Offset", "Harmonics"}) {
            Wheel(window, GeneratedField(panel, row), direction);
            if (done()) return;
        }
        window->LockWindow();
        const int32_t k = panel.AddKeyframe(0.5f + 0.01f * static_cast<float>(round % 16), true);
        window->UnlockWindow();
        if (done()) return;
        // A drag of the added keyframe by a step, as the strip moves it, and its end.
        window->LockWindow();
        if (k > 0) {
            {
                auto step = panel.Module().Edit();
                m->module->Timeline().breakpoints.ItemAt(k)->timelinePosition += 0.005f;
            }
            panel.KeyframesMoved();
        }
        window->UnlockWindow();
        if (done()) return;
        window->LockWindow();
        if (k > 0) panel.RemoveKeyframe(k);
        window->UnlockWindow();
        if (done()) return;
        // The mouse held on the strip: a preview made and dropped.
        window->LockWindow();
        PPoint at;
        delete panel.timeline->CreatePreview(0.3f + 0.02f * static_cast<float>(round % 16), &at);
        window->UnlockWindow();
        if (done()) return;
        PressButton(window, panel.autoAdjustButton);
        if (done()) return;
        PressButton(window, panel.randomButton);
        if (done()) return;
    }
}

void BM_LongestBlockWhileWorkingTheWaveMorpher(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    BenchToolkit toolkit;
    RowDragEngines engines(kPanelRate);
    engines.other.SetSampleRate(kPanelRate);
    MorpherPanel played(engines.playing);
    std::unique_ptr<MorpherPanel> other;
    if (mode == kRowsControl) other = std::make_unique<MorpherPanel>(engines.other);
    MorpherPanel* worked = other != nullptr ? other.get() : &played;
    TimeBlocksBeside(state, engines.playing, kPanelHeldNotes, kPanelBlocks, kPanelFrames,
                     mode != kRowsQuiet, "control_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         WorkMorpherPanel(worked, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileWorkingTheWaveMorpher)
    ->Apply(RowDragModes)
    ->UseManualTime()
    ->Iterations(20);

enum RegenerationForm : int64_t { kPanelStaged = 0, kInstallStepOnly = 1, kInPlace = 2 };

void BM_WaveMorpherRegeneration(benchmark::State& state) {
    const auto form = static_cast<RegenerationForm>(state.range(0));
    BenchToolkit toolkit;
    SoundManager manager(1);
    manager.SetSampleRate(kPanelRate);
    MorpherPanel morpher(manager);
    WaveformsWithTimeline& module = *morpher.module;
    // What the short step takes in: every snapshot built and analysed beforehand.
    std::vector<std::unique_ptr<Partials>> built;
    std::vector<Partials*> made;
    WaveformSnapshotBuilder builder;
    for (int32_t k = 0; k < module.CountBreakpoints(); ++k) {
        built.push_back(std::make_unique<Partials>());
        built.back()->timelinePosition = module.Options(k)->position;
        builder.Build(*built.back(), *module.Options(k), module.harmonicCount, true);
        made.push_back(built.back().get());
    }
    const int32_t ids = module.AnalyzeStaged(made);
    for (auto _ : state) {
        switch (form) {
            case kPanelStaged:
                morpher.window->LockWindow();
                morpher.panel->Regenerate();
                morpher.window->UnlockWindow();
                break;
            case kInstallStepOnly: {
                auto step = morpher.panel->Module().Edit();
                module.InstallAnalysed(made, ids);
                break;
            }
            case kInPlace: {
                auto step = morpher.panel->Module().Edit();
                module.RegenerateBreakpoints(true);
                break;
            }
        }
    }
    state.counters["keyframes"] = static_cast<double>(module.CountBreakpoints());
    state.counters["harmonics"] = static_cast<double>(module.harmonicCount);
}
BENCHMARK(BM_WaveMorpherRegeneration)
    ->ArgName("form")
    ->Arg(kPanelStaged)
    ->Arg(kInstallStepOnly)
    ->Arg(kInPlace)
    ->Unit(benchmark::kMillisecond);

}  // namespace
