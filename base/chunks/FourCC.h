#pragma once
// Four-character codes: the first character in the most significant byte, so FourCC("PBuf")
// has the value of the multi-character constant 'PBuf'. Written little-endian, a code
// appears reversed in a file ("fuBP").

#include <cstdint>

constexpr uint32_t FourCC(const char (&code)[5]) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(code[0])) << 24) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[1])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(code[2])) << 8) |
           static_cast<uint32_t>(static_cast<uint8_t>(code[3]));
}
