#pragma once
// Little-endian words of colour table images (themes, theme files, the stored table).

#include <cstdint>
#include <vector>

inline uint32_t ReadImageWord(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline void AppendImageWord(std::vector<uint8_t>& image, uint32_t word) {
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<uint8_t>(word >> (8 * i)));
}
