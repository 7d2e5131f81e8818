// The numeric value selectors: the button look with its spin arrows and the plain-text look,
// float and int, with units, a plural unit and a percent format, enabled and disabled, and
// a plain text under the pointer.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIValueSelector.h"

namespace {

// One table row for both selector types. The numbers are kept as float, and whole decides whether
// they are cast to int32_t, so a whole row should hold whole numbers only.
struct Row {
    const char* caption;
    int32_t flags;
    bool whole;
    float min, max, step, value;
    const char* format;
    const char* unit;
};

// Lays the table out as a grid: one line per row, with columns for enabled, disabled and under the
// pointer.
void BuildValueSelectorsPage(UIElement* root) {
    const Row rows[] = {
        {"Frequency", 0, false, 20, 20000, 0.1f, 440, "%.1f", "Hz"},
        {"Voices", 0, true, 1, 64, 1, 16, "%d", nullptr},
        {"Delay", kSelectorPluralUnit, true, 0, 10, 1, 2, "%d", "second"},
        {"Mix", 0, false, 0, 1, 0.001f, 0.35f, "%.1p", "%"},
        {"Plain text", kSelectorPlainText, false, -60, 12, 0.1f, -6, "%.1f", "dB"},
        {"Plain, system font", kSelectorPlainText | kSelectorSystemFont, true, 0, 127, 1, 64, "%d",
         nullptr},
    };
    GalleryCaption(root, "enabled", 200, 16);
    GalleryCaption(root, "disabled", 360, 16);
    GalleryCaption(root, "under the pointer", 520, 16);
    for (int r = 0; r < static_cast<int>(std::size(rows)); ++r) {
        const Row& row = rows[r];
        const float y = 44 + 36.0f * static_cast<float>(r);
        GalleryCaption(root, row.caption, 16, y + 4);
        for (int column = 0; column < 3; ++column) {
            // Only the last two rows have the plain-text flag; the others leave the third column
            // blank.
            if (column == 2 && (row.flags & kSelectorPlainText) == 0) continue;
            const float x = 200 + 160.0f * static_cast<float>(column);
            // Both selector instances convert to UIButton, so the state changes after the branch
            // are written once.
            UIButton* placed;
            if (row.whole) {
                auto* s = new UIValueSelector<int32_t>(row.flags);
                // The casts cut off fractions: a step of 0.1 would turn into 0 here.
                s->SetRange(static_cast<int32_t>(row.min), static_cast<int32_t>(row.max),
                            static_cast<int32_t>(row.step), 1, row.format, row.unit);
                s->SetValue(static_cast<int32_t>(row.value));
                placed = GalleryPlace(root, s, x, y);
            } else {
                auto* s = new UIValueSelector<float>(row.flags);
                s->SetRange(row.min, row.max, row.step, 1, row.format, row.unit);
                s->SetValue(row.value);
                placed = GalleryPlace(root, s, x, y);
            }
            if (column == 1) placed->SetEnabled(false);
            // Follows the placing because the pointer position is taken from the element's own
            // frame; its centre is a point surely inside.
            if (column == 2)
                placed->MouseMoved(placed->Frame().Center(), UI_TRANSIT_ENTERED, nullptr);
        }
    }
}

const GalleryPageRegistration kValueSelectors("value-selectors", 80, BuildValueSelectorsPage);

}  // namespace
