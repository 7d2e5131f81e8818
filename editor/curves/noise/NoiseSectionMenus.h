#pragma once
// The noise editor's context menus: one over a section (edit it, remove the selected
// sections, convert them to sinc, rectangle, pink or brown) and one over empty space
// (remove the selected sections). Entries are link rows in a vertical group; each runs its
// operation and then closes the menu.

#include <cstdint>
#include <functional>

#include "editor/curves/noise/NoiseSectionOperations.h"

class UIElement;

// The menu of section `index` (which the editor has selected by then). Its first entry
// closes the menu and runs editSection, with which the editor opens the section dialog.
UIElement* BuildNoiseSectionMenu(const NoiseSectionTarget& target, int32_t index,
                                 std::function<void()> editSection);
UIElement* BuildEmptySpaceNoiseMenu(const NoiseSectionTarget& target);
