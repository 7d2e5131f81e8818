#pragma once
// UIGenericValueController: a plain-text integer field, such as "4 bars". The value is
// shown through a value-control format (with an optional plural "s"), and the user changes
// it by dragging up and down (finely with Shift), with the wheel, or by typing after a
// double click. It shares the look of the compact tempo field: button text, highlighted
// under the pointer.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/core/element/UIElement.h"

class PTextLayout;

class UIGenericValueController : public UIElement {
public:
    // "s" follows the text when the value is neither 1 nor -1 and the format holds "%d"
    // or "%+d".
    static constexpr int32_t kPlural = 0x1;

    // The wheel moves the value by step. A null format shows the plain number.
    UIGenericValueController(int32_t min, int32_t max, int32_t step, const char* format,
                             int32_t flags);
    ~UIGenericValueController() override;

    // Held in the range spanned by the bounds (in either order); redraws, asks for a new
    // layout (the text's width changes) and runs the change handler.
    void SetValue(int32_t value);
    int32_t GetValue() const { return value_; }
    // The text the field shows.
    PString Text() const;
    bool IsHovered() const { return hover_; }
    // Where presses, the wheel and the highlight take effect: the frame cut to the text.
    PRect TextArea();

    std::function<void(UIGenericValueController*)> changeHandler;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint point, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint point, UITransitMode transit, PMessage* dragMessage) override;
    void MouseWheel(PPoint point, float delta, int modifiers) override;
    void ComputeOwnSize() override;

private:
    PString TextFor(int32_t value) const;
    int32_t Clamp(int64_t value) const;
    void Drag(PPoint point, int modifiers);
    void StartTyping();
    void RunChange();

    int32_t value_ = 0;
    int32_t min_;
    int32_t max_;
    int32_t step_;
    int32_t flags_;
    PString format_;
    std::unique_ptr<PTextLayout> text_;
    bool hover_ = false;
};
