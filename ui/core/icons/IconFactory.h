#pragma once
// Icons by four-character code (first character in the top byte), colour and size. Each
// distinct request is drawn once, from an SVG template of the icon table or, for codes
// beginning with '!', as a computed waveform, and kept for the life of the process; the
// bitmaps belong to the cache. A few fixed images (module and status pictograms, the logo)
// come from GetEmbeddedImage. Both caches take a lock: panels are built on several threads.

#include <cstdint>
#include <vector>

class PBufferWindow;

constexpr uint32_t IconCode(const char (&c)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8 | static_cast<uint8_t>(c[3]);
}

// colour: ARGB or a colour token. height below 8 is added to the system line height;
// width 0 is the height. Null for an unknown code that does not begin with '!'.
const PBufferWindow* GetIcon(uint32_t code, uint32_t colour, int32_t height, int32_t width);
// One of the embedded images, or null for an unknown code.
const PBufferWindow* GetEmbeddedImage(uint32_t code);
// Lets text layouts draw inline icons through GetIcon.
void InstallIconsInTextLayouts();

// The template with the colour and size written in, rasterised; transparent when the
// SVG cannot be read. Always the requested size.
PBufferWindow* RasterizeSVGIcon(const char* svgTemplate, int32_t kind, int32_t height,
                                int32_t width, uint32_t colour);
// A waveform one and a half times as wide as asked.
PBufferWindow* DrawWaveformIcon(uint32_t code, int32_t width, int32_t height, uint32_t colour);

// Run-length packing of image records. Control bytes: 0x00-0x3F copy (n & 0x3F) + 1 bytes;
// 0x40-0x7F repeat the next byte (n & 0x3F) + 3 times; 0x80-0xFF repeat the next four
// bytes (n & 0x7F) + 2 times. Unpacking stops at a truncated run and reports false.
bool UnpackImageRLE(const uint8_t* data, int32_t size, std::vector<uint8_t>& out);
std::vector<uint8_t> PackImageRLE(const uint8_t* data, int32_t size);

// The template table: first row of a code wins.
struct IconTemplate {
    uint32_t code;
    int32_t kind;
    const char* svg;
};
const IconTemplate* FindIconTemplate(uint32_t code);
const std::vector<IconTemplate>& IconTemplateTable();

// For tests: icons made so far.
int32_t CountCachedIcons();
