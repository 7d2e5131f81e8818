// The timeline parameter's control block.

#include "editor/workspace/midi/TimeModeMenu.h"

#include <cstddef>

#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "ui/controls/UIURLString.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kHintColour = 0xFF7CC8FF;
// A new Passing Time runs over the roster's default span.
constexpr float kPassingTimeSeconds = 4.0f;

UIString* Text(const char* text, uint32_t colour = kHintColour) {
    return new UIString(text, nullptr, colour, false);
}

// Passing Time as the parameter's automation, when the processor's sound has a roster.
void AssignPassingTime(PartialProcessor* processor, MIDIParameter* parameter) {
    if (processor == nullptr) return;
    parameter->AddPassingTimeController(kPassingTimeSeconds,
                                        processor->GetVirtualControllerRoster());
}

// Whether the processor's table says that only MIDI controllers drive the parameter; false
// for a parameter the processor does not list.
bool DrivenByControllersOnly(const PartialProcessor* processor, const MIDIParameter* parameter) {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    if (layout == nullptr) return false;
    for (size_t i = 0; i < layout->parameters.size(); ++i)
        if (processor->Parameter(static_cast<int32_t>(i)) == parameter)
            return layout->parameters[i].controllersOnly;
    return false;
}

}  // namespace

UIElement* CreateTimeModeMenuGeneric(PartialProcessor* processor, EditingTarget target,
                                     MIDIParameter* parameter) {
    if (target == kTargetNotEditable) return Text("not possible to edit", kLabelColorToken);
    if (parameter == nullptr)
        return Text("Internal error, non-existent midi parameter!", kLabelColorToken);
    UIElement* block = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    auto* row = new UIMIDIParameter(*parameter, -1);
    UIElement* hints = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    hints->SetSpacing(0);
    block->AddChild(row);
    block->AddChild(hints);
    const bool assigned = parameter->HasControllers();
    if (DrivenByControllersOnly(processor, parameter)) {
        hints->AddChild(Text("['info']  [d1]The timeline can be controlled by MIDI CCs only."));
        if (!assigned)
            hints->AddChild(Text("        Click on the  ['slid']  button to assign a controller."));
        return block;
    }
    hints->AddChild(
        Text("['info']  [d1]The timeline can be controlled by MIDI CC's or automation."));
    if (assigned) return block;
    hints->AddChild(
        Text("        By default it consists of a single frame without any CC assigned."));
    UIElement* offer = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    offer->AddChild(Text("        Click"));
    offer->AddChild(UIURLString::UIURLStringWithHandler(
        "[b]here[/b]",
        [processor, parameter, row, hints](UIURLString*) {
            AssignPassingTime(processor, parameter);
            row->AssignButton()->SetStateQuiet(1);
            // The three lines below the first go: the timeline is driven now. The link
            // is among them and runs this handler, so they are hidden and left out of the
            // layout rather than freed under it; the block frees them with itself.
            for (int i = 1; i < hints->CountChildren(); ++i) {
                UIElement* line = hints->ChildAt(i);
                line->SetFlags(line->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
                line->Hide();
            }
            hints->RequestLayout(0, PPoint());
        },
        false));
    offer->AddChild(Text("to assign 'Passing Time' to the timeline."));
    hints->AddChild(offer);
    hints->AddChild(Text("        Or click on the  ['slid']  button to assign a controller."));
    return block;
}
