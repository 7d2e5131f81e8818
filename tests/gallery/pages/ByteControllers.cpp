// The universal controller for byte values at three widths (a row of choice buttons, a menu
// field, and too narrow for the label beside it: the label above a menu field), as bits
// (the menu field naming the bits that are on), as a check box carrying its label, and
// disabled.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

namespace {

using ByteController = UIUniversalControllerT<signed char>;

ByteController* Quality(int32_t kind) {
    auto* c = new ByteController(kind, 6);
    c->AddItem("Draft", 1)->AddItem("Normal", 2)->AddItem("Best", 4)->SetLabel("Quality");
    c->SetValue(kind == kChoiceBits ? 5 : 2);
    return c;
}

void BuildByteControllersPage(UIElement* root) {
    const float widths[] = {360, 160, 40};
    const char* captions[] = {"wide: buttons", "narrower: menu field", "narrow: label above"};
    for (int i = 0; i < 3; ++i) {
        const float y = 20 + 60.0f * static_cast<float>(i);
        GalleryCaption(root, captions[i], 16, y + 4);
        GalleryPlace(root, Quality(kChoiceOneOf), 220, y, widths[i], 48);
    }
    GalleryCaption(root, "bits", 16, 204);
    GalleryPlace(root, Quality(kChoiceBits), 220, 200, 360, 30);
    GalleryPlace(root, Quality(kChoiceBits), 600, 200, 160, 30);
    GalleryCaption(root, "check box", 16, 244);
    auto* check = new ByteController(kChoiceOneOf, 0x21);
    check->AddItem("No", 0)->AddItem("Yes", 1)->SetLabel("Smooth changes");
    check->SetValue(1);
    GalleryPlace(root, check, 220, 240, 240, 30);
    GalleryCaption(root, "disabled", 16, 284);
    auto* disabled = Quality(kChoiceOneOf);
    disabled->SetEnabled(false);
    GalleryPlace(root, disabled, 220, 280, 360, 30);
    auto* disabledMenu = Quality(kChoiceOneOf);
    disabledMenu->SetEnabled(false);
    GalleryPlace(root, disabledMenu, 600, 280, 160, 30);
}

const GalleryPageRegistration kByteControllers("byte-controllers", 90, BuildByteControllersPage);

}  // namespace
