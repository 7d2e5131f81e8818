// The decibel ruler of the master volume panel: -60 to +12 dB at the widths the panel
// uses, and a narrow one whose labels crowd.

#include "tests/gallery/GalleryPage.h"
#include "ui/controls/UIHorizontaldBScale.h"

namespace {

void Scale(UIElement* root, const char* caption, float width, float y) {
    GalleryCaption(root, caption, 16, y);
    GalleryPlace(root, new UIHorizontaldBScale(-60, 12, width, 16, width / 72), 16, y + 22);
}

void BuildDecibelScalesPage(UIElement* root) {
    Scale(root, "-60 .. +12 dB, 576 px", 576, 16);
    Scale(root, "-60 .. +12 dB, 360 px", 360, 90);
    Scale(root, "-60 .. +12 dB, 216 px", 216, 164);
}

const GalleryPageRegistration kDecibelScales("decibel-scales", 96, BuildDecibelScalesPage);

}  // namespace
