// The list rows page: the row kinds beyond the plain text row, each list showing its rows
// selected and not: two texts in columns and on two lines, image rows at three alignments,
// check-box rows with and without their elements, and text rows with an element below.
#include "base/chunks/PBufferWindow.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/controls/sliders/UISliderControl.h"
#include "ui/core/element/UIElement.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UIString.h"
#include "ui/widgets/fields/UICheckBox.h"
#include "ui/widgets/lists/UIDoubleStringItem.h"
#include "ui/widgets/lists/UIImageItem.h"
#include "ui/widgets/lists/UIList.h"
#include "ui/widgets/lists/UIStringAndElementItem.h"
#include "ui/widgets/lists/UIStringCheckBoxItem.h"

namespace {

// Fills four columns with rows that carry more than one plain text. Each builder gets its lists
// from Column, which gives them all the same row metrics, then creates the rows, passes them to
// InsertItem and selects some by index, so that both looks show side by side. The pictures are
// drawn in memory by Badge, so the page needs no image files. The builders share no state and
// could run in another order.
constexpr float kColumn = 236, kGap = 16, kTop = 40, kListHeight = 300;

UIList* Column(UIElement* root, int column, float top, const char* caption,
               float height = kListHeight, uint32_t flags = 0) {
    // Columns are 236 + 16 = 252 apart: column 0 starts at 16, column 3 at 772. The caption takes
    // the strip from 24 to 4 above the list, so top has to leave that much room.
    const float left = kGap + static_cast<float>(column) * (kColumn + kGap);
    UIString* label = UIString::UIStringPlain(caption, true);
    root->AddChild(label);
    label->SetFrame(PRect(left, top - 24, left + kColumn, top - 4));
    auto* list = new UIList(flags);
    root->AddChild(list);
    list->SetFrame(PRect(left, top, left + kColumn, top + height));
    // Set while the list is still empty, so each row is added under the same metrics.
    list->SetRowMetrics(4, 16, 2);
    return list;
}

// A round badge of the colour on a transparent square, for the image rows.
PBufferWindow* Badge(int32_t size, uint32_t colour) {
    auto* image =
        new PBufferWindow(PRect(0, 0, static_cast<float>(size), static_cast<float>(size)), 4);
    const float r = static_cast<float>(size) / 2;
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x) {
            // Distances are taken from pixel centres. With size 12, r is 6: pixel (0, 0) lies at
            // (-5.5, -5.5), and 60.5 is more than 36, so it is left out; pixel (0, 5) gives 30.5
            // and is painted. Pixels outside the circle are not written and keep what the new
            // buffer holds, which has to be transparent.
            const float dx = static_cast<float>(x) + 0.5f - r,
                        dy = static_cast<float>(y) + 0.5f - r;
            if (dx * dx + dy * dy <= r * r) image->SetPixel(x, y, colour);
        }
    return image;
}

void DoubleTexts(UIElement* root) {
    UIList* columns = Column(root, 0, kTop, "Two texts: columns 120 apart", 140, UI_LIST_STRIPED);
    const char* rows[][2] = {
        {"Cutoff", "2.4 kHz"}, {"Resonance", "35 %"}, {"Drive", "+6 dB"}, {"Mix", "80 %"}};
    for (auto& r : rows)
        columns->InsertItem(new UIDoubleStringItem(r[0], r[1], 120), -1, nullptr, false);
    columns->ItemAt(1)->Select();

    // The list above ends at 180, and this caption starts at 196.
    UIList* lines = Column(root, 0, kTop + 180, "Two texts: two lines", 140);
    const char* presets[][2] = {
        {"Warm pad", "Factory / Pads"}, {"Glass bells", "User"}, {"Deep bass", "Factory / Bass"}};
    for (auto& p : presets) {
        // The third argument decides the form: 120 set the columns apart in the list above, while
        // 0.5f here gives two lines.
        auto* row = new UIDoubleStringItem(p[0], p[1], 0.5f);
        row->SetTextColors(0xf90000, 0xff909090, 0xfa0000);
        lines->InsertItem(row, -1, nullptr, false);
    }
    lines->ItemAt(0)->Select();
}

void Images(UIElement* root) {
    UIList* list = Column(root, 1, kTop, "Image rows: top, middle, bottom", 200);
    const struct {
        const char* text;
        uint32_t colour;
        int32_t size;
        // 0 puts the image at the top of the row, 0.5 in the middle and 1 at the bottom.
        float alignment;
    } rows[] = {{"Top, 28 px badge", 0xffd04040, 28, 0},
                {"Middle, 20 px", 0xff40a0d0, 20, 0.5f},
                {"Bottom, 12 px", 0xff50c050, 12, 1},
                {"No image", 0, 0, 0}};
    for (const auto& r : rows) {
        // Size 0 marks the row without an image: no badge is drawn, and the row gets a null
        // pointer together with a false flag. Nothing here deletes the buffers that are made.
        PBufferWindow* image = r.size > 0 ? Badge(r.size, r.colour) : nullptr;
        auto* row = new UIImageItem(r.text, image, image != nullptr, r.alignment);
        list->InsertItem(row, -1, nullptr, false);
    }
    list->ItemAt(1)->Select();
    list->ItemAt(3)->Select();
}

void CheckBoxes(UIElement* root) {
    UIList* list = Column(root, 2, kTop, "Check-box rows", 200);
    // Each call makes a new box, so no two rows share one. The zero is typed because a bare 0
    // could also convert to a pointer when the constructor is chosen.
    auto check = [](bool on) {
        auto* box = new UICheckBox("", uint32_t{0}, nullptr, false);
        box->SetState(on ? 1 : 0);
        return box;
    };
    auto swatch = [] {
        auto* button = new UIButton("A", nullptr, nullptr);
        // Minimum and maximum are equal both ways, which fixes the button at 24 by 16 whatever
        // space the row has.
        button->SetLimits(24, 24, 16, 16, 0, 0);
        return button;
    };
    list->InsertItem(new UIStringCheckBoxItem("Check box on", check(true), nullptr), -1, nullptr,
                     false);
    list->InsertItem(new UIStringCheckBoxItem("Check box off", check(false), nullptr), -1, nullptr,
                     false);
    list->InsertItem(new UIStringCheckBoxItem("Box and a button", check(true), swatch()), -1,
                     nullptr, false);
    // Either element may be null: this row has a button without a box, the next has neither.
    list->InsertItem(new UIStringCheckBoxItem("Button only", nullptr, swatch()), -1, nullptr,
                     false);
    list->InsertItem(new UIStringCheckBoxItem("No elements", nullptr, nullptr), -1, nullptr, false);
    auto* bare = new UIStringCheckBoxItem("No background", check(false), nullptr);
    bare->SetColors(0xf90000, 0xfa0000, 0, 0);
    list->InsertItem(bare, -1, nullptr, false);
    list->ItemAt(1)->Select();
    list->ItemAt(3)->Select();
}

void Elements(UIElement* root) {
    UIList* list = Column(root, 3, kTop, "Text rows with an element below", kListHeight);
    const char* names[] = {"Volume", "Pan", "Detune"};
    for (int i = 0; i < 3; ++i) {
        auto* row = new UIStringAndElementItem(names[i], nullptr, 0xf90000);
        list->InsertItem(row, -1, nullptr, false);
        auto* slider = new UISliderControl(180, "", "%.0f", 0, 100, nullptr, nullptr, nullptr, 0);
        // The sliders get 25, 50 and 75, so each stands at a different place.
        slider->SetValue(25.0f * static_cast<float>(i + 1), 3);
        row->SetElement(slider);
    }
    auto* plain = new UIStringAndElementItem("Without an element", nullptr, 0xf90000);
    list->InsertItem(plain, -1, nullptr, false);
    list->ItemAt(1)->Select();
    // The sliders were given to rows already in the list, so the rows are laid out once more now
    // that all the elements are known.
    list->LayoutItems(true);
}

GalleryPageRegistration registration("list-rows", 12, [](UIElement* root) {
    DoubleTexts(root);
    Images(root);
    CheckBoxes(root);
    Elements(root);
});

}  // namespace
