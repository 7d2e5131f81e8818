#pragma once
// Writes 32-bit pixels (0xAARRGGBB, rows top first, no padding) as an 8-bit RGB PNG file,
// for people to look at what the toolkit drew: the alpha channel is dropped, since the
// window's bitmap is opaque where it matters and a viewer would show holes elsewhere.

#include <cstdint>
#include <string>

// False, with the reason in `error` when given, when the file cannot be written.
bool WritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
              std::string* error = nullptr);
