// A window's flashed rectangle: a debugging aid that shows an area and fades it out.
#include "ui/core/window/UIWindowBase.h"
#include "ui/widgets/UIBackground.h"

namespace {
constexpr uint32_t kFlashGreen = 0xff00ff00;
constexpr bigtime_t kFlashFade = 2000000;
// Always on top and blind to the pointer.
constexpr uint32_t kFlashLayerFlags = 0x818;
}  // namespace

void UIWindowBase::FlashRect(PRect rect, uint32_t argb) {
    auto* patch = new UIBackground(argb != 0 ? argb : kFlashGreen, 0);
    patch->ResizeTo(rect.Width(), rect.Height(), false);
    layer_id id = AddLayer(patch, rect.LeftTop(), 0.5f, kFlashLayerFlags, 0, false, 0, 0);
    if (id == 0) {
        delete patch;
        return;
    }
    AnimateLayer(id, kFlashFade, true, 0.5f, 0, false, false, PRect(), PRect(), true, true, false);
}
