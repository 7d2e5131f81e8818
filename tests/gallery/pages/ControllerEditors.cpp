// The virtual controller panels: an LFO with a time to final rate, a random sample and
// hold, passing time and a custom envelope, and the symbols of every kind as lists and
// menus show them.

#include "base/chunks/PBufferWindow.h"
#include "editor/curves/controllers/ControllerPanels.h"
#include "engine/control/VirtualControllerRoster.h"
#include "engine/sound/SoundManager.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/gallery/GalleryPage.h"
#include "ui/widgets/UIRasterGraphics.h"

namespace {

// The controllers, one of each kind, in a manager that outlives every window of the
// gallery.
struct Controllers {
    // This initialiser runs before the constructor body, which needs the roster to create its
    // controllers.
    SoundManager* manager = new SoundManager(1);
    uint32_t unspecified, lfo, hold, passing, envelope, macro;

    VirtualControllerRoster& Roster() { return *manager->GetVirtualControllerRoster(); }
    // Creates one controller and returns its id. The settings go into p from index 0 in the order
    // given, and entries beyond the list keep what the roster gave them. The list must not be
    // longer than p.
    uint32_t Make(int32_t type, std::initializer_list<float> settings, int32_t k = 0) {
        VirtualControllerInstance* c = nullptr;
        const auto id = static_cast<uint32_t>(Roster().CreateVirtualController(type, &c));
        int32_t i = 0;
        for (float p : settings) c->p[i++] = p;
        c->k = k;
        return id;
    }
    Controllers() {
        unspecified = Make(kVirtualControllerUnspecified, {});
        // The six values fill p[0] to p[5], so the 1.5 seconds named in the page's caption is
        // p[5].
        lfo = Make(kVirtualControllerLFO, {2, 0.6f, 0, 5, 1, 1.5f});
        hold = Make(kVirtualControllerSampleAndHold, {4, 0.25f});
        // The 1 after the braces goes to k, not to p; the list holds just p[0] = 2.
        passing = Make(kVirtualControllerPassingTime, {2}, 1);
        envelope = Make(kVirtualControllerCustomEnvelope, {1.5f});
        VirtualControllerInstance* m = nullptr;
        // A macro has its own creation call, so it does not go through Make and keeps the settings
        // it was created with.
        macro = static_cast<uint32_t>(Roster().CreateMacro(0, &m));
        // Publishing comes last, once Make has written every setting into the instances.
        Roster().PublishInstances();
    }
};

Controllers& Shared() {
    // Built on the first call and reused by later ones, so building the page again makes no second
    // set. Holding a pointer means that no destructor runs at exit.
    static Controllers* controllers = new Controllers();
    return *controllers;
}

void BuildControllerEditorsPage(UIElement* root) {
    Controllers& c = Shared();
    VirtualControllerRoster& roster = c.Roster();
    GalleryCaption(root, "LFO, final rate after 1.5 s", 16, 16);
    // Panels are made from the roster and an id. The columns start at 16 and 520, so a width of
    // 480 leaves 24 between them.
    GalleryPlace(root, GenerateControllerUI(roster, c.lfo), 16, 40, 480, 0);
    GalleryCaption(root, "Random sample and hold, 4 values", 520, 16);
    GalleryPlace(root, GenerateControllerUI(roster, c.hold), 520, 40, 480, 0);
    GalleryCaption(root, "Passing time, bounce", 520, 180);
    GalleryPlace(root, GenerateControllerUI(roster, c.passing), 520, 204, 480, 0);
    GalleryCaption(root, "Custom envelope", 16, 330);
    GalleryPlace(root, GenerateControllerUI(roster, c.envelope), 16, 354, 480, 0);
    GalleryCaption(root, "Unspecified", 520, 300);
    GalleryPlace(root, GenerateControllerUI(roster, c.unspecified), 520, 324, 480, 0);

    GalleryCaption(root,
                   "Symbols: unspecified, LFO, sample and hold, passing time, envelope, macro", 520,
                   400);
    // The order must match the caption above, which is the only label the symbols have.
    const uint32_t ids[] = {c.unspecified, c.lfo, c.hold, c.passing, c.envelope, c.macro};
    for (int i = 0; i < 6; ++i) {
        // Each symbol gets a bitmap of its own, drawn before the element is made from it. At steps
        // of 60 the 48 wide pictures stand 12 apart, the last at x = 820.
        auto* bitmap = new PBufferWindow(PRect(0, 0, 48, 32), 4);
        DrawControllerPreview(roster, ids[i], bitmap, PRect(0, 0, 48, 32), 0xFF202020, 0xFF80FF80);
        GalleryPlace(root, UIRasterGraphics::UIRasterGraphicsFromBitmap(bitmap, true),
                     520 + 60.0f * static_cast<float>(i), 424);
    }
}

const GalleryPageRegistration kControllerEditors("controller-editors", 235,
                                                 BuildControllerEditorsPage);

}  // namespace
