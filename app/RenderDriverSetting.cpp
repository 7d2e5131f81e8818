/*
 * Settles the renderer before the window is made, by a plain lookup that falls back to the last
 * driver.
 */
#include "app/RenderDriverSetting.h"

#include "base/messaging/PMessage.h"
#include "platform/KeyboardState.h"
#include "platform/SdlVideo.h"

PString StartRenderDriver(const PMessage* settings, const PString& lastUsed) {
    const PMessage* editor = settings != nullptr ? settings->GetMessage("Editor") : nullptr;
    // Null means that no choice is stored, and only then is lastUsed taken.
    const char* chosen = editor != nullptr ? editor->GetString("sdl_render_driver") : nullptr;
    // An empty choice is one too: SDL's default.
    return chosen != nullptr ? PString(chosen) : lastUsed;
}

void ApplyStartRenderer(const PMessage* settings, const PString& lastUsed, uint32_t modifiers) {
    platform::SetRenderDriverName(StartRenderDriver(settings, lastUsed).String());
    // Without Left Shift the software setting is left untouched, not switched off.
    if ((modifiers & platform::kModifierLeftShift) != 0) platform::SetSoftwareRenderer(true);
}
