#pragma once
// The window bitmap's pixel memory: a 32-bit ARGB SDL surface that only grows, and the
// bitmap that views it. When a larger surface cannot be had the old one is gone too and
// the bitmap is left empty, never pointing at freed pixels.

#include <cstdint>

#include "base/chunks/PBufferWindow.h"

struct SDL_Surface;

class SDLWindowSurface {
public:
    SDLWindowSurface() = default;
    ~SDLWindowSurface();
    SDLWindowSurface(const SDLWindowSurface&) = delete;
    SDLWindowSurface& operator=(const SDLWindowSurface&) = delete;

    // Makes the surface at least width x height pixels. True when it is (already or now);
    // false when the allocation failed, leaving no surface and an empty bitmap.
    bool Grow(int32_t width, int32_t height);
    void Free();

    bool HasPixels() const { return surface_ != nullptr; }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    PBufferWindow& Bitmap() { return bitmap_; }
    const PBufferWindow& Bitmap() const { return bitmap_; }

private:
    SDL_Surface* surface_ = nullptr;
    int32_t width_ = 0;
    int32_t height_ = 0;
    PBufferWindow bitmap_;
};
