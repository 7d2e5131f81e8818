#pragma once
// What the benches of panels share for timing render blocks beside a window thread that
// drags a parameter row's slider: the three runs (quiet; dragging a slider of the playing
// sound; the control, dragging one of a second engine), the two engines, and the drag.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/sound/SoundManager.h"
#include "tests/support/ui/HeadlessWindow.h"
#include "ui/controls/UIValueBinding.h"

// The runs' engine and blocks: 48 kHz in device blocks of 480 frames (10 ms), 100 blocks a
// run, 8 notes held.
inline constexpr int32_t kPanelRate = 48000;
inline constexpr int32_t kPanelFrames = 480;
inline constexpr int32_t kPanelBlocks = 100;
inline constexpr uint32_t kPanelHeldNotes = 8;

enum RowDragMode : int64_t { kRowsQuiet = 0, kRowsDragging = 1, kRowsControl = 2 };

inline void RowDragModes(benchmark::internal::Benchmark* bench) {
    bench->ArgName("mode")->Arg(kRowsQuiet)->Arg(kRowsDragging)->Arg(kRowsControl);
}

// The playing engine (48 kHz, the default sound) and the control's second engine.
struct RowDragEngines {
    explicit RowDragEngines(int32_t rate) { playing.SetSampleRate(rate); }
    SoundManager playing{1};
    Sound* playingSound = playing.CreateDefaultSound();
    SoundManager other{1};
    Sound* otherSound = other.CreateDefaultSound();
};

// Drags the slider to and fro as a drag stores its steps, one user gesture long, redrawing
// the window after each step, with the window locked as a drag holds it.
inline void DragRowSlider(HeadlessWindow* window, UIMIDISlider* slider, std::atomic<bool>* stop,
                          std::atomic<int64_t>* steps) {
    window->LockWindow();
    slider->Binding().BeginGesture();
    window->UnlockWindow();
    int32_t step = 0;
    while (!stop->load(std::memory_order_relaxed)) {
        window->LockWindow();
        step = (step + 1) % 64;
        slider->Binding().Set(slider->PositionToValue(0.25f + static_cast<float>(step) / 128.0f));
        slider->Invalidate(false);
        window->UnlockWindow();
        window->Draw();
        steps->fetch_add(1, std::memory_order_relaxed);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    window->LockWindow();
    slider->Binding().EndGesture();
    window->UnlockWindow();
    benchmark::DoNotOptimize(slider->Parameter().GetValue());
}
