// The button groups page: joined radio segments with one on, independent toggles, text-only
// and small-font segments, spaced segments, a disabled group, and groups too narrow for one
// row wrapping onto two and three rows.
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/SampleRows.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/fields/UIButtonGroup.h"

namespace {

// Callers fill this by position, as in {0, true, 6, 0}, so the order of the fields matters and a
// new one belongs at the end. Fields left out keep their defaults: {} is a radio group without
// gaps, 400 wide.
struct SegmentsSpec {
    uint32_t layout = 0;
    bool radio = true;
    int32_t hSpacing = 0;
    int32_t vSpacing = 0;
    float width = 400;
};

// The numbers in `on` are child positions, counted from 0 in label order, and each must be below
// the number of labels. The buttons are added first because the states are set through ChildAt.
UIButtonGroup* Segments(SegmentsSpec spec, std::vector<const char*> labels, std::vector<int> on) {
    auto* group = new UIButtonGroup(spec.layout, spec.radio, false, spec.hSpacing, spec.vSpacing,
                                    spec.width, false, false);
    for (const char* label : labels) group->AddChild(new UIButton(label, nullptr, nullptr));
    // The cast holds because the loop above adds nothing but UIButton children.
    for (int i : on) static_cast<UIButton*>(group->ChildAt(i))->SetState(1);
    return group;
}

const std::vector<const char*> kSegmentWaves = {"Sine", "Saw", "Square", "Triangle", "Noise"};

void BuildButtonGroups(UIElement* root) {
    SampleRows rows(root);
    rows.Heading("Radio segments");
    rows.Row({{"one on", Segments({}, kSegmentWaves, {1})},
              {"first on", Segments({}, {"Off", "On"}, {0})},
              {"a single segment", Segments({}, {"Solo"}, {0})}});
    // A radio group may start with nothing on: the empty last list skips the state loop.
    rows.Row({{"none on", Segments({}, {"Low", "Mid", "High"}, {})},
              {"spaced 6 apart", Segments({0, true, 6, 0}, {"Low", "Mid", "High"}, {2})}});

    rows.Heading("Toggles, text only, small font");
    // Turning radio off lets entries 0 and 2 be on together. The next two specs set only the
    // layout, so they remain radio groups.
    rows.Row({{"toggles, two on", Segments({0, false}, {"Mute", "Solo", "Hold", "Latch"}, {0, 2})},
              {"text only", Segments({UI_BUTTONS_TEXT_ONLY}, {"Hz", "Notes", "Sync"}, {1})},
              {"small font", Segments({UI_BUTTONS_SMALL_FONT}, {"1/4", "1/8", "1/16"}, {1})}});
    // This group is built outside the row because it has to be disabled before it is handed over.
    UIButtonGroup* disabled = Segments({}, {"Left", "Centre", "Right"}, {1});
    disabled->SetEnabled(false);
    rows.Row({{"disabled", disabled},
              {"text only, small font",
               Segments({UI_BUTTONS_TEXT_ONLY | UI_BUTTONS_SMALL_FONT}, {"A", "B", "C"}, {0})}});

    rows.Heading("Wrapped rows");
    const std::vector<const char*> many = {"Sine",  "Saw",   "Square",  "Triangle",
                                           "Noise", "Pulse", "Formant", "Sample"};
    // The third value in an entry is the width the sample gets in the row. The width in the spec
    // stays at 400, so the wrapping comes from the narrower row entry.
    rows.Row(
        {{"240 wide, two rows", Segments({UI_BUTTONS_WRAP_HALF_WIDTH, true, 0, 4}, many, {5}), 240},
         {"140 wide, rows 4 apart",
          Segments({UI_BUTTONS_WRAP_WIDEST_BUTTON, true, 0, 4}, many, {2}), 140},
         {"toggles, spaced", Segments({UI_BUTTONS_WRAP_HALF_WIDTH, false, 4, 4}, many, {0, 3}),
          200}});
}

const GalleryPageRegistration kButtonGroupsPage("button-groups", 60, BuildButtonGroups);

}  // namespace
