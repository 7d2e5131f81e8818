#pragma once
// Per-process scratch files for the fuzz targets: the readers work on files, not memory.

#include <cstdint>
#include <fstream>
#include <random>
#include <string>

#include "platform/Folders.h"

namespace fuzzaudio {

inline const std::string& ScratchBase() {
    static const std::string base = [] {
        std::random_device device;
        return platform::TempFolder() + "/vorl_fuzz_" + std::to_string(device());
    }();
    return base;
}

// The input as the scratch file with the ending given (readers that choose by ending).
inline std::string WriteInput(const uint8_t* data, size_t size, const char* ending = ".in") {
    std::string path = ScratchBase() + ending;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

}  // namespace fuzzaudio
