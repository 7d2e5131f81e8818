#pragma once
// With VORL_PICTURE_DIR set, writes a bitmap there as "<name>.png" for a person to look at;
// without it, does nothing and reports success.

#include <cstdlib>
#include <string>

#include "base/chunks/PBufferWindow.h"
#include "tests/support/PngFile.h"

inline bool SavePicture(const PBufferWindow& b, const char* name) {
    const char* dir = std::getenv("VORL_PICTURE_DIR");
    if (dir == nullptr) return true;
    return WritePng(std::string(dir) + "/" + name + ".png", b.Pixels(), b.width, b.height);
}
