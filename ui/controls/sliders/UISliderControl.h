#pragma once
// UISliderControl: the toolkit's horizontal slider. A rounded track filled up to the knob,
// a text of the slider's name and value, optional end labels and a right-hand text. It
// edits one value between a minimum and a maximum, or two: in the two-sided mode a value
// from each end whose sum stays within the range, in the range mode a low and a high value.
// A double-click opens the window's text field to type the value. Presses, drags, the wheel
// and typed values are reported to an action handler, a plain callback and the slider's
// message, in that order; value texts come from the slider value formats.
//
// The first value lives in the slider's value binding: its own store by default, or a
// variable, a data item (observed or not) or a handler the owner binds; a slider made with
// a message template has a message binding, whose copy the slider posts itself, since its
// reports carry the displayed value and the second value. A handler binding hears every
// value the slider stores, its setters' included, with the report code. The second value is
// the slider's own.
//
// Threads: presses and their drag loops run on the window's mouse-event worker, the wheel
// on the main thread, both with the window lock held (a drag loop lets it go while it
// sleeps); typed values arrive later and lock the window themselves. Reports run on the
// thread that saw the user's action.

#include <cstdint>
#include <functional>
#include <memory>

#include "base/strings/PString.h"
#include "ui/controls/UIValueBinding.h"
#include "ui/widgets/UIBackground.h"

class PFont;
class PMessage;
class PTextLayout;
class UISliderControl;

// What a value control reports: 0 a drag step, 1 a value set by a press, the wheel or typed
// text, 2 the end of a drag; 0x80 is added for a slider's second value.
using ui_action = int32_t;

class UISliderControl : public UIBackground {
public:
    using Callback = void (*)(UISliderControl* slider, uint8_t action, float value,
                              intptr_t userValue);
    using ActionHandler = std::function<void(UISliderControl*, ui_action)>;

    // Slider flags.
    static constexpr uint32_t kNoKnob = 0x1;
    static constexpr uint32_t kSmallValueText = 0x2;
    static constexpr uint32_t kInert = 0x4;
    static constexpr uint32_t kNoValueText = 0x8;
    static constexpr uint32_t kAlwaysReportRelease = 0x80;
    static constexpr uint32_t kKeepLabelCase = 0x100;

    // Styles of the fill (see Render).
    enum Style : uint8_t {
        kStyleFill = 0,
        kStyleHueStrip = 1,
        kStyleGradient = 2,
        kStyleGroove = 3,
        kStyleTwoColours = 4,
        kStyleLevel = 5,
        kStyleLeftRight = 6,
        kStyleHCLHueStrip = 10,
    };

    // A width below 40 becomes 260. The message is copied; null for none.
    UISliderControl(float width, const char* name, const char* format, float min, float max,
                    const char* minLabel, const char* maxLabel, const PMessage* message,
                    uint32_t flags);
    // Without a message; the width is the element's current frame width.
    UISliderControl(const char* name, const char* format, float min, float max,
                    const char* minLabel, const char* maxLabel, uint32_t flags);
    ~UISliderControl() override;

    // The value clamped into the range; mode bit 0 moves the knob. A mode other than 3 posts
    // the message (event 2).
    void SetValue(float value, int32_t mode);
    // The second value, measured from the right end in the two-sided mode.
    void SetValue2(float value, int32_t mode);
    // Both values of the range mode, clamped, low at most high; no report.
    void SetValues(float low, float high);
    float GetValue() const { return binding_.GetFloat(); }
    float GetValue2() const { return value2_; }
    // The value as the text shows it: rounded half up when the label format holds "%.0f".
    float GetDisplayValue() const;
    float GetPosition() const { return position_; }
    float GetPosition2() const { return position2_; }
    // Moves the knob and the value with it; no report.
    void SetPosition(float position);
    // The bounds only; value and knobs stay.
    void SetRange(float min, float max);
    float Min() const { return min_; }
    float Max() const { return max_; }
    // A fixed height; the texts are centred in it.
    void SetHeight(float height);
    float Height() const { return height_; }
    // Null for none; upper-cased unless kKeepLabelCase.
    void SetEndLabels(const char* minLabel, const char* maxLabel);
    // The value text's format (replacing the one built from name and format) and the
    // right-hand text's; null for empty.
    void SetFormats(const char* labelFormat, const char* rightFormat);
    void SetStyle(uint8_t style, uint32_t colourA, uint32_t colourB);
    void SetColors(uint32_t fill, uint32_t track);
    void SetRangeMode(bool on) { rangeMode_ = on; }
    bool RangeMode() const { return rangeMode_; }
    void SetCallback(Callback callback) { callback_ = callback; }
    void GetCallback(Callback* out) const {
        if (out) *out = callback_;
    }
    // An empty handler removes it.
    void SetActionHandler(ActionHandler handler) { handler_ = std::move(handler); }
    uint32_t SliderFlags() const { return sliderFlags_; }

    // The first value's home. The slider's message, when it has one, is this binding: a
    // new binding replaces it. The knob follows the bound value.
    void SetBinding(UIValueBinding binding);
    // The knob and text show the bound value as it is now, after it changed behind the
    // binding's back (a handler's source moved by others); nothing is stored or reported.
    void Resync();
    // The value's text and the typed text's value in a form of the owner's (a parameter's
    // own display format), instead of the slider value formats; the name stays before
    // the text. Empty functions go back to the slider's formats.
    using ValueFormatter = std::function<PString(float value)>;
    using ValueParser = std::function<float(const char* text)>;
    void SetValueFormatter(ValueFormatter format, ValueParser parse);
    UIValueBinding& Binding() { return binding_; }
    // The slider's message copy; null without one.
    PMessage* Message();

    const PString& ValueFormat() const { return valueFormat_; }
    const PString& LabelFormat() const { return labelFormat_; }
    const PString& RightFormat() const { return rightFormat_; }
    const PString& MinLabel() const { return minLabel_; }
    const PString& MaxLabel() const { return maxLabel_; }
    // The texts as the last drawing left them.
    const PTextLayout* ValueText() const { return valueText_.get(); }
    const PTextLayout* RightText() const { return rightText_.get(); }

    // Plain settings that owners assign directly.
    float defaultValue = 0;
    bool hasDefault = false;
    float minimumDistance = 0;
    // Bit 0 the press, bit 1 the drag, bit 2 the release: what the two-value modes report.
    uint8_t notifyMask = 7;
    bool twoSided = false;
    uint8_t style = kStyleFill;
    uint32_t styleColourA = 0;
    uint32_t styleColourB = 0;
    // Given to the three texts at the next drawing, then cleared.
    PFont* pendingFont = nullptr;
    // Handed to the plain callback.
    intptr_t userValue = -1;

    void Render(PBufferWindow* buffer) override;
    void MouseDown(PPoint where, int buttons, int clicks, int modifiers) override;
    void MouseWheel(PPoint where, float amount, int modifiers) override;
    void ComputeOwnSize() override;
    void WindowAttached(UIWindowBase* window) override;
    void WindowDetached() override;

    // The second slider shares the slider's workings below.
protected:
    // What one report posts besides "value" and "event".
    struct Report {
        ui_action event;
        float value;
        const char* secondName = nullptr;
        float second = 0;
    };

    void Construct(float width, const char* name, const char* format, float min, float max,
                   const char* minLabel, const char* maxLabel, const PMessage* message,
                   uint32_t flags);
    float Clamp(float value) const;
    float PositionOf(float value) const;
    float ValueAt(float position) const { return min_ + position * (max_ - min_); }
    // Stores the first value (reporting the event to a handler binding).
    void Store(float value, ui_action event);
    void Post(const Report& report);
    void Tell(ui_action action, float value);
    void TellHandler(ui_action action);
    void TellRelease(ui_action action, float value, const Report& report);
    void Redraw(bool flush);
    void FollowBinding();

    // Presses (UISliderMouse.cpp).
    void PressOne(PPoint where, int buttons, int clicks, int modifiers, float p);
    void PressTwoSided(PPoint where, int buttons, int clicks, float p);
    void PressRange(PPoint where, int buttons, float p);
    // The drag of one end of a two-valued slider, from the press at p to the release: apply
    // moves the ends for a position, the reports carry the second value under secondName,
    // and an end that crosses the other brings it along.
    void DragEnd(PPoint where, int buttons, float p, bool dragsSecond, const char* secondName,
                 const std::function<void(float)>& apply);
    // Polls the pointer until the buttons are up; step runs for each new x with the position
    // under the pointer.
    void DragLoop(PPoint press, int buttons, const std::function<void(float)>& step);
    void OpenTextField(float value, bool second);
    // With the window locked; unlocks it before the reports.
    virtual void TypedValue(UIWindowBase* window, const PString& text, bool twoValues, bool second);

    // Drawing (UISliderDraw.cpp).
    void DrawStyle(PBufferWindow* buffer, PRect frame, int32_t u, int32_t h, int32_t r,
                   uint32_t fill, uint32_t track, uint32_t edge);
    void DrawKnob(PBufferWindow* buffer, PRect frame, int32_t u, int32_t h);
    void DrawTexts(PBufferWindow* buffer, PRect frame);
    // Draws a text over the track (value, right or end-label text) in its layout's colour;
    // over the level style's own colours each part of the text takes black or white by the
    // lightness beneath it, keeping the colour's alpha.
    void DrawOnTrack(PBufferWindow* buffer, PTextLayout* text, PPoint at);
    // The right-hand text (the remainder, or the second value when secondValue), ending at
    // x = right; nothing without a right format.
    void DrawRightText(PBufferWindow* buffer, float value, bool secondValue, float right, float y,
                       uint32_t colour);
    const PString& LabelRangeFormat();
    const PString& RightRangeFormat();

    // The value's text in the owner's form, and the label's name before it.
    PString OwnText(float value) const;
    float ParseTyped(const PString& text) const;

    PString valueFormat_;
    PString labelFormat_;
    ValueFormatter formatter_;
    ValueParser parser_;
    PString rightFormat_;
    PString labelRangeFormat_;
    PString rightRangeFormat_;
    bool labelRangeBuilt_ = false;
    bool rightRangeBuilt_ = false;
    PString minLabel_;
    PString maxLabel_;
    std::unique_ptr<PTextLayout> valueText_;
    std::unique_ptr<PTextLayout> rightText_;
    std::unique_ptr<PTextLayout> labelText_;
    uint32_t fillColour_ = 0xe50000;
    uint32_t trackColour_ = 0xe40000;
    uint32_t labelColour_ = 0xe70000;
    float position_ = 0;
    float position2_ = 0;
    Callback callback_ = nullptr;
    ActionHandler handler_;
    bool tracking_ = false;
    bool rangeMode_ = false;
    UIValueBinding binding_;
    float value2_ = 0;
    float width_ = 260;
    float min_ = 0;
    float max_ = 1;
    float height_ = 20;
    bool heightFixed_ = false;
    uint32_t sliderFlags_ = 0;
    float textY_ = 0;
    float labelY_ = 0;
    // Where the level style's colour A gives way to colour B, as last drawn.
    float levelCut_ = 0;
};
