// MIDI-parameter rows: one full redraw of a column of 13 rows whose parameters are all
// automated (each slider reads its current value anew, as the roster's timer makes it), and
// the longest render block (48 kHz, blocks of 480 frames, the default sound with 8 held
// notes) while a window thread drags the slider of the first row over a parameter of the
// playing sound and redraws the column, against the same run without the drag and a
// control whose drag moves a row of another engine. The same for the Partial Editor's panel:
// the longest block while a window thread edits the partials of the playing sound's source
// under a running quick preview (each edit step renews the preview's copy under the preview
// sound's mutex), against the run without edits and a control that edits and previews on
// another engine. The counters give the longest and the mean block in microseconds (a
// block lasts 10,000).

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
#include "bench/SawSourceQueue.h"
#include "editor/workspace/UISourcePartials.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/support/ui/HeadlessWindow.h"

namespace {

constexpr int32_t kRows = 13;
constexpr float kRowHeight = 24;
constexpr float kWidth = 340;
// Passing time over two seconds: the automation the rows follow.
constexpr float kAutomationSeconds = 2;

// The parameters of the sound's modules, from the first on, again from the first when
// there are fewer than kRows.
std::vector<MIDIParameter*> SoundParameters(Sound* sound) {
    std::vector<MIDIParameter*> all;
    for (ProcessorQueue* queue : sound->GetQueues())
        for (PartialProcessor* p : queue->processors)
            for (int32_t i = 0; p->Parameter(i) != nullptr; ++i) all.push_back(p->Parameter(i));
    std::vector<MIDIParameter*> chosen;
    for (size_t i = 0; !all.empty() && chosen.size() < static_cast<size_t>(kRows); ++i)
        chosen.push_back(all[i % all.size()]);
    return chosen;
}

// Every parameter but the first (the one dragged) follows passing time.
void Automate(SoundManager& manager, const std::vector<MIDIParameter*>& parameters) {
    for (size_t i = 1; i < parameters.size(); ++i)
        if (!parameters[i]->HasAutomation())
            parameters[i]->AddPassingTimeController(kAutomationSeconds,
                                                    manager.GetVirtualControllerRoster());
}

// A column of rows of the sound's parameters, laid out in a window of their own; made after
// the sound manager, so that the rows leave its roster before it goes.
struct RowColumn {
    std::unique_ptr<HeadlessWindow> window;
    std::vector<UIMIDIParameter*> rows;

    RowColumn(SoundManager& manager, Sound* sound) {
        const float height = kRowHeight * static_cast<float>(kRows);
        window = std::make_unique<HeadlessWindow>(static_cast<int32_t>(kWidth),
                                                  static_cast<int32_t>(height));
        window->SetAnimationThreadEnabled(false);
        UIElement* root = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
        root->SetFrame(PRect(0, 0, kWidth, height));
        window->SetRoot(root);
        window->LockWindow();
        const std::vector<MIDIParameter*> parameters = SoundParameters(sound);
        Automate(manager, parameters);
        for (MIDIParameter* parameter : parameters) {
            rows.push_back(new UIMIDIParameter(*parameter, 110));
            root->AddChild(rows.back());
        }
        root->Relayout(kWidth, height);
        window->UnlockWindow();
        window->Draw();
    }
};

void BM_RedrawAutomatedRows(benchmark::State& state) {
    BenchToolkit toolkit;
    SoundManager manager(1);
    Sound* sound = manager.CreateDefaultSound();
    RowColumn column(manager, sound);
    MIDIParameterRoster* roster = manager.GetParameterRoster();
    for (auto _ : state) {
        roster->RefreshTimer();
        column.window->Invalidate(column.window->Bounds(), 0, nullptr);
        column.window->Draw();
    }
    state.counters["rows"] = static_cast<double>(column.rows.size());
}
BENCHMARK(BM_RedrawAutomatedRows)->Unit(benchmark::kMicrosecond);

void BM_LongestBlockWhileDraggingARow(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    BenchToolkit toolkit;
    RowDragEngines engines(kPanelRate);
    const bool control = mode == kRowsControl;
    // The playing sound follows the same automation in every run.
    if (control) Automate(engines.playing, SoundParameters(engines.playingSound));
    RowColumn column(control ? engines.other : engines.playing,
                     control ? engines.otherSound : engines.playingSound);
    UIMIDISlider* slider = column.rows.empty() ? nullptr : column.rows.front()->Slider();

    TimeBlocksBeside(state, engines.playing, kPanelHeldNotes, kPanelBlocks, kPanelFrames,
                     mode != kRowsQuiet && slider != nullptr, "drag_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         DragRowSlider(column.window.get(), slider, stop, steps);
                     });
    state.counters["rows"] = static_cast<double>(column.rows.size());
}
BENCHMARK(BM_LongestBlockWhileDraggingARow)->Apply(RowDragModes)->UseManualTime()->Iterations(20);

// A Partial Editor of 64 harmonics into an envelope, the sound of channel 0 next to the
// engine's default one, with its panel in a window of its own and its preview playing on
// channel 16.
struct PreviewedEditor {
    std::unique_ptr<HeadlessWindow> window;
    SourcePartials* module = new SourcePartials();
    UISourcePartials* panel = nullptr;

    explicit PreviewedEditor(SoundManager& manager) {
        ProcessorQueue* queue = SawSourceQueue(module);
        auto* sound = new Sound();
        sound->SetVoiceCount(32);
        sound->AddQueue(queue);
        manager.AddChannel(new SoundChannel(0, sound));
        window = std::make_unique<HeadlessWindow>(480, 260);
        window->SetAnimationThreadEnabled(false);
        panel = new UISourcePartials(module, nullptr);
        window->SetRoot(panel);
        window->LockWindow();
        panel->SetFrame(PRect(0, 0, 480, 260));
        panel->Relayout(480, 260);
        panel->StartQuickPreview();
        window->UnlockWindow();
        window->Draw();
    }
};

// Edits every amplitude of the previewed keyframe, one edit step a gesture's step, and
// redraws the panel after each, with the window locked as an editor's drag holds it.
void EditPartials(PreviewedEditor* editor, std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
    int32_t step = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        step = (step + 1) % 64;
        editor->window->LockWindow();
        {
            auto edit = editor->panel->Module().Edit();
            Partials& set = *editor->module->GetEditedPartials();
            for (int32_t i = 0; i < set.GetCount(); ++i)
                SetAmplitude(set, i, static_cast<float>((i + step) % 64) / 64.0f);
        }
        editor->panel->Invalidate(false);
        editor->window->UnlockWindow();
        editor->window->Draw();
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_LongestBlockWhileEditingUnderPreview(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    BenchToolkit toolkit;
    RowDragEngines engines(kPanelRate);
    engines.other.SetSampleRate(kPanelRate);
    const bool control = mode == kRowsControl;
    PreviewedEditor editor(control ? engines.other : engines.playing);
    TimeBlocksBeside(state, engines.playing, kPanelHeldNotes, kPanelBlocks, kPanelFrames,
                     mode != kRowsQuiet, "edit_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         EditPartials(&editor, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileEditingUnderPreview)
    ->Apply(RowDragModes)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
