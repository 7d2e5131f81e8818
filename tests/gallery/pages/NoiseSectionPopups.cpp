// The noise editor's pop-ups as they open beside the pointer: the menu over a section, the
// menu over empty space, and the section dialog of a section at 1000 to 1500 Hz.

#include "editor/curves/noise/NoiseSectionDialog.h"
#include "editor/curves/noise/NoiseSectionMenus.h"
#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegment.h"
#include "tests/gallery/GalleryPage.h"

namespace {

// The module the pop-ups edit; it lives as long as the gallery.
NoisePartials* GalleryModule() {
    static NoisePartials* module = [] {
        auto* m = new NoisePartials();
        auto* s = new NoiseSegment();
        s->MakeFlat(3, 1000, 1500, 0.5f);
        s->partialCount = 250;
        m->ownPartials.AddNoiseSegment(s, false);
        return m;
    }();
    return module;
}

void BuildNoiseSectionPopupsPage(UIElement* root) {
    NoiseSectionTarget target;
    target.module = ModuleHandle(GalleryModule(), nullptr);
    GalleryCaption(root, "menu over a section", 16, 16);
    GalleryPlace(root, BuildNoiseSectionMenu(target, 0, nullptr), 16, 40);
    GalleryCaption(root, "menu over empty space", 320, 16);
    GalleryPlace(root, BuildEmptySpaceNoiseMenu(target), 320, 40);
    GalleryCaption(root, "section dialog", 560, 16);
    GalleryPlace(root, GenerateNoiseSectionDialog(target, 0), 560, 40);
}

const GalleryPageRegistration kNoiseSectionPopups("noise-section-popups", 216,
                                                  BuildNoiseSectionPopupsPage);

}  // namespace
