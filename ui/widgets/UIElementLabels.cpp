// The helpers that add ready-made labels to an element.
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UILabelGroup.h"
#include "ui/widgets/UIString.h"

namespace {
constexpr uint32_t kLabelColorToken = 0xff0000;
}

UIString* UIElement::AddString(const char* text) {
    UIString* label = new UIString(text, nullptr, kLabelColorToken, true);
    if (!AddChild(label)) {
        delete label;
        return nullptr;
    }
    return label;
}

UILabelGroup* UIElement::AddLabeled(const char* label, UIElement* control, int labelWidth) {
    // A control that belongs elsewhere would leave the label group empty.
    if (control && (control->Parent() || control == this))
        return nullptr;
    UILabelGroup* group = UILabelGroup::UILabelGroupControlFirst(label, control, static_cast<float>(labelWidth), 0,
                                                                 nullptr, kLabelColorToken);
    if (!AddChild(group)) {
        // The control goes back to the caller.
        if (control)
            group->UnlinkChild(control);
        delete group;
        return nullptr;
    }
    return group;
}
