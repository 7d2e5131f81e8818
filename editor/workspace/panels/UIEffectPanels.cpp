// The delay and harmonizer panels.

#include "editor/workspace/panels/UIEffectPanels.h"

#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/PanelChoices.h"
#include "engine/processors/effects/Delay.h"
#include "engine/processors/effects/Harmonizer.h"
#include "ui/controls/UIDurationEntry.h"
#include "ui/widgets/UIBackground.h"

namespace {
// The entry's ranges: up to a second in steps of 0.1 ms, or up to 16 quarter notes.
constexpr float kLongestDelay = 1.0f;
constexpr float kDelayStep = 0.0001f;
constexpr float kMostQuarterNotes = 16.0f;
constexpr float kQuarterNoteStep = 0.001f;
}  // namespace

UIDelay::UIDelay(Delay* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIDelay::Build() {
    auto* delay = static_cast<Delay*>(processor);
    entry = new UIDurationEntry(delay->delay.Get(), kDurationMilliseconds, 0, kLongestDelay,
                                kDelayStep, 0, kMostQuarterNotes, kQuarterNoteStep,
                                "Delay in milliseconds or quarter notes");
    entry->SetChangeHandler([this](float value) { SetDelay(value); });
    // A preset or a mutation may have brought another delay.
    refresh_.push_back([this] { entry->SetValue(static_cast<Delay*>(processor)->delay.Get()); });
    AddRowsColumn()->AddChild(MakeLabelledControl("Delay:", -1, entry));
}

void UIDelay::SetDelay(float value) {
    ModuleHandle::EditStep step = Module().Edit();
    auto* delay = Module().Module<Delay>();
    if (step && delay != nullptr) delay->SetDelay(value);
}

UIHarmonizer::UIHarmonizer(Harmonizer* processor, UIWorkspace* workspace)
    : UIControllerRowsPanel(processor, workspace) {
    Build();
}

void UIHarmonizer::Build() {
    GeneratedControl snap =
        MakeOptionSelector(Module(), static_cast<Harmonizer*>(processor)->grid, "Snap To:", -1);
    snapSelector = static_cast<UIUniversalControllerT<int32_t>*>(snap.element);
    refresh_.push_back(std::move(snap.refresh));
    AddRowsColumn()->AddChildren({MakeRow(0, -1), snapSelector});
}
