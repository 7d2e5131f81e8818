// "Controller Setup" for an automation: its name (a link that renames it), its own
// editor, the assigned value range, its trigger when it runs with time, and whether the
// assignment replaces or adds to the parameter.
#include <memory>
#include <mutex>

#include "editor/curves/controllers/ControllerPanels.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/ControllerSetupParts.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/UIURLString.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr float kRenameWidth = 160;
constexpr uint32_t kRenameStyle = 0xC3;

const char* const kRangeHelp = "The connection between the automation and the parameter values.";
const char* const kTriggerHelp =
    "(Only when the controller depends on passing time)\nDecide if each MIDI note has its own "
    "controller or the sound uses a free running controller.";
const char* const kModeHelp =
    "Addition or replacement mode.\n• Addition (default): the automation value is added to the "
    "parameter value\n• Replacement: the data is replaced by the automation\n   In this case the "
    "previous controllers have no effect!";

// The controller's own name, as the rename starts from it: the name shown elsewhere adds
// the parameter a controller belongs to, which must not become part of its name.
PString OwnName(VirtualControllerRoster& roster, uint32_t id) {
    // FindInstance hands back a reference that has to be given up with Release, which happens
    // after the roster's mutex is let go. With no instance for the id, the roster's displayed name
    // is the fallback.
    VirtualControllerInstance* instance = roster.FindInstance(id);
    if (instance == nullptr) return roster.GetControllerName(id);
    PString name;
    {
        // Rename changes the name under the same mutex, so it is copied out under it here.
        std::lock_guard<std::mutex> lock(roster.Mutex());
        name = instance->name;
    }
    instance->Release();
    return name;
}

// The entered text becomes the controller's name ("(empty)" for none); false when no
// controller has the id.
bool Rename(VirtualControllerRoster& roster, uint32_t id, const char* text) {
    VirtualControllerInstance* instance = roster.FindInstance(id);
    if (instance == nullptr) return false;
    {
        std::lock_guard<std::mutex> lock(roster.Mutex());
        // Null and empty text both end as "(empty)", so an entry never leaves the name blank.
        instance->name = text != nullptr && text[0] != '\0' ? text : "(empty)";
    }
    instance->Release();
    return true;
}

// Opens a small entry in a modal layer at the link's frame. On enter the name goes to the
// controller, and from the roster to the link and the source menu; with the controller gone
// nothing is renamed, but the layer still closes.
void OpenRename(const SetupState& state, VirtualControllerRoster* roster, uint32_t id,
                UIURLString* link) {
    UIWindowBase* window = link->Window();
    if (window == nullptr) return;
    auto* entry = UITextControl::UITextControlNoLabel(kRenameWidth, kRenameStyle);
    entry->SetTextString(OwnName(*roster, id));
    // The link may be deleted while the layer is open, so the handler asks the watcher for it
    // instead of keeping the pointer.
    const UIElementWatcher linkWatcher(link);
    entry->SetEnterHandler([state, roster, id, linkWatcher, window](UITextControl* control) {
        if (Rename(*roster, id, control->Text())) {
            // Read back rather than taken from the entry: the displayed name can carry the
            // parameter's name too, and empty text has become "(empty)".
            const PString name = roster->GetControllerName(id);
            if (auto* shown = dynamic_cast<UIURLString*>(linkWatcher.Get())) {
                shown->SetText(name.String());
                // The new text may need another width.
                shown->RequestLayout(0, PPoint());
            }
            if (auto* menu = dynamic_cast<UIMenuField*>(state->sourceMenu.Get()))
                menu->SetCaption(name.String());
        }
        // Deletes the entry and this handler: nothing of either is touched afterwards.
        window->CloseTopLayer(true);
    });
    // A result of 0 means that no layer opened to take the entry, so it is deleted here.
    if (window->OpenStandardModalLayer(link->Frame(), 0, entry, "Rename automation",
                                       UIWindowBase::kModalNoButtons, 0, nullptr, true, false,
                                       false, false, -1, -1, nullptr, nullptr) == 0)
        delete entry;
}

// Three pieces in a row with no spacing, so that they read as one sentence with only the name
// clickable: for a controller "Wave" and a parameter "Cutoff", Effect of 'Wave' on 'Cutoff'.
UIElement* NameLine(const SetupState& state, VirtualControllerRoster* roster, uint32_t id) {
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    line->SetSpacing(0);
    auto* link = UIURLString::UIURLStringDefaultFont(roster->GetControllerName(id).String(), true);
    link->SetClickHandler(
        [state, roster, id](UIURLString* clicked) { OpenRename(state, roster, id, clicked); });
    line->AddChild(UIString::UIStringPlain("Effect of '", true));
    line->AddChild(link);
    line->AddChild(UIString::UIStringPlain(
        PString::Format("' on '%s'", state->parameter->name.String()).String(), true));
    return line;
}

// Free running, or one run per note from its press or its release. The engine plays the
// settings it was last handed, so a new trigger is handed on at once.
UIElement* TriggerSwitch(VirtualControllerRoster* roster, uint32_t id, float labelWidth) {
    // Null when the controller is gone; the caller then leaves the line out.
    VirtualControllerInstance* found = roster->FindInstance(id);
    if (found == nullptr) return nullptr;
    // The control keeps the controller alive while it shows it.
    std::shared_ptr<VirtualControllerInstance> instance(
        found, [](VirtualControllerInstance* i) { i->Release(); });
    auto* control = new UIUniversalController(kChoiceOneOf, 6);
    control->SetLabel("Trigger:")->SetLabelWidth(labelWidth);
    control->AddItem("Free Running", kTriggerFreeRunning)
        ->AddItem("Key Press", kTriggerKeyPress)
        ->AddItem("Key Release", kTriggerKeyRelease);
    {
        std::lock_guard<std::mutex> lock(roster->Mutex());
        control->SetValue(instance->trigger);
    }
    control->SetHelpText(kTriggerHelp);
    // The handler holds its own copy of the shared pointer, so the reference is released when the
    // last copy of the handler goes. PublishInstances runs after the inner block has let the mutex
    // go.
    control->SetActionHandler([roster, instance](UIUniversalControllerT<int32_t>* c, ui_action) {
        {
            std::lock_guard<std::mutex> lock(roster->Mutex());
            instance->trigger = c->GetValue();
        }
        roster->PublishInstances();
    });
    return control;
}

// Stores the selector in the shared state as well as in the page, so that code holding the state
// can reach both ends of the range.
UIElement* Range(const SetupState& state, bool maximum, const MIDIControllerInfo& info) {
    UIValueSelector<float>* selector =
        RangeSelector(state, maximum, info.mode, maximum ? info.max : info.min);
    selector->SetHelpText(kRangeHelp);
    (maximum ? state->maxSelector : state->minSelector) = selector;
    return LabelledControl(
        maximum ? "Maximum value corresponds to:" : "Minimum value corresponds to:", selector);
}

void BuildAutomationPage(UIElement* container, const SetupState& state,
                         VirtualControllerRoster* roster, const MIDIControllerInfo& info) {
    const uint32_t id = info.controllerId;
    container->AddChild(NameLine(state, roster, id));
    container->AddChild(GenerateControllerUI(*roster, id));
    container->AddChild(Range(state, true, info));
    container->AddChild(Range(state, false, info));
    // The extra X leaves a letter's width after the label; the trigger and mode switches get the
    // same width so that their controls line up.
    const float labelWidth = TextWidth("Trigger:X");
    // Two checks: the controller must run with time, and it must still be found when the switch is
    // built.
    if (roster->DependsOnPassingTime(id))
        if (UIElement* trigger = TriggerSwitch(roster, id, labelWidth))
            container->AddChild(trigger);
    container->AddChild(ModeSwitch(state, info.mode, kModeHelp, labelWidth));
}

}  // namespace

void UIMIDIParameter::CreateVirtualCCEditor(MIDIParameter& parameter, UIElement* container,
                                            uint32_t assignmentKey, UIButton* previewButton,
                                            UIMenuField* sourceMenu) {
    if (container == nullptr) return;
    // A container that is in no window is filled without a lock; one in a window that cannot be
    // locked is left as it is.
    UIWindowLockGuard guard(container->Window(), true);
    if (container->Window() != nullptr && !guard.Locked()) return;
    // Cleared before the assignment is looked up, so a page whose assignment or roster is gone
    // ends up empty.
    container->RemoveAllChildren(true, true);
    VirtualControllerRoster* roster = parameter.GetVirtualControllerRoster();
    MIDIControllerInfo info;
    if (roster != nullptr && ReadAssignment(parameter, assignmentKey, &info))
        BuildAutomationPage(container,
                            NewSetup(parameter, assignmentKey, true, previewButton, sourceMenu),
                            roster, info);
    container->RequestLayout(0, PPoint());
}
