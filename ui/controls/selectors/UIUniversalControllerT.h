#pragma once
// UIUniversalControllerT<T>: one value chosen from a list of labelled choices, shown as the
// width allows: a row of choice buttons, a drop-down menu field, or a check box, with an
// optional label before it (above it when the row is too narrow). The value is one of the
// choices (kind 1), a set of bits with one bit per choice (kind 3), or a set of switches
// whose on/off flags the choices keep themselves (kind 2). A user's choice is written to
// every home of the value (UIChoiceStores.h) and reported to the action handler.
//
// The code is written once for every value type; this program instantiates it for signed
// bytes (the preference pages' byte options), int (UIUniversalController.h), float (ratio
// presets, float options), 64-bit masks (preset tags, one bit per tag) and texts. Bits
// (kind 3) are for the integer types; float and text controllers ignore them. Float choices
// match by exact equality, texts by equal text.
//
// A processor option makes a controller of its own (UIUniversalControllerTForOption): its
// choices, its help, and the option as the value's home. The toolkit does not know the
// engine's option type; the constructor is a template over it that the panels instantiate.
//
// Menu labels follow three conventions: a label beginning with '#' makes no menu item,
// "--" makes a separator, and a label beginning with '-' makes a disabled item showing the
// rest of the label. Buttons show labels in full.

#include <cstdint>
#include <functional>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "ui/controls/selectors/UIChoiceStores.h"
#include "ui/core/element/UIElement.h"

class DataItem;
class UIButton;
class UIButtonGroup;
class UICheckBox;
class UIMenuField;
class UIMenuItem;
class PMessage;
class UIPopUp;
class UIString;

using ui_action = int32_t;

// What the controller's value is.
enum UIChoiceKind : int32_t {
    kChoiceOneOf = 1,
    kChoiceSwitches = 2,
    kChoiceBits = 3,
};

// Representation flags: which elements are built and how they look.
enum UIChoiceLook : uint32_t {
    kChoiceCheckBox = 0x1,
    kChoiceMenuField = 0x2,
    kChoiceButtons = 0x4,
    kChoiceButtonsWrapping = 0x8,
    kChoiceButtonsWrapWidest = 0x10,
    kChoiceCheckBoxWithLabel = 0x20,
    kChoiceWideButtonPadding = 0x100,
    kChoiceFixedMenuField = 0x200,
    kChoiceTextButtons = 0x400,
    kChoiceExtraButtonWidth = 0x800,
    kChoiceSmallButtons = 0x1000,
};

// One choice: its own on/off flag (switches and a one-choice check box), label and value.
template <typename T>
struct UIValueInfoT {
    int8_t flag = 0;
    PString label;
    T value = T();
};

template <typename T>
class UIUniversalControllerT : public UIElement {
public:
    using ui_value_info = UIValueInfoT<T>;
    using ActionHandler = std::function<void(UIUniversalControllerT<T>*, ui_action)>;
    // Which element is shown.
    enum Mode : int32_t { kNone = -1, kButtons = 0, kMenuField = 1, kCheckBox = 2 };

    explicit UIUniversalControllerT(int32_t kind = kChoiceOneOf, uint32_t flags = 6);
    ~UIUniversalControllerT() override;

    // A controller over a processor option: any descriptor with the field item (the value's
    // home), CountChoices and ChoiceAt (the (value, label) choices in order) and helpText,
    // as the engine's option type has. Buttons or a menu field as the width allows; the
    // two choices "No" and "Yes", so spelled and in that order, make a check box.
    template <typename Descriptor>
    static UIUniversalControllerT* UIUniversalControllerTForOption(Descriptor& descriptor) {
        auto* controller =
            new UIUniversalControllerT(kChoiceOneOf, kChoiceMenuField | kChoiceButtons);
        controller->TakeOption(descriptor, kChoiceCheckBox);
        return controller;
    }

    // Configuration, before the controller is first measured (its elements are built then;
    // later choices reach only the menu). Each returns the controller.
    UIUniversalControllerT* AddItem(const char* label, T value);
    UIUniversalControllerT* SetLabel(const char* label);
    // <= 0: the label's own width.
    UIUniversalControllerT* SetLabelWidth(float width);
    // The menu field's caption; kept until the field exists, ignored while buttons or the
    // check box show.
    UIUniversalControllerT* SetCaption(const PString& caption);
    UIUniversalControllerT* SetActionHandler(ActionHandler handler);
    // The variable's value becomes the controller's.
    UIUniversalControllerT* BindValue(T* variable);
    UIUniversalControllerT* BindValueItem(DataItem* item);
    // Numbers up to 32 bits only (UIChoiceStores.h); for other types it does nothing.
    UIUniversalControllerT* ObserveValueItem(DataItem* item);
    void SetKind(int32_t kind) { kind_ = kind; }
    void SetRepresentation(uint32_t flags) { flags_ = flags; }
    int32_t Kind() const { return kind_; }
    uint32_t Representation() const { return flags_; }

    T GetValue() const { return stores_.Get(); }
    // Writes every home and shows the value; runs no handler.
    void SetValue(T value);
    // The user's choice: every home is written, the action handler runs with 0, then the
    // elements show the value. In a window they change under its lock, which the call waits
    // for while another thread holds it; a closed window, or one the controller has left
    // meanwhile, shows nothing.
    void ChooseValue(T value);
    void SetValueAndNotify(T value) { ChooseValue(value); }
    // A panel that re-reads its processor: the bound item's (the option's) value becomes
    // the bound variable's and the controller's own, and the elements show it. Nothing
    // without a bound item.
    void RefreshFromDescriptor();

    // Builds the label, every element the flags and choices allow, and a filler; which of
    // the elements shows is decided at layout.
    void SetupElementsForWidth(float width);
    // Marks, labels and caption from the value.
    void UpdateElements();
    // Appends the menu items of the choices to the menu field's menu.
    void AddChoicesToMenu();
    // Every element built and the controller; remembered for elements built later.
    virtual void SetEnabled(bool enabled);

    Mode ElementMode() const { return mode_; }
    TObjectList<ui_value_info*>& Choices() { return choices_; }
    UIButtonGroup* ButtonGroup() const { return group_; }
    UIMenuField* MenuField() const { return menuField_; }
    UICheckBox* CheckBox() const { return checkBox_; }
    UIString* LabelElement() const { return label_; }

    bool LayoutChildren(float width, float height) override;
    void ComputeLimits() override;
    // The elements measure themselves again at the new scale.
    void ScaleChanged() override;
    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;

protected:
    // Where the label goes for the room beside it (the width less the label's); true when
    // that changed, for another layout pass. The typed instances keep the label and put it
    // above the control when the room is under 10 pixels.
    virtual bool PlaceLabel(float beside);
    // A label lined up in a column (SetLabelWidth) takes only its text's width when the
    // column leaves the narrowest form of the control no room; true when that changed.
    bool NarrowLabelColumn(float width);
    float LabelColumn() const { return labelNarrowed_ ? -1 : labelWidth_; }

    // Choices, help and home from the option; checkBoxFlags replace the flags for "No" and
    // "Yes".
    template <typename Descriptor>
    void TakeOption(Descriptor& descriptor, uint32_t checkBoxFlags) {
        const int32_t count = descriptor.CountChoices();
        for (int32_t i = 0; i < count; ++i) {
            const auto* choice = descriptor.ChoiceAt(i);
            AddItem(choice->label.String(), choice->value);
        }
        if (count == 2 && choices_.ItemAt(0)->label == "No" && choices_.ItemAt(1)->label == "Yes")
            flags_ = checkBoxFlags;
        BindValueItem(&descriptor.item);
        SetHelpTextString(descriptor.helpText);
        SetSpacing(0);
    }

private:
    static bool OnChoiceButton(UIButton* button, PPoint* point, int32_t buttons, int32_t clicks,
                               int32_t modifiers);
    static bool OnCheckBox(UIButton* button, PPoint* point, int32_t buttons, int32_t clicks,
                           int32_t modifiers);
    void OnMenuChoice(UIMenuField* field, UIMenuItem* item);
    void OnValueItemChanged() { UpdateElements(); }
    // The choice a button's or item's message names.
    static ui_value_info* ChoiceOf(const PMessage* message);
    bool IsOn(const ui_value_info& choice, T value) const;
    PMessage ChoiceMessage(ui_value_info* choice);
    void SetLabelLimits(bool horizontal);
    // The label's size from its text (and the label width) at the current scale.
    void MeasureLabel();
    void SetMenuFieldLimits();
    // Half a scaled unit more on each side of a choice button, when the flags ask for it.
    void PadExtraWidth(UIButton* button) const;
    UIElement* ElementOf(Mode mode) const;
    void HideElement(Mode mode);

    int32_t kind_;
    uint32_t flags_;
    TObjectList<ui_value_info*> choices_;
    bool choicesChanged_ = false;
    UIChoiceStores<T> stores_;
    PString labelText_;
    float labelWidth_ = -1;
    // The label at its own text's width: the column it lines up with leaves the control no
    // room.
    bool labelNarrowed_ = false;
    int32_t enabledState_ = -1;
    PString pendingCaption_;
    ActionHandler actionHandler_;
    Mode mode_ = kNone;
    UIButtonGroup* group_ = nullptr;
    UIMenuField* menuField_ = nullptr;
    UICheckBox* checkBox_ = nullptr;
    UIString* label_ = nullptr;
};

extern template class UIUniversalControllerT<signed char>;
extern template class UIUniversalControllerT<float>;
extern template class UIUniversalControllerT<uint64_t>;
extern template class UIUniversalControllerT<PString>;
