#include "ui/core/platform/SDLWindowPlace.h"

#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

Display* X11DisplayOf(SDL_Window* window, ::Window* xwindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
        info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return nullptr;
    if (xwindow != nullptr) *xwindow = info.info.x11.window;
    return info.info.x11.display;
}

bool HasSize(Display* display, ::Window xwindow, int width, int height) {
    XWindowAttributes attributes;
    // The round trip also brings every event the server sent before it into the queue.
    if (XGetWindowAttributes(display, xwindow, &attributes) == 0) return false;
    return attributes.width == width && attributes.height == height;
}

}  // namespace

SDLWindowPlaceGuard::SDLWindowPlaceGuard(SDL_Window* window) {
    Display* display = X11DisplayOf(window, nullptr);
    if (display == nullptr) return;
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

bool SDLWindowSizeAhead(SDL_Window* window, int width, int height, SDLWindowSizeLimits limits) {
    ::Window xwindow = 0;
    Display* display = X11DisplayOf(window, &xwindow);
    if (display == nullptr || width <= 0 || height <= 0) return true;
    if (HasSize(display, xwindow, width, height)) return true;
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return false;
    long given = 0;
    XGetWMNormalHints(display, xwindow, hints, &given);
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE) == 0) {
        // As SDL holds such a window: its least and greatest size are the size.
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
    } else {
        // The limits SDL is given next, widened to the size: a window manager keeps a
        // window within its hints.
        hints->min_width = std::min(std::max(limits.minWidth, 1), width);
        hints->min_height = std::min(std::max(limits.minHeight, 1), height);
        hints->max_width = limits.maxWidth > 0 ? std::max(limits.maxWidth, width) : 0x7FFFFFFF;
        hints->max_height = limits.maxHeight > 0 ? std::max(limits.maxHeight, height) : 0x7FFFFFFF;
    }
    hints->flags |= PMinSize | PMaxSize;
    XSetWMNormalHints(display, xwindow, hints);
    XFree(hints);
    XResizeWindow(display, xwindow, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(display);
    // As long as SDL's driver waits for a window manager; the server goes on serving every
    // other client (the manager among them) meanwhile.
    const Uint64 until = SDL_GetTicks64() + 100;
    while (!HasSize(display, xwindow, width, height)) {
        if (SDL_GetTicks64() >= until) return false;
        SDL_Delay(1);
    }
    return true;
}
