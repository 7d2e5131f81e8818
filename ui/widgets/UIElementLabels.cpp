// The ready-made labels elements add (UIElement::AddString and AddLabeled): the widgets
// install their makers as the library loads. CMakeLists.txt keeps this file's object in
// every program that links the toolkit (through the symbol below), so that elements find
// the makers installed before any code runs.
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementLabelMakers.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {
constexpr uint32_t kLabelColorToken = 0xff0000;

UIString* AddStringLabel(UIElement* parent, const char* text) {
    UIString* label = new UIString(text, nullptr, kLabelColorToken, true);
    if (!parent->AddChild(label)) {
        delete label;
        return nullptr;
    }
    return label;
}

UILabelGroup* AddLabeledControl(UIElement* parent, const char* label, UIElement* control,
                                int labelWidth) {
    // A control that belongs elsewhere would leave the label group empty.
    if (control && (control->Parent() || control == parent)) return nullptr;
    UILabelGroup* group = UILabelGroup::UILabelGroupControlFirst(
        label, control, static_cast<float>(labelWidth), 0, nullptr, kLabelColorToken);
    if (!parent->AddChild(group)) {
        // The control goes back to the caller.
        if (control) group->UnlinkChild(control);
        delete group;
        return nullptr;
    }
    return group;
}

[[maybe_unused]] const bool kInstalled =
    (SetElementLabelMakers({&AddStringLabel, &AddLabeledControl}), true);
}  // namespace

// Named by the link option in CMakeLists.txt, which makes every program keep this object.
extern "C" void vorl_ui_element_label_makers() {}
