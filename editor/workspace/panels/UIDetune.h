#pragma once
// UIDetune: the panel of the detune module: on the left the oscillator count, the detune
// and mix rows and the phase choice; on the right the editor of the oscillators' ratios
// and levels over its ratio ruler. The editor edits the module's arrays in place; a new
// count, a preset or a mutation hands them over again.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held;
// the count and the phase mode change under the sound's lock.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Detune;
class FrequencyScale;
class UIDetuneEditor;
template <typename T>
class UIValueSelector;

class UIDetune : public UIControllerRowsPanel {
public:
    UIDetune(Detune* processor, UIWorkspace* workspace);

    void UpdateFromProcessor() override;
    Detune* Detuner() const;

    UIDetuneEditor* editor = nullptr;
    FrequencyScale* scale = nullptr;
    UIValueSelector<int32_t>* countControl = nullptr;
    UIUniversalControllerT<int32_t>* phaseControl = nullptr;

private:
    void Build() override;
    // The editor shows the module's arrays and count; the ruler its range.
    void ShowOscillators();
};
