// "Controller Setup" for a MIDI source: the transfer curve between the controller's range
// (under the editor) and the assigned value range (its maximum at the editor's top, its
// minimum at the bottom), and whether the assignment replaces or adds to the parameter.
#include <cmath>

#include "editor/context/EditorSettings.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/ControllerSetupParts.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "engine/control/MIDIControllerNames.h"
#include "engine/control/MIDIControllerSources.h"
#include "engine/control/MIDIParameter.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr float kEditorSize = 160;

const char* const kModeHelp =
    "Addition or replacement mode.\n• Addition (default): the MIDI CC value is added to the "
    "parameter value\n• Replacement: the data is replaced by the MIDI CC\n   In this case the "
    "previous controllers have no effect!";

// An empty element used only for its size limits; UI_UNBOUNDED as a maximum lets it take up the
// spare room in that direction.
UIElement* Spacer(float minW, float maxW, float minH, float maxH) {
    return new UIElement(PRect(0, 0, 1, 1), nullptr, 0, minW, maxW, minH, maxH, 0, 0);
}

UIString* RangeEnd(int32_t value) {
    return new UIString(PString::Format("%d", value).String(), nullptr, kLabelColorToken, true);
}

// Builds the curve editor and ties it to the shared state. Its readout and range callbacks read
// the two selectors each time they are called, so they follow a changed Min or Max without a
// rebuild; both selectors must be in the state before either callback runs.
UITransferFunction* CurveEditor(const SetupState& state, const MIDIControllerInfo& info, int32_t lo,
                                int32_t hi) {
    // The editor works on its own copy of the curve; changes reach the assignment through the
    // handler below.
    auto* editor = new UITransferFunction(MultiSegmentCurve(info.curve));
    editor->SetFixedWidth(kEditorSize);
    editor->SetFixedHeight(kEditorSize);
    editor->SetMiddleLine(info.mode != MIDIControllerInfo::kReplace);
    state->curveEditor = editor;
    editor->changeHandler = [state](UITransferFunction* e) {
        // The whole curve is copied back under the parameter's lock; the preview is redrawn only
        // after that lock is let go.
        ChangeAssignment(*state->parameter, state->key,
                         [e](MIDIControllerInfo& a) { a.curve = *e->Curve(); });
        state->RedrawPreview(kButtonBackgroundToken);
    };
    // The parameter's format and unit as they were when the page was built.
    editor->valueFormatter = [state, editor, lo, hi, format = state->parameter->format,
                              unit = state->parameter->unit](float x, PString& text) {
        // An x of 0 is the low end of the controller's range and 1 the high end. With a range of 0
        // to 127, x = 0.5 gives floor(63.5 + 0.5) = 64; with Min 20, Max 80 and a curve height y
        // of 0.25 the value is 60 * 0.25 + 20 = 35.
        const float y = editor->Curve()->GetValue(x);
        const float c = std::floor(static_cast<float>(hi - lo) * x + static_cast<float>(lo) + 0.5f);
        const float max = state->maxSelector->GetValue();
        const float min = state->minSelector->GetValue();
        text = PString::Format("%.0f ▸ ", c);
        text.Append(format.FormatValue((max - min) * y + min, 0).String());
        text.Append(" ");
        text.Append(unit.String());
    };
    // Gives the editor the ends of both axes: the controller's fixed range and the value range as
    // the selectors stand now.
    editor->rangeProvider = [state, lo, hi](float& ccMin, float& ccMax, float& valueMin,
                                            float& valueMax) {
        ccMin = static_cast<float>(lo);
        ccMax = static_cast<float>(hi);
        valueMin = state->minSelector->GetValue();
        valueMax = state->maxSelector->GetValue();
    };
    return editor;
}

// Builds the page from a copy of the assignment read earlier. The selectors are made before the
// editor because the editor's callbacks use them.
void BuildMIDIPage(UIElement* container, const SetupState& state, const MIDIControllerInfo& info) {
    const MIDIParameter& parameter = *state->parameter;
    int32_t lo = 0, hi = 127;
    // 0 to 127 stands unless the call sets another range.
    GetMIDIControllerRange(info.source, &lo, &hi);
    UIElement* title = UIString::UIStringPlain(
        PString::Format("Effect of '%s' on '%s'", GetMIDIControllerName(info.source),
                        parameter.name.String())
            .String(),
        true);
    state->maxSelector = RangeSelector(state, true, info.mode, info.max);
    state->minSelector = RangeSelector(state, false, info.mode, info.min);
    UITransferFunction* editor = CurveEditor(state, info, lo, hi);

    // Max beside the editor's top, Min beside its bottom.
    UIElement* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->AddChild(LabelledControl("Max:", state->maxSelector));
    // Takes the spare height, which pushes Max to the top and Min to the bottom.
    column->AddChild(Spacer(1, 1, 1, UI_UNBOUNDED));
    column->AddChild(LabelledControl("Min:", state->minSelector));
    UIElement* curveRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    curveRow->AddChild(column);
    curveRow->AddChild(editor);

    // The controller's range under the editor's left and right edges: the column keeps
    // its width, which the range line leaves free.
    column->ComputeLimits();
    // The width is read after ComputeLimits so that it counts the labels and selectors just added.
    // With a width of 90 the indent is 90 wide too, and the scale starts where the editor does.
    const float columnWidth = column->PrefW();
    column->SetFixedWidth(columnWidth);
    UIElement* indent = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    indent->SetFixedWidth(columnWidth);
    UIElement* scale = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    scale->SetFixedWidth(kEditorSize);
    scale->AddChild(RangeEnd(lo));
    // Pushes the two numbers apart to the editor's edges.
    scale->AddChild(Spacer(1, UI_UNBOUNDED, 1, 1));
    scale->AddChild(RangeEnd(hi));
    UIElement* scaleRow = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    scaleRow->AddChild(indent);
    scaleRow->AddChild(scale);

    container->AddChild(title);
    container->AddChild(curveRow);
    container->AddChild(scaleRow);
    // A parameter of no processor (one of the settings) has nothing to add to.
    if (parameter.owner != nullptr)
        container->AddChild(ModeSwitch(state, info.mode, kModeHelp, -1));
}

}  // namespace

void UIMIDIParameter::CreateTransferFunctionEditor(MIDIParameter& parameter, UIElement* container,
                                                   uint32_t assignmentKey, UIButton* previewButton,
                                                   UIMenuField* sourceMenu) {
    if (container == nullptr) return;
    MIDIControllerInfo info;
    const bool found = ReadAssignment(parameter, assignmentKey, &info);
    // Handed over before the lock and the clearing below, because the automation page does both
    // itself.
    if (found && info.source == kSourceAutomation) {
        CreateVirtualCCEditor(parameter, container, assignmentKey, previewButton, sourceMenu);
        return;
    }
    UIWindowLockGuard guard(container->Window(), true);
    if (container->Window() != nullptr && !guard.Locked()) return;
    // The old page goes even when the assignment is gone or may not be edited here; the container
    // then stays empty.
    container->RemoveAllChildren(true, true);
    // The settings' attack level is also edited, outside any sound.
    if (found && (parameter.GetVirtualControllerRoster() != nullptr ||
                  parameter.name == EditorSettings::AttackLevelName())) {
        BuildMIDIPage(container,
                      NewSetup(parameter, assignmentKey, false, previewButton, sourceMenu), info);
    }
    container->RequestLayout(0, PPoint());
}

// Opens the setup page in a layer to the right of the transfer button. The same button serves as
// the preview for the page, as the opener of the layer and as the argument of closed. Nothing
// opens without a button in a window.
void UIMIDIParameter::OpenControllerSetup(MIDIParameter& parameter, uint32_t assignmentKey,
                                          UIButton* transferButton, UIMenuField* sourceMenu,
                                          std::function<void(UIButton* transferButton)> closed) {
    UIWindowBase* window = transferButton != nullptr ? transferButton->Window() : nullptr;
    if (window == nullptr) return;
    UIElement* content = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    // The new group has not been put in a window yet, so it is filled without a window lock.
    CreateTransferFunctionEditor(parameter, content, assignmentKey, transferButton, sourceMenu);
    // A layer still open from this button is closed before the new one opens.
    window->CloseLayersOpenedWithin(transferButton);
    layer_id layer = 0;
    {
        // The layer is the transfer button's: a rebuild that deletes the button closes it.
        const UILayerOpener opener(transferButton);
        layer = window->OpenStandardModalLayer(transferButton->Frame(), UI_SIDE_RIGHT, content,
                                               "Controller Setup", UIWindowBase::kModalNoButtons, 0,
                                               nullptr, true, true, false, false, -1, -1, nullptr,
                                               nullptr);
    }
    if (layer == 0 || !closed) return;
    // The button may be deleted while the layer is open; closed then gets null and must allow for
    // it.
    const UIElementWatcher transferWatcher(transferButton);
    window->SetLayerCloseHandler(layer, [window, closed, transferWatcher](layer_id) {
        // The callback runs even if the lock is not obtained; only a lock taken here is undone.
        const bool locked = window->LockWindow();
        closed(static_cast<UIButton*>(transferWatcher.Get()));
        if (locked) window->UnlockWindow();
    });
}
