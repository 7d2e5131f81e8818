// "Controller Setup" as its pop-up shows it: the page of a MIDI controller (a curve of
// three points adding to Gain, its range beside and under the editor, the mode), of pitch
// bend replacing a filter's cutoff (0 to 16383 under the editor), and of an LFO automation
// (its name as a link, its own editor, the ranges, trigger and mode).

#include "base/chunks/PBufferWindow.h"
#include "base/threads/ScopedPLock.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "tests/gallery/pages/PreviewButton.h"
#include "ui/widgets/UIButton.h"

namespace {

constexpr int32_t kGain = 20;
constexpr int32_t kFilterCC = 22;

// The page under its caption, and beside the caption the assignment line's transfer
// button, whose picture the page draws.
void PlacePage(UIElement* root, const char* caption, MIDIParameter& parameter, uint32_t key,
               float x, float y) {
    GalleryCaption(root, caption, x, y);
    UIButton* preview = GalleryPlace(root, PreviewButton(), x + 300, y);
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    UIMIDIParameter::CreateTransferFunctionEditor(parameter, content, key, preview, nullptr);
    GalleryPlace(root, content, x, y + 24);
    DrawAssignmentPreview(parameter, key, preview, 0);
}

void BuildControllerSetupPage(UIElement* root) {
    RegisterWorkspaceColors();
    GalleryModules& modules = GalleryModules::Shared();

    MIDIParameter& gain = *modules.Add(kGain)->Parameter(0);
    gain.AddController(1, static_cast<uint32_t>(-1));
    MIDIControllerInfo* adding = gain.AddController(80, static_cast<uint32_t>(-1));
    const uint32_t addingKey = adding->key;
    {
        ScopedPLock hold(gain.Lock());
        MIDIControllerInfo* info = gain.FindController(addingKey);
        info->curve.InsertPoint(0.4f, 0.7f, 2.5f, kCurveSCurve, 0);
    }
    gain.PublishControllers();
    PlacePage(root, "MIDI controller adding to Gain", gain, addingKey, 16, 16);

    MIDIParameter& cutoff = *modules.Add(kFilterCC)->Parameter(0);
    const uint32_t bend = cutoff.AddController(kSourcePitchBend, static_cast<uint32_t>(-1))->key;
    PlacePage(root, "Pitch bend replacing a cutoff", cutoff, bend, 16, 380);

    MIDIParameter& level = *modules.Add(kGain)->Parameter(0);
    level.AddController(1, static_cast<uint32_t>(-1));
    const int32_t lfo =
        modules.manager->GetVirtualControllerRoster()->CreateVirtualController(1, nullptr);
    const uint32_t automation =
        level.AddController(kSourceAutomation, static_cast<uint32_t>(lfo))->key;
    PlacePage(root, "LFO automation adding to Gain", level, automation, 440, 16);
}

const GalleryPageRegistration kControllerSetup("controller-setup", 244, BuildControllerSetupPage);

}  // namespace
