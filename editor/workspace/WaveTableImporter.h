#pragma once
// WaveTableImporter: the dialog that shows a loaded wavetable file frame by frame and
// imports it: one frame into the current keyframe (kFrame), or every frame as keyframes
// (kComplete), into the panel's source or a new one. A file whose length is no multiple of
// 256 is no wavetable: the frame dialog shows it in cycles of the largest size that fits,
// the complete dialog takes it whole as one single cycle (up to the analysis' limit; its
// spectrum takes a time of N log N, whatever the length).
//
// The dialog's content owns its state record and shares the sample with the import
// action; both go with the content when its layer closes.
//
// Threads: built and used on the window's threads with the window lock held.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/core/element/UIElement.h"

class AudioSample;
class UIButton;
class UILineSegmentView;
class UIString;
template <typename T>
class UIValueSelector;
template <typename T>
class UIUniversalControllerT;

// The choices of one kind of dialog, kept for the program's run.
struct WaveTableImportState {
    int32_t cycleSize = 2048;
    int32_t harmonics = 80;
    int32_t currentFrame = 0;
    int32_t frameCount = 0;
};

class WaveTableImporter : public UIElement {
public:
    enum Kind { kFrame, kComplete };
    static constexpr int32_t kWavetableGrain = 256;
    static constexpr int32_t kLargestCycle = 4096;

    // The import: the sample (its rate the cycle size) and the choices; runs on the
    // window's thread when the button is pressed.
    using Action = std::function<void(AudioSample& sample, const WaveTableImportState& state)>;

    // maxHarmonics bounds the harmonics selector.
    WaveTableImporter(Kind kind, WaveTableImportState& state, std::shared_ptr<AudioSample> sample,
                      int32_t maxHarmonics, Action action);

    static bool IsWaveTable(int32_t length) { return length > 0 && length % kWavetableGrain == 0; }
    int32_t Length() const;
    // The cycle the dialog shows and imports: the whole file for a single cycle, else the
    // shared state's choice.
    int32_t CycleSize() const;
    // A file the complete dialog takes whole as one cycle.
    bool SingleCycle() const { return singleCycle_; }
    // A cycle longer than the analysis takes: the status says so, nothing is drawn, and
    // the import refuses it with its message.
    bool CycleTooLong() const;

    // What the controls do, callable as they call it.
    void ChooseCycleSize(int32_t size);
    void ChooseFrame(int32_t shown);
    void Import();

    // Null where the dialog leaves the control out.
    UIUniversalControllerT<int>* cycle = nullptr;
    UIValueSelector<int>* frame = nullptr;
    UIValueSelector<int>* harmonics = nullptr;
    UIString* status = nullptr;
    UILineSegmentView* view = nullptr;
    UIButton* importButton = nullptr;

private:
    void SetStatus();
    // The frame shown: its samples as the waveform, its spectrum as bars.
    void RefreshView();

    Kind kind_;
    WaveTableImportState& state_;
    std::shared_ptr<AudioSample> sample_;
    Action action_;
    bool singleCycle_ = false;
};
