// The ADSR envelope's panel.

#include "editor/workspace/panels/UIADSREnvelope.h"

#include "editor/curves/envelopes/UIADSREnvelopeEditor.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/PanelToolRow.h"
#include "editor/workspace/midi/UIMIDIParameter.h"
#include "editor/workspace/panels/EditorRedrawThread.h"
#include "engine/processors/envelopes/ADSREnvelopeProcessor.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kPanelFillToken = 0x020000;
constexpr uint32_t kStatusColour = 0xFFFF8080;
// The rows top to bottom, by parameter index: the attack level sits with the attack.
constexpr int32_t kRowOrder[] = {0, 1, 7, 2, 3, 4, 5, 6};
constexpr int32_t kSustainLevel = 4;
// The reset switch is the table's one setting.
constexpr int32_t kResetSetting = 0;

}  // namespace

UIADSREnvelope::UIADSREnvelope(ADSREnvelopeProcessor* processor, UIWorkspace* workspace)
    : UIPartialProcessor(processor, workspace), envelope(processor) {
    Build();
    redraw_ = std::make_unique<EditorRedrawThread>(editor);
}

UIADSREnvelope::~UIADSREnvelope() {
    if (editor != nullptr) editor->SetPowerState(false, false);
    // The thread ends here, before the base deletes the editor.
    redraw_.reset();
}

void UIADSREnvelope::Build() {
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* font = fonts != nullptr ? fonts->SystemFont() : nullptr;

    auto* column = new UIBackground(kPanelFillToken, 0);
    column->SetGroupType(UI_VERTICAL);
    // Rows as close as the generated panels' keep the box low enough to open in a window
    // of twice its size with the editor under them.
    column->SetMargins(10, 6, 10, 6);
    column->SetSpacing(2);
    column->SetFlags(column->Flags() | UI_REMOVE_WHEN_SIZED_TO_SMALLER_THAN_MINIMUM);
    // The rows keep their own size and the editor takes the rest: a stretchable column
    // takes its share of the width by its size and leaves the editor a sliver. A box
    // narrower than that gives the rows less, down to what they need.
    column->LimitWidthToPreferred();
    column->FixHeightToPreferred();
    for (int32_t index : kRowOrder) {
        rows_[index] = static_cast<UIMIDIParameter*>(MakeParameterControl(index));
        if (rows_[index] == nullptr) continue;
        column->AddChild(rows_[index]);
        // The attack level scales the envelope for a note, not the drawn shape.
        if (index != 7) rows_[index]->SetChangeHandler([this](UIMIDIParameter*) { RowChanged(); });
    }

    // The switch is its table row's generated check box, written in an edit step and
    // refreshed with the rows.
    resetControl =
        dynamic_cast<UIUniversalControllerT<int32_t>*>(MakeSettingControl(kResetSetting));
    if (resetControl != nullptr) resetControl->FixSizeToPreferred();

    status = new UIString("", font, kStatusColour, false);
    status->SetFixedWidth(TextWidth("Release Inactive..."));
    // Centred on the line, as the switch's label is: a line's children keep to its top.
    status->SetLimits(-1, -1, -1, -1, status->Weight(), 0.5f);
    lastSustain_ = -1;
    // The switch and the status share a line: the box stays low enough to open in a window
    // of twice its size. A box too narrow for both puts the status under the switch.
    UIElement* resetLine = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0.5f);
    resetLine->StackWhenNarrow();
    if (resetControl != nullptr) resetLine->AddChildren({resetControl, FixedSpacer(10)});
    resetLine->AddChild(status);
    column->AddChildren({resetLine, UIElement::UIElementLimits(0, 1, 1, 1, 64000, 0, 0)});
    if (font != nullptr) font->Release();

    editor = new UIADSREnvelopeEditor(envelope);
    editor->SetLimits(20, 64000, 20, 64000, 1, 0);
    editor->onEditingMode = [this](UIADSREnvelopeEditor::EditingMode mode) { EditorChanged(mode); };

    body->SetSpacing(0);
    body->SetFlags(body->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    body->AddChild(StackRowsAndEditor(column, editor));
    UpdateStatus();
}

UIMIDIParameter* UIADSREnvelope::Row(int32_t parameterIndex) const {
    return parameterIndex >= 0 && parameterIndex < 8 ? rows_[parameterIndex] : nullptr;
}

void UIADSREnvelope::EditorChanged(int32_t mode) {
    auto refresh = [this](int32_t index) {
        if (rows_[index] != nullptr) rows_[index]->Refresh();
    };
    switch (mode) {
        case UIADSREnvelopeEditor::kAttackPoint:
            refresh(0);
            break;
        case UIADSREnvelopeEditor::kAttackCurvature:
            refresh(1);
            break;
        case UIADSREnvelopeEditor::kDecayPoint:
            refresh(2);
            refresh(kSustainLevel);
            UpdateStatus();
            break;
        case UIADSREnvelopeEditor::kDecayCurvature:
            refresh(3);
            break;
        case UIADSREnvelopeEditor::kReleasePoint:
            refresh(5);
            refresh(kSustainLevel);
            UpdateStatus();
            break;
        case UIADSREnvelopeEditor::kReleaseCurvature:
            refresh(6);
            break;
        default:
            break;
    }
}

void UIADSREnvelope::RowChanged() {
    if (redraw_ != nullptr) redraw_->Request();
    UpdateStatus();
}

void UIADSREnvelope::UpdateStatus() {
    const float sustain = envelope->sustainLevel.GetValue();
    if (sustain == lastSustain_) return;
    // At exactly 0 the decay still falls to silence: the text stays as it was.
    if (sustain == 1.0f)
        status->SetText("Decay Inactive", false);
    else if (sustain != 0.0f)
        status->SetText("", false);
    lastSustain_ = sustain;
}

void UIADSREnvelope::UpdateFromProcessor() {
    UIPartialProcessor::UpdateFromProcessor();
    if (redraw_ != nullptr) redraw_->Request();
    UpdateStatus();
}

void UIADSREnvelope::SetLiveMode(bool on) {
    editor->SetPowerState(on, true);
    UIPartialProcessor::SetLiveMode(on);
}

void UIADSREnvelope::ProcessorReplaced(PartialProcessor* replacement) {
    auto* replaced = dynamic_cast<ADSREnvelopeProcessor*>(replacement);
    if (replaced == nullptr) return;
    // The thread lets go of the old editor before it goes.
    redraw_->SetEditor(nullptr);
    UIPartialProcessor::ProcessorReplaced(replacement);
    envelope = replaced;
    body->RemoveAllChildren(false, true);
    Build();
    redraw_->SetEditor(editor);
}
