/*
 * Creates an SDL window hidden, moves it under another program's X11 window and only then shows
 * it.
 */
#include "ui/core/platform/SDLForeignParent.h"

#include <SDL_syswm.h>

namespace {

bool X11Info(SDL_Window* window, SDL_SysWMinfo* info) {
    // SDL reads the version before filling the struct, so it must be set first.
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) == SDL_TRUE &&
           info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

SDL_Window* CreateSDLWindowForForeignParent(const char* title, int width, int height,
                                            uint32_t flags) {
    // Cleared so that a caller's flags cannot show the window before it is embedded.
    flags &= ~static_cast<uint32_t>(SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    return SDL_CreateWindow(title, 0, 0, width, height,
                            flags | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
}

void EmbedInForeignParent(SDL_Window* window, void* parent) {
    if (window == nullptr) return;
    SDL_SysWMinfo info;
    if (X11Info(window, &info) && parent != nullptr) {
        Display* display = info.info.x11.display;
        XReparentWindow(display, info.info.x11.window,
                        static_cast<Window>(reinterpret_cast<uintptr_t>(parent)), 0, 0);
        // Waits until the X server has processed the reparenting, before the window is shown.
        XSync(display, False);
    }
    // Also reached without X11 or a parent; the window then shows unembedded.
    SDL_ShowWindow(window);
}

uintptr_t NativeX11Window(SDL_Window* window) {
    SDL_SysWMinfo info;
    // 0 means a null window or a video driver other than X11.
    return X11Info(window, &info) ? static_cast<uintptr_t>(info.info.x11.window) : 0;
}
