// The check boxes page: check boxes, radio checks and captioned check boxes, off and on,
// enabled and disabled, a radio group with one on, and captions in an aligned column.
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/SampleRows.h"
#include "ui/widgets/fields/UICheckBox.h"

namespace {

// The zero is typed as uint32_t because a bare 0 could also convert to a null pointer, and
// UICheckBox has more than one constructor. The same holds in Captioned.
UICheckBox* Check(const char* label, bool on, bool enabled, bool radio = false) {
    auto* box = new UICheckBox(label, uint32_t{0}, nullptr, radio);
    box->SetState(on ? 1 : 0);
    box->SetEnabled(enabled);
    return box;
}

// The width is that of the caption column, not of the whole control. Samples that stand alone pass
// 0, while those meant to line up share one value.
UICheckBox* Captioned(float width, const char* caption, bool on, bool enabled = true) {
    auto* box = new UICheckBox(width, caption, uint32_t{0}, nullptr);
    box->SetState(on ? 1 : 0);
    box->SetEnabled(enabled);
    return box;
}

void BuildCheckBoxes(UIElement* root) {
    SampleRows rows(root);
    rows.Heading("Check boxes");
    // The first four samples run through both values of `on` and `enabled`; the last two try the
    // extremes of label length.
    rows.Row({{"off", Check("Loop", false, true)},
              {"on", Check("Loop", true, true)},
              {"disabled", Check("Loop", false, false)},
              {"disabled on", Check("Loop", true, false)},
              {"no label", Check("", true, true)},
              {"long label", Check("Keep the sustain pedal held across presets", true, true)}});

    rows.Heading("Radio checks");
    rows.Row({{"off", Check("Sine", false, true, true)},
              {"on", Check("Sine", true, true, true)},
              {"disabled", Check("Sine", false, false, true)},
              {"disabled on", Check("Sine", true, false, true)}});
    // One group: pressing one switches the others off.
    auto* group = UIElement::UIElementGroup(UI_HORIZONTAL, nullptr, 0, 0);
    group->SetSpacing(12);
    const char* waves[] = {"Sine", "Saw", "Square", "Noise"};
    // Only i == 1 is on, so the group starts with just "Saw" chosen. All four share one parent,
    // unlike the radio checks above, which are separate samples.
    for (int i = 0; i < 4; ++i) group->AddChild(Check(waves[i], i == 1, true, true));
    rows.Row({{"a group of four, the second on", group}});

    rows.Heading("Captioned check boxes");
    // One caption is passed with its colon already in the text and one is empty, to compare with
    // the plain "Mute".
    rows.Row({{"off", Captioned(0, "Mute", false)},
              {"on", Captioned(0, "Mute", true)},
              {"caption with its colon", Captioned(0, "Mute:", true)},
              {"empty caption", Captioned(0, "", true)},
              {"disabled", Captioned(0, "Mute", false, false)},
              {"disabled on", Captioned(0, "Mute", true, false)}});
    // Captions of one column width line their boxes up.
    auto* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetSpacing(4);
    // The three captions differ in length but share the width of 90, so the boxes start at the
    // same x. A different width in one row would break the line.
    column->AddChild(Captioned(90, "Mute", true));
    column->AddChild(Captioned(90, "Solo", false));
    column->AddChild(Captioned(90, "Retrigger", true));
    rows.Row({{"caption column 90 wide", column}});
}

const GalleryPageRegistration kCheckBoxesPage("check-boxes", 50, BuildCheckBoxes);

}  // namespace
