#pragma once
// UIElementHider: a small square with a collapse triangle that shows or hides one other
// element, as a list row's expander opens its children: pointing down while the element
// is shown, right while it is hidden. The element is not the hider's child; a hidden one
// leaves its room in the layout to its neighbours. The shown state can be mirrored into an
// int variable of the owner (1 or 0, written at every change).

#include <cstdint>

#include "ui/core/element/UIElement.h"

class PBufferWindow;
class PFont;

class UIElementHider : public UIElement {
public:
    // shown must describe the element as it is: neither the constructor nor SetElement
    // shows or hides it. Without a font the square is as high as the system font's text.
    UIElementHider(UIElement* element, bool shown, int32_t* boundVariable, PFont* font);
    ~UIElementHider() override;

    // The previous element keeps its visibility and flags.
    void SetElement(UIElement* element, bool shown, int32_t* boundVariable);
    UIElement* Element() const { return element_; }
    bool IsShown() const { return shown_; }
    // Nothing when the state is already that.
    void SetShown(bool shown);
    float Side() const { return side_; }

    void Render(PBufferWindow* target) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;

private:
    UIElement* element_ = nullptr;
    bool shown_ = false;
    int32_t* boundVariable_ = nullptr;
    const PBufferWindow* expandedIcon_ = nullptr;
    const PBufferWindow* collapsedIcon_ = nullptr;
    float side_ = 0;
};
