#pragma once
// The panels of two effects that reshape the spectrum by one formula per partial: UIPWM
// (the pulse-width weighting, its type and duty cycle) and UIInharmonicity (the stretch
// amount, or the piano's own for the note played). Each is a column of parameter rows; PWM
// adds its type choice and Inharmonicity the check box that hands the amount to the piano
// model, which disables the amount's row. The pitch bend is its table alone.
//
// Threads: built, refreshed and edited on the window's threads with the window lock held.

#include <cstdint>

#include "editor/workspace/panels/UILevelPanels.h"

class Inharmonicity;
class PWM;
class UIUniversalController;

class UIPWM : public UIControllerRowsPanel {
public:
    UIPWM(PWM* processor, UIWorkspace* workspace);

    UIUniversalController* typeSelector = nullptr;

private:
    void Build() override;
};

class UIInharmonicity : public UIControllerRowsPanel {
public:
    UIInharmonicity(Inharmonicity* processor, UIWorkspace* workspace);

    // The row follows the flag as well.
    void UpdateFromProcessor() override;

    UIUniversalController* pianoBox = nullptr;

private:
    void Build() override;
    void ShowPianoMode();
};
