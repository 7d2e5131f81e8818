#pragma once
// SDL's X11 driver ends every change of a window's size limits, and every change of the
// size of a window the user cannot resize, by moving the window to where SDL last saw it.
// A window that the user (or the window manager) moved a moment before, whose move SDL
// has not read yet, would jump back. A change made while this guard lives keeps the
// window where it is: the guard holds the X server for every other client, lets SDL read
// what the server has done to the window so far, and lets the server go once the change
// is sent. Under another driver it does nothing.
//
// SDL also waits (up to a tenth of a second) for the window manager to carry out a new
// size, which the manager cannot do while the server is held: every program on the
// desktop would stand still meanwhile. So a new size is first asked of the server alone
// (SDLWindowSizeAhead, holding nothing), and the guarded change then finds it done.

#include <SDL.h>

class SDLWindowPlaceGuard {
public:
    explicit SDLWindowPlaceGuard(SDL_Window* window);
    ~SDLWindowPlaceGuard();
    SDLWindowPlaceGuard(const SDLWindowPlaceGuard&) = delete;
    SDLWindowPlaceGuard& operator=(const SDLWindowPlaceGuard&) = delete;

private:
    // The X display held (a Display*); null when nothing is held.
    void* display_ = nullptr;
};

// The size limits a window is given with its new size (0 for no maximum).
struct SDLWindowSizeLimits {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// Asks the X server to give the window the size, with size hints that allow it (a window
// the user cannot resize is held at exactly that size), and waits without holding the
// server until the window has it, or for as long as SDL itself would. Moves nothing.
// True when the window has the size now, and under any other driver than X11 (where SDL's
// own change then does it all); false when the window manager did not carry it out.
bool SDLWindowSizeAhead(SDL_Window* window, int width, int height, SDLWindowSizeLimits limits);
