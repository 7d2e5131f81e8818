#pragma once
// SDL's X11 driver ends every change of a window's size limits, and every change of the
// size of a window the user cannot resize, by moving the window to where SDL last saw it.
// A window that the user (or the window manager) moved a moment before, whose move SDL
// has not read yet, would jump back. A change made while this guard lives keeps the
// window where it is: the guard holds the X server for every other client, lets SDL read
// what the server has done to the window so far, and lets the server go once the change
// is sent. Under another driver it does nothing.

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
