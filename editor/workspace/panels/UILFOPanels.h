#pragma once
// The panels of the two LFOs over frequency: UITremolo (on the partials' amplitudes) and
// UIVibrato (on their frequencies). Each LFO is described by three curves over frequency,
// its rate, its depth and its starting phase; the panel shows one at a time in one curve
// editor, with the frequency scale, the mode buttons (over frequency or over partial
// numbers), the curve selector, the LFO waveform button and, for rate and depth, the
// timeline of the curve's keyframes.
//
// The mode buttons show the mode of the curve shown; each curve keeps its own mode, written
// under the sound's lock when a mode button is clicked. The selected curve lives only in
// the panel: a panel made anew starts on the rate.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/UIPartialProcessor.h"

class FreqEnvelopeArray;
class FrequencyLFO;
class FrequencyScale;
class Timeline;
class Tremolo;
class UIButton;
class UICurveEditor;
class Vibrato;

// What tells one LFO's panel from the other.
struct LFOPanelTexts {
    const char* rateHelp;
    const char* depthHelp;
    const char* phaseHelp;
    const char* rateLabel;
    const char* depthLabel;
    const char* phaseLabel;
};

class UIFrequencyLFOPanel : public UIPartialProcessor {
public:
    enum Curve : int32_t { kRate = 0, kDepth = 1, kPhase = 2 };

    void UpdateFromProcessor() override;
    void SetLiveMode(bool on) override;
    // The editors are made anew on the new LFO's curves.
    void ProcessorReplaced(PartialProcessor* replacement) override;

    // Shows rate, depth or phase (0 to 2); other values do nothing.
    void SelectCurve(int32_t curve);
    // 0 over frequency, 1 over partials, for the curve shown; other values do nothing.
    void SetFrequencyMode(int32_t mode);
    int32_t SelectedCurve() const { return selectedCurve_; }
    int32_t FrequencyMode() const { return frequencyMode_; }
    // The LFO shown (a preset may have put a new one in place of the first).
    FrequencyLFO* LFO() const { return lfo_; }

    UICurveEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    Timeline* timeline = nullptr;
    UIElement* timelineRow = nullptr;
    UIButton* frequencyButton = nullptr;
    UIButton* partialButton = nullptr;
    UIButton* curveButtons[3] = {};
    UIButton* waveformButton = nullptr;

protected:
    UIFrequencyLFOPanel(FrequencyLFO* lfo, UIWorkspace* workspace, const LFOPanelTexts& texts);

private:
    void Build();
    void OpenWaveforms(UIButton* button);
    // The shown curve's mode (3 over partials, 0 over frequency), and writing it.
    int32_t ShownCurveMode() const;
    void WriteShownCurveMode(int32_t mode);

    FrequencyLFO* lfo_;
    const LFOPanelTexts& texts_;
    int32_t selectedCurve_ = kRate;
    int32_t frequencyMode_ = 0;
};

class UITremolo : public UIFrequencyLFOPanel {
public:
    UITremolo(Tremolo* tremolo, UIWorkspace* workspace);
};

class UIVibrato : public UIFrequencyLFOPanel {
public:
    UIVibrato(Vibrato* vibrato, UIWorkspace* workspace);
};
