// The jitter and shimmer, duplicate, ring modulator and frequency modulation entries.

#include "editor/workspace/panels/UIModulationPanels.h"

#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/CurvePanelParts.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Irregulator.h"
#include "engine/processors/effects/RingModulator.h"
#include "engine/processors/sources/FrequencyModulator.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/widgets/UIBackground.h"

namespace {

struct RatioPreset {
    const char* label;
    float ratio;
};

constexpr RatioPreset kRatioPresets[] = {
    {"1/4", 0.25f}, {"1/3", 0.33333334f}, {"1/2", 0.5f}, {"2/3", 0.6666667f},
    {"3/4", 0.75f}, {"1", 1.0f},          {"3/2", 1.5f}, {"2", 2.0f},
    {"5/2", 2.5f},  {"3", 3.0f},          {"7/2", 3.5f}, {"4", 4.0f},
};

}  // namespace

void DressIrregulator(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    const float width = panel.WidestParameterColumn();
    for (int32_t i = 0; i < Irregulator::kParameterCount; ++i)
        column->AddChild(panel.MakeParameterControl(i, width));
    // The shape's generated menu, its label lined up with the rows' names, after a gap of its
    // own between the rows and the shape, which a taller box does not widen.
    column->AddChildren({FixedSpacer(1, 8),
                         MakeSettingSelector(panel, 0, width, kChoiceMenuField | kChoiceButtons)});
}

void DressDuplicatePartials(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    column->SetMargins(10, 10, 10, 0);
    // The multiplier's generated menu and the rows lined up at its label's width.
    const float width = RowLabelWidth(SettingLabel(panel.processor->Layout()->settings[0]));
    UIElement* multiplier = panel.MakeSettingControl(0, width);
    column->AddChildren(
        {multiplier, panel.MakeParameterControl(0, width), panel.MakeParameterControl(1, width)});
}

namespace {

// The user's choice of unit (RingModulator::kModeHertz or kModeHarmonics) gives the
// modulator that unit's range and starting value; another value changes nothing.
void SetRingUnit(UIPartialProcessor& panel, int32_t unit) {
    if (unit != RingModulator::kModeHertz && unit != RingModulator::kModeHarmonics) return;
    {
        // The render thread reads the range and the unit under the sound's lock.
        ModuleHandle::EditStep step = panel.Module().Edit();
        auto* ring = panel.Module().Module<RingModulator>();
        if (!step || ring == nullptr) return;
        ring->mode.store(unit);
        ring->UpdateParameterRange();
        ring->modulator.SetValue(unit == RingModulator::kModeHertz ? kRingStartHertz
                                                                   : kRingStartHarmonics);
    }
    const char* row = panel.processor->Layout()->parameters[0].name;
    if (auto* modulator = dynamic_cast<UIMIDIParameter*>(panel.ControlOf(row)))
        modulator->Refresh();
}

}  // namespace

void DressRingModulator(UIPartialProcessor& panel) {
    auto* ring = static_cast<RingModulator*>(panel.processor);
    {
        // The row is made for the range of the unit stored (a preset may have brought hertz).
        ModuleHandle::EditStep step = panel.Module().Edit();
        ring->UpdateParameterRange();
    }
    UIBackground* column = AddRowsColumn(panel);
    auto* unitSelector =
        new UIUniversalController(kChoiceOneOf, kChoiceTextButtons | kChoiceButtons);
    const SettingDescription& unit = ring->Layout()->settings[0];
    for (const SettingChoice& choice : unit.choices)
        unitSelector->AddItem(choice.label, choice.value);
    unitSelector->SetHelpText(unit.help);
    unitSelector->SetValue(ring->mode.load());
    UIPartialProcessor* owner = &panel;
    unitSelector->SetActionHandler([owner](UIUniversalControllerT<int32_t>* chosen, ui_action) {
        SetRingUnit(*owner, chosen->GetValue());
    });
    panel.AddRefresher([owner, unitSelector] {
        unitSelector->SetValue(static_cast<RingModulator*>(owner->processor)->mode.load());
    });
    panel.NameControl(unit.name, unitSelector);
    UIElement* line = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0.5f);
    // A box too narrow for the row and the unit beside it puts the unit under the row.
    line->StackWhenNarrow();
    line->AddChildren({panel.MakeParameterControl(0, 0), unitSelector});
    column->AddChild(line);
}

void DressFrequencyModulator(UIPartialProcessor& panel) {
    UIBackground* column = AddRowsColumn(panel);
    const float width = panel.WidestParameterColumn();
    auto* ratioPresets = new UIUniversalControllerT<float>(
        kChoiceOneOf, kChoiceTextButtons | kChoiceButtons | kChoiceMenuField);
    ratioPresets->SetSpacing(0);
    for (const RatioPreset& preset : kRatioPresets)
        ratioPresets->AddItem(preset.label, preset.ratio);
    ratioPresets->SetHelpText("Select from ratio presets");
    ratioPresets->SetValue(static_cast<FrequencyModulator*>(panel.processor)->ratio.GetValue());
    UIPartialProcessor* owner = &panel;
    panel.AddRefresher([owner, ratioPresets] {
        ratioPresets->SetValue(
            static_cast<FrequencyModulator*>(owner->processor)->ratio.GetValue());
    });
    ratioPresets->SetActionHandler([owner](UIUniversalControllerT<float>* chosen, ui_action) {
        SetFrequencyModulatorRatio(*owner, chosen->GetValue());
    });
    // The presets start under the ratio's slider, past its name column.
    UIElement* presets = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0.5f);
    presets->AddChildren({FixedSpacer(width), ratioPresets});
    // The sidebands' generated number field, at the rows' label width.
    column->AddChildren({panel.MakeParameterControl(0, width), presets,
                         panel.MakeParameterControl(1, width), panel.MakeSettingControl(0, width)});
}

void SetFrequencyModulatorRatio(UIPartialProcessor& panel, float ratio) {
    auto* modulator = panel.Module().Module<FrequencyModulator>();
    if (modulator == nullptr) return;
    modulator->ratio.SetValue(ratio);
    panel.UpdateFromProcessor();
}
