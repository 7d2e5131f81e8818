// The button family as the toolkit has it: push, toggle and icon buttons, on and off,
// disabled, side by side.

#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIButton.h"

namespace {

void BuildButtonsPage(UIElement* root) {
    const char* rows[] = {"Push", "Toggle"};
    const uint64_t flags[] = {kButtonPush, kButtonToggle};
    GalleryCaption(root, "off", 120, 16);
    GalleryCaption(root, "on", 240, 16);
    GalleryCaption(root, "disabled", 360, 16);
    GalleryCaption(root, "disabled, on", 480, 16);
    for (int row = 0; row < 2; ++row) {
        const float y = 44 + 40.0f * static_cast<float>(row);
        GalleryCaption(root, rows[row], 16, y + 4);
        for (int column = 0; column < 4; ++column) {
            const float x = 120 + 120.0f * static_cast<float>(column);
            auto* b = GalleryPlace(root, new UIButton(rows[row], nullptr, nullptr), x, y, 100);
            b->SetButtonFlags(flags[row]);
            if (column % 2 == 1) b->SetStateQuiet(1);
            if (column >= 2) b->SetEnabled(false);
        }
    }
}

const GalleryPageRegistration kButtons("buttons", 0, BuildButtonsPage);

}  // namespace
