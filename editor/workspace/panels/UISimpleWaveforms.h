#pragma once
// UISimpleWaveforms: the panel of the waveform mixer ("Waveforms"). Its levels and
// dampings are MIDI parameters, shown as parameter rows (a controller may drive them);
// the harmonics count, flip, phase and wipe switches and the octave offset are the
// processor's own values. Every change shows the new period at once.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>
#include <vector>

#include "editor/workspace/panels/UIWaveformMixPanel.h"

class SimpleWaveforms;
class UIMIDIParameter;

class UISimpleWaveforms : public UIWaveformMixPanel {
public:
    UISimpleWaveforms(SimpleWaveforms* processor, UIWorkspace* workspace);

    void UpdateFromProcessor() override;

    UIUniversalControllerT<int32_t>* randomPhasesControl = nullptr;
    // The twelve rows in the column's order.
    std::vector<UIMIDIParameter*> rows;

private:
    SimpleWaveforms* Processor() const;
    void Build() override;
    void AutoAdjust() override;
    void GenerateRandom() override;
    UIMIDIParameter* MakeRow(int32_t index);
};
