/*
 * Builds the slider, keeps its values and knob positions in step, and sends its reports out. The
 * first value lives in the binding and the second in a field, while each knob position is a
 * separate fraction of the track that has to be updated along with its value. The setters clamp,
 * store, move the knob and ask for a redraw; the reporting methods pass on what the user did.
 * While the slider is in a window it listens to its binding, so that changes made elsewhere move
 * the knob too.
 */
#include "ui/controls/sliders/UISliderControl.h"

#include <algorithm>
#include <cmath>

#include "base/messaging/PMessage.h"
#include "ui/controls/sliders/SliderDrawParts.h"
#include "ui/controls/sliders/SliderFormats.h"
#include "ui/core/element/UIElementWatcher.h"
#include "ui/core/text/PFont.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"
#include "ui/core/window/UIWindowBase.h"

namespace {

constexpr uint32_t kWindowBackground = 0xf00000;
constexpr uint32_t kSliderText = 0xe60000;
constexpr float kUnsetValue = -1234.5f;
constexpr int32_t kMediumStyle = 0x100;

PString UpperCased(const char* text, bool keepCase) {
    PString s(text != nullptr ? text : "");
    if (!keepCase) s.ToUpper();
    return s;
}

// The name as written: a '%' in it is no conversion.
PString NameForFormat(const char* name) {
    // The name becomes part of a format string, so "50% mix" is stored as "50%% mix" and prints as
    // written.
    PString out;
    for (const char* p = name; *p; ++p) {
        out += *p;
        if (*p == '%') out += '%';
    }
    return out;
}

// The height of a line of the layout's font, whatever its text is now.
float TextHeightOf(PTextLayout* layout) {
    return PFontEngine::Instance()->TextHeight(layout->Font());
}

}  // namespace

UISliderControl::UISliderControl(float width, const char* name, const char* format, float min,
                                 float max, const char* minLabel, const char* maxLabel,
                                 const PMessage* message, uint32_t flags)
    : UIBackground(kWindowBackground, 0) {
    Construct(width, name, format, min, max, minLabel, maxLabel, message, flags);
}

UISliderControl::UISliderControl(const char* name, const char* format, float min, float max,
                                 const char* minLabel, const char* maxLabel, uint32_t flags)
    : UIBackground(kWindowBackground, 0) {
    Construct(Frame().Width(), name, format, min, max, minLabel, maxLabel, nullptr, flags);
}

UISliderControl::~UISliderControl() = default;

// The order matters: the flags must be stored before the end labels, whose case depends on them,
// and the text layouts must exist before the size is computed from their fonts.
void UISliderControl::Construct(float width, const char* name, const char* format, float min,
                                float max, const char* minLabel, const char* maxLabel,
                                const PMessage* message, uint32_t flags) {
    SetFlags(UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW);
    SetLimits(MinW(), MaxW(), MinH(), MaxH(), UI_NO_RESIZE, Ortho());
    width_ = width < 40 ? 260 : width;
    min_ = min;
    max_ = max;
    sliderFlags_ = flags;
    if (message != nullptr) {
        binding_ = BindMessage(*message);
        binding_.Message()->AddPointer("slidercontrol", this);
    }
    // Stored unclamped and without moving the knob, so an owner should set a real value before
    // relying on GetValue.
    binding_.Set(kUnsetValue, kValueSet);
    SetEndLabels(minLabel, maxLabel);
    valueFormat_ = format != nullptr ? format : "";
    if (name != nullptr && *name != 0) {
        // "Gain" and "Gain:" both become "Gain: " before the value format, while a name ending in
        // a space, such as "Gain ", is joined to it without a colon.
        labelFormat_ = NameForFormat(name);
        if (labelFormat_.EndsWith(":")) {
            labelFormat_ += " ";
        } else if (!labelFormat_.EndsWith(" ")) {
            labelFormat_ += ": ";
        }
        labelFormat_ += valueFormat_;
    } else {
        labelFormat_ = valueFormat_;
    }
    PFontEngine* fonts = PFontEngine::Instance();
    // A small value text is as small as still reads: at 6 pixels it is a smudge.
    PFont* valueFont = (flags & kSmallValueText) != 0
                           ? fonts->GetFont("system", 0, PFontEngine::kSmallestLegibleSize)
                           : nullptr;
    valueText_ = std::make_unique<PTextLayout>("", valueFont, kSliderText);
    // The reference from GetFont is given back once the layout has been built with the font. It is
    // null when the layout uses its default font.
    if (valueFont != nullptr) fonts->ReleaseFont(valueFont);
    rightText_ = std::make_unique<PTextLayout>("", nullptr, kSliderText);
    // Four fifths of the base size, rounded down: a base of 14 gives 11.
    PFont* labelFont = fonts->GetFont("system", kMediumStyle,
                                      std::floor(0.8f * static_cast<float>(fonts->BaseFontSize())));
    labelText_ = std::make_unique<PTextLayout>("", labelFont, labelColour_);
    if (labelFont != nullptr) fonts->ReleaseFont(labelFont);
    ComputeOwnSize();
}

// Accepts reversed bounds, which std::clamp itself does not allow. NaN becomes the lower bound,
// because it compares false with everything and would pass through std::clamp unchanged.
float UISliderControl::Clamp(float value) const {
    const float low = std::min(min_, max_), high = std::max(min_, max_);
    if (std::isnan(value)) return low;
    return std::clamp(value, low, high);
}

// Equal bounds put the knob at the right end instead of dividing by zero. Reversed bounds work as
// well: from 10 down to 0, the value 2.5 gives 0.75. The result is not limited to 0..1, so callers
// clamp the value first.
float UISliderControl::PositionOf(float value) const {
    return max_ == min_ ? 1.0f : (value - min_) / (max_ - min_);
}

float UISliderControl::GetDisplayValue() const {
    const float v = GetValue();
    // Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
    return labelFormat_.Contains("%.0f") ? std::floor(v + 0.5f) : v;
}

void UISliderControl::Store(float value, ui_action event) {
    binding_.Set(value, event);
}

PMessage* UISliderControl::Message() {
    return binding_.Message();
}

// Does nothing without a message or outside a window. The second value is written only when the
// report names a field for it.
void UISliderControl::Post(const Report& report) {
    PMessage* message = Message();
    UIWindowBase* window = Window();
    if (message == nullptr || window == nullptr) return;
    message->ReplaceFloat("value", report.value);
    message->ReplaceInt32("event", report.event);
    if (report.secondName != nullptr) message->ReplaceFloat(report.secondName, report.second);
    // The window queues a copy; the slider keeps its message and its own target.
    Context* ownTarget = message->target;
    window->PostMessage(message, FindContext());
    message->target = ownTarget;
}

// The handler may delete the slider: it runs from a copy, and nothing of the slider is
// read after it unless the slider is still there.
void UISliderControl::TellHandler(ui_action action) {
    const ActionHandler handler = handler_;
    handler(this, action);
}

void UISliderControl::Tell(ui_action action, float value) {
    // The callback and its user value are read before the handler runs, so a handler that changes
    // them affects only later reports. If the handler deletes the slider, the callback is skipped.
    // Nothing is posted here.
    const Callback callback = callback_;
    const intptr_t user = userValue;
    if (handler_) {
        const UIElementWatcher self(this);
        TellHandler(action);
        if (!self.Alive()) return;
    }
    if (callback != nullptr) callback(this, static_cast<uint8_t>(action), value, user);
}

// The end of a drag goes to the first of handler, callback and message that there is.
void UISliderControl::TellRelease(ui_action action, float value, const Report& report) {
    // Only one receiver hears the release, unlike in Tell. Nothing of the slider is read after a
    // handler or callback returns, so this needs no watcher.
    if (handler_) {
        TellHandler(action);
    } else if (callback_ != nullptr) {
        callback_(this, static_cast<uint8_t>(action), value, userValue);
    } else {
        Post(report);
    }
}

void UISliderControl::Redraw(bool flush) {
    Invalidate(false);
    if (flush && Window() != nullptr) Window()->Flush();
}

void UISliderControl::SetValue(float value, int32_t mode) {
    value = Clamp(value);
    Store(value, kValueSet);
    // The value is read back through the binding, so the knob stands where the stored value is.
    // Without mode bit 0 the value changes and the knob stays.
    if ((mode & 1) != 0) position_ = PositionOf(GetValue());
    if (mode != 3) Post({kValueRelease, GetDisplayValue()});
    Invalidate(false);
}

// The position counts from the left although the value is measured from the right end: in a range
// of 0 to 100 a value of 30 puts the knob at 0.7. Unlike SetValue, this posts only when the value
// really changes.
void UISliderControl::SetValue2(float value, int32_t mode) {
    value = Clamp(value);
    // The knob follows even an unchanged value: a new slider's second knob is not yet where
    // its value of 0 puts it.
    if ((mode & 1) != 0) position2_ = max_ == min_ ? 1.0f : (max_ - value) / (max_ - min_);
    if (value == value2_) return;
    value2_ = value;
    if (mode != 3) {
        PMessage* message = Message();
        UIWindowBase* window = Window();
        if (message != nullptr && window != nullptr) {
            message->ReplaceFloat("value2", value2_);
            message->ReplaceInt32("event", kValueRelease);
            Context* ownTarget = message->target;
            window->PostMessage(message, FindContext());
            message->target = ownTarget;
        }
    }
    Invalidate(false);
}

void UISliderControl::SetValues(float low, float high) {
    low = Clamp(low);
    high = Clamp(high);
    // The high value wins: 80 and 30 become 30 and 30.
    if (low > high) low = high;
    if (low != GetValue()) {
        Store(low, kValueSet);
        position_ = PositionOf(low);
    }
    if (high != value2_) {
        value2_ = high;
        // Measured from the left like the first knob, unlike in SetValue2, because the range mode
        // treats both values as points on the same scale.
        position2_ = PositionOf(high);
    }
    Invalidate(false);
}

// The position is not clamped, so the caller must keep it within 0..1. In a range of -10 to 10,
// 0.75 stores 5.
void UISliderControl::SetPosition(float position) {
    position_ = position;
    Store(ValueAt(position), kValueSet);
    Invalidate(false);
}

// The knobs keep their old fractions until a setter or Resync works them out again for the new
// bounds.
void UISliderControl::SetRange(float min, float max) {
    min_ = min;
    max_ = max;
}

void UISliderControl::SetHeight(float height) {
    height_ = height;
    // Keeps ComputeOwnSize from replacing the height and the text offsets with those of the font.
    // A text 13 high in a height of 20 starts at 3.
    heightFixed_ = true;
    textY_ = std::floor((height - TextHeightOf(valueText_.get())) / 2);
    labelY_ = std::floor((height - TextHeightOf(labelText_.get())) / 2);
}

void UISliderControl::SetEndLabels(const char* minLabel, const char* maxLabel) {
    const bool keep = (sliderFlags_ & kKeepLabelCase) != 0;
    minLabel_ = UpperCased(minLabel, keep);
    maxLabel_ = UpperCased(maxLabel, keep);
}

void UISliderControl::SetFormats(const char* labelFormat, const char* rightFormat) {
    labelFormat_ = labelFormat != nullptr ? labelFormat : "";
    rightFormat_ = rightFormat != nullptr ? rightFormat : "";
    // The range formats are derived from these two and cached, so they must be built again after a
    // change.
    labelRangeBuilt_ = rightRangeBuilt_ = false;
}

void UISliderControl::SetStyle(uint8_t newStyle, uint32_t colourA, uint32_t colourB) {
    style = newStyle;
    styleColourA = colourA;
    styleColourB = colourB;
}

void UISliderControl::SetColors(uint32_t fill, uint32_t track) {
    fillColour_ = fill;
    trackColour_ = track;
}

void UISliderControl::SetBinding(UIValueBinding binding) {
    // The old binding has to stop listening before it is overwritten; the new one starts further
    // down, once it is in place.
    if (Window() != nullptr) binding_.Listen(nullptr, {});
    binding_ = std::move(binding);
    if (PMessage* message = binding_.Message(); message != nullptr) {
        // A message taken over from elsewhere may already carry this field, and adding without
        // removing would leave the old pointer in it as well.
        message->RemoveName("slidercontrol");
        message->AddPointer("slidercontrol", this);
    }
    // Only the knob is clamped; a bound value outside the range stays as it is.
    position_ = PositionOf(Clamp(GetValue()));
    if (Window() != nullptr) FollowBinding();
    Invalidate(false);
}

void UISliderControl::Resync() {
    position_ = PositionOf(Clamp(GetValue()));
    Invalidate(false);
}

void UISliderControl::SetValueFormatter(ValueFormatter format, ValueParser parse) {
    formatter_ = std::move(format);
    parser_ = std::move(parse);
    Invalidate(false);
}

// Needs a formatter, since calling an empty std::function throws. With the label format "Gain:
// %.1f" the name "Gain" and a colon come before the formatter's text; without a colon in the
// format the formatter's text stands alone.
PString UISliderControl::OwnText(float value) const {
    PString text = labelFormat_.Contains(':') ? slider_draw::NameOfLabel(labelFormat_) : PString();
    if (!text.IsEmpty()) text += ": ";
    text += formatter_(value);
    return text;
}

float UISliderControl::ParseTyped(const PString& text) const {
    return parser_ ? parser_(text.String())
                   : ParseSliderValue(text.String(), valueFormat_.String());
}

// An observed item changed elsewhere: the knob follows it.
void UISliderControl::FollowBinding() {
    // The listener captures this slider, so it must not outlive it; WindowDetached and SetBinding
    // remove it. It only moves the knob and redraws, and stores nothing, so it cannot set off
    // another change.
    binding_.Listen(Window(), [this] {
        position_ = PositionOf(Clamp(GetValue()));
        Invalidate(false);
    });
}

void UISliderControl::WindowAttached(UIWindowBase* window) {
    UIBackground::WindowAttached(window);
    FollowBinding();
}

void UISliderControl::WindowDetached() {
    // Removed while the slider is still attached, in the reverse order of WindowAttached.
    binding_.Listen(nullptr, {});
    UIBackground::WindowDetached();
}

void UISliderControl::ComputeOwnSize() {
    if (!heightFixed_) {
        float offset = 0;
        // The font engine returns the line height and, through the pointer, the offset at which
        // the value text starts within it.
        height_ = PFontEngine::Instance()->LineHeight(&offset);
        textY_ = offset;
        labelY_ = std::floor((height_ - TextHeightOf(labelText_.get())) / 2);
    }
    SetPreferredSize(width_, height_);
    // Equal lower and upper limits fix the height, so layout can change only the width.
    SetCurrentLimits(MinW(), MaxW(), height_, height_);
    ApplyLayoutRules();
}
