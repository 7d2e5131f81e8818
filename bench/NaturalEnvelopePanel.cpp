// The Natural Envelope's panel: the longest render block (48 kHz, blocks of 480 frames, 8
// held notes) while a window thread works every control of the panel over the playing
// sound's envelope in turn (an import of a file already read, Smooth, Downscale, the sustain
// choice, the three rows), against the run without it and a control that works the panel
// of a second envelope on another engine while the first plays untouched (so that every run
// renders the same). The counters give the longest and the mean block in microseconds (a
// block lasts 10,000).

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
#include "editor/workspace/midi/UIMIDISlider.h"
#include "editor/workspace/panels/EnvelopeImportDialog.h"
#include "editor/workspace/panels/UIInstrumentEnvelope.h"
#include "engine/graph/ProcessorQueue.h"
#include "engine/processors/envelopes/InstrumentEnvelope.h"
#include "engine/processors/sources/SimpleWaveforms.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/analysis/AudioSample.h"
#include "tests/support/ui/ElementsOfType.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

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
        file.sampleRate = static_cast<float>(kPanelRate);
        file.channels.SetCount(1);
        file.channels[0].SetCount(0);
        for (int32_t i = 0; i < 2 * kPanelRate; ++i) {
            const float t = static_cast<float>(i) / kPanelRate;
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
    RowDragEngines engines(kPanelRate);
    engines.other.SetSampleRate(kPanelRate);
    NaturalEnvelopeWindow played(engines.playing);
    std::unique_ptr<NaturalEnvelopeWindow> other;
    if (mode == kRowsControl) other = std::make_unique<NaturalEnvelopeWindow>(engines.other);
    NaturalEnvelopeWindow* worked = other != nullptr ? other.get() : &played;
    TimeBlocksBeside(state, engines.playing, kPanelHeldNotes, kPanelBlocks, kPanelFrames,
                     mode != kRowsQuiet, "control_steps",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         WorkEnvelopePanel(worked, stop, steps);
                     });
}
BENCHMARK(BM_LongestBlockWhileWorkingTheNaturalEnvelope)
    ->Apply(RowDragModes)
    ->UseManualTime()
    ->Iterations(20);

}  // namespace
