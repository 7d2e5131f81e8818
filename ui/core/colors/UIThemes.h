#pragma once
// The built-in colour themes: colour table images ("V4cs" and 8 bytes per record) made
// once per process from the token lists and values below, looked up by exact name.

#include <cstdint>
#include <span>

struct UIBuiltInTheme {
    const char* name;
    std::span<const uint8_t> image;
};

// The nine themes in lookup order; "Dark" and "Dark V4" share one image.
std::span<const UIBuiltInTheme> BuiltInThemes();
