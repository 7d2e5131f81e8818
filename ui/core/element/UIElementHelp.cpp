// Pop-up help content and the element's message target.
#include "ui/core/element/UIElement.h"
#include "ui/core/element/UIElementHost.h"

void UIElement::SetHelpText(const char* text) {
    SetHelpTextString(PString(text));
}

void UIElement::SetHelpTextString(const PString& text) {
    helpText_ = text;
    // Clearing the text keeps the flag: a help hook may still supply one.
    if (!helpText_.IsEmpty()) flags_ |= UI_SHOW_HELP_TEXT;
}

void UIElement::SetHelpElement(UIElement* element) {
    if (element) {
        element->ComputeLimits();
        element->Relayout(element->PrefW(), element->PrefH());
        flags_ |= UI_SHOW_HELP_TEXT;
    }
    helpElement_ = element;
}

Context* UIElement::FindContext() const {
    for (const UIElement* e = this; e; e = e->parent_)
        if (e->context_) return e->context_;
    return host_ ? host_->HostDefaultContext() : nullptr;
}
