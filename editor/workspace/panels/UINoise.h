#pragma once
// UINoise: the panel of the noise source (band-limited noise made of many partials): its
// centre, bandwidth and amplitude rows, the "Mode:" (harmonics or frequency) choice, the
// partial count with the frequency randomisation switch, the spectrum and the pitch-bend
// switch. Choosing a mode gives the centre and the bandwidth that mode's ranges and the
// processor's starting values (6 and 6 harmonics, 100 and 50 Hz).
//
// Threads: built, refreshed and edited on the window's threads with the window lock held;
// the partial count, which sizes what rendering reads, changes under the sound's lock.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Noise;
class UIUniversalController;
template <typename T>
class UIValueSelector;

class UINoise : public UIControllerRowsPanel {
public:
    UINoise(Noise* processor, UIWorkspace* workspace);

    void UpdateFromProcessor() override;
    // A mode the user chose: 0 (frequency) or 3 (harmonics) sets the ranges and the
    // starting values; another value is stored and nothing else changes.
    void SetMode(int32_t mode);
    Noise* Source() const;

    UIValueSelector<int32_t>* partialsControl = nullptr;
    UIUniversalController* randomizeControl = nullptr;
    UIUniversalController* spectrumControl = nullptr;
    UIUniversalController* pitchBendControl = nullptr;

private:
    void Build() override;
};
