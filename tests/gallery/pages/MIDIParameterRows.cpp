// The MIDI-parameter row in its states: without assignments (the base value in blue),
// assigned to the modulation wheel (the button lit) replacing the value (the current value
// in orange) or adding to it (the base value as blue strips along the edges), and disabled
// (faded). Each as a row alone, at its own width, and as a generated panel places it, its
// slider taking the width the name column leaves.

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerInfo.h"
#include "engine/control/MIDIInputState.h"
#include "engine/control/MIDIParameter.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr int32_t kFilterCC = 22;
constexpr uint8_t kModulationWheel = 1;
constexpr float kPanelWidth = 320;
constexpr float kNameColumn = 110;

enum class RowState { kFree, kReplaced, kAdded, kDisabled };

// The cutoff of a filter of its own, so that one row's assignment shows in no other.
MIDIParameter& Cutoff(RowState state) {
    MIDIParameter& cutoff = *GalleryModules::Shared().Add(kFilterCC)->Parameter(0);
    cutoff.SetValue(cutoff.min + (cutoff.max - cutoff.min) * 0.3f);
    if (state == RowState::kReplaced || state == RowState::kAdded) {
        // A first assignment replaces the value.
        cutoff.AddController(kModulationWheel, 0);
        if (state == RowState::kAdded) {
            cutoff.ControllerAt(0)->mode = MIDIControllerInfo::kAdd;
            cutoff.PublishControllers();
        }
    }
    return cutoff;
}

UIElement* Prepared(UIMIDIParameter* row, RowState state) {
    if (state == RowState::kDisabled) row->SetEnabled(false);
    return row;
}

void BuildMIDIParameterRowsPage(UIElement* root) {
    // The wheel three quarters up, so that an assigned row's current value differs from its
    // base value.
    GalleryModules::Shared().manager->GetMIDIInputState()->ProcessMessage(
        0xB0u | (kModulationWheel << 8) | (96u << 16), nullptr, nullptr);
    struct Case {
        const char* caption;
        RowState state;
    };
    const Case cases[] = {{"No assignment", RowState::kFree},
                          {"Assigned, replacing (button lit)", RowState::kReplaced},
                          {"Assigned, adding (button lit)", RowState::kAdded},
                          {"Disabled", RowState::kDisabled}};
    GalleryPlace(root, UIString::UIStringPlain("A row alone", true), 16, 16);
    GalleryPlace(root, UIString::UIStringPlain("In a generated panel 320 wide", true), 420, 16);
    float y = 48;
    for (const Case& c : cases) {
        GalleryPlace(root, UIString::UIStringPlain(c.caption, false), 16, y);
        GalleryPlace(root, Prepared(new UIMIDIParameter(Cutoff(c.state), -1), c.state), 16, y + 20);
        GalleryPlace(root, UIString::UIStringPlain(c.caption, false), 420, y);
        auto* row = static_cast<UIMIDIParameter*>(
            MakeParameterControl(Cutoff(c.state), kNameColumn).element);
        GalleryPlace(root, Prepared(row, c.state), 420, y + 20, kPanelWidth, 0);
        y += 64;
    }
}

const GalleryPageRegistration kMIDIParameterRows("midi-parameter-rows", 242,
                                                 BuildMIDIParameterRowsPage);

}  // namespace
