// The frequency-mode panels' shared pieces.

#include "editor/workspace/panels/FrequencyModeParts.h"

#include <algorithm>

#include "editor/curves/curve/UICurveEditor.h"
#include "engine/control/MIDIParameter.h"
#include "engine/model/SettingDescription.h"
#include "engine/processors/filters/ControllerFilters.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {
// Gives panels a mode selector, a mode change made in one edit step, a lookup of segment types and
// a read-only curve display. The selector writes nothing to a module itself: it passes the chosen
// value to its callback. StoreFrequencyMode is what changes a module's mode, together with the two
// parameters that depend on it.
constexpr float kPreviewHeight = 120;
}  // namespace

UIUniversalControllerT<int32_t>* CreateFrequencyModeChoice(const SettingDescription& setting,
                                                           int32_t mode,
                                                           std::function<void(int32_t)> choose) {
    auto* control = new UIUniversalControllerT<int32_t>(kChoiceOneOf, 6);
    // The mode is set before the handler is attached, so showing it does not call choose.
    control->SetValue(mode);
    control->SetHelpText(setting.help);
    control->SetActionHandler(
        [choose = std::move(choose)](UIUniversalControllerT<int32_t>* chosen, ui_action) {
            choose(chosen->GetValue());
        });
    for (const SettingChoice& choice : setting.choices)
        control->AddItem(choice.label, choice.value);
    return control;
}

int32_t PeakSegmentType(int32_t shape) {
    constexpr int32_t kTypes[4] = {6, 1, 4, 5};
    // The clamp keeps the index inside the four entries: shape 1 gives 1, -2 is held to 0 and
    // gives 6, 9 is held to 3 and gives 5.
    return kTypes[std::clamp(shape, 0, 3)];
}

bool StoreFrequencyMode(const ModuleHandle& module, std::atomic<int32_t>& field, int32_t mode,
                        const std::function<void()>& adapt, MIDIParameter& first,
                        MIDIParameter& second, FrequencyModeStart hertz,
                        FrequencyModeStart harmonics) {
    // The render thread reads the ranges and the mode under the sound's lock.
    ModuleHandle::EditStep step = module.Edit();
    if (!step) return false;
    field.store(mode);
    if (mode != kFilterModeHertz && mode != kFilterModeHarmonics) return true;
    // The ranges change first and the starting values are stored last, so whatever adapt does to
    // the old values is overwritten.
    adapt();
    const FrequencyModeStart start = mode == kFilterModeHertz ? hertz : harmonics;
    first.value.store(start.first);
    second.value.store(start.second);
    return true;
}

UICurveEditor* CreatePreviewEditor(MultiSegmentCurve* curve, const char* help) {
    auto* editor = new UICurveEditor(curve, 0, 2, 0, 2);
    editor->xKind = kAxisLinearHz;
    editor->handleRadius = 0;
    editor->centreLine = true;
    editor->flags = kCurveNotEditable;
    // As wide as the panel gives it; as high as a panel's editors are at least.
    editor->SetFixedHeight(kPreviewHeight);
    editor->SetHelpText(help);
    return editor;
}
