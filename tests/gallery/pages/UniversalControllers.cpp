// The universal controller's other forms: float ratio presets as compact buttons and as a
// menu field, 64-bit preset tags as bits (the menu field naming the tags that are on),
// text choices, and controllers made from processor options ("No" and "Yes" a check box,
// other words buttons), enabled and disabled.

#include <cstdint>

#include "engine/graph/TData.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIUniversalController.h"

namespace {

// Makes a new controller on each call, so the page can show the same twelve presets at width 420,
// at width 120 and once more disabled without the three sharing state.
UIUniversalControllerT<float>* RatioPresets() {
    auto* c = new UIUniversalControllerT<float>(kChoiceOneOf, 0x406);
    const struct {
        const char* label;
        float value;
    } presets[] = {{"1/4", 0.25f}, {"1/3", 0.33333334f},
                   {"1/2", 0.5f},  {"2/3", 0.6666667f},
                   {"3/4", 0.75f}, {"1", 1},
                   {"3/2", 1.5f},  {"2", 2},
                   {"5/2", 2.5f},  {"3", 3},
                   {"7/2", 3.5f},  {"4", 4}};
    // Items go in by table order, from 1/4 up to 4.
    for (const auto& p : presets) c->AddItem(p.label, p.value);
    // Selects by value, not by position: 1.5f is the literal of the "3/2" entry. 1/3 and 2/3 are
    // rounded in the table, so a caller wanting one of those should pass the same literal.
    c->SetValue(1.5f);
    return c;
}

// Each item's value is a single bit, here bits 0, 31, 40 and 63, so several can be on in one
// 64-bit value.
UIUniversalControllerT<uint64_t>* Tags() {
    auto* c = new UIUniversalControllerT<uint64_t>(kChoiceBits, 6);
    // The cast comes before the shift: a plain int 1 can't be shifted by 40, and 1 shifted by 31
    // would widen to 64 bits with the upper half set.
    c->AddItem("Bass", 1)->AddItem("Pad", uint64_t(1) << 31)->AddItem("Lead", uint64_t(1) << 40);
    c->AddItem("FX", uint64_t(1) << 63)->SetLabel("Tags");
    // Bits 63 and 0 are set, so FX and Bass are on while Pad and Lead are off.
    c->SetValue((uint64_t(1) << 63) | 1);
    return c;
}

// The label shown and the stored text differ in case, "Saw" against "saw"; SetValue takes the
// stored text.
UIUniversalControllerT<PString>* Shapes() {
    auto* c = new UIUniversalControllerT<PString>(kChoiceOneOf, 6);
    c->AddItem("Sine", PString("sine"))->AddItem("Saw", PString("saw"));
    c->AddItem("Square", PString("square"))->SetLabel("Shape");
    c->SetValue(PString("saw"));
    return c;
}

// The options live as long as the page's controllers, which keep pointing at them.
TData<int32_t>& Option(int which) {
    // Function-local statics are built on the first call and kept until the program ends, so a
    // rebuilt page gets the same objects again.
    static TData<int32_t> wipe(1, "Wipe negative amplitudes", {{0, "No"}, {1, "Yes"}});
    static TData<int32_t> interpolation(1, "Spectral interpolation",
                                        {{0, "Simple"}, {1, "Advanced"}});
    // The same two words as the first option but in lower case, which puts it in the "other words"
    // row of the page.
    static TData<int32_t> lower(0, "Written in lower case", {{0, "no"}, {1, "yes"}});
    TData<int32_t>* options[] = {&wipe, &interpolation, &lower};
    // The index isn't checked: which must be 0, 1 or 2.
    return *options[which];
}

void BuildUniversalControllersPage(UIElement* root) {
    GalleryCaption(root, "float presets", 16, 24);
    GalleryPlace(root, RatioPresets(), 220, 20, 420, 30);
    GalleryPlace(root, RatioPresets(), 660, 20, 120, 30);
    GalleryCaption(root, "64-bit tags", 16, 74);
    GalleryPlace(root, Tags(), 220, 70, 360, 30);
    GalleryPlace(root, Tags(), 600, 70, 220, 30);
    GalleryCaption(root, "text choices", 16, 124);
    GalleryPlace(root, Shapes(), 220, 120, 360, 30);
    GalleryPlace(root, Shapes(), 600, 120, 160, 30);

    GalleryCaption(root, "option \"No\"/\"Yes\"", 16, 174);
    // Option(0) is used again for the disabled check box below, so both controllers refer to one
    // TData object.
    auto* wipe = UIUniversalController::UIUniversalControllerForOption(Option(0), 0x20);
    wipe->SetLabel("Wipe Negative Amplitudes:");
    GalleryPlace(root, wipe, 220, 170, 300, 30);
    GalleryCaption(root, "option, other words", 16, 214);
    GalleryPlace(root, UIUniversalControllerT<int32_t>::UIUniversalControllerTForOption(Option(1)),
                 220, 210, 300, 30);
    GalleryPlace(root, UIUniversalControllerT<int32_t>::UIUniversalControllerTForOption(Option(2)),
                 600, 210, 200, 30);

    GalleryCaption(root, "disabled", 16, 254);
    // A separate instance, because disabling one of those placed above would change that row too.
    auto* presets = RatioPresets();
    presets->SetEnabled(false);
    GalleryPlace(root, presets, 220, 250, 420, 30);
    auto* check = UIUniversalController::UIUniversalControllerForOption(Option(0), 0x20);
    check->SetLabel("Wipe Negative Amplitudes:");
    check->SetEnabled(false);
    GalleryPlace(root, check, 220, 290, 300, 30);
}

const GalleryPageRegistration kUniversalControllers("universal-controllers", 92,
                                                    BuildUniversalControllersPage);

}  // namespace
