#pragma once
// UISimpleWaveforms: the panel of the waveform mixer ("Waveforms"). Every control is
// generated from the mixer's table: its levels and dampings are MIDI parameters, shown as
// parameter rows (a controller may drive them), and its harmonic count, switches and
// octave offset are settings. The panel places them in its column and shows the new
// period after every change.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include "editor/workspace/panels/UIWaveformMixPanel.h"

class SimpleWaveforms;

class UISimpleWaveforms : public UIWaveformMixPanel {
public:
    UISimpleWaveforms(SimpleWaveforms* processor, UIWorkspace* workspace);

    void UpdateFromProcessor() override;

private:
    SimpleWaveforms* Processor() const;
    void Build() override;
    void AutoAdjust() override;
    void GenerateRandom() override;
    // The generated control of the table's row of the member.
    UIElement* SettingControl(SettingDescription::Member member) const;
};
