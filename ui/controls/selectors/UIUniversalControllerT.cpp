/*
 * Offers a list of choices for one value as buttons, a menu field or a check box.
 * SetupElementsForWidth builds every form the flags allow, UpdateElements carries the stored value
 * into them, and LayoutChildren shows the one that suits the width and hides the others. Input
 * comes back through OnChoiceButton, OnCheckBox and OnMenuChoice, which reach the controller or
 * the choice by the pointers in the element's message; ChooseValue then stores the value, runs the
 * action handler and refreshes the elements. mode_ names the form shown and is kNone while there
 * is none to show.
 */
#include "ui/controls/selectors/UIUniversalControllerT.h"

#include <algorithm>

#include "base/messaging/PMessage.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/window/UIWindowBase.h"
#include "ui/core/window/UIWindowGuards.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UIButtonGroup.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

constexpr uint32_t kLabelColour = 0xff0000;
constexpr uint32_t kAnyButtons = kChoiceButtons | kChoiceButtonsWrapping | kChoiceButtonsWrapWidest;
constexpr uint32_t kAnyCheckBox = kChoiceCheckBox | kChoiceCheckBoxWithLabel;
// The label's preferred width: its text and 10 pixels, or at least the width asked for.
constexpr uint16_t kRuleTextPlusTen = 0x112;
constexpr uint16_t kRuleAtLeastMinimum = 0x135;
constexpr uint32_t kMenuItemAlt = 4;

}  // namespace

// No element is built here, as the label and the choices are still to come; the first
// ComputeLimits builds them.
template <typename T>
UIUniversalControllerT<T>::UIUniversalControllerT(int32_t kind, uint32_t flags)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, 0, 0),
      kind_(kind),
      flags_(flags) {
    SetGroupType(UI_HORIZONTAL);
    SetSpacing(0);
}

template <typename T>
UIUniversalControllerT<T>::~UIUniversalControllerT() {
    // The listener calls back into this object, so it is taken off before the object goes.
    stores_.Listen(nullptr, {});
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::AddItem(const char* label, T value) {
    // Buttons and menu items carry the address of this record in their messages, so it has to stay
    // where it is for as long as they exist.
    auto* choice = new ui_value_info;
    choice->label = label != nullptr ? label : "";
    choice->value = value;
    choices_.AddItem(choice);
    // Makes the next UpdateElements fill the menu anew. Buttons are made only in
    // SetupElementsForWidth, so a choice added later gets none until that runs again.
    choicesChanged_ = true;
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::SetLabel(const char* label) {
    labelText_ = label != nullptr ? label : "";
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::SetLabelWidth(float width) {
    labelWidth_ = width;
    return this;
}

// Before anything is built the caption waits in pendingCaption_ until UpdateElements meets the
// menu field. Afterwards it is taken only while the menu field is the form shown, and dropped
// otherwise.
template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::SetCaption(const PString& caption) {
    if (menuField_ != nullptr) {
        if (mode_ == kMenuField) menuField_->SetCaption(caption.String());
    } else if (group_ == nullptr && checkBox_ == nullptr) {
        pendingCaption_ = caption;
    }
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::SetActionHandler(ActionHandler handler) {
    actionHandler_ = std::move(handler);
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::BindValue(T* variable) {
    stores_.BindVariable(variable);
    UpdateElements();
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::BindValueItem(DataItem* item) {
    stores_.BindValueItem(item);
    UpdateElements();
    return this;
}

template <typename T>
UIUniversalControllerT<T>* UIUniversalControllerT<T>::ObserveValueItem(DataItem* item) {
    // A constraint on the member would do, but clang 14 refuses the explicit instantiations
    // below for the types it leaves out.
    if constexpr (kChoiceThroughBinding<T>) {
        stores_.ObserveValueItem(item);
        // A controller without a window starts listening in WindowAttached instead.
        if (Window() != nullptr) stores_.Listen(Window(), [this] { OnValueItemChanged(); });
        UpdateElements();
    }
    return this;
}

template <typename T>
void UIUniversalControllerT<T>::WindowAttached(UIWindowBase* window) {
    UIElement::WindowAttached(window);
    stores_.Listen(window, [this] { OnValueItemChanged(); });
}

template <typename T>
void UIUniversalControllerT<T>::WindowDetached() {
    // The reverse of WindowAttached: listening ends before the base class lets go of the window.
    stores_.Listen(nullptr, {});
    UIElement::WindowDetached();
}

// The owner's way to set the value: unlike ChooseValue it runs no action handler and takes no
// window lock itself.
template <typename T>
void UIUniversalControllerT<T>::SetValue(T value) {
    stores_.Write(value);
    UpdateElements();
}

// The way of a user's choice. The value is stored first, so the handler already reads the new one.
// The elements follow after the handler and read the store again, so a value the handler sets in
// its turn is the one they show.
template <typename T>
void UIUniversalControllerT<T>::ChooseValue(T value) {
    stores_.Write(value);
    const UIElementWatcher self(this);
    // The copy keeps the function whole even if the handler sets another one or deletes the
    // controller.
    if (ActionHandler handler = actionHandler_) handler(this, 0);
    // The handler may have deleted the controller.
    if (!self.Alive()) return;
    UIWindowBase* window = Window();
    if (window == nullptr) {
        UpdateElements();  // nothing draws it
        return;
    }
    // The elements are what rendering reads, so they change only under the window lock,
    // which this thread may have to wait for while another one draws. A closed window
    // refuses it and shows nothing any more; a window going meanwhile is not touched.
    const UIWindowWatcher windowAlive(window);
    windowAlive.Visit([this, &self](UIWindowBase* w) {
        const UIWindowScopedLock lock(w);
        // Another thread may have removed or deleted the controller while this one waited.
        if (lock.Held() && self.Alive() && w->ContainsElement(this)) UpdateElements();
    });
}

template <typename T>
void UIUniversalControllerT<T>::RefreshFromDescriptor() {
    if (!stores_.HasValueItem()) return;
    stores_.TakeFromValueItem();
    UpdateElements();
}

// FindPointer gives 0 when it finds the entry. Null comes back for a missing message and for one
// without a choice, such as the check box's, so callers have to test the result.
template <typename T>
typename UIUniversalControllerT<T>::ui_value_info* UIUniversalControllerT<T>::ChoiceOf(
    const PMessage* message) {
    void* choice = nullptr;
    if (message == nullptr || message->FindPointer("ui_value_info", &choice) != 0) return nullptr;
    return static_cast<ui_value_info*>(choice);
}

template <typename T>
PMessage UIUniversalControllerT<T>::ChoiceMessage(ui_value_info* choice) {
    PMessage message(0);
    message.AddPointer("control", this);
    if (choice != nullptr) message.AddPointer("ui_value_info", choice);
    return message;
}

// Whether a choice is to look chosen. Switches ignore the value and read their own flag. Bits need
// only one bit in common: a value of 6 turns on the choices 2 and 4 but not 1, and a choice of 3
// as well. Otherwise the value has to be equal.
template <typename T>
bool UIUniversalControllerT<T>::IsOn(const ui_value_info& choice, T value) const {
    if (kind_ == kChoiceSwitches) return choice.flag != 0;
    if (kind_ == kChoiceBits) {
        if constexpr (std::is_integral_v<T>)
            return (value & choice.value) != 0;
        else
            return false;  // values without bits match nothing as a mask
    }
    return value == choice.value;
}

template <typename T>
void UIUniversalControllerT<T>::SetLabelLimits(bool horizontal) {
    if (label_ == nullptr) return;
    const float ortho = horizontal ? 0.5f : 0;
    if (LabelColumn() > 0) {
        label_->SetLimits(10, 1000, 1, 1000, UI_NO_RESIZE, ortho);
        // This runs again with each change of arrangement or scale; clearing first keeps old width
        // rules from piling up.
        label_->ClearLayoutRules();
        label_->AddLayoutRule(kRuleAtLeastMinimum, LabelColumn());
        label_->FixSizeToPreferred();
    } else {
        label_->SetLimits(horizontal ? 10 : 1, 1000, 1, 1000, UI_NO_RESIZE, ortho);
    }
}

// Needs a label, since it does not test for null. Without a label column a text 40 wide gets a
// preferred width of 50; with one, SetLabelLimits applies the column's width.
template <typename T>
void UIUniversalControllerT<T>::MeasureLabel() {
    label_->ComputeOwnSize();
    if (LabelColumn() <= 0) {
        label_->ClearLayoutRules();
        label_->AddLayoutRule(kRuleTextPlusTen, 10);
        label_->FixSizeToPreferred();
    } else {
        SetLabelLimits(GroupType() == UI_HORIZONTAL);
    }
}

// The padding is a scaled size, so ScaleChanged has to call this again for each button.
template <typename T>
void UIUniversalControllerT<T>::PadExtraWidth(UIButton* button) const {
    if ((flags_ & kChoiceExtraButtonWidth) != 0)
        button->SetPadding(-1, PFontEngine::ScaledSize(0.5f));
}

// One line of text high at the scale of the moment.

template <typename T>
void UIUniversalControllerT<T>::SetMenuFieldLimits() {
    // Needs the menu field and the font engine to exist. The line height changes with the scale,
    // which is why ScaleChanged calls this too.
    menuField_->SetLimits(40, UI_UNBOUNDED, 1, PFontEngine::Instance()->LineHeight(), 0, 0);
    menuField_->ComputeLimits();
}

// Throws the children away and builds them anew from label, choices and flags. They are added in
// the order of the row: label, the forms of the control, then a small plain element at the end.
// The first form built, in the order buttons, menu field, check box, becomes the mode to start
// with; LayoutChildren changes it once the real width is known.
template <typename T>
void UIUniversalControllerT<T>::SetupElementsForWidth(float width) {
    (void)width;  // every element is built; the layout chooses among them
    RemoveAllChildren(true, true);
    group_ = nullptr;
    menuField_ = nullptr;
    checkBox_ = nullptr;
    label_ = nullptr;
    Mode candidate = kNone;
    const int32_t count = choices_.CountItems();

    // With kChoiceCheckBoxWithLabel the check box carries the text itself, and a label would show
    // it twice.
    if (!labelText_.IsEmpty() && (flags_ & kChoiceCheckBoxWithLabel) == 0) {
        label_ = new UIString(labelText_.String(), nullptr, kLabelColour, true);
        MeasureLabel();
        AddChild(label_);
    }

    if ((flags_ & kAnyButtons) != 0) {
        // The base is 0, 2 or 1, where kChoiceButtons wins over both wrapping flags and the widest
        // wrapping over the plain one. Text buttons add 4 and small ones 8, so small wrapping
        // buttons give 1 + 8 = 9.
        uint32_t layout = (flags_ & kChoiceButtons) != 0             ? 0
                          : (flags_ & kChoiceButtonsWrapWidest) != 0 ? 2
                                                                     : 1;
        if ((flags_ & kChoiceTextButtons) != 0) layout += 4;
        if ((flags_ & kChoiceSmallButtons) != 0) layout += 8;
        // Only a choice of one among several is exclusive. Switches and bits may have several
        // buttons on, and a lone button must be able to go off again, which OnChoiceButton stores
        // as T().
        const bool exclusive = count != 1 && kind_ == kChoiceOneOf;
        group_ = new UIButtonGroup(layout, exclusive, false, 0, 2, 400, false,
                                   (flags_ & kChoiceWideButtonPadding) == 0);
        for (ui_value_info* choice : choices_) {
            const PMessage message = ChoiceMessage(choice);
            auto* button = new UIButton(choice->label.String(), &message, &OnChoiceButton);
            PadExtraWidth(button);
            group_->AddChild(button);
        }
        group_->ComputeLimits();
        // One form is shown at a time, so a hidden one must take no room in the row.
        group_->SetFlags(group_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
        AddChild(group_);
        // A state of 0 or more comes from an earlier SetEnabled, which elements built later have
        // to take over.
        if (enabledState_ >= 0) group_->SetEnabled(enabledState_ != 0);
        candidate = kButtons;
    }

    if ((flags_ & kChoiceMenuField) != 0) {
        auto* menu = new UIPopUp();
        // While choicesChanged_ is set, the UpdateElements at the end replaces these items with
        // those of AddChoicesToMenu, which heeds the marks '#' and '-' in the labels.
        for (ui_value_info* choice : choices_) {
            const PMessage message = ChoiceMessage(choice);
            menu->AddItem(new UIMenuItem(choice->label.String(), &message, 0, kMenuItemAlt));
        }
        // Switches and bits list their marked items in the caption ("Select" for none).
        menuField_ = UIMenuField::UIMenuFieldWithMenu(
            menu, kind_ == kChoiceOneOf ? UI_MENU_FIELD_CHOOSER
                                        : UI_MENU_FIELD_TOGGLE | UI_MENU_FIELD_LIST_MARKED);
        menuField_->SetSelectionHandler(
            [this](UIMenuField* field, UIMenuItem* item) { OnMenuChoice(field, item); });
        menuField_->SetFlags(menuField_->Flags() & ~static_cast<uint32_t>(UI_ADJUST_MINIMUM_WIDTH));
        if (kind_ == kChoiceSwitches || kind_ == kChoiceBits) menuField_->SetCaption("Select");
        if ((flags_ & kChoiceFixedMenuField) != 0)
            menuField_->SetFlags(menuField_->Flags() &
                                 ~static_cast<uint32_t>(UI_ALLOW_H_RESIZE | UI_ALLOW_V_RESIZE));
        SetMenuFieldLimits();
        menuField_->SetFlags(menuField_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
        AddChild(menuField_);
        if (enabledState_ >= 0) menuField_->SetEnabled(enabledState_ != 0);
        if (candidate == kNone) candidate = kMenuField;
    }

    // A check box can tell only two states apart, so three or more choices, or none, get no box.
    if ((flags_ & kAnyCheckBox) != 0 && (count == 1 || count == 2)) {
        // The box stands for no single choice, so its message names only the controller;
        // OnCheckBox picks the choice from the box's state.
        const PMessage message = ChoiceMessage(nullptr);
        const bool ownText = (flags_ & kChoiceCheckBoxWithLabel) != 0;
        checkBox_ =
            new UICheckBox(ownText ? labelText_.String() : "", &message, &OnCheckBox, false);
        checkBox_->ComputeLimits();
        checkBox_->SetFlags(checkBox_->Flags() | UI_EXCLUDE_FROM_LAYOUT_WHEN_HIDDEN);
        AddChild(checkBox_);
        if (candidate == kNone) candidate = kCheckBox;
        if (enabledState_ >= 0) checkBox_->SetEnabled(enabledState_ != 0);
    }

    AddChild(new UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, 1, 1, 1, 1, 0));

    // Has to be set before UpdateElements, which does nothing while the mode is kNone.
    mode_ = candidate;
    for (Mode other : {kButtons, kMenuField, kCheckBox})
        if (other != mode_ && mode_ != kNone) HideElement(other);
    if (mode_ != kNone) UpdateElements();
}

template <typename T>
UIElement* UIUniversalControllerT<T>::ElementOf(Mode mode) const {
    switch (mode) {
        case kButtons:
            return group_;
        case kMenuField:
            return menuField_;
        case kCheckBox:
            return checkBox_;
        default:
            return nullptr;
    }
}

template <typename T>
void UIUniversalControllerT<T>::HideElement(Mode mode) {
    UIElement* element = ElementOf(mode);
    // A form the flags left out is null here, and one already hidden is not hidden a second time.
    if (element == nullptr || element->IsHiddenWithin(this)) return;
    // Buttons hide through their own operation, which also clears their hover look.
    if (mode == kMenuField)
        menuField_->Hide();
    else if (mode == kCheckBox)
        checkBox_->Hide();
    else
        element->Hide();
}

// Brings the built forms into line with the stored value, the hidden ones too, because
// LayoutChildren shows another form without refreshing it.
template <typename T>
void UIUniversalControllerT<T>::UpdateElements() {
    if (mode_ == kNone) return;
    const T value = GetValue();
    if (group_ != nullptr) {
        for (UIElement* child : group_->Children()) {
            auto* button = dynamic_cast<UIButton*>(child);
            ui_value_info* choice = button != nullptr ? ChoiceOf(button->Message()) : nullptr;
            // Children that are no buttons, or carry no choice, are passed over.
            if (choice == nullptr) continue;
            button->SetState(IsOn(*choice, value) ? 1 : 0);
            if (choice->label != PString(button->GetLabel()))
                button->SetLabelString(choice->label, true);
        }
    }
    if (menuField_ != nullptr) {
        UIPopUp* menu = menuField_->GetMenu();
        // Refilled before the marking below, since new items have no marks yet.
        if (choicesChanged_) {
            menu->RemoveAllItems();
            AddChoicesToMenu();
            choicesChanged_ = false;
        }
        for (int i = 0; i < menu->CountItems(); ++i) {
            UIMenuItem* item = menu->ItemAt(i);
            if (ui_value_info* choice = ChoiceOf(item->GetMessage()))
                item->SetMarked(IsOn(*choice, value));
        }
        // The caption may list the marked items, so it is brought up to date only after the marks
        // are set.
        menuField_->UpdateCaption();
        // A waiting caption is set after UpdateCaption so that it has the last word, and is used
        // once.
        if (!pendingCaption_.IsEmpty()) {
            menuField_->SetCaption(pendingCaption_.String());
            pendingCaption_ = PString();
        }
    }
    if (checkBox_ != nullptr && choices_.CountItems() > 0) {
        const ui_value_info* first = choices_.ItemAt(0);
        // With two choices the box is checked for whatever differs from the first: with No = 0 and
        // Yes = 1, a value of 5 shows as checked too.
        bool on = value != first->value;
        if (choices_.CountItems() == 1) {
            if constexpr (std::is_arithmetic_v<T>)
                on = value == static_cast<T>(first->flag != 0);
            else
                on = first->flag != 0;
        }
        checkBox_->SetState(on ? 1 : 0);
    }
}

// Turns the choices into menu items by the first characters of their labels. One starting with '#'
// gets no item, "--" becomes a separator, and any other leading '-' makes a disabled item without
// the dash, so "-Off" shows as a greyed "Off".
template <typename T>
void UIUniversalControllerT<T>::AddChoicesToMenu() {
    if (menuField_ == nullptr) return;
    UIPopUp* menu = menuField_->GetMenu();
    for (ui_value_info* choice : choices_) {
        const char* label = choice->label.String();
        if (label[0] == '#') continue;
        // Has to come before the test for a single dash, which would turn "--" into a disabled
        // item named "-".
        if (choice->label == PString("--")) {
            menu->AddSeparator();
            continue;
        }
        const bool disabled = label[0] == '-';
        const PMessage message = ChoiceMessage(choice);
        auto* item = new UIMenuItem(disabled ? label + 1 : label, &message, 0, kMenuItemAlt);
        if (disabled) item->SetEnabled(false);
        menu->AddItem(item);
    }
}

template <typename T>
void UIUniversalControllerT<T>::SetEnabled(bool enabled) {
    enabledState_ = enabled ? 1 : 0;
    // Every element, not only the one shown: a narrower layout may show another.
    if (group_ != nullptr) group_->SetEnabled(enabled);
    if (menuField_ != nullptr) menuField_->SetEnabled(enabled);
    if (checkBox_ != nullptr) checkBox_->SetEnabled(enabled);
    UIElement::SetEnabled(enabled);
}

// With 10 pixels or more beside the label the control stands next to it, with less below it. True
// means the arrangement changed, on which LayoutChildren returns before placing anything.
template <typename T>
bool UIUniversalControllerT<T>::PlaceLabel(float beside) {
    const int32_t type = beside >= 10 ? UI_HORIZONTAL : UI_VERTICAL;
    if (GroupType() == type) return false;
    SetGroupType(type);
    SetLabelLimits(type == UI_HORIZONTAL);
    return true;
}

// Sets labelNarrowed_ when the label column leaves less room than the least demanding form needs,
// and clears it when the width comes back. With a column of 100 and a least width of 80, a width
// of 170 leaves 70 and narrows, while 180 leaves exactly 80 and does not.
template <typename T>
bool UIUniversalControllerT<T>::NarrowLabelColumn(float width) {
    if (labelWidth_ <= 0 || label_ == nullptr || GroupType() != UI_HORIZONTAL) return false;
    float least = UI_UNBOUNDED;
    if (group_ != nullptr) least = std::min(least, group_->PrefW());
    if (menuField_ != nullptr) least = std::min(least, menuField_->MinW());
    if (checkBox_ != nullptr) least = std::min(least, checkBox_->MinW());
    // Tested against the width asked for, not the label's present one, so narrowing the label does
    // not change the outcome and the layout cannot swing to and fro.
    const bool narrow = width - labelWidth_ < least;
    if (narrow == labelNarrowed_) return false;
    labelNarrowed_ = narrow;
    MeasureLabel();
    RequestLayout(0, PPoint());
    return true;
}

// Settles the label's column, then the label's place, then the form shown. Each step that changes
// something returns true at once, because the widths the later steps read may no longer hold. Only
// when nothing changed does the base class place the children.
template <typename T>
bool UIUniversalControllerT<T>::LayoutChildren(float width, float height) {
    if (NarrowLabelColumn(width)) return true;
    const float beside = width - (label_ != nullptr ? label_->PrefW() : 0);
    if (PlaceLabel(beside)) return true;
    // A label above, or none shown, leaves the control the whole width; an element fits
    // when it is no wider than that room (one exactly as wide fits too).
    const bool labelBeside =
        GroupType() == UI_HORIZONTAL && label_ != nullptr && !label_->IsHiddenWithin(this);
    const float room = labelBeside ? beside : width;
    // The widest form that fits wins, buttons counting by their preferred width and the others by
    // their minimum. In a room of 200, buttons of 240 drop out and a menu field of 40 beats a
    // check box of 20. On a tie the earlier one stays.
    Mode mode = kNone;
    float best = 0;
    if (group_ != nullptr && group_->PrefW() <= room) {
        mode = kButtons;
        best = group_->PrefW();
    }
    if (menuField_ != nullptr && menuField_->MinW() <= room && menuField_->MinW() > best) {
        mode = kMenuField;
        best = menuField_->MinW();
    }
    if (checkBox_ != nullptr && checkBox_->MinW() <= room && checkBox_->MinW() > best)
        mode = kCheckBox;
    if (mode == mode_) return UIElement::LayoutChildren(width, height);
    // When nothing fits, the form shown last stays visible and only the mode becomes kNone; a
    // further pass at that width finds the mode unchanged and places the children.
    if (mode != kNone) {
        UIElement* shown = ElementOf(mode);
        if (shown->IsHiddenWithin(this)) shown->Show();
        // Whatever showed before goes, also one left visible while nothing fitted.
        for (Mode other : {kButtons, kMenuField, kCheckBox})
            if (other != mode) HideElement(other);
    }
    mode_ = mode;
    return true;
}

template <typename T>
void UIUniversalControllerT<T>::ComputeLimits() {
    // A preferred width below 0 means nothing has been measured yet. The elements have to exist
    // before the base class measures them; the 300 has no effect, as the width is not used.
    if (PrefW() < 0) SetupElementsForWidth(300);
    UIElement::ComputeLimits();
    float minW = MinW();
    // The minimum comes from the first of check box, menu field and buttons that was built, not
    // from the form shown. That lets the controller shrink to a width at which LayoutChildren
    // changes to another form.
    if (checkBox_ != nullptr)
        minW = checkBox_->PrefW();
    else if (menuField_ != nullptr)
        minW = menuField_->MinW();
    else if (group_ != nullptr)
        minW = group_->MinW();
    SetCurrentLimits(minW, UI_UNBOUNDED, MinH(), MaxH());
    ApplyLayoutRules();
}

template <typename T>
void UIUniversalControllerT<T>::ScaleChanged() {
    UIElement::ScaleChanged();
    if (mode_ == kNone) return;
    // The buttons and fields have measured their text again (children hear of the scale
    // first); what the controller fixed from the old sizes follows.
    if (group_ != nullptr) {
        for (UIElement* child : group_->Children())
            if (auto* button = dynamic_cast<UIButton*>(child)) PadExtraWidth(button);
        // After the padding, which goes into the buttons' widths.
        group_->ComputeLimits();
    }
    if (menuField_ != nullptr) SetMenuFieldLimits();
    if (checkBox_ != nullptr) checkBox_->ComputeLimits();
    if (label_ != nullptr) MeasureLabel();
}

// Called by the button as a plain function, so the controller and the choice both come from the
// message. The button's state is already the new one here.
template <typename T>
bool UIUniversalControllerT<T>::OnChoiceButton(UIButton* button, PPoint*, int32_t, int32_t,
                                               int32_t) {
    void* control = nullptr;
    const PMessage* message = button->Message();
    ui_value_info* choice = ChoiceOf(message);
    if (choice == nullptr || message->FindPointer("control", &control) != 0) return true;
    auto* self = static_cast<UIUniversalControllerT<T>*>(control);
    const bool on = button->GetState() != 0;
    // A switch lives in its choice's flag alone: the stored value stays as it is and the action
    // handler does not run.
    if (self->kind_ == kChoiceSwitches) {
        choice->flag = on ? 1 : 0;
        return true;
    }
    if (self->kind_ == kChoiceBits) {
        if constexpr (std::is_integral_v<T>) {
            const T value = self->GetValue();
            // Sets or clears the choice's bits and leaves the rest: clicking 2 on turns 5 into 7,
            // clicking it off gives 5 again.
            self->ChooseValue(static_cast<T>(on ? value | choice->value : value & ~choice->value));
        } else {
            self->UpdateElements();  // a value without bits: the click is taken back
        }
        return true;
    }
    // A lone button works as an on/off switch between its value and T(), which is 0 for numbers.
    if (self->choices_.CountItems() == 1)
        self->ChooseValue(on ? choice->value : T());
    else
        self->ChooseValue(choice->value);
    return true;
}

template <typename T>
bool UIUniversalControllerT<T>::OnCheckBox(UIButton* button, PPoint*, int32_t, int32_t, int32_t) {
    void* control = nullptr;
    if (button->Message() == nullptr || button->Message()->FindPointer("control", &control) != 0)
        return true;
    auto* self = static_cast<UIUniversalControllerT<T>*>(control);
    const bool checked = button->GetState() == 1;
    // A single choice keeps the box's state in its flag, without a new stored value or a call of
    // the action handler.
    if (self->choices_.CountItems() == 1) {
        self->choices_.ItemAt(0)->flag = checked ? 1 : 0;
        return true;
    }
    // The order of AddItem decides the meaning: unchecked stores the first choice and checked the
    // second, so "No" has to be added before "Yes".
    if (self->choices_.CountItems() >= 2)
        self->ChooseValue(self->choices_.ItemAt(checked ? 1 : 0)->value);
    return true;
}

template <typename T>
void UIUniversalControllerT<T>::OnMenuChoice(UIMenuField*, UIMenuItem* item) {
    ui_value_info* choice = ChoiceOf(item != nullptr ? item->GetMessage() : nullptr);
    if (choice == nullptr) return;
    if (kind_ == kChoiceSwitches) {
        // The field toggled the item's mark: the switch follows it.
        choice->flag = item->IsMarked() ? 1 : 0;
        return;
    }
    if (kind_ == kChoiceBits) {
        // Picking an item flips its bit: 5 with the choice 4 becomes 1, and picking it again gives
        // 5. UpdateElements then sets the marks from the new value.
        if constexpr (std::is_integral_v<T>)
            ChooseValue(static_cast<T>(GetValue() ^ choice->value));
        else
            UpdateElements();  // the field's toggled mark is taken back
        return;
    }
    ChooseValue(choice->value);
}

// The members are defined in this source file, so each value type used elsewhere needs its line
// here or the program does not link. The float and PString forms take the branches for values
// without bits.
template class UIUniversalControllerT<signed char>;
template class UIUniversalControllerT<int32_t>;
template class UIUniversalControllerT<float>;
template class UIUniversalControllerT<uint64_t>;
template class UIUniversalControllerT<PString>;
