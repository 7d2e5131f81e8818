/*
 * Keeps one program-wide set of label-building functions, to which UIElement's AddString and
 * AddLabeled forward their arguments; while a function is unset, the matching call adds nothing
 * and returns null.
 */
#include "ui/core/element/UIElementLabelMakers.h"

#include "ui/core/element/UIElement.h"

namespace {
// Constant-initialised: the widgets install their makers during static initialisation.
UIElementLabelMakers gMakers;
}  // namespace

void SetElementLabelMakers(const UIElementLabelMakers& makers) {
    gMakers = makers;
}

const UIElementLabelMakers& ElementLabelMakers() {
    return gMakers;
}

UIString* UIElement::AddString(const char* text) {
    return gMakers.addString != nullptr ? gMakers.addString(this, text) : nullptr;
}

UILabelGroup* UIElement::AddLabeled(const char* label, UIElement* control, int labelWidth) {
    return gMakers.addLabeled != nullptr ? gMakers.addLabeled(this, label, control, labelWidth)
                                         : nullptr;
}
