#pragma once
// Windows inside another program's window (a plug-in's editor in its host's): the SDL
// window is made borderless and unmapped, and once its renderer is made (which may make
// the native window anew, for OpenGL) it is reparented under the foreign X11 window at its
// top left corner and shown there. Only SDL's X11 driver can do so; under another driver
// (the offscreen one of a machine without a display) the window is shown as a top-level
// window of its own.

#include <SDL.h>

#include <cstdint>

SDL_Window* CreateSDLWindowForForeignParent(const char* title, int width, int height,
                                            uint32_t flags);
void EmbedInForeignParent(SDL_Window* window, void* parent);
// The X11 window of an SDL window (what a host embeds), 0 under another driver.
uintptr_t NativeX11Window(SDL_Window* window);
