// The menu fields page: choosers with and without a caption, a label cut at its
// parenthesis, nothing marked, lists of marked and of leading items, a box without fixed
// width, captions in an aligned column, and the hovered, disabled and shortened looks.
#include <vector>

#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/SampleRows.h"
#include "ui/widgets/UIMenuItem.h"
#include "ui/widgets/UIPopUp.h"
#include "ui/widgets/fields/UIMenuField.h"

namespace {

// The numbers in marked are zero-based positions in labels, so {0, 2} on Mute, Solo, Hold, Latch
// marks Mute and Hold. Marking comes after the items are added because ItemAt looks them up in the
// menu.
UIPopUp* MenuOf(std::vector<const char*> labels, std::vector<int> marked) {
    auto* menu = new UIPopUp();
    for (const char* label : labels) menu->AddItem(new UIMenuItem(label));
    for (int i : marked) menu->ItemAt(i)->SetMarked(true);
    return menu;
}

// The menu has to arrive filled and marked, as the caption is refreshed once, here. A null caption
// gives a field without one.
UIMenuField* Field(const char* caption, uint32_t flags, UIPopUp* menu, float captionWidth = 0) {
    auto* field = new UIMenuField(caption, "", captionWidth, menu, flags, nullptr);
    field->UpdateCaption();
    return field;
}

// The second label has a parenthesis for the case that cuts there.
const std::vector<const char*> kFieldWaves = {"Sine", "Saw (bright)", "Square", "Noise"};

void BuildMenuFields(UIElement* root) {
    SampleRows rows(root);
    rows.Heading("Choosers");
    UIMenuField* hovered = Field("Wave", 3, MenuOf(kFieldWaves, {0}));
    // Hovering is imitated by handing the field the event of an entering pointer.
    hovered->MouseMoved(PPoint(), UI_TRANSIT_ENTERED, nullptr);
    UIMenuField* disabled = Field("Wave", 3, MenuOf(kFieldWaves, {2}));
    disabled->SetEnabled(false);
    // The first and third fields both mark "Saw (bright)" and differ in the flag 0x10 alone, so
    // side by side they show the cut.
    rows.Row({{"with caption", Field("Wave", 3, MenuOf(kFieldWaves, {1}))},
              {"no caption", Field(nullptr, 3, MenuOf(kFieldWaves, {2}))},
              {"cut at '('", Field("Wave", 0x13, MenuOf(kFieldWaves, {1}))},
              {"nothing marked", Field("Wave", 3, MenuOf(kFieldWaves, {}))}});
    rows.Row({{"hovered", hovered},
              {"disabled", disabled},
              {"shortened, 130 wide",
               Field(nullptr, 3, MenuOf({"A label much too long for its box"}, {0})), 130},
              {"box without fixed width, 200 wide",
               Field("Wave", 0x20003, MenuOf(kFieldWaves, {3})), 200}});

    rows.Heading("Lists");
    const std::vector<const char*> switches = {"Mute", "Solo", "Hold", "Latch"};
    // 0x6000 is 0x2000 with 0x4000 added. Three labels stand before the "-" in "counted" and none
    // in "counted, none", which covers the empty case.
    rows.Row({{"marked items", Field(nullptr, 0x1000, MenuOf(switches, {0, 2}))},
              {"none marked", Field(nullptr, 0x1000, MenuOf(switches, {}))},
              {"leading items", Field(nullptr, 0x2000, MenuOf({"A", "B", "-", "C"}, {}))},
              {"counted", Field(nullptr, 0x6000, MenuOf({"Lfo 1", "Lfo 2", "Env", "-", "X"}, {}))},
              {"counted, none", Field(nullptr, 0x6000, MenuOf({"-", "X"}, {}))}});

    rows.Heading("Captions in a column 80 wide");
    auto* column = UIElement::UIElementGroup(UI_VERTICAL, nullptr, 0, 0);
    column->SetSpacing(4);
    // The captions differ in length, so the shared width of 80 is what lines the boxes up.
    column->AddChild(Field("Wave", 3, MenuOf(kFieldWaves, {0}), 80));
    column->AddChild(Field("Filter", 3, MenuOf({"Low pass", "High pass"}, {1}), 80));
    column->AddChild(Field("Voices", 3, MenuOf({"1", "8", "16"}, {2}), 80));
    rows.Row({{"aligned boxes", column}});
}

const GalleryPageRegistration kMenuFieldsPage("menu-fields", 40, BuildMenuFields);

}  // namespace
