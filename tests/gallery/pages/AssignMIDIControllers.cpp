// "Assign MIDI Controllers" as a row's button opens it: the initial value (disabled under
// a replacing assignment), MIDI lines (the modulation wheel replacing, a disabled one
// adding, pitch bend adding with an S-curve) and automation lines (an LFO and a sample and hold),
// then the ways to add one. A second page shows MIDI learning: the layer at the learn
// button over the pop-up.

#include <cstdint>

#include "base/threads/ScopedPLock.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kGain = 20;
constexpr uint32_t kNoController = static_cast<uint32_t>(-1);

void Press(UIButton* button) {
    if (button == nullptr) return;
    const PPoint at = button->Frame().Center();
    button->MouseDown(at, 1, 1, 0);
    button->MouseUp(at);
}

UIButton* FindButton(UIElement* element, const char* label) {
    if (auto* button = dynamic_cast<UIButton*>(element))
        if (PString(button->GetLabel()) == label) return button;
    for (UIElement* child : element->Children())
        if (UIButton* found = FindButton(child, label)) return found;
    return nullptr;
}

// Gain of a module of its own with the five assignments, its row on the page and its
// pop-up open.
UIElement* OpenAssignments(UIElement* root, const char* caption) {
    GalleryModules& modules = GalleryModules::Shared();
    MIDIParameter& gain = *modules.Add(kGain)->Parameter(0);
    VirtualControllerRoster* roster = modules.manager->GetVirtualControllerRoster();
    gain.AddController(1, kNoController);
    const uint32_t off = gain.AddController(74, kNoController)->key;
    const uint32_t bend = gain.AddController(kSourcePitchBend, kNoController)->key;
    {
        ScopedPLock hold(gain.Lock());
        gain.FindController(off)->disabled = 1;
        gain.FindController(bend)->curve.InsertPoint(0.5f, 0.2f, 2.5f, kCurveSCurve, 0);
    }
    gain.PublishControllers();
    for (int32_t type : {kVirtualControllerLFO, kVirtualControllerSampleAndHold}) {
        const int32_t id = roster->CreateVirtualController(type, nullptr);
        gain.AddController(kSourceAutomation, static_cast<uint32_t>(id));
    }

    GalleryCaption(root, caption, 16, 16);
    auto* row = GalleryPlace(root, new UIMIDIParameter(gain, -1), 16, 40, 260, 0);
    Press(row->AssignButton());
    UIWindowBase* window = root->Window();
    return window != nullptr ? window->GetLayer(window->TopLayerID(), nullptr, nullptr, nullptr)
                             : nullptr;
}

void BuildAssignmentsPage(UIElement* root) {
    RegisterWorkspaceColors();
    OpenAssignments(root,
                    "Gain: the wheel replacing, CC 74 off, pitch bend, an LFO, a sample and hold");
}

void BuildLearningPage(UIElement* root) {
    RegisterWorkspaceColors();
    UIElement* popUp = OpenAssignments(root, "Learning: the layer waits for a moved controller");
    if (popUp != nullptr) Press(FindButton(popUp, "Add MIDI CC By Learning"));
}

const GalleryPageRegistration kAssignments("assign-midi-controllers", 243, BuildAssignmentsPage);
const GalleryPageRegistration kLearning("midi-learning", 243, BuildLearningPage);

}  // namespace
