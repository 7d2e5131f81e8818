#pragma once
// Learning as the user starts it: "Add MIDI CC By Learning" pressed in a row's assignments
// (UIMIDIParameter::CreateAssignMIDIControllersDialog filled the container). The caller
// holds the window lock. False when the container has no such button.

#include <string>

#include "tests/support/ui/ElementsOfType.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButton.h"

inline bool PressLearnButton(UIElement* content) {
    UIButton* learn = nullptr;
    for (UIButton* b : ElementsOfType<UIButton>(content))
        if (std::string(b->GetLabel()) == "Add MIDI CC By Learning") learn = b;
    if (learn == nullptr) return false;
    learn->MouseDown(learn->Frame().Center(), 1, 1, 0);
    learn->MouseUp(learn->Frame().Center());
    return true;
}
