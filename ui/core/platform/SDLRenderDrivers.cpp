/*
 * Lists the render drivers SDL offers and asks a window for its renderer's name.
 */
#include "ui/core/platform/SDLRenderDrivers.h"

#include <SDL.h>

#include "ui/core/platform/UIWindowSDL.h"

std::vector<std::string> SDLRenderDriverNames() {
    std::vector<std::string> names;
    const int count = SDL_GetNumRenderDrivers();
    for (int i = 0; i < count; ++i) {
        SDL_RendererInfo info;
        // A driver without readable info is left out, so positions in the result can differ from
        // SDL's indices.
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name != nullptr)
            names.emplace_back(info.name);
    }
    return names;
}

std::string SDLRendererName(UIWindowBase* window) {
    auto* sdl = dynamic_cast<UIWindowSDL*>(window);
    return sdl != nullptr ? sdl->RendererName() : "";
}
