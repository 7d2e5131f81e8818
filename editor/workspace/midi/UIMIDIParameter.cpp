// The MIDI-parameter row, the icon toggle button and the opening of the row's assignments.

#include "editor/workspace/midi/UIMIDIParameter.h"

#include <algorithm>
#include <limits>

#include "base/chunks/FourCC.h"
#include "editor/context/MIDILearnListener.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "editor/workspace/WorkspaceTheme.h"
#include "editor/workspace/midi/UIMIDISlider.h"
#include "engine/control/MIDIParameter.h"
#include "engine/control/MIDIParameterRoster.h"
#include "engine/sound/SoundManager.h"
#include "ui/core/window/UILayerStack.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kSliderIcon = FourCC("slid");
// The icon's own size.
constexpr int32_t kDefaultIconSize = 0;

// A shortened name keeps this much room before the button.
constexpr float kShortNameGap = 4;

// The button keeps its state on a click: only the parameter's assignments set it.
constexpr uint64_t kAssignButtonFlags = kButtonToggle | kButtonKeepState;

void FixOrtho(UIElement* element, float ortho) {
    element->SetLimits(element->MinW(), element->MaxW(), element->MinH(), element->MaxH(),
                       element->Weight(), ortho);
}

}  // namespace

UIButton* CreateIconToggleButton(uint32_t icon, uint32_t offColour, const char* help) {
    return CreateIconButton(icon, icon, false, help, kDefaultIconSize, offColour,
                            kSelectionActiveToken);
}

UIMIDIParameter::UIMIDIParameter(MIDIParameter& parameter, float labelWidth)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 0, 64000, 0, 64000, 0, 0),
      parameter_(&parameter),
      learnState_(std::make_shared<LearnState>()) {
    SetGroupType(UI_HORIZONTAL);
    label_ = new UILabelGroup((parameter.name + ":").String(), labelWidth, nullptr, 0, nullptr,
                              kLabelColorToken);
    if (labelWidth > 0)
        label_->SetFixedWidth(labelWidth - Spacing());
    else
        label_->FixSizeToPreferred();

    assignButton_ = CreateIconToggleButton(kSliderIcon, ModuleIconColor(), nullptr);
    assignButton_->SetButtonFlags(kAssignButtonFlags);
    FixOrtho(assignButton_, 0);
    ShowAssignments();
    assignButton_->SetClickHandler([this](UIButton* button) { OpenAssignments(button); });

    slider_ = new UIMIDISlider(parameter, false);
    slider_->SetFlags(slider_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
    slider_->SetChangeHandler([this](UIMIDISlider*) {
        if (changeHandler_) changeHandler_(this);
    });

    AddChild(label_);
    AddChild(assignButton_);
    AddChild(slider_);

    SoundManager* manager = parameter.GetSoundManager();
    roster_ = manager != nullptr ? manager->GetParameterRoster() : nullptr;
    if (roster_ != nullptr) {
        // On the roster's worker: the slider only marks its value stale and asks for a redraw.
        UIMIDISlider* slider = slider_;
        roster_->Subscribe(this, ~0u, [slider](Publisher*, uint32_t, void*, int32_t) {
            slider->InvalidateCurrentValue();
        });
    }
    // A column of rows keeps each at one line; the panel's spare height goes elsewhere.
    FixHeightToMinimum();
    if (roster_ != nullptr) roster_->AddParameterRow(this);
}

UIMIDIParameter::~UIMIDIParameter() {
    // A row that goes while it learns (its window closing under the learning layer): no
    // hook call reaches it once the hook is off, and the job waiting for the result ends.
    if (StopLearning()) learnState_->Release();
    // Before the children go: no notice or timer reaches the slider after these return.
    if (roster_ != nullptr) {
        roster_->Unsubscribe(this);
        roster_->RemoveParameterRow(this);
    }
}

void UIMIDIParameter::ComputeLimits() {
    UIElement::ComputeLimits();
    // The name column gives way down to the shortest name, so that a row narrower than
    // its parts is laid out within its width rather than pushing the slider out of it.
    nameColumn_ = label_->PrefW();
    leastNameColumn_ = std::min(nameColumn_, label_->LeastLabelWidth() + kShortNameGap);
    SetCurrentLimits(MinW() - (nameColumn_ - leastNameColumn_), MaxW(), MinH(), MaxH());
}

bool UIMIDIParameter::LayoutChildren(float w, float h) {
    // Only a row too narrow for its whole name column shortens the name with "...": a row
    // with the room keeps its name and column as they are.
    float room = w;
    for (UIElement* child : Children())
        if (child != label_ && IsLayoutChild(child)) room -= child->MinW() + Spacing();
    float column = nameColumn_;
    if (room < nameColumn_) {
        column = std::max(room, leastNameColumn_);
        label_->FitLabelTo(column - kShortNameGap);
    } else {
        label_->FitLabelTo(std::numeric_limits<float>::max());
    }
    label_->SetCurrentLimits(column, column, label_->MinH(), label_->MaxH());
    label_->SetPreferredSize(column, label_->PrefH());
    return UIElement::LayoutChildren(w, h);
}

void UIMIDIParameter::ShowAssignments() {
    assignButton_->SetStateQuiet(parameter_->HasControllers() ? 1 : 0);
}

void UIMIDIParameter::Refresh() {
    slider_->InvalidateCurrentValue();
    ShowAssignments();
}

void UIMIDIParameter::SetEnabled(bool enabled) {
    label_->UIElement::SetEnabled(enabled);
    assignButton_->SetEnabled(enabled);
    slider_->UIElement::SetEnabled(enabled);
}

void UIMIDIParameter::OpenAssignments(UIButton* button) {
    // A click changes nothing by itself: the state follows the parameter.
    ShowAssignments();
    UIWindowBase* window = Window();
    if (window == nullptr || button == nullptr) return;
    UIElement* content = UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    CreateAssignMIDIControllersDialog(content, button);
    // The pop-up is the button's: it closes before the row leaves its window, so that its
    // handlers never outlive the row. What the button opened before goes first.
    window->CloseLayersOpenedWithin(button);
    const UILayerOpener opener(button);
    // A layer refused takes its content with it.
    window->OpenStandardModalLayer(button->Frame(), UI_SIDE_RIGHT, content,
                                   "Assign MIDI Controllers", UIWindowBase::kModalNoButtons, 0,
                                   nullptr, true, false, false, false, -1, -1, nullptr, nullptr);
}

bool UIMIDIParameter::IsRowShown() {
    return rowWindow_.load() != nullptr && !IsHidden();
}

RowWindowLock UIMIDIParameter::TryLockRowWindow() {
    UIWindowBase* window = rowWindow_.load();
    if (window == nullptr) return RowWindowLock::kBusy;
    switch (window->WindowMutex().TryOnce()) {
        case UIWindowLock::Attempt::kTaken:
            return RowWindowLock::kLocked;
        case UIWindowLock::Attempt::kReserved:
            return RowWindowLock::kReserved;
        case UIWindowLock::Attempt::kBusy:
            break;
    }
    return RowWindowLock::kBusy;
}

void UIMIDIParameter::UnlockRowWindow() {
    UIWindowBase* window = rowWindow_.load();
    if (window != nullptr) window->UnlockWindow();
}

void UIMIDIParameter::InvalidateRowValue() {
    slider_->InvalidateCurrentValue();
}

void UIMIDIParameter::WindowAttached(UIWindowBase* window) {
    UIElement::WindowAttached(window);
    SetRowWindow(window);
}

void UIMIDIParameter::WindowDetached() {
    SetRowWindow(nullptr);
    UIElement::WindowDetached();
}

void UIMIDIParameter::SetRowWindow(UIWindowBase* window) {
    if (roster_ == nullptr) {
        rowWindow_.store(window);
        return;
    }
    roster_->ChangeRowWindow([this, window] { rowWindow_.store(window); });
}
