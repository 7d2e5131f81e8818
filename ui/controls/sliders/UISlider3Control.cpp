/*
 * Wraps one child slider and forwards the setters and getters to it, so the values live in the
 * slider and the third part is worked out whenever it is asked for. User actions come back through
 * the slider's plain callback, whose user value holds this element's address. Changed then tells
 * the action handler first and, if the element survives that, fills in and posts the message.
 */
#include "ui/controls/sliders/UISlider3Control.h"

#include "base/messaging/PMessage.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/window/UIWindowBase.h"

UISlider3Control::UISlider3Control(float width, const char* labelFormat, const char* rightFormat,
                                   float min, float max, const PMessage* message)
    : UIElement(PRect(0, 0, 1, 1), nullptr, 0, 1, UI_UNBOUNDED, 1, UI_UNBOUNDED, UI_NO_RESIZE, 0) {
    // The slider gets no message, so it posts nothing itself. SetFormats then replaces the label
    // format the constructor builds, which would have added a colon and a space to the given one.
    slider_ = new UISliderControl(width, labelFormat, "", min, max, nullptr, nullptr, nullptr, 0);
    slider_->SetFormats(labelFormat, rightFormat);
    // Keep action handlers off the inner slider: the end of a drag goes to a handler before the
    // callback, and this element would then never hear of it.
    slider_->SetCallback(&UISlider3Control::SliderChanged);
    slider_->userValue = reinterpret_cast<intptr_t>(this);
    slider_->SetUserElement(this);
    slider_->SetStyle(UISliderControl::kStyleLeftRight, 0, 0);
    slider_->twoSided = true;
    SetGroupType(UI_VERTICAL);
    AddChild(slider_);
    if (message != nullptr) {
        // The pointer goes into the copy; the caller's message stays as it was.
        message_ = std::make_unique<PMessage>(*message);
        message_->AddPointer("slidercontrol", this);
    }
    // The element is still 1 wide here, so its width is the default one; the slider keeps
    // the width it was given.
    if (Frame().Width() >= 40) width_ = Frame().Width();
    ApplyLayoutRules();
}

UISlider3Control::~UISlider3Control() = default;

void UISlider3Control::SetValue1(float value) {
    // Mode 3 moves the knob and posts nothing.
    slider_->SetValue(value, 3);
}

void UISlider3Control::SetValue2(float value) {
    slider_->SetValue2(value, 3);
}

float UISlider3Control::GetValue1() const {
    return slider_->GetDisplayValue();
}

float UISlider3Control::GetValue2() const {
    return slider_->GetValue2();
}

// Uses the left part as displayed, so the numbers on screen add up: with a maximum of 100, a left
// value of 33.6 shown as 34 and a right value of 20, the remainder is 46.
float UISlider3Control::GetValue3() const {
    return slider_->Max() - GetValue1() - GetValue2();
}

float UISlider3Control::GetSliderValue() const {
    return slider_->GetValue();
}

float UISlider3Control::GetSliderValue2() const {
    return slider_->GetValue2();
}

void UISlider3Control::SetValues(float low, float high) {
    slider_->SetValues(low, high);
}

void UISlider3Control::SetRangeMode(bool on) {
    slider_->SetRangeMode(on);
}

void UISlider3Control::SetEnabled(bool on) {
    slider_->SetEnabled(on);
}

PRect UISlider3Control::MoveTo(PPoint where, int32_t mode) {
    UIElement::MoveTo(where, mode != 0);
    return Frame();
}

// As a vertical group the element takes its size from the slider; this serves a caller
// that measures it on its own.
void UISlider3Control::ComputeOwnSize() {
    SetPreferredSize(width_, slider_->PrefH());
    ApplyLayoutRules();
}

// A slider's user value is -1 until an owner sets it, so both that and 0 mean there is no element
// to call.
void UISlider3Control::SliderChanged(UISliderControl*, uint8_t code, float, intptr_t userValue) {
    if (userValue != 0 && userValue != -1)
        reinterpret_cast<UISlider3Control*>(userValue)->Changed(code);
}

// The handler may delete this element, so nothing of it is read afterwards until the watcher
// confirms that it is still there.
void UISlider3Control::Changed(uint8_t code) {
    const UIElementWatcher self(this);
    if (handler_) {
        // Running a copy lets the handler replace or clear itself without destroying the function
        // being run.
        const ActionHandler handler = handler_;
        // The handler sees 2 for both 0x02 and 0x82; the message's "event" keeps the full code and
        // so tells the knobs apart.
        handler(this, code & 0x7f);
        if (!self.Alive()) return;
    }
    UIWindowBase* window = Window();
    if (window == nullptr || message_ == nullptr) return;
    // The range mode sends the slider's stored values, the three-part mode the displayed left part
    // and the remainder that goes with it.
    if (slider_->RangeMode()) {
        message_->ReplaceFloat("value1", slider_->GetValue());
        message_->ReplaceFloat("value1max", slider_->GetValue2());
    } else {
        message_->ReplaceFloat("value1", GetValue1());
        message_->ReplaceFloat("value2", GetValue2());
        message_->ReplaceFloat("value3", GetValue3());
    }
    message_->ReplaceInt32("event", code);
    // The window queues a copy; the element keeps its message and its own target.
    Context* ownTarget = message_->target;
    window->PostMessage(message_.get(), FindContext());
    message_->target = ownTarget;
}
