#pragma once
// The panels of the plain partial effects: UIVolume (the gain), UICompressor (quiet against
// loud partials), UIRandomDecay (the average decay and how far each partial strays from
// it), UIDelay (a time or a number of quarter notes) and UIHarmonizer (how far partials are
// pulled to the grid, and the grid). Each is a column of parameter rows and, for the
// delay and the harmonizer, one control of its own.
//
// The delay's entry sets the delay under the sound's lock: a new delay also sizes the
// rings of snapshots that rendering reads, and a delay written without them would be cut
// to what the old rings hold.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Compressor;
class Delay;
class Harmonizer;
class RandomDecay;
class UIDurationEntry;
class Volume;

class UIVolume : public UIControllerRowsPanel {
public:
    UIVolume(Volume* processor, UIWorkspace* workspace);

private:
    void Build() override;
};

class UICompressor : public UIControllerRowsPanel {
public:
    UICompressor(Compressor* processor, UIWorkspace* workspace);

private:
    void Build() override;
};

class UIRandomDecay : public UIControllerRowsPanel {
public:
    UIRandomDecay(RandomDecay* processor, UIWorkspace* workspace);

private:
    void Build() override;
};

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
