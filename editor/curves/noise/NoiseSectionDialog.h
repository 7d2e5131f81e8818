#pragma once
// The noise editor's section dialog: a pop-up in which the user types a noise section's
// start and end frequency and its peak amplitude, and picks its partial count. Each entry
// applies on Enter, the count at once; there is no OK or Cancel. The dialog keeps the
// section it was built for: when that section is gone (removed, or another breakpoint's
// set is edited now), the next entry closes the dialog instead of editing another one.

#include <cstdint>

#include "editor/curves/noise/NoiseSectionOperations.h"

class UIElement;

// Null when the edited set has no section at the index. The target's changed function is
// kept by the dialog's handlers, so it must stay safe to call while the dialog is open.
UIElement* GenerateNoiseSectionDialog(const NoiseSectionTarget& target, int32_t index);
