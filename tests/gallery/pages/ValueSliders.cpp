// The integer field, the accent controller, the second slider (horizontal, vertical, range,
// snapped, styles 6 and 12, dotted-note labels), the three-value slider and the light-weight
// slider inside an element that embeds it.

#include <cmath>

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIAccentController.h"
#include "ui/controls/selectors/UIGenericValueController.h"
#include "ui/controls/sliders/UILightWeightSlider.h"
#include "ui/controls/sliders/UISlider3Control.h"
#include "ui/controls/sliders/UISliderControl2.h"

namespace {

// Shared by the hosts, the horizontal second sliders and the three-value sliders, so they line up;
// the columns start 220 apart, which leaves a gap of 20.
constexpr float kWidth = 200;

// An element that draws and drives one light-weight slider over its frame.
class LightWeightHost : public UIElement {
public:
    // Takes ownership of the slider, which must come from new and belong to one host only. The
    // light-weight slider isn't an element itself, so the host supplies the frame, the drawing
    // call and the mouse events.
    explicit LightWeightHost(UILightWeightSlider* slider)
        : UIElement(PRect(0, 0, 1, 1), nullptr, UI_REQUIRES_MOUSE_DOWN_EVENTS | UI_WILL_DRAW,
                    kWidth, kWidth, 16, 16, UI_NO_RESIZE, 0),
          slider_(slider) {}
    ~LightWeightHost() override { delete slider_; }
    // The frame is passed with each call, so a moved or resized host needs no update of the
    // slider.
    void Render(PBufferWindow* buffer) override { slider_->Render(Frame(), buffer); }
    void MouseDown(PPoint p, int buttons, int clicks, int) override {
        slider_->MouseDown(Frame(), Window(), p, buttons, clicks);
    }
    void MouseWheel(PPoint p, float amount, int) override {
        slider_->MouseWheel(Frame(), Window(), p, amount);
    }

private:
    UILightWeightSlider* slider_;
};

// Makes, sets and places a horizontal or vertical slider and returns it, so that callers can
// change its style, step or text afterwards.
UISliderControl2* Second(UIElement* root, float x, float y, const char* name, float min, float max,
                         float value, uint32_t flags = 0, const char* minLabel = nullptr,
                         const char* maxLabel = nullptr) {
    auto* s = new UISliderControl2(name, "%.1f", min, max, minLabel, maxLabel, flags);
    // A vertical slider keeps its own length, and the placing below then gets 0 instead of kWidth.
    if ((flags & UISliderControl2::kVertical) == 0) s->SetLength(kWidth);
    s->SetValue(value, 1);
    return GalleryPlace(root, s, x, y, (flags & UISliderControl2::kVertical) != 0 ? 0 : kWidth);
}

// Builds the page from top to bottom, with y carrying the top of the next row; changing one row's
// step moves everything below it.
void BuildValueSlidersPage(UIElement* root) {
    const float columns[] = {150, 370, 590, 810};

    // Integer fields: singular, plural, signed, hovered, disabled.
    GalleryCaption(root, "integer field", 16, 14);
    const struct {
        const char* format;
        int32_t value;
        bool hovered, disabled;
    } fields[] = {{"%d bar", 1, false, false},
                  {"%d bar", 4, false, false},
                  {"%+d semitone", -7, true, false},
                  {"%d bar", 16, false, true}};
    for (int i = 0; i < 4; ++i) {
        auto* field = new UIGenericValueController(-24, 24, 1, fields[i].format, 0x1);
        field->SetValue(fields[i].value);
        GalleryPlace(root, field, columns[i], 14);
        // Done after the placing, since the pointer position comes from the field's frame.
        if (fields[i].hovered)
            field->MouseMoved(field->Frame().LeftTop(), UI_TRANSIT_ENTERED, nullptr);
        if (fields[i].disabled) field->SetEnabled(false);
    }

    // Accent controllers: weak, medium, strong, a velocity, no accent.
    GalleryCaption(root, "accent", 16, 48);
    const int8_t accents[] = {UIAccentController::kWeak, UIAccentController::kMedium,
                              UIAccentController::kStrong, 64, -5};
    float y = 44;
    for (int i = 0; i < 5; ++i) {
        // Even entries go to the first column and odd ones to the third, because each is 400 wide
        // and covers two columns.
        GalleryPlace(root, new UIAccentController(accents[i], nullptr),
                     i % 2 == 0 ? columns[0] : columns[2], y, 400, 0);
        // Moves down after each pair: entries 0 and 1 are at y 44, 2 and 3 at 74, and 4 alone at
        // 104.
        if (i % 2 == 1) y += 30;
    }
    // The fifth entry didn't advance y, so this step clears its row as well: 104 + 38 = 142.
    y += 38;

    // Second sliders: positions, disabled, snapped, labels.
    GalleryCaption(root, "second slider", 16, y + 2);
    // Fractions of the range, scaled by each row that uses them. The fourth repeats the second so
    // that a disabled slider can be compared with an enabled one at the same value.
    const float positions[] = {0, 0.5f, 1, 0.5f};
    for (int c = 0; c < 4; ++c) {
        UISliderControl2* s = Second(root, columns[c], y, "Amount", 0, 10, positions[c] * 10);
        if (c == 3) s->SetEnabled(false);
    }
    y += 30;
    GalleryCaption(root, "styles 6, 12", 16, y + 2);
    for (int c = 0; c < 4; ++c) {
        UISliderControl2* s =
            Second(root, columns[c], y, c < 2 ? "Split" : "Hue", 0, 100, positions[c] * 100);
        s->SetStyle(
            c < 2 ? uint8_t{UISliderControl::kStyleLeftRight} : UISliderControl2::kStyleHCLHueSpan,
            0, 0);
        // Replaces the single value 50 with the pair 30 and 70.
        if (c == 1) s->SetValues(30, 70);
        if (c == 3) s->SetEnabled(false);
    }
    y += 30;
    GalleryCaption(root, "range, labels", 16, y + 2);
    {
        UISliderControl2* range =
            Second(root, columns[0], y, "Keys", 0, 127, 0, UISliderControl2::kRange);
        // The value 0 given above is only a start; the two ends of the range are set here.
        range->SetValues(36, 84);
        UISliderControl2* dotted =
            Second(root, columns[1], y, "Dots", 0, 2, 1, 0, "['2DOT']", "['2DOT']");
        dotted->SetFormats("", nullptr);
        UISliderControl2* snapped = Second(root, columns[2], y, "Step 4", 0, 10, 0, 0, "0", "10");
        // The step is set before the position, so that it is in place when the slider moves to its
        // far end. 10 is no multiple of 4, which makes that end the case worth seeing.
        snapped->valueStep = 4;
        snapped->SetPosition(1);
        UISliderControl2* text = Second(root, columns[3], y, "Text", 0, 1, 0.25f);
        // Writes the whole text into out and returns true; at the starting value it gives "a
        // quarter is 0.25". The words are fixed, so only the number follows the value.
        text->textFunction = [](float v, PString& out) {
            out = PString::Format("a quarter is %.2f", static_cast<double>(v));
            return true;
        };
    }
    y += 34;
    GalleryCaption(root, "vertical", 16, y + 2);
    for (int c = 0; c < 4; ++c) {
        // Built directly, as Second would set a format with one decimal and these sliders have no
        // name.
        auto* s = new UISliderControl2(nullptr, "%.0f", 0, 100, nullptr, nullptr,
                                       UISliderControl2::kVertical);
        s->SetLength(100);
        // The second slider stands at 25 instead of 50, so the four show 0, 25, 100 and 50, the
        // last one disabled.
        s->SetValue(c == 1 ? 25 : positions[c] * 100, 1);
        if (c == 3) s->SetEnabled(false);
        GalleryPlace(root, s, columns[c], y, 0, 100);
    }
    // The sliders' height of 100 plus a gap of 12.
    y += 112;

    // Three-value sliders.
    GalleryCaption(root, "three-value", 16, y + 2);
    // First and second value of each slider. The pair 60 and 40 adds up to the full range of 100,
    // 0 and 0 is the other extreme, and the last repeats the first for the disabled state.
    const float parts[][2] = {{30, 20}, {0, 0}, {60, 40}, {30, 20}};
    for (int c = 0; c < 4; ++c) {
        auto* s = new UISlider3Control(kWidth, "Low: %.0f", "%.0f high", 0, 100, nullptr);
        s->SetValue1(parts[c][0]);
        s->SetValue2(parts[c][1]);
        if (c == 3) s->SetEnabled(false);
        GalleryPlace(root, s, columns[c], y, kWidth);
    }
    y += 34;

    // Light-weight sliders: linear, decibels at 0.5 and silence, empty, the label alone.
    GalleryCaption(root, "light-weight", 16, y + 2);
    // Wraps a slider in a host of its own, which deletes it later; a slider must therefore be
    // placed only once.
    auto place = [&](UILightWeightSlider* s, float x, float at) {
        GalleryPlace(root, new LightWeightHost(s), x, at, kWidth, 16);
    };
    auto* linear = new UILightWeightSlider("Amount", "%.0f", 0, 100);
    linear->value = 40;
    place(linear, columns[0], y);
    auto* half = new UILightWeightSlider("Volume", "%.1f", 0, 1);
    half->decibelScale = true;
    half->value = 0.5f;
    place(half, columns[1], y);
    auto* silent = new UILightWeightSlider("Volume", "%.1f", 0, 1);
    silent->decibelScale = true;
    // Zero has no finite decibel value, so this is the edge case of the scale.
    silent->value = 0;
    place(silent, columns[2], y);
    auto* empty = new UILightWeightSlider("Send", "%.0f", 0, 10);
    empty->emptyWhenOutside = true;
    // Lies below the range of 0 to 10, which is the condition the flag above is about.
    empty->value = -1;
    place(empty, columns[3], y);
    y += 24;
    // The value format is empty. The label holds a percent sign followed by a space and an s,
    // which has the shape of a printf conversion although it is meant as words.
    auto* alone = new UILightWeightSlider("50% sat", "", 0, 1);
    alone->value = 0.5f;
    place(alone, columns[0], y);
    // Here the label itself carries the conversion for the value, and the separate format stays
    // empty.
    auto* withValue = new UILightWeightSlider("Gain %.2f", "", 0, 1);
    withValue->value = 0.75f;
    place(withValue, columns[1], y);
    // The plus flag in the format prints a sign for positive values too: 2 becomes "+2".
    auto* stepped = new UILightWeightSlider("Octave", "%+.0f", -4, 4);
    stepped->value = 2;
    place(stepped, columns[2], y);
}

const GalleryPageRegistration kValueSliders("value-sliders", 75, BuildValueSlidersPage);

}  // namespace
