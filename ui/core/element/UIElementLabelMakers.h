#pragma once
// The ready-made labels that UIElement::AddString and AddLabeled add are widgets, which
// stand above the element tree. The widgets install their makers here as the library
// loads (ui/widgets/UIElementLabels.cpp, kept in every program that links the toolkit),
// so elements reach them without knowing them.

class UIElement;
class UILabelGroup;
class UIString;

struct UIElementLabelMakers {
    // Each adds the new label to the parent and returns it; null when nothing was added
    // (a control handed in stays the caller's).
    UIString* (*addString)(UIElement* parent, const char* text) = nullptr;
    UILabelGroup* (*addLabeled)(UIElement* parent, const char* label, UIElement* control,
                                int labelWidth) = nullptr;
};

void SetElementLabelMakers(const UIElementLabelMakers& makers);
const UIElementLabelMakers& ElementLabelMakers();
