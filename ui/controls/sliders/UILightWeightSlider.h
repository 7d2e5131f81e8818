#pragma once
// UILightWeightSlider: a slider that is not an element. Another element embeds the record
// and drives it from its own drawing, press and wheel handling, passing the rectangle the
// slider occupies (in window coordinates) each time. It shows a filled bar with a label at
// the left and the value at the right, edits a float linearly or on a decibel scale, and
// can write the value straight into a bound float.
//
// Threads: those of the embedding element; a drag blocks the mouse-event thread inside
// the window's mouse tracking.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/geometry/PRect.h"
#include "base/strings/PString.h"

class PBufferWindow;
class PTextLayout;
class UIWindowBase;

class UILightWeightSlider {
public:
    // Codes: 0 while dragging or after a preset, 1 at a press that moves the value, 2 after
    // a drag or a wheel step.
    using Handler = std::function<void(UILightWeightSlider*, int32_t code, float value)>;

    UILightWeightSlider(const char* label, const char* format, float min, float max);
    ~UILightWeightSlider();
    UILightWeightSlider(const UILightWeightSlider&) = delete;
    UILightWeightSlider& operator=(const UILightWeightSlider&) = delete;

    // Each stores the rectangle as the last one and answers that the event was taken.
    bool Render(PRect rect, PBufferWindow* target);
    bool MouseDown(PRect rect, UIWindowBase* window, PPoint point, int buttons, int clicks);
    bool MouseWheel(PRect rect, UIWindowBase* window, PPoint point, float amount);

    // 0..1 along the bar, and back.
    float ValueToPosition(float v) const;
    float PositionToValue(float position) const;
    // Outside [min, max] with emptyWhenOutside set: no value, no input.
    bool IsEmpty() const;
    // The texts as the next drawing shows them: the value at the right (empty when the
    // label alone is drawn) and the label.
    PString ValueText() const;
    PString LabelText() const;
    PRect LastRect() const { return lastRect_; }

    float decibelFloor = -60;
    float value = 0;
    float min;
    float max;
    // ARGB values or colour tokens.
    uint32_t boxColour = 0xe40000;   // "Slider background"
    uint32_t fillColour = 0xe50000;  // "Slider selected range"
    uint32_t textColour = 0xe60000;  // "Slider text normal"
    // Read before drawing and written after every change; null for none.
    float* boundValue = nullptr;
    // The value is an amplitude shown and moved in decibels from the floor up to max.
    bool decibelScale = false;
    bool emptyWhenOutside = false;
    PString label;
    // Empty: the label alone is shown, holding the value where it has a conversion.
    PString format;
    Handler changeHandler;
    // Called with (1, 0) at a right press instead of the preset.
    Handler rightClickHandler;

private:
    float WholeNumberRule(float v) const;
    void Change(UIWindowBase* window, float v, int32_t code);
    void Drag(UIWindowBase* window, PPoint press, bool shiftAtPress);

    std::unique_ptr<PTextLayout> text_;
    PRect lastRect_;
};
