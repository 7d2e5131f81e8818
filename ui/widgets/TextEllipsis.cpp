#include "ui/widgets/TextEllipsis.h"

#include <cstdint>
#include <cstring>

#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PTextLayout.h"

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The start of the character after the one at i.
size_t NextBoundary(const char* text, size_t length, size_t i) {
    ++i;
    while (i < length && IsContinuation(text[i])) ++i;
    return i;
}

// The start of the character that ends at i.
size_t PreviousBoundary(const char* text, size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && IsContinuation(text[i])) --i;
    return i;
}

int32_t Width(PFontEngine* engine, PFont* font, const char* text, size_t length) {
    int32_t w = 0, h = 0;
    engine->MeasureString(text, static_cast<int32_t>(length), font, &w, &h);
    return w;
}

}  // namespace

bool TruncateWithEllipsis(PTextLayout* layout, const char* text, char* out, int maxWidth,
                          bool keepEnd) {
    if (out != nullptr) out[0] = 0;
    if (layout == nullptr || text == nullptr || out == nullptr || !PFontEngine::HasInstance())
        return false;
    PFontEngine* engine = PFontEngine::Instance();
    PFont* font = layout->Font();
    const size_t length = std::strlen(text);
    if (Width(engine, font, text, length) <= maxWidth) {
        std::memcpy(out, text, length + 1);
        return true;
    }
    const int32_t ellipsis = Width(engine, font, "...", 3);
    if (!keepEnd) {
        // The shortest run of leading characters that no longer fits with the dots; one
        // character less is kept.
        size_t i = NextBoundary(text, length, 0);
        while (i < length && Width(engine, font, text, i) + ellipsis <= maxWidth)
            i = NextBoundary(text, length, i);
        const size_t kept = PreviousBoundary(text, i);
        std::memcpy(out, text, kept);
        std::memcpy(out + kept, "...", 4);
        return true;
    }
    // The longest run of trailing characters that still fits with the dots.
    size_t start = length;
    while (start > 0) {
        const size_t wider = PreviousBoundary(text, start);
        if (Width(engine, font, text + wider, length - wider) + ellipsis > maxWidth) break;
        start = wider;
    }
    std::memcpy(out, "...", 3);
    std::memcpy(out + 3, text + start, length - start + 1);
    return true;
}
