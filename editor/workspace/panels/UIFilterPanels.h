#pragma once
// The panels of the two curve filters: UIFilter (a gain curve over harmonic number or Hz)
// and UIOctaveFilter (one octave's curve, every partial folded into it). Each shows the
// first curve of the filter's envelope array in a curve editor with its frequency scale,
// two radio buttons choosing whether the curve lies over frequency or over partial numbers,
// and the timeline of the array's keyframes with its time-mode button.
//
// The editing mode is a view of the array's mode (3 over partials, 0 over frequency): it is
// read again at every refresh and written, under the sound's lock, when a mode button is
// clicked. The two modes cannot be converted into each other: a switch keeps the points.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/UIPartialProcessor.h"

class EnvelopeFilterBase;
class PartialProcessor;
class Filter;
class FrequencyScale;
class OctaveFilter;
class Timeline;
class UIButton;
class UICurveEditor;

class UIEnvelopeFilterPanel : public UIPartialProcessor {
public:
    ~UIEnvelopeFilterPanel() override = default;

    void UpdateFromProcessor() override;
    void SetLiveMode(bool on) override;
    // The editors are made anew on the new filter's array.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // The frequency or the partial mode of this panel's kind (UIFilter 0 and 1,
    // UIOctaveFilter 2 and 3); any other value does nothing.
    void SetEditingMode(int32_t mode);
    int32_t EditingMode() const { return editingMode_; }
    // The filter shown (a preset may have put a new one in place of the first).
    EnvelopeFilterBase* FilterShown() const { return filter_; }
    // The editor shows the array's first curve, the timeline the array, and the mode
    // buttons the array's mode.
    void RefreshEditor();

    UICurveEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    Timeline* timeline = nullptr;
    UIButton* frequencyButton = nullptr;
    UIButton* partialButton = nullptr;
    UIElement* timelineRow = nullptr;

protected:
    // octave: the octave filter's axes, texts and mode numbers.
    UIEnvelopeFilterPanel(EnvelopeFilterBase* filter, UIWorkspace* workspace, bool octave);

private:
    // Fills the body from the filter (its last step is RefreshEditor).
    void Build();
    int32_t FrequencyMode() const { return octave_ ? 2 : 0; }
    int32_t PartialMode() const { return octave_ ? 3 : 1; }
    const char* ReadoutFormat() const;

    EnvelopeFilterBase* filter_;
    bool octave_;
    int32_t editingMode_;
};

class UIFilter : public UIEnvelopeFilterPanel {
public:
    UIFilter(Filter* filter, UIWorkspace* workspace);
};

class UIOctaveFilter : public UIEnvelopeFilterPanel {
public:
    UIOctaveFilter(OctaveFilter* filter, UIWorkspace* workspace);
};
