#pragma once
// With VORL_PICTURE_DIR set, writes a bitmap there as "<name>.bmp" (through SDL) for a
// person to look at; without it, does nothing and reports success.

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "base/chunks/PBufferWindow.h"

inline bool SavePicture(const PBufferWindow& b, const char* name) {
    const char* dir = std::getenv("VORL_PICTURE_DIR");
    if (dir == nullptr) return true;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        b.pixels, b.width, b.height, 32, 4 * b.width, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr) return false;
    const bool ok = SDL_SaveBMP(surface, (std::string(dir) + "/" + name + ".bmp").c_str()) == 0;
    SDL_FreeSurface(surface);
    return ok;
}
