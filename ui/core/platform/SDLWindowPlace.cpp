#include "ui/core/platform/SDLWindowPlace.h"

#include <SDL_syswm.h>

SDLWindowPlaceGuard::SDLWindowPlaceGuard(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return;
    Display* display = info.info.x11.display;
    // From here no other client's move reaches the server until the change is sent.
    XGrabServer(display);
    // The server has answered: the events of every move it made before are in the queue,
    // and SDL takes the window's place from them.
    XSync(display, False);
    SDL_PumpEvents();
    display_ = display;
}

SDLWindowPlaceGuard::~SDLWindowPlaceGuard() {
    if (display_ == nullptr) return;
    auto* display = static_cast<Display*>(display_);
    XUngrabServer(display);
    XFlush(display);
}
