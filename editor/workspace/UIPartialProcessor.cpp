// The module panel base: its frame, its handle and its generated controls.

#include "editor/workspace/UIPartialProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/text/TextWidth.h"
#include "editor/workspace/GeneratedControls.h"
#include "editor/workspace/UIProcessorPlaceHolder.h"
#include "editor/workspace/UIWorkspace.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "engine/sound/Sound.h"
#include "ui/core/draw/ColorResolution.h"
#include "ui/widgets/UIBackground.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"

namespace {

// Layout rule: the minimum height becomes the rule's value.
constexpr uint16_t kMinimumHeightRule = 0x1000;
// Layout rule: the preferred height becomes the rule's value.
constexpr uint16_t kPreferredHeightRule = 0x0200;

// The label column of the settings' menus: the widest label with its colon, and a gap.
float SettingLabelWidth(const ProcessorLayout& layout) {
    float widest = 0;
    for (const SettingDescription& setting : layout.settings)
        if (HasSettingControl(setting))
            widest = std::max(widest, TextWidth(RowLabel(setting).String()));
    return widest > 0 ? widest + 10 : 0;
}

// The name column of the parameters' rows: the widest name with its colon, and a gap.
float ParameterLabelWidth(const PartialProcessor& processor, const ProcessorLayout& layout) {
    float widest = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(layout.parameters.size()); ++i) {
        const MIDIParameter* parameter = processor.Parameter(i);
        if (parameter != nullptr && !layout.parameters[i].storedOnly)
            widest = std::max(widest, TextWidth((parameter->name + ":").String()));
    }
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
    ModuleIconColor();
    SetGroupType(UI_VERTICAL);
    SetSpacing(0);
    const int32_t type = processor != nullptr ? processor->typeId : 0;
    if (type == kAdderType || type == kSplitterType) {
        BuildIconBox();
        return;
    }
    BuildHeader();
    // The box fills itself below its rows, so that it reads as one piece down to where its
    // lines leave it; the body has no fill of its own. "Synth Background" for every class,
    // as the placeholder has (themes give "Effect Background" colours meant for panels).
    fill_ = kSynthBackgroundToken;
    SetFlags(Flags() | UI_WILL_DRAW);
    body = new UIBackground(0, 1);
    body->SetGroupType(UI_VERTICAL);
    body->SetSpacing(2);
    AddChild(header);
    AddChild(body);
    // The design size is taken at the default width whatever the zoom the box is made at, so
    // that a box made while zoomed out is the box made at zoom 1 and zoomed out.
    referenceWidth =
        workspace != nullptr ? workspace->DefaultModuleWidth() : UIWorkspace::kDefaultModuleWidth;
    referenceHeight = std::floor(referenceWidth * 0.5f);
    if (processor != nullptr && *processor->description.String() != 0)
        SetHelpText(processor->description.String());
    // A new mode or shape may move other controls' ranges and values.
    module_.SetChangeNotice([this] { UpdateFromProcessor(); });
}

UIPartialProcessor::~UIPartialProcessor() {
    // Editors still open elsewhere (a pop-up) must not reach the module through us.
    module_.Detach();
    liveButton = nullptr;
}

void UIPartialProcessor::Render(PBufferWindow* buffer) {
    if (fill_ != 0) buffer->FillRect(Frame(), 0, ResolveColor(fill_));
}

void UIPartialProcessor::ComputeLimits() {
    UIElement::ComputeLimits();
    if (iconImage == nullptr && header != nullptr) {
        float minW = MinW();
        if (titleLabel != nullptr && body != nullptr) {
            // The title gives way in a box narrower than the header (its buttons keep their
            // sizes), so that the header does not hold the box wider than the workspace's
            // module width.
            const float before = header->MinW();
            titleOthers_ = before - titleLabel->PrefW();
            header->SetCurrentLimits(before - (titleLabel->PrefW() - titleLabel->LeastWidth()),
                                     header->MaxW(), header->MinH(), header->MaxH());
            minW -= std::max(before, body->MinW()) - std::max(header->MinW(), body->MinW());
        }
        SetCurrentLimits(minW, UI_UNBOUNDED, MinH(), UI_UNBOUNDED);
    }
}

bool UIPartialProcessor::LayoutChildren(float w, float h) {
    // Only a box too narrow for the whole title shortens it with "...".
    if (iconImage == nullptr && titleLabel != nullptr && header != nullptr)
        titleLabel->FitTo(w - titleOthers_);
    return UIElement::LayoutChildren(w, h);
}

float UIPartialProcessor::HeightAt(float width) {
    ComputeLimits();
    return HeightAtWithLimits(width);
}

float UIPartialProcessor::HeightAtWithLimits(float width) {
    const float before = std::max(PrefH(), MinH());
    // At its preferred width or wider no line of the panel stacks: when it was last laid out
    // that wide too, the height it asks for holds, and the layout that would show it is
    // saved (a workspace measures every box at every step of a zoom). Laid out narrower, its
    // lines still stand stacked and ask for their stacked height.
    if (iconImage != nullptr || !(width > 0)) return before;
    if (width >= PrefW() && Frame().Width() >= PrefW()) return before;
    Relayout(width, before);
    ComputeLimits();
    return std::max(PrefH(), MinH());
}

UIElement* UIPartialProcessor::Shown() {
    if (ownWindow && placeholder != nullptr) return placeholder;
    return this;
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

void UIPartialProcessor::SetLiveMode(bool on) {
    if (liveButton != nullptr) liveButton->SetStateQuiet(on ? 1 : 0);
}

UIElement* UIPartialProcessor::MakeParameterControl(int32_t index, float labelWidth) {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    // Null for a parameter the class has not made (it makes some only when needed).
    MIDIParameter* parameter = processor != nullptr ? processor->Parameter(index) : nullptr;
    if (layout == nullptr || parameter == nullptr || index < 0 ||
        index >= static_cast<int32_t>(layout->parameters.size()) ||
        layout->parameters[index].storedOnly)
        return nullptr;
    if (parameterLabelWidth_ < 0) parameterLabelWidth_ = ParameterLabelWidth(*processor, *layout);
    GeneratedControl control =
        ::MakeParameterControl(*parameter, labelWidth < 0 ? parameterLabelWidth_ : labelWidth);
    if (control.refresh) refreshers_.push_back(std::move(control.refresh));
    named_.push_back({layout->parameters[index].name, control.element});
    return control.element;
}

UIElement* UIPartialProcessor::MakeSettingControl(int32_t index, float labelWidth) {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    if (layout == nullptr || index < 0 || index >= static_cast<int32_t>(layout->settings.size()))
        return nullptr;
    if (settingLabelWidth_ < 0) settingLabelWidth_ = SettingLabelWidth(*layout);
    // A number row keeps its label's own width unless the caller lines it up.
    const SettingDescription& setting = layout->settings[index];
    const float column = IsSettingMenu(setting) ? settingLabelWidth_ : 0;
    GeneratedControl control =
        ::MakeSettingControl(module_, setting, labelWidth < 0 ? column : labelWidth);
    if (control.refresh) refreshers_.push_back(std::move(control.refresh));
    if (control.element != nullptr) named_.push_back({setting.name, control.element});
    return control.element;
}

float UIPartialProcessor::WidestParameterColumn() const {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    return layout != nullptr ? ParameterLabelWidth(*processor, *layout) : 0;
}

void UIPartialProcessor::NameControl(const char* rowName, UIElement* control) {
    if (control != nullptr) named_.push_back({rowName, control});
}

UIElement* UIPartialProcessor::ControlOf(const char* rowName) const {
    for (const NamedControl& named : named_)
        if (std::strcmp(named.row, rowName) == 0) return named.control;
    return nullptr;
}

UIElement* UIPartialProcessor::StackRowsAndEditor(UIElement* rows, UIElement* editor) {
    // The box is made as tall as its rows and this much editor; a taller box gives the
    // editor the rest.
    editor->AddLayoutRule(kMinimumHeightRule, kEditorMinHeight);
    editor->AddLayoutRule(kPreferredHeightRule, kEditorMinHeight);
    UIElement* stack = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 1, 0);
    stack->SetSpacing(0);
    stack->SetFlags(stack->Flags() | UI_CHECK_CHILDREN_FOR_EXCLUDING_FROM_LAYOUT);
    // The rows' size must not hold the box at its size: a box smaller than they are drops
    // them and gives the editor the room.
    stack->SetRuleMinWidth(1);
    stack->SetSizeSwitch(true, kSideBySideWidth, 3, stack, nullptr);
    stack->AddChildren({rows, editor});
    return stack;
}

UIElement* UIPartialProcessor::Place(UIElement* control) {
    if (control == nullptr) return nullptr;
    body->AddChild(control, insertAt_);
    if (insertAt_ >= 0) ++insertAt_;
    placed_.push_back(control);
    return control;
}

UIElement* UIPartialProcessor::AddParameterControl(int32_t index) {
    return Place(MakeParameterControl(index));
}

UIElement* UIPartialProcessor::AddSettingControl(int32_t index) {
    return Place(MakeSettingControl(index));
}

void UIPartialProcessor::ProcessorReplaced(PartialProcessor* replacement) {
    if (replacement == nullptr) return;
    // Their entries reach the processor that goes.
    ClosePopups();
    module_.Detach();
    processor = replacement;
    module_ = HandleFor(replacement);
    module_.SetChangeNotice([this] { UpdateFromProcessor(); });
    ShowMuted(replacement->muted.load() != 0);
    if (body == nullptr) return;
    // The controls bound the old processor's parameters: new ones take their places.
    refreshers_.clear();
    named_.clear();
    if (dressing_ != nullptr) {
        // The processor shown so far is gone already: its type is the one kept.
        placed_.clear();
        body->RemoveAllChildren(false, true);
        if (replacement->typeId == dressedType_) dressing_(*this);
        body->RequestLayout(0, PPoint());
        return;
    }
    const bool had = !placed_.empty();
    insertAt_ = had ? body->IndexOfChild(placed_.front()) : -1;
    for (UIElement* control : placed_) body->RemoveChild(control, false);
    placed_.clear();
    if (had) AddGeneratedControls();
    insertAt_ = -1;
    body->RequestLayout(0, PPoint());
}

void UIPartialProcessor::BuildWith(Dressing dressing) {
    if (dressing == nullptr || body == nullptr || processor == nullptr) return;
    dressing_ = dressing;
    dressedType_ = processor->typeId;
    dressing_(*this);
}

void UIPartialProcessor::AddRefresher(std::function<void()> refresh) {
    if (refresh) refreshers_.push_back(std::move(refresh));
}

void UIPartialProcessor::AddGeneratedControls() {
    const ProcessorLayout* layout = processor != nullptr ? processor->Layout() : nullptr;
    if (layout == nullptr) return;
    // The labels and the sliders keep the margins the panels of their own give their
    // columns on both sides (an icon box has no body).
    if (body != nullptr) body->SetMargins(10, 10, 10, 10);
    // Settings come first in the table's chunk, and a mode often decides what the
    // parameters below it mean.
    for (int32_t i = 0; i < static_cast<int32_t>(layout->settings.size()); ++i)
        AddSettingControl(i);
    for (int32_t i = 0; i < static_cast<int32_t>(layout->parameters.size()); ++i)
        AddParameterControl(i);
}
