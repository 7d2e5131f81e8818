#pragma once
// Helpers for the audio-file tests: temporary paths, whole-file bytes, and builders for
// hand-made RIFF and IFF chunks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "synth/audiofiles/AudioFormat.h"
#include "tests/support/TestFolder.h"

namespace audiotest {

using Bytes = std::vector<uint8_t>;

// A file of the running test's own temporary folder.
inline std::string TempPath(const std::string& name) {
    return TestFolder::OfCurrentTest().File(name);
}

inline AudioFormat Format(int32_t encoding, int16_t channels, int16_t bits, int32_t rate = 44100) {
    AudioFormat format;
    format.encoding = encoding;
    format.channels = channels;
    format.bitsPerSample = bits;
    format.sampleRate = rate;
    return format;
}

inline Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline void Append(Bytes& to, const Bytes& more) {
    to.insert(to.end(), more.begin(), more.end());
}
inline Bytes operator+(Bytes a, const Bytes& b) {
    Append(a, b);
    return a;
}
inline void Append(Bytes& to, const char* text) {
    while (*text) to.push_back(static_cast<uint8_t>(*text++));
}
inline void Le16(Bytes& to, uint32_t v) {
    to.push_back(static_cast<uint8_t>(v));
    to.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Le32(Bytes& to, uint32_t v) {
    for (int i = 0; i < 4; ++i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void Be16(Bytes& to, uint32_t v) {
    to.push_back(static_cast<uint8_t>(v >> 8));
    to.push_back(static_cast<uint8_t>(v));
}
inline void Be32(Bytes& to, uint32_t v) {
    for (int i = 3; i >= 0; --i) to.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline uint32_t GetLe32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint32_t GetLe16(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}
inline uint32_t GetBe32(const Bytes& b, size_t at) {
    return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
inline uint32_t GetBe16(const Bytes& b, size_t at) {
    return (b[at] << 8) | b[at + 1];
}

// A chunk: id, size as given (or the payload's), payload and a pad byte when odd. RIFF
// sizes are little-endian, IFF sizes big-endian.
inline Bytes Chunk(bool bigEndian, const char* id, const Bytes& payload, int64_t size) {
    Bytes out;
    Append(out, id);
    uint32_t stored =
        size >= 0 ? static_cast<uint32_t>(size) : static_cast<uint32_t>(payload.size());
    if (bigEndian) {
        Be32(out, stored);
    } else {
        Le32(out, stored);
    }
    Append(out, payload);
    if (payload.size() & 1) out.push_back(0);
    return out;
}
inline Bytes RiffChunk(const char* id, const Bytes& payload, int64_t size = -1) {
    return Chunk(false, id, payload, size);
}
inline Bytes IffChunk(const char* id, const Bytes& payload, int64_t size = -1) {
    return Chunk(true, id, payload, size);
}
// A container: id, size (4 + children), form type and the children.
inline Bytes Container(bool bigEndian, const char* id, const char* form, const Bytes& children) {
    Bytes out;
    Append(out, id);
    uint32_t size = static_cast<uint32_t>(children.size() + 4);
    if (bigEndian) {
        Be32(out, size);
    } else {
        Le32(out, size);
    }
    Append(out, form);
    Append(out, children);
    return out;
}
inline Bytes RiffContainer(const char* id, const char* form, const Bytes& children) {
    return Container(false, id, form, children);
}
inline Bytes IffContainer(const char* id, const char* form, const Bytes& children) {
    return Container(true, id, form, children);
}

// The 16 bytes of a WAV format chunk.
inline Bytes WavFormatData(uint32_t tag, uint32_t channels, uint32_t rate, uint32_t bits) {
    Bytes out;
    uint32_t align = channels * ((bits + 7) / 8);
    Le16(out, tag);
    Le16(out, channels);
    Le32(out, rate);
    Le32(out, align * rate);
    Le16(out, align);
    Le16(out, bits);
    return out;
}

// The 40 bytes of an extensible WAV format chunk whose sub-format has the given tag; a
// different last GUID byte makes the GUID a foreign one.
inline Bytes ExtensibleFormatData(uint32_t subTag, uint32_t channels, uint32_t rate, uint32_t bits,
                                  uint8_t lastGuidByte = 0x71) {
    Bytes out = WavFormatData(0xFFFE, channels, rate, bits);
    Le16(out, 22);
    Le16(out, bits);
    Le32(out, channels == 1 ? 0x4 : 0x3);
    Le16(out, subTag);
    Append(out, Bytes{0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B,
                      lastGuidByte});
    return out;
}

// The 18 bytes of a plain AIFF "COMM" chunk; rate as its ten extended bytes.
inline Bytes CommonData(uint32_t channels, uint32_t frames, uint32_t bits, const Bytes& rate) {
    Bytes out;
    Be16(out, channels);
    Be32(out, frames);
    Be16(out, bits);
    Append(out, rate);
    return out;
}
inline const Bytes kRate44100 = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};

}  // namespace audiotest
