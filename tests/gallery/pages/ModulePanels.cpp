// Module panels at a module box's narrow width: the filter by controller (and a stored
// type that names no choice), Gain (one slider), the LFO driven by a controller (its
// trigger a menu when the buttons do not fit), Compressor, PWM and Inharmonicity (a check
// box).

#include "editor/workspace/ModulePanels.h"

#include "editor/workspace/UIPartialProcessor.h"
#include "engine/model/ProcessorLayout.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModulePanel.h"
#include "tests/gallery/pages/GalleryModules.h"
#include "ui/widgets/UIString.h"

namespace {

// Panels 320 wide, as high as they ask.
void Panel(UIElement* root, int32_t type, const char* caption, float x, float y,
           void (*prepare)(PartialProcessor*) = nullptr) {
    GalleryModulePanel(root, type, caption, x, y, 320, 0, prepare);
}

void UnknownFilterType(PartialProcessor* p) {
    const SettingDescription& type = p->Layout()->settings[0];
    (p->*(type.value)).store(9);
}

void BuildModulePanelsPage(UIElement* root) {
    Panel(root, 22, "Filter CC", 16, 16);
    Panel(root, 20, "Gain", 16, 420);
    Panel(root, 31, "Compressor", 16, 530);
    Panel(root, 17, "Tremolo CC", 350, 16);
    Panel(root, 22, "Filter CC, stored type 9", 350, 230, &UnknownFilterType);
    Panel(root, 9, "PWM", 684, 16);
    Panel(root, 10, "Inharmonicity", 684, 290);
}

const GalleryPageRegistration kModulePanels("module-panels", 240, BuildModulePanelsPage);

}  // namespace
