// The delay and harmonizer panels.

#include "editor/workspace/panels/UIEffectPanels.h"

#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "editor/workspace/panels/UILevelPanels.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/processors/effects/Delay.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/widgets/UIBackground.h"

namespace {
// The entry's ranges: up to a second in steps of 0.1 ms, or up to 16 quarter notes.
constexpr float kLongestDelay = 1.0f;
constexpr float kDelayStep = 0.0001f;
constexpr float kMostQuarterNotes = 16.0f;
constexpr float kQuarterNoteStep = 0.001f;

// A value of the entry's: seconds, or minus a number of quarter notes.
void SetDelay(const UIPartialProcessor& panel, float value) {
    ModuleHandle::EditStep step = panel.Module().Edit();
    auto* delay = panel.Module().Module<Delay>();
    if (step && delay != nullptr) delay->SetDelay(value);
}

}  // namespace

void DressDelay(UIPartialProcessor& panel) {
    auto* delay = static_cast<Delay*>(panel.processor);
    auto* entry = new UIDurationEntry(delay->delay.Get(), kDurationMilliseconds, 0, kLongestDelay,
                                      kDelayStep, 0, kMostQuarterNotes, kQuarterNoteStep,
                                      "Delay in milliseconds or quarter notes");
    UIPartialProcessor* owner = &panel;
    entry->SetChangeHandler([owner](float value) { SetDelay(*owner, value); });
    // A preset or a mutation may have brought another delay.
    panel.AddRefresher(
        [owner, entry] { entry->SetValue(static_cast<Delay*>(owner->processor)->delay.Get()); });
    AddRowsColumn(panel)->AddChild(MakeLabelledControl("Delay:", -1, entry));
}

void DressHarmonizer(UIPartialProcessor& panel) {
    // The grid's generated menu under the amount, its label with the colon a row shows.
    const PString snap = PString(SettingLabel(panel.processor->Layout()->settings[0])) + ":";
    AddRowsColumn(panel)->AddChildren(
        {panel.MakeParameterControl(0, 0),
         MakeSettingSelector(panel, 0, snap.String(), -1, kChoiceMenuField | kChoiceButtons)});
}
