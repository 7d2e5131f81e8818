#pragma once
// A module's panel on a gallery page: a module of the type, prepared as the page asks, with
// its caption above the panel the workspace's factory makes for it.

#include <cstdint>

#include "editor/workspace/ModulePanels.h"
#include "editor/workspace/UIPartialProcessor.h"
#include "tests/gallery/GalleryPage.h"
#include "tests/gallery/pages/GalleryModules.h"

inline UIPartialProcessor* GalleryModulePanel(UIElement* root, int32_t type, const char* caption,
                                              float x, float y, float w, float h,
                                              void (*prepare)(PartialProcessor*) = nullptr) {
    PartialProcessor* p = GalleryModules::Shared().Add(type);
    if (prepare != nullptr) prepare(p);
    GalleryCaption(root, caption, x, y);
    return GalleryPlace(root, CreateModulePanel(p, nullptr), x, y + 22, w, h);
}
