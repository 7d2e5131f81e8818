/*
 * Owns the SDL surface behind the window's bitmap and replaces it when a larger one is asked for.
 * Grow and Free always change surface, size and bitmap together, so the bitmap's view matches the
 * surface.
 */
#include "ui/core/platform/SDLWindowSurface.h"

#include <SDL.h>

SDLWindowSurface::~SDLWindowSurface() {
    Free();
}

bool SDLWindowSurface::Grow(int32_t width, int32_t height) {
    // One dimension that is too small is enough to replace the surface. The old pixels are not
    // copied, so the contents must be drawn again.
    if (surface_ != nullptr && width_ >= width && height_ >= height) return true;
    Free();
    if (width <= 0 || height <= 0) return false;
    surface_ = SDL_CreateRGBSurface(0, width, height, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    if (surface_ == nullptr) return false;
    width_ = width;
    height_ = height;
    PRect frame(0, 0, static_cast<float>(width), static_cast<float>(height));
    bitmap_.SetTo(frame, frame, 4, surface_->pixels);
    return true;
}

void SDLWindowSurface::Free() {
    // The bitmap lets go of the pixels before they are freed.
    bitmap_.SetTo(PRect(0, 0, 0, 0), PRect(0, 0, 0, 0), 4, nullptr);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
    surface_ = nullptr;
    width_ = 0;
    height_ = 0;
}
