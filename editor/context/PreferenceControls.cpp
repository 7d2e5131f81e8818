// The controls that preference items make for the settings panels.

#include <cstring>

#include "editor/context/PreferenceCollection.h"
#include "ui/controls/UITextControl.h"
#include "ui/controls/selectors/UIUniversalController.h"
#include "ui/controls/selectors/UIValueSelector.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UILabelGroup.h"

namespace {

constexpr uint32_t kLabelColour = 0xff0000;
constexpr uint32_t kTextControlStyle = 195;

}  // namespace

// Builds a new control on every call. The callbacks installed by the Generate methods capture
// copies of what they need and not the item, so running one does not touch the item. The variable
// behind the item must live as long as the control that is bound to it.
UIElement* PreferenceCollectionItem::GenerateUI(float labelWidth) {
    switch (kind) {
        case kSwitch:
        case kChoice:
            return GenerateSwitchOrChoice(labelWidth);
        case kInteger:
        case kFormattedInteger:
            return GenerateInteger(labelWidth);
        case kNumber:
            return GenerateNumber(labelWidth);
        case kBitSet:
            return GenerateBitSet(labelWidth);
        case kText:
            return GenerateText(labelWidth);
        case kByteChoice:
            return GenerateByteChoice(labelWidth);
        default:
            return nullptr;
    }
}

// Gives a label to controls that have none of their own here, the value selectors and the text
// field. The choice controllers are given their label and label width directly and skip this step.
UIElement* PreferenceCollectionItem::WrapInLabelGroup(UIElement* control, float labelWidth) {
    UIElement* row = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    row->AddChild(new UILabelGroup(label.String(), labelWidth, control, 0, nullptr, kLabelColour));
    return row;
}

// A switch is a choice with two fixed entries, 0 and 1, drawn as a check box; its choices list is
// not consulted. Other items offer their entries in the order in which the constructor read them.
UIElement* PreferenceCollectionItem::GenerateSwitchOrChoice(float labelWidth) {
    const bool isSwitch = kind == kSwitch;
    auto* controller =
        new UIUniversalController(kChoiceOneOf, isSwitch ? uint32_t{kChoiceCheckBox} : 6u);
    controller->SetLabel(label.String());
    controller->SetLabelWidth(labelWidth);
    if (!help.IsEmpty()) controller->SetHelpText(help.String());
    if (isSwitch) {
        controller->AddItem("off", 0);
        controller->AddItem("on", 1);
    } else {
        for (PCIState* state : choices) controller->AddItem(state->label.String(), state->value);
    }
    controller->BindValue(value);
    if (handler) {
        // A lambda cannot capture a member by name, and capturing this would tie the callback to
        // the item's lifetime. The local copy avoids that, and the same pattern is used in the
        // methods below.
        PreferenceHandler call = handler;
        controller->SetActionHandler(
            [call](UIUniversalControllerT<int32_t>* c, ui_action) { call(c->GetValue()); });
    }
    return controller;
}

UIElement* PreferenceCollectionItem::GenerateInteger(float labelWidth) {
    // The format must suit a single integer, because it takes the place of "%d".
    const char* shown = kind == kFormattedInteger ? format.String() : "%d";
    UIValueSelector<int32_t>* selector =
        CreateIntValueSelector(value, min, max, 1, 1, shown, "", help.String());
    if (handler) {
        PreferenceHandler call = handler;
        selector->SetChangeHandler([call](UIValueSelector<int32_t>* s) { call(s->GetValue()); });
    }
    return WrapInLabelGroup(selector, labelWidth);
}

UIElement* PreferenceCollectionItem::GenerateNumber(float labelWidth) {
    auto* selector = new UIValueSelector<float>(0);
    selector->FixHeightToPreferred();
    selector->SetRange(floatMin, floatMax, 1.0f, 1.0f, format.String(), "");
    if (!help.IsEmpty()) selector->SetHelpText(help.String());
    selector->BindVariable(floatValue);
    // The control starts from the variable's present value; without a variable there is nothing to
    // read.
    if (floatValue != nullptr) selector->SetValue(*floatValue);
    if (handler) {
        PreferenceHandler call = handler;
        // Handlers take an int, so the fraction is cut off toward zero: 0.75 arrives as 0 and -1.5
        // as -1. A handler cannot tell 0.25 from 0.75 by its argument.
        selector->SetChangeHandler(
            [call](UIValueSelector<float>* s) { call(static_cast<int>(s->GetValue())); });
    }
    return WrapInLabelGroup(selector, labelWidth);
}

// Each choice value is a mask within one shared integer. With masks 1, 2 and 4, having the first
// and last switched on makes the value 5, and the handler is given that whole value and not the
// bit that changed.
UIElement* PreferenceCollectionItem::GenerateBitSet(float labelWidth) {
    auto* controller = new UIUniversalController(kChoiceBits, 6);
    controller->SetLabel(label.String());
    controller->SetLabelWidth(labelWidth);
    for (PCIState* state : choices) controller->AddItem(state->label.String(), state->value);
    controller->BindValue(value);
    if (handler) {
        PreferenceHandler call = handler;
        controller->SetActionHandler(
            [call](UIUniversalControllerT<int32_t>* c, ui_action) { call(c->GetValue()); });
    }
    return controller;
}

UIElement* PreferenceCollectionItem::GenerateText(float labelWidth) {
    auto* text = new UITextControl(nullptr, -1, kTextControlStyle);
    if (textValue != nullptr) text->SetText(textValue->String());
    text->SetRuleWidth(200);
    if (!help.IsEmpty()) text->SetHelpText(help.String());
    if (handler) {
        PreferenceHandler call = handler;
        text->SetEnterHandler([call](UITextControl*) { call(0); });
    } else {
        // Without a handler, this callback copies the text into the variable when Enter is
        // handled. The pointer is captured by value, so the string must outlive the control.
        PString* target = textValue;
        text->SetEnterHandler([target](UITextControl* control) {
            if (target != nullptr) control->GetText(*target);
        });
    }
    // This label returns the bare text control with no surrounding row, so callers should rely
    // only on getting a UIElement.
    if (label == "nolabel") return text;
    return WrapInLabelGroup(text, labelWidth);
}

// Needs the signed char controller because the bound variable is one byte wide; an int32_t
// controller would write over the bytes beside it.
UIElement* PreferenceCollectionItem::GenerateByteChoice(float labelWidth) {
    auto* controller = new UIUniversalControllerT<signed char>(kChoiceOneOf, 6);
    controller->SetLabel(label.String());
    controller->SetLabelWidth(labelWidth);
    if (!help.IsEmpty()) controller->SetHelpText(help.String());
    // The cast keeps the low byte, read as signed: a choice value of 200 becomes -56, and 255
    // becomes -1. The handler below receives the signed number too.
    for (PCIState* state : choices)
        controller->AddItem(state->label.String(), static_cast<signed char>(state->value));
    controller->BindValue(byteValue);
    controller->UpdateElements();
    if (handler) {
        PreferenceHandler call = handler;
        controller->SetActionHandler(
            [call](UIUniversalControllerT<signed char>* c, ui_action) { call(c->GetValue()); });
    }
    return controller;
}
