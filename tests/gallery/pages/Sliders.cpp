// The sliders: every drawing style at the start, the middle and the end and disabled, then
// the two-sided and range modes, end labels, right-hand texts and the value formats.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/sliders/UISliderControl.h"

namespace {

// Fills one gallery page with slider samples, laid out on four shared columns with y advancing row
// by row. Slider builds and places one control and hands it back, so the page builder can set
// style, mode, values and enabled state on the placed control. The first block is driven by a
// table of styles crossed with positions; the later blocks set up two-sided, range, label and
// format cases by hand. The samples share no state, so a row can change without affecting another,
// apart from the y positions below it.
constexpr float kWidth = 200;

UISliderControl* Slider(UIElement* root, float x, float y, const char* name, const char* format,
                        float min, float max, const char* minLabel = nullptr,
                        const char* maxLabel = nullptr, uint32_t flags = 0) {
    auto* s =
        new UISliderControl(kWidth, name, format, min, max, minLabel, maxLabel, nullptr, flags);
    return GalleryPlace(root, s, x, y, kWidth);
}

struct StyleRow {
    const char* caption;
    uint8_t style;
    // Both numbers go to SetStyle as they are, and their meaning depends on the style: style 4
    // gets two opaque colours, while style 1 gets the plain numbers 255 and 230.
    uint32_t a, b;
    const char* name;
    const char* format;
    float min, max;
};

void BuildSlidersPage(UIElement* root) {
    // The columns are 220 apart, which leaves a gap of 20 beside a slider of kWidth 200.
    const float columns[] = {130, 350, 570, 790};
    const char* heads[] = {"position 0", "position 0.5", "position 1", "disabled, 0.5"};
    // Indexed together with columns and heads. The last entry repeats 0.5 so that the disabled
    // slider can be compared with the enabled one in the second column.
    const float positions[] = {0, 0.5f, 1, 0.5f};
    for (int c = 0; c < 4; ++c) GalleryCaption(root, heads[c], columns[c], 12);

    const StyleRow rows[] = {
        {"0 fill", 0, 0, 0, "Velocity", "%.0f", 0, 127},
        {"1 hue", 1, 255, 230, "Hue", "%.0f", 0, 255},
        {"2 gradient", 2, 0, 0, "Brightness", "%.0f", 0, 255},
        {"3 groove", 3, 0, 0, "Width", "%0F %%", 0, 1},
        {"4 two colours", 4, 0xff2f6fd0, 0xff3a3a3a, "Pan", "%.2f", -1, 1},
        {"5 level", 5, 0, 0xff3a3a3a, "Level", "%0dB dB", -60, 0},
        {"6 left, right", 6, 0, 0, "Split", "%.0f", 0, 100},
        {"10 HCL hue", 10, 0, 0, "Hue", "%.0f", 0, 360},
    };
    float y = 40;
    for (const StyleRow& row : rows) {
        GalleryCaption(root, row.caption, 16, y + 2);
        for (int c = 0; c < 4; ++c) {
            UISliderControl* s =
                Slider(root, columns[c], y, row.name, row.format, row.min, row.max);
            s->SetStyle(row.style, row.a, row.b);
            s->SetPosition(positions[c]);
            if (row.style == 6) {
                s->twoSided = true;
                // Keeps the second value halfway between the first and the maximum: on the 0 to
                // 100 row, positions 0, 0.5 and 1 give second values of 50, 75 and 100, so the two
                // meet only at the end.
                s->SetValue2(row.max - (row.max - row.min) * (1 - positions[c]) * 0.5f, 1);
            }
            if (c == 3) s->SetEnabled(false);
        }
        y += 30;
    }

    // Eight rows of 30 from 40 end at 280, so this block starts at 294.
    y += 14;
    GalleryCaption(root, "two-sided", 16, y + 2);
    for (int c = 0; c < 4; ++c) {
        UISliderControl* s = Slider(root, columns[c], y, "Left", "%.0f", 0, 100);
        s->twoSided = true;
        s->SetStyle(6, 0, 0);
        // The first value takes 0, 30, 60 and 30 against a fixed second value of 30, which shows
        // it below, equal to and above the second.
        s->SetValue(positions[c] * 60, 1);
        s->SetValue2(30, 1);
        s->SetFormats("Left: %.0f", "%.0f right");
        if (c == 3) s->SetEnabled(false);
    }
    y += 30;
    GalleryCaption(root, "range", 16, y + 2);
    for (int c = 0; c < 4; ++c) {
        UISliderControl* s = Slider(root, columns[c], y, "Keys", "%.0f", 0, 127);
        s->SetRangeMode(true);
        s->SetStyle(c == 1 ? 3 : 0, 0, 0);
        // A span of 40 slides along the track as 0 to 40, 40 to 80 and 80 to 120, so its upper end
        // stays within the maximum of 127.
        s->SetValues(positions[c] * 80, positions[c] * 80 + 40);
        s->SetFormats("Keys: %.0f", "%.0f");
        if (c == 3) s->SetEnabled(false);
    }
    y += 30;
    GalleryCaption(root, "range, equal", 16, y + 2);
    {
        UISliderControl* s = Slider(root, columns[0], y, "Keys", "%.0f", 0, 127);
        s->SetRangeMode(true);
        // Both ends on one value, the narrowest range there can be; the neighbour at 48 to 72
        // shows an open one with a text format.
        s->SetValues(64, 64);
        UISliderControl* notes = Slider(root, columns[1], y, "Notes", "%s", 0, 127);
        notes->SetRangeMode(true);
        notes->SetValues(48, 72);
    }

    y += 44;
    GalleryCaption(root, "labels, texts", 16, y + 2);
    Slider(root, columns[0], y, "Velocity", "%.0f", 0, 127, "0", "127")->SetValue(100, 1);
    Slider(root, columns[1], y, "Width", "%0F %%", 0, 1, "Mono", "Max")->SetValue(0.35f, 1);
    Slider(root, columns[2], y, "Keep case", "%.0f", 0, 10, "lo", "hi",
           UISliderControl::kKeepLabelCase)
        ->SetValue(3, 1);
    Slider(root, columns[3], y, "Volume", "%0dB dB", -60, 0, "0", "127")->SetValue(-60, 1);
    y += 30;
    Slider(root, columns[0], y, "Note", "%s", 0, 127)->SetValue(61, 1);
    Slider(root, columns[1], y, "Length", "%8s", 0, 64)->SetValue(12, 1);
    // The name itself holds a percent sign, next to a value that is formatted with one.
    Slider(root, columns[2], y, "Mix 50%", "%d", 0, 100)->SetValue(42, 1);
    UISliderControl* right = Slider(root, columns[3], y, "Dry", "%.0f", 0, 100);
    right->SetFormats("Dry %.0f", "%.0f wet");
    right->SetValue(25, 1);
    y += 30;
    // No name at all, so the format alone supplies the text, including its bold tags and the
    // doubled percent sign.
    Slider(root, columns[0], y, nullptr, "[b]%0F%%[/b]", 0, 1)->SetValue(0.5f, 1);
    Slider(root, columns[1], y, "Small", "%.0f", 0, 10, nullptr, nullptr,
           UISliderControl::kSmallValueText)
        ->SetValue(4, 1);
    UISliderControl* noKnob = Slider(root, columns[2], y, "No knob", "%.0f", 0, 10, nullptr,
                                     nullptr, UISliderControl::kNoKnob);
    noKnob->SetStyle(1, 255, 230);
    noKnob->SetValue(6, 1);
    Slider(root, columns[3], y, "No text", "%.0f", 0, 10, nullptr, nullptr,
           UISliderControl::kNoValueText)
        ->SetValue(7, 1);
}

const GalleryPageRegistration kSliders("sliders", 70, BuildSlidersPage);

}  // namespace
