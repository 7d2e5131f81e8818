/*
 * Values are built and taken apart one byte at a time with shifts, so a buffer needs no alignment;
 * callers must supply two or four accessible bytes, as nothing checks the pointer.
 */
#pragma once
// Reading and writing integers of a given byte order in byte arrays, independent of the
// machine's own order.

#include <cstdint>

// Each byte is widened before its shift, because a promoted int shifted by 24 would overflow for
// 0x80 and above.
inline uint32_t GetLittle32(const uint8_t* b) {
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
           (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
}
inline uint16_t GetLittle16(const uint8_t* b) {
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}
inline uint32_t GetBig32(const uint8_t* b) {
    return (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
           (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
}
inline uint16_t GetBig16(const uint8_t* b) {
    return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

inline void PutLittle32(uint32_t v, uint8_t* b) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutLittle16(uint16_t v, uint8_t* b) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutBig32(uint32_t v, uint8_t* b) {
    // Shifts run 24, 16, 8, 0, so 0x0000AC44 is stored as 00 00 AC 44.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
inline void PutBig16(uint16_t v, uint8_t* b) {
    b[0] = static_cast<uint8_t>(v >> 8);
    b[1] = static_cast<uint8_t>(v);
}
