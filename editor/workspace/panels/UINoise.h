#pragma once
// UINoise: the panel of the noise source (band-limited noise made of many partials): the
// mode (harmonics or frequency) choice, its centre, bandwidth and amplitude rows, the
// partial count with the frequency randomisation switch under it, the spectrum and the
// pitch-bend switch, each the generated control of its table row, found by the row's
// name. The mode's choice is its own: choosing a mode gives the centre and the bandwidth
// that mode's ranges and the processor's starting values (6 and 6 harmonics, 100 and
// 50 Hz).
//
// Threads: built, refreshed and edited on the window's threads with the window lock held;
// every setting changes in an edit step (the partial count sizes what rendering reads).

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Noise;

class UINoise : public UIControllerRowsPanel {
public:
    UINoise(Noise* processor, UIWorkspace* workspace);

    // The ranges of the mode the module has, then every control re-reads its value.
    void UpdateFromProcessor() override;
    // A mode the user chose: 0 (frequency) or 3 (harmonics) sets the ranges and the
    // starting values; another value is stored and nothing else changes.
    void SetMode(int32_t mode);
    Noise* Source() const;

private:
    void Build() override;
};
