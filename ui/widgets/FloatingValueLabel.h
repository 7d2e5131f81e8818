#pragma once
// FloatingValueLabel: the small read-out that editors show next to the pointer while a
// press or drag goes on: a rounded panel with one line of text in a layer of its own,
// re-texted, moved and closed as the drag goes on. It is a plain object, not an element:
// the owner creates it when the press starts, calls Close and deletes it when the press
// ends. The window may close the layer on its own; every operation then does nothing.

#include <cstdint>

#include "base/geometry/PRect.h"
#include "ui/core/window/UILayerStack.h"

class PFont;
class UIRoundedBackground;
class UIString;
class UIWindowBase;

class FloatingValueLabel {
public:
    // Where the label stands relative to the point it is given.
    enum Placement : int32_t {
        kTopLeftAtPoint = 0,  // the point is the label's top-left corner
        kCentredBelow = 1,    // centred horizontally on the point, top edge on it
        kCentredAbove = 2,    // centred horizontally, bottom edge on the point
    };

    // Opens the label at once. A text colour of 0 is black, a null font the system font;
    // colours may be colour tokens.
    FloatingValueLabel(UIWindowBase* window, PPoint at, const char* text, uint32_t backgroundColour,
                       PFont* font, uint32_t textColour, int32_t placement, int32_t cornerRadius,
                       uint32_t edgeColour, int32_t edgeStyle, int32_t margin);
    // Leaves the layer open: owners close it first.
    ~FloatingValueLabel() = default;
    FloatingValueLabel(const FloatingValueLabel&) = delete;
    FloatingValueLabel& operator=(const FloatingValueLabel&) = delete;

    // Closes the layer, deleting the panel.
    void Close();
    // New text; a non-zero colour replaces the background's or the text's. The panel is
    // re-measured and its layer resized.
    void SetText(const char* text, uint32_t backgroundColour, uint32_t textColour);
    void MoveTo(PPoint at);
    void SetTextColor(uint32_t colour);
    bool IsOpen() const;

    layer_id Layer() const { return layer_; }
    // The panel's present frame (window coordinates); empty when closed.
    PRect Frame() const;

private:
    // The point moved by the placement for a panel of the given size.
    PPoint Placed(PPoint at, float width, float height) const;
    // Lays the panel out at its preferred size.
    void Measure();

    UIWindowBase* window_;
    UIRoundedBackground* background_ = nullptr;
    UIString* text_ = nullptr;
    layer_id layer_ = 0;
    int32_t placement_;
};
