#pragma once
// The panels of the partial effects that add a control of their own to their rows:
// UIDelay (a time or a number of quarter notes) and UIHarmonizer (how far partials are
// pulled to the grid, and the grid). The gain, the compressor and the random decay are
// their tables alone (ModulePanels.h).
//
// The delay's entry sets the delay under the sound's lock: a new delay also sizes the
// rings of snapshots that rendering reads, and a delay written without them would be cut
// to what the old rings hold.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Delay;
class Harmonizer;
class UIDurationEntry;

class UIDelay : public UIControllerRowsPanel {
public:
    UIDelay(Delay* processor, UIWorkspace* workspace);

    // A value of the entry's: seconds, or minus a number of quarter notes.
    void SetDelay(float value);

    UIDurationEntry* entry = nullptr;

private:
    void Build() override;
};

class UIHarmonizer : public UIControllerRowsPanel {
public:
    UIHarmonizer(Harmonizer* processor, UIWorkspace* workspace);

    UIUniversalControllerT<int32_t>* snapSelector = nullptr;

private:
    void Build() override;
};
