// The module panel base: its frame, its handle and its generated controls.

#include "editor/workspace/UIPartialProcessor.h"

#include <algorithm>

#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/sound/Sound.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIString.h"

namespace {

constexpr uint32_t kSynthHeaderToken = 0x040000;
constexpr uint32_t kEffectHeaderToken = 0x050000;
constexpr uint32_t kSynthStripeToken = 0x090000;
constexpr uint32_t kEffectStripeToken = 0x0A0000;
constexpr uint32_t kTitleToken = 0xF30000;

// The label column of the settings' menus: the widest label and a gap.
float SettingLabelWidth(const ProcessorLayout& layout) {
    float widest = 0;
    for (const SettingDescription& setting : layout.settings)
        if (HasSettingControl(setting)) widest = std::max(widest, TextWidth(SettingLabel(setting)));
    return widest > 0 ? widest + 10 : 0;
}

ModuleHandle HandleFor(PartialProcessor* processor) {
    Sound* sound = processor != nullptr ? processor->GetSound() : nullptr;
    return ModuleHandle(processor, sound != nullptr ? &sound->Mutex() : nullptr);
}

}  // namespace

UIPartialProcessor::UIPartialProcessor(PartialProcessor* processor, UIWorkspace* workspace)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, 64000, 1, 64000, 0, 0),
      processor(processor),
      workspace(workspace),
      module_(HandleFor(processor)) {
    SetGroupType(UI_VERTICAL);
    SetSpacing(0);
    const bool synth = processor != nullptr && processor->processorClass == kProcessorSource;
    header = new UIBackground(synth ? kSynthHeaderToken : kEffectHeaderToken, 0);
    header->SetBottomLineColor(synth ? kSynthStripeToken : kEffectStripeToken);
    header->SetGroupType(UI_HORIZONTAL);
    header->SetSpacing(2);
    PFontEngine* fonts = PFontEngine::Instance();
    PFont* bold = fonts != nullptr ? fonts->SystemBoldFont() : nullptr;
    titleLabel = new UIString(GetTitle().String(), bold, kTitleToken, true);
    if (bold != nullptr) bold->Release();
    header->AddChild(titleLabel);
    header->AddChild(UIElement::UIElementLimits(0, 1, 64000, 1, 1, 1, 0));
    body = new UIBackground(0, 1);
    body->SetGroupType(UI_VERTICAL);
    body->SetSpacing(2);
    AddChild(header);
    AddChild(body);
    if (processor != nullptr && *processor->description.String() != 0)
        SetHelpText(processor->description.String());
    // A new mode or shape may move other controls' ranges and values.
    module_.SetChangeNotice([this] { UpdateFromProcessor(); });
}

UIPartialProcessor::~UIPartialProcessor() {
    // Editors still open elsewhere (a pop-up) must not reach the module through us.
    module_.Detach();
}

PString UIPartialProcessor::GetTitle() const {
    if (processor == nullptr) return PString();
    Sound* sound = processor->GetSound();
    return sound != nullptr ? sound->GetProcessorLabel(processor)
                            : PartialProcessor::GetTypeName(processor->typeId);
}

void UIPartialProcessor::UpdateTitle() {
    if (titleLabel != nullptr) titleLabel->SetText(GetTitle().String(), true);
}

void UIPartialProcessor::UpdateFromProcessor() {
    for (const auto& refresh : refreshers_) refresh();
}

void UIPartialProcessor::SetLiveMode(bool) {}

UIElement* UIPartialProcessor::MakeParameterControl(int32_t index) {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    // Null for a parameter the class has not made (it makes some only when needed).
    MIDIParameter* parameter = processor != nullptr ? processor->Parameter(index) : nullptr;
    if (layout == nullptr || parameter == nullptr || index < 0 ||
        index >= static_cast<int32_t>(layout->parameters.size()))
        return nullptr;
    GeneratedControl control = ::MakeParameterControl(*parameter, layout->parameters[index]);
    if (control.refresh) refreshers_.push_back(std::move(control.refresh));
    return control.element;
}

UIElement* UIPartialProcessor::MakeSettingControl(int32_t index) {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    if (layout == nullptr || index < 0 || index >= static_cast<int32_t>(layout->settings.size()))
        return nullptr;
    GeneratedControl control =
        ::MakeSettingControl(module_, layout->settings[index], SettingLabelWidth(*layout));
    if (control.refresh) refreshers_.push_back(std::move(control.refresh));
    return control.element;
}

UIElement* UIPartialProcessor::AddParameterControl(int32_t index) {
    UIElement* control = MakeParameterControl(index);
    if (control != nullptr) body->AddChild(control);
    return control;
}

UIElement* UIPartialProcessor::AddSettingControl(int32_t index) {
    UIElement* control = MakeSettingControl(index);
    if (control != nullptr) body->AddChild(control);
    return control;
}

void UIPartialProcessor::AddGeneratedControls() {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    if (layout == nullptr) return;
    // Settings come first in the table's chunk, and a mode often decides what the
    // parameters below it mean.
    for (int32_t i = 0; i < static_cast<int32_t>(layout->settings.size()); ++i)
        AddSettingControl(i);
    for (int32_t i = 0; i < static_cast<int32_t>(layout->parameters.size()); ++i)
        AddParameterControl(i);
}
