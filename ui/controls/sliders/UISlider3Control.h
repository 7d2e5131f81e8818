#pragma once
// UISlider3Control: one total divided into three parts on a single track. A slider in its
// two-sided mode shows the left part (value 1) from the left end and the right part
// (value 2) from the right end; the middle part (value 3) is what remains. The element owns
// the message and the action handler and turns the slider's reports into the three named
// values: "value1", "value2", "value3" (in the range mode "value1" and "value1max"), with
// "event" the slider's code (0x80 added for the right knob).

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/core/element/UIElement.h"

class PMessage;
class UISliderControl;

class UISlider3Control : public UIElement {
public:
    // Called with the slider's code without the right knob's 0x80.
    using ActionHandler = std::function<void(UISlider3Control*, int32_t)>;

    // The label format names the value text, the right format the right-hand text. The
    // message is copied (with "slidercontrol" pointing to this element); null for none.
    UISlider3Control(float width, const char* labelFormat, const char* rightFormat, float min,
                     float max, const PMessage* message);
    ~UISlider3Control() override;

    // Neither reports.
    void SetValue1(float value);
    void SetValue2(float value);
    // The left part as its text shows it, the right part, and what remains of the maximum.
    float GetValue1() const;
    float GetValue2() const;
    float GetValue3() const;
    // The slider's own values.
    float GetSliderValue() const;
    float GetSliderValue2() const;
    void SetValues(float low, float high);
    void SetRangeMode(bool on);

    void SetEnabled(bool on);
    using UIElement::MoveTo;
    PRect MoveTo(PPoint where, int32_t mode);

    void SetActionHandler(ActionHandler handler) { handler_ = std::move(handler); }
    UISliderControl* Slider() const { return slider_; }
    PMessage* Message() const { return message_.get(); }

    void ComputeOwnSize() override;

private:
    static void SliderChanged(UISliderControl* slider, uint8_t code, float value,
                              intptr_t userValue);
    void Changed(uint8_t code);

    UISliderControl* slider_ = nullptr;
    float width_ = 260;
    ActionHandler handler_;
    std::unique_ptr<PMessage> message_;
};
