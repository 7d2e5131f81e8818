#pragma once
// A small bitmap for drawing tests, filled with one value, read back pixel by pixel.
// SaveCanvas writes it as a BMP (through SDL) for a person to look at.

#include <cstdint>
#include <string>
#include <vector>

#include "base/chunks/PBufferWindow.h"

struct Canvas {
    std::vector<uint32_t> memory;
    PBufferWindow buffer;

    Canvas(int w, int h, uint32_t fill = 0, float x = 0.0f, float y = 0.0f)
        : memory(static_cast<size_t>(w) * static_cast<size_t>(h), fill),
          buffer(PRect(x, y, x + static_cast<float>(w), y + static_cast<float>(h)), 4,
                 memory.data()) {}
    uint32_t At(int x, int y) const { return buffer.GetPixelAt(x, y); }
    uint32_t Alpha(int x, int y) const { return At(x, y) >> 24; }
    bool AllEqual(uint32_t value) const {
        for (uint32_t p : memory)
            if (p != value) return false;
        return true;
    }
};
