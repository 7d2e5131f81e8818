// The colour controls page: round and square swatches beside and below their token and
// transformation fields, tokens with their own colour, a plain link and a transformed link,
// free colours in HSV and HCL, and an HSV and an HCL selector bubble open. The controls are
// bound to the theme's tokens, so a colour picked here recolours the page at once (the
// first control edits the page's own background).
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/SampleRows.h"
#include "ui/controls/colors/UIColorControl.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr uint32_t kWindowBackground = 0xf00000;
constexpr uint32_t kButtonBackground = 0xb00000;      // follows "Window background"
constexpr uint32_t kSelectionActive = 0xf10000;       // a colour of its own
constexpr uint32_t kMenuDisabledText = 0xbf0000;      // follows "Button text", darkened
constexpr uint32_t kHelpBackground = 0xfd0000;        // a colour of its own
constexpr uint32_t kListCollapseTriangle = 0xfc0000;  // follows "Global selection active"
constexpr float kLineHeight = 18;

UIColorControl* Token(uint32_t token, float swatchWidth, bool horizontal = true) {
    auto* control = new UIColorControl(UIColorManager::Current(), swatchWidth, kLineHeight, false,
                                       true, horizontal, "Color", 0);
    control->SetColorToken(token);
    return control;
}

UIColorControl* Custom(uint32_t colour, float swatchWidth, bool withMenus) {
    auto* control = new UIColorControl(UIColorManager::Current(), swatchWidth, 24, true, withMenus,
                                       true, nullptr, 0);
    control->SetCustomColor(colour, false);
    return control;
}

UIColorControl* HCL(ui_hcl_color colour, bool hueOnly) {
    auto* control =
        new UIColorControl(UIColorManager::Current(), 40, 24, false, false, true, nullptr, 0);
    control->hclMode = true;
    control->hueOnly = hueOnly;
    control->fixedChroma = colour.chroma;
    control->fixedLightness = colour.lightness;
    control->SetCustomHCL(colour, false);
    return control;
}

// Opens the control's selector as a press on its swatch does.
void PressSwatch(UIColorControl* control) {
    const PRect s = control->SwatchRect();
    control->MouseDown(PPoint(s.left + 1, s.top + 1), 1, 1, 0);
}

void BuildColourControls(UIElement* root) {
    SampleRows rows(root);
    rows.Heading("Tokens, round swatch beside the fields");
    rows.Row({{"the page's background (own colour)", Token(kWindowBackground, 0)},
              {"a plain link", Token(kButtonBackground, 0)}});
    rows.Row({{"a darkened link", Token(kMenuDisabledText, 0)},
              {"own colour", Token(kSelectionActive, 0)}});
    rows.Row({{"translucent own colour, drawn opaque", Token(kHelpBackground, 0)}});

    rows.Heading("Square swatch, and the fields stacked");
    UIColorControl* squareLinked = Token(kListCollapseTriangle, 40);
    rows.Row({{"square beside", squareLinked},
              {"round below", Token(kButtonBackground, 0, false)},
              {"square below", Token(kSelectionActive, 40, false)}});

    rows.Heading("Free colours");
    rows.Row({{"HSV, square", Custom(0xffd08020, 40, false)},
              {"HSV, round", Custom(0xff2090d0, 0, false)},
              {"HCL", HCL({150, 0.12f, 0.7f, 1}, false)},
              {"HCL, hue only", HCL({300, 0.1f, 0.6f, 1}, true)},
              {"with fields (no token to link)", Custom(0xff60c060, 0, true)}});

    rows.Heading("Selectors open");
    UIColorControl* hsvSource = Custom(0x80d08020, 40, false);
    UIColorControl* hclSource = HCL({150, 0.12f, 0.7f, 1}, false);
    rows.Row({{"HSV with transparency", hsvSource},
              {"", UIElement::UIElementLimits(0, 300, 300, 1, 1, 0, 0)},
              {"HCL", hclSource}});

    // The bubbles open beside their swatches, as a press there opens them.
    PressSwatch(hsvSource);
    PressSwatch(hclSource);
}

const GalleryPageRegistration kColourControlsPage("colour-controls", 130, BuildColourControls);

}  // namespace
