#pragma once
// UIDropTarget: a striped box that shows, while a message is dragged over it, whether it
// takes that message (green) or not (red). It carries a text label, or is an on/off toggle
// drawn with an icon. The accepted what codes are the element's own drag codes, which the
// window's drop-target search reads.

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/core/element/UIElement.h"

class UIDropTarget : public UIElement {
public:
    // Labelled form; codes that are 0 leave their slot free.
    UIDropTarget(const char* text, uint32_t code1, uint32_t code2 = 0, uint32_t code3 = 0,
                 uint32_t code4 = 0);
    // Toggle form, without text.
    static UIDropTarget* UIDropTargetToggle(uint32_t code1, uint32_t code2 = 0, uint32_t code3 = 0,
                                            uint32_t code4 = 0);
    // A toggle that is on calls its off handler with false.
    ~UIDropTarget() override;

    // Run when the toggle goes on, and off (true: by the user or SetState).
    std::function<void(UIDropTarget*)> onHandler;
    std::function<void(UIDropTarget*, bool)> offHandler;

    void SetText(const char* text);
    void SetState(bool on);
    bool State() const { return on_; }
    bool IsToggle() const { return toggle_; }
    // 0 nothing dragged over it, 1 an accepted message, 2 one it does not take.
    int32_t HoverState() const { return hoverState_; }
    uint32_t StripeColor() const { return kStripeColours[hoverState_]; }
    int32_t TextWidth() const { return textWidth_; }

    void Render(PBufferWindow* bitmap) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseMoved(PPoint where, UITransitMode transit, PMessage* drag) override;
    void MessageDropped(PPoint where, PMessage* message) override;
    void ComputeOwnSize() override;

    static constexpr uint32_t kStripeColours[3] = {0xFF999999, 0xFF44FF44, 0xFFFF4444};

private:
    explicit UIDropTarget(uint32_t code1, uint32_t code2, uint32_t code3, uint32_t code4);
    void StoreCodes(uint32_t code1, uint32_t code2, uint32_t code3, uint32_t code4);
    void Switch(bool on, bool byUser);

    uint32_t background_ = 0xB00000;
    uint32_t edge_ = 0xB40000;
    bool on_ = false;
    uint32_t textColour_ = 0xB20000;
    int32_t hoverState_ = 0;
    std::unique_ptr<PTextLayout> text_;
    int32_t textWidth_ = 0;
    int32_t textHeight_ = 0;
    bool toggle_ = false;
    const PBufferWindow* onIcon_ = nullptr;
    const PBufferWindow* offIcon_ = nullptr;
};
