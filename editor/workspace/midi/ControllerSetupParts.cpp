// The pieces both pages of "Controller Setup" are built from, and the mode switch.
#include "editor/workspace/midi/ControllerSetupParts.h"

#include <cmath>

#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/AssignmentAccess.h"
#include "editor/workspace/midi/AssignmentPreview.h"
#include "editor/workspace/midi/UITransferFunction.h"
#include "engine/control/MIDIParameter.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// Builds the controls of an assignment's setup page and keeps selectors, stored assignment, curve
// editor and preview in step. The handlers of the selectors and the mode switch hold the setup
// through a shared pointer, so it lives as long as one of them does. Moving a selector writes one
// end of the range through ChangeAssignment; switching the mode runs ChangeMode, which moves both
// selectors silently, writes everything in one change and then refreshes the curve editor and the
// picture. NewSetup leaves the control pointers null, and ChangeMode copes with those not set.
constexpr uint32_t kButtonBackgroundToken = 0xB00000;
constexpr int32_t kSelectorFlags = 1;
constexpr float kAlignedLabels = -2;

// The straight curve a mode starts with.
void ResetCurve(MultiSegmentCurve& curve, bool replace) {
    curve.points.SetCount(0);
    // When adding, x 0.5 gives 0.5, halfway between the minus and plus span that ChangeMode sets
    // as the range.
    curve.InsertPoint(0, replace ? 0.0f : 0.25f, 1, kCurvePower, 0);
    curve.InsertPoint(1, replace ? 1.0f : 0.75f, 1, kCurvePower, 0);
}

}  // namespace

SetupState NewSetup(MIDIParameter& parameter, uint32_t key, bool automation,
                    UIButton* previewButton, UIMenuField* sourceMenu) {
    auto state = std::make_shared<AssignmentSetup>();
    state->parameter = &parameter;
    state->key = key;
    state->automation = automation;
    state->previewButton.Reset(previewButton);
    state->sourceMenu.Reset(sourceMenu);
    return state;
}

void AssignmentSetup::RedrawPreview(uint32_t background) const {
    // A button that has gone gives null, and the cast passes null on, so one test covers both that
    // and an element of another type.
    if (auto* button = dynamic_cast<UIButton*>(previewButton.Get()))
        DrawAssignmentPreview(*parameter, key, button, background);
}

void AssignmentSetup::SelectorRange(bool maximum, int32_t mode, float* low, float* high) const {
    if (mode == MIDIControllerInfo::kReplace) {
        *low = parameter->min;
        *high = parameter->max;
    } else {
        // The absolute value keeps low at or below high even for a parameter whose max lies under
        // its min. A range of -60 to 12 gives -72 to 72.
        const float span = std::fabs(parameter->max - parameter->min);
        *low = -span;
        *high = span;
    }
    // For -60 to 12 dB in replace mode the maximum's selector ends at 0, while the minimum's still
    // reaches 12.
    if (automation && maximum && parameter->unit == "dB") *high = 0;
}

UIValueSelector<float>* RangeSelector(const SetupState& state, bool maximum, int32_t mode,
                                      float value) {
    auto* selector = new UIValueSelector<float>(kSelectorFlags);
    float low, high;
    state->SelectorRange(maximum, mode, &low, &high);
    const MIDIParameter& p = *state->parameter;
    selector->SetRange(low, high, p.step, p.coarseStep, p.format.String(), p.unit.String());
    // Never a pointer into the assignment list: the value is written through, by key.
    selector->Binding() = BindHandler({nullptr, [state, maximum](double v, int32_t) {
                                           // ChangeMode sets both selectors before it writes;
                                           // without this return each of those steps would store a
                                           // new end under the old mode.
                                           if (state->quiet) return;
                                           const auto f = static_cast<float>(v);
                                           ChangeAssignment(*state->parameter, state->key,
                                                            [maximum, f](MIDIControllerInfo& info) {
                                                                (maximum ? info.max : info.min) = f;
                                                            });
                                       }});
    // Comes after the range and the binding, so that the fitted value reaches the assignment: an
    // automation maximum of 6 dB is stored as 0.
    selector->SetValue(value);
    return selector;
}

UIElement* LabelledControl(const char* label, UIElement* control) {
    // The column's width is the widest label of the group's labelled controls: the pair of
    // range selectors stands flush.
    return new UILabelGroup(label, kAlignedLabels, control, 0, nullptr, kLabelColorToken);
}

UIUniversalController* ModeSwitch(const SetupState& state, int32_t mode, const char* help,
                                  float labelWidth) {
    auto* control = new UIUniversalController(kChoiceOneOf, 6);
    control->SetLabel("Mode:");
    if (labelWidth > 0) control->SetLabelWidth(labelWidth);
    control->AddItem("Replace", MIDIControllerInfo::kReplace)
        ->AddItem("Add", MIDIControllerInfo::kAdd);
    // Set before the handler, so that building the switch cannot run ChangeMode and reset the
    // range and curve.
    control->SetValue(mode);
    control->SetHelpText(help);
    control->SetActionHandler([state](UIUniversalControllerT<int32_t>* c, ui_action) {
        ChangeMode(*state, c->GetValue());
    });
    return control;
}

void ChangeMode(AssignmentSetup& state, int32_t mode) {
    const MIDIParameter& p = *state.parameter;
    const bool replace = mode == MIDIControllerInfo::kReplace;
    const float span = std::fabs(p.max - p.min);
    float newMax = replace ? p.max : span;
    float newMin = replace ? p.min : -span;
    // The selectors fit the values into their ranges; the assignment takes what they show.
    const auto fit = [&state, mode](UIValueSelector<float>* selector, bool maximum, float& value) {
        if (selector == nullptr) return;
        float low, high;
        state.SelectorRange(maximum, mode, &low, &high);
        // The ends go first: from replace on 0 to 10 to add, a minimum of -10 would otherwise be
        // cut to the old 0.
        selector->SetEnds(low, high);
        selector->SetValue(value);
        value = selector->GetValue();
    };
    state.quiet = true;
    fit(state.maxSelector, true, newMax);
    fit(state.minSelector, false, newMin);
    state.quiet = false;
    const bool curve = !state.automation;
    MultiSegmentCurve shown;
    const bool changed =
        ChangeAssignment(*state.parameter, state.key, [&](MIDIControllerInfo& info) {
            info.mode = static_cast<int8_t>(mode);
            info.max = newMax;
            info.min = newMin;
            if (!curve) return;
            ResetCurve(info.curve, replace);
            shown = info.curve;
        });
    // Without a change, shown may never have been filled, and the editor would be given a curve
    // with no points.
    if (!changed) return;
    // On an automation setup curveEditor has to stay null, since shown is filled only when curve
    // is true.
    if (state.curveEditor != nullptr) {
        state.curveEditor->SetMiddleLine(!replace);
        state.curveEditor->SetCurve(std::move(shown));
    }
    state.RedrawPreview(curve ? kButtonBackgroundToken : 0);
}
