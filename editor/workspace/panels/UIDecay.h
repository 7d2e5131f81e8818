#pragma once
// UIDecay: the panel of the decay module: the curve of its decay rates (0 to 100 % per
// partial) in a curve editor over its ruler, and two radio buttons choosing whether the
// curve lies over frequency (0 to half the sample rate) or over partial numbers (0 to
// 200). The editing mode is a view of the rate array's mode (3 over partials, 0 over
// frequency), read when the panel is built or refreshed and written when a button is
// clicked; the points are never converted, as the buttons' help says.
//
// Threads: built and edited on the window's threads with the window lock held; the mode
// changes under the sound's lock.

#include <cstdint>

#include "editor/workspace/UIPartialProcessor.h"

class Decay;
class FrequencyScale;
class UIButton;
class UICurveEditor;

class UIDecay : public UIPartialProcessor {
public:
    // The partial axis' length.
    static constexpr int32_t kPartialRange = 200;

    UIDecay(Decay* decay, UIWorkspace* workspace);

    // A reset frees the module's rate curve and makes a flat one over frequencies: the
    // editor is given the module's curve and mode anew.
    void UpdateFromProcessor() override;
    void SetLiveMode(bool on) override;
    // The editor is made anew on the new module's curve.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // 0: over frequency, 1: over partials; any other value is only stored.
    void SetEditingMode(int32_t mode);
    int32_t EditingMode() const { return editingMode_; }

    UICurveEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    UIButton* frequencyButton = nullptr;
    UIButton* partialButton = nullptr;

private:
    void Build();

    Decay* decay_;
    int32_t editingMode_ = 0;
    // What the ruler's harmonic count writes in partials mode (the panel's own).
    int32_t partialRange_ = kPartialRange;
};
