#pragma once
// The panels of the tremolo and the vibrato driven by controllers (UITremoloCC,
// UIVibratoCC): one LFO for the whole voice, its rate and depth as parameter rows, the
// waveform button that opens the shape chooser, and the trigger choice (free running, or
// restarted at note-on or note-off).
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include "editor/workspace/panels/UILevelPanels.h"

class ControllerLFO;
class TremoloCC;
class UIButton;
class UIUniversalController;
class VibratoCC;

class UIControllerLFOPanel : public UIControllerRowsPanel {
public:
    // The waveform button shows the shape as well.
    void UpdateFromProcessor() override;

    UIButton* waveformButton = nullptr;
    UIUniversalController* triggerSelector = nullptr;

protected:
    UIControllerLFOPanel(ControllerLFO* lfo, UIWorkspace* workspace);

private:
    void Build() override;
    void OpenWaveforms(UIButton* button);
    ControllerLFO* LFO() const;
};

class UITremoloCC : public UIControllerLFOPanel {
public:
    UITremoloCC(TremoloCC* processor, UIWorkspace* workspace);
};

class UIVibratoCC : public UIControllerLFOPanel {
public:
    UIVibratoCC(VibratoCC* processor, UIWorkspace* workspace);
};
