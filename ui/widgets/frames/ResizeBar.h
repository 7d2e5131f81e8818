#pragma once
// ResizeBar: a splitter placed between two siblings in a horizontal or vertical group.
// Dragging it moves the boundary between the sibling before it and the sibling after it,
// so one grows by what the other loses, never past either one's declared limits. The drag
// sets the frames and preferred sizes directly; the parent group keeps them until its next
// layout, which (with the fixing options) keeps the dragged sizes.

#include <cstdint>
#include <functional>

#include "ui/core/element/UIElement.h"

class ResizeBar : public UIElement {
public:
    enum Options : int32_t {
        // A vertical bar between left and right neighbours: it resizes widths.
        kResizeWidths = 0x1,
        // A horizontal bar between upper and lower neighbours: it resizes heights.
        kResizeHeights = 0x2,
        // The next neighbour's size is fixed after the drag and reported.
        kFixNext = 0x4,
        // The previous neighbour's size is fixed while dragging and reported.
        kFixPrevious = 0x8,
        // The resize cursor shows while hovering instead of while dragging.
        kCursorOnHover = 0x10,
        // Hovering lights the bar.
        kHighlightOnHover = 0x20,
    };

    explicit ResizeBar(int32_t options);

    // max(4, the base font size / 4, rounded) pixels.
    int32_t Thickness() const { return thickness_; }
    bool IsDragging() const { return dragging_; }
    bool IsHovered() const { return hover_; }
    // Told the neighbour's new size at every step of a drag (with kFixPrevious / kFixNext).
    std::function<void(float)> previousSizeChanged;
    std::function<void(float)> nextSizeChanged;

    // One step of a drag to the pointer position; MouseDown runs it from the window's
    // mouse-tracking loop.
    void DragTo(PPoint pointer);

    void ComputeOwnSize() override;
    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;

private:
    bool Widths() const { return (options_ & kResizeWidths) != 0; }
    int32_t ResizeCursor() const;
    void StartDrag(PPoint point);
    void DragWidths(float d);
    void DragHeights(float d);
    void FixNextSize();
    void LayOut(UIElement* neighbour, float w, float h);

    int32_t options_;
    int32_t thickness_;
    bool hover_ = false;
    bool dragging_ = false;
    // The drag under way.
    UIElement* previous_ = nullptr;
    UIElement* next_ = nullptr;
    float previousStart_ = 0, nextStart_ = 0;
    PPoint press_;
    bool moved_ = false;
    float finalSize_ = 0;
};
