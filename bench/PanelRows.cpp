// MIDI-parameter rows: one full redraw of a column of 13 rows whose parameters are all
// automated (each slider reads its current value anew, as the roster's timer makes it), and
// the longest render block (48 kHz, blocks of 480 frames, the default sound with 8 held
// notes) while a window thread drags the slider of the first row over a parameter of the
// playing sound and redraws the column, against the same run without the drag and a
// control whose drag moves a row of another engine. The same for the Partial Editor's panel:
// the longest block while a window thread edits the partials of the playing sound's source
// under a running quick preview (each edit step renews the preview's copy under the preview
// sound's mutex), against the run without edits and a control that edits and previews on
// another engine. The same for the Natural Envelope's panel: the longest block while a
// window thread works every control of the panel over the playing sound's envelope in turn
// (an import of a file already read, Smooth, Downscale, the sustain choice, the three rows),
// against the run without it and a control that works the panel of another engine. The
// counters give the longest and the mean block in microseconds (a block lasts 10,000).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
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
#include "editor/workspace/panels/EnvelopeImportDialog.h"
#include "editor/workspace/panels/UIInstrumentEnvelope.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/analysis/AudioSample.h"
#include "synth/partials/Partials.h"
#include "synth/partials/PartialsEditing.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

constexpr int32_t kRate = 48000;
constexpr int32_t kFrames = 480;
constexpr int32_t kBlocks = 100;
constexpr uint32_t kHeldNotes = 8;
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
    RowDragEngines engines(kRate);
    const bool control = mode == kRowsControl;
    // The playing sound follows the same automation in every run.
    if (control) Automate(engines.playing, SoundParameters(engines.playingSound));
    RowColumn column(control ? engines.other : engines.playing,
                     control ? engines.otherSound : engines.playingSound);
    UIMIDISlider* slider = column.rows.empty() ? nullptr : column.rows.front()->Slider();

    TimeBlocksBeside(state, engines.playing, kHeldNotes, kBlocks, kFrames,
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
    RowDragEngines engines(kRate);
    engines.other.SetSampleRate(kRate);
    const bool control = mode == kRowsControl;
    PreviewedEditor editor(control ? engines.other : engines.playing);
    TimeBlocksBeside(state, engines.playing, kHeldNotes, kBlocks, kFrames, mode != kRowsQuiet,
                     "edit_steps", [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         EditPartials(&editor, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileEditingUnderPreview)
    ->Apply(RowDragModes)
    ->UseManualTime()
    ->Iterations(20);

// A saw into a Natural Envelope, the sound of channel 0 next to the engine's default one,
// with the envelope's panel in a window of its own; and two seconds of a decaying tone, read
// once, that every import extracts anew.
struct NaturalEnvelopeWindow {
    std::unique_ptr<HeadlessWindow> window;
    InstrumentEnvelope* module = new InstrumentEnvelope();
    UIInstrumentEnvelope* panel = nullptr;
    std::vector<UIMIDISlider*> sliders;
    AudioSample file;

    explicit NaturalEnvelopeWindow(SoundManager& manager) {
        auto* queue = new ProcessorQueue();
        queue->InsertProcessor(new SimpleWaveforms(), nullptr);
        queue->InsertProcessor(module, nullptr);
        auto* sound = new Sound();
        sound->SetVoiceCount(32);
        sound->AddQueue(queue);
        manager.AddChannel(new SoundChannel(0, sound));
        file.sampleRate = static_cast<float>(kRate);
        file.channels.SetCount(1);
        file.channels[0].SetCount(0);
        for (int32_t i = 0; i < 2 * kRate; ++i) {
            const float t = static_cast<float>(i) / kRate;
            file.channels[0].AddItem(std::exp(-2 * t) * ((i % 109) < 54 ? 0.8f : -0.8f));
        }
        window = std::make_unique<HeadlessWindow>(520, 260);
        window->SetAnimationThreadEnabled(false);
        panel = new UIInstrumentEnvelope(module, nullptr);
        window->SetRoot(panel);
        window->LockWindow();
        panel->SetFrame(PRect(0, 0, 520, 260));
        panel->Relayout(520, 260);
        sliders = ElementsOfType<UIMIDISlider>(panel);
        window->UnlockWindow();
        window->Draw();
    }
};

// One control after another, each a step with the window locked as a click holds it, and
// the window redrawn after each.
void WorkEnvelopePanel(NaturalEnvelopeWindow* w, std::atomic<bool>* stop,
                       std::atomic<int64_t>* steps) {
    constexpr int32_t kResolutions[] = {4, 10, 20, 50};
    int32_t turn = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        w->window->LockWindow();
        switch (turn % 6) {
            case 0: {
                EnvelopeImportChoice choice;
                choice.resolution = kResolutions[(turn / 6) % 4];
                choice.fromZero = (turn / 6) % 2 == 1;
                w->panel->Import(w->file, choice);
                break;
            }
            case 1:
                w->panel->Smooth();
                break;
            case 2:
                w->panel->Downscale();
                break;
            case 3:
                w->panel->sustainControl->ChooseValue((turn / 6) % 3);
                break;
            default:
                for (UIMIDISlider* slider : w->sliders)
                    slider->Binding().Set(
                        slider->PositionToValue(static_cast<float>(turn % 64) / 64.0f));
                break;
        }
        w->panel->Invalidate(false);
        w->window->UnlockWindow();
        w->window->Draw();
        ++turn;
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void BM_LongestBlockWhileWorkingTheNaturalEnvelope(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    BenchToolkit toolkit;
    RowDragEngines engines(kRate);
    engines.other.SetSampleRate(kRate);
    const bool control = mode == kRowsControl;
    NaturalEnvelopeWindow envelope(control ? engines.other : engines.playing);
    TimeBlocksBeside(state, engines.playing, kHeldNotes, kBlocks, kFrames, mode != kRowsQuiet,
                     "control_steps", [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         WorkEnvelopePanel(&envelope, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileWorkingTheNaturalEnvelope)
    ->Apply(RowDragModes)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
