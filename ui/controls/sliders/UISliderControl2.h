#pragma once
// UISliderControl2: the second generation of the slider, kept beside it. It draws and
// behaves like UISliderControl, with these differences: it can stand vertically, it can snap
// its value to a step, its value text can come from a caller's text function, an end label
// of "['2DOT']" shows a dotted-note pair, its one-value drag runs through the window's mouse
// tracking with Shift as the fine-adjustment key, it reports through its action handler
// alone (no callback, no message), and its only two-value mode is the range mode, switched
// on by a flag. Style 6 is a flat three-colour groove, style 12 a partial hue strip.

#include <cstdint>
#include <functional>

#include "ui/controls/sliders/UISliderControl.h"

class UISliderControl2 : public UISliderControl {
public:
    // Slider flags besides the slider's.
    static constexpr uint32_t kVertical = 0x20;
    static constexpr uint32_t kRange = 0x40;
    static constexpr uint8_t kStyleHCLHueSpan = 12;

    // The length along the slider is the frame's width now (260 when below 40).
    UISliderControl2(const char* name, const char* format, float min, float max,
                     const char* minLabel, const char* maxLabel, uint32_t sliderFlags);
    ~UISliderControl2() override;

    // Clamped and stored, not snapped; mode bit 0 moves the knob; a mode other than 3 tells
    // the handler 1.
    void SetValue(float value, int32_t mode);
    // Turn the range mode on; the high value is measured from the left.
    void SetValue2(float value, int32_t mode);
    void SetValues(float low, float high);
    // Moves the knob, and the value with it, snapped.
    void SetPosition(float position);
    bool IsVertical() const { return (SliderFlags() & kVertical) != 0; }
    float Length() const { return length_; }
    // The preferred size along the slider.
    void SetLength(float length);
    float Thickness() const { return thickness_; }
    // A fixed thickness across the slider.
    void SetThickness(float thickness);
    // The nearest whole number of steps from the minimum that lies within the range.
    float Snapped(float value) const;
    // The value text as the next drawing shows it.
    PString ValueTextFor(float value) const;

    // 0: no snapping.
    float valueStep = 0;
    // Returns true when it wrote the value's text.
    std::function<bool(float value, PString& text)> textFunction;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseWheel(PPoint where, float amount, int modifiers) override;
    void ComputeOwnSize() override;

protected:
    void TypedValue(UIWindowBase* window, const PString& text, bool twoValues,
                    bool second) override;

private:
    void Report(ui_action action);
    void MoveKnobTo(float position);
    void DrawGroove(PBufferWindow* buffer, PRect track, int32_t u, int32_t h, uint32_t fill,
                    uint32_t trackColour);
    void DrawHueSpan(PBufferWindow* buffer, PRect track, float length);
    void DrawValueTexts(PBufferWindow* buffer, PRect track, float length);
    float DrawEndLabel(PBufferWindow* buffer, const PString& label, float x, float y, float length,
                       bool atMin, uint32_t colour);

    float length_ = 260;
    float thickness_ = 20;
    bool thicknessFixed_ = false;
};
