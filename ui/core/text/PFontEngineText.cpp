// Measuring and drawing UTF-8 text glyph by glyph through the glyph cache.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstring>
#include <vector>

#include "base/chunks/PBufferWindow.h"
#include "base/threads/ScopedPLock.h"
#include "ui/core/text/PFontEngine.h"
#include "ui/core/text/PSmallBitmapCache.h"
#include "ui/core/text/Utf8Decode.h"

namespace {

constexpr int32_t kFlatSign = 0x266D;

// The face's own glyph of the sign, or 0 when the sign comes from the symbol face: a missing
// one, or one the UI family draws badly (its infinity is two small rings that read as "oo"
// at text sizes). Measuring and drawing both ask here, so they agree on the face.
FT_UInt OwnGlyphIndex(FT_Face face, int32_t code) {
    if (code == 0x221E) return 0;
    return FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
}

int32_t NextDrawnChar(const uint8_t** cursor, const uint8_t* end) {
    const int32_t code = NextUtf8Char(cursor, end);
    return code == '\t' ? ' ' : code;
}

// Whether the loaded glyph's box, with the pen at x and the baseline at y, misses the
// clip. The box comes from the outline's metrics, a pixel wider on every side than the
// bitmap a render would make.
bool OutsideClip(const FT_GlyphSlot slot, int32_t x, int32_t baseline, const PRect& clip) {
    const FT_Glyph_Metrics& m = slot->metrics;
    const int64_t left = x + (m.horiBearingX >> 6) - 2;
    const int64_t right = x + ((m.horiBearingX + m.width + 63) >> 6) + 2;
    const int64_t top = baseline - ((m.horiBearingY + 63) >> 6) - 2;
    const int64_t bottom = baseline + ((m.height - m.horiBearingY + 63) >> 6) + 2;
    return right < clip.left || left > clip.right || bottom < clip.top || top > clip.bottom;
}

// Blends a rendered glyph that the cache did not take, its rows copied together first
// (the render's rows may lie apart, or bottom-up).
void DrawUncached(const FT_GlyphSlot slot, const PGlyphPlacement& placement, int32_t x, int32_t y,
                  uint32_t colour, PBufferWindow* target) {
    const auto w = static_cast<int32_t>(slot->bitmap.width);
    const auto rows = static_cast<int32_t>(slot->bitmap.rows);
    if (w <= 0 || rows <= 0 || slot->bitmap.buffer == nullptr) return;
    std::vector<uint8_t> pixels(static_cast<size_t>(w) * static_cast<size_t>(rows));
    const uint8_t* row = slot->bitmap.buffer;
    for (int32_t r = 0; r < rows; ++r, row += slot->bitmap.pitch)
        std::memcpy(pixels.data() + static_cast<size_t>(r) * static_cast<size_t>(w), row,
                    static_cast<size_t>(w));
    const PRect frame(0, 0, static_cast<float>(w), static_cast<float>(rows));
    const PBufferWindow mask(frame, frame, 1, pixels.data());
    const float left = static_cast<float>(x + placement.left);
    const float top = static_cast<float>(y + placement.top);
    target->DrawAlphaMask(
        &mask, PRect(left, top, left + static_cast<float>(w), top + static_cast<float>(rows)),
        colour);
}

}  // namespace

void PFontEngine::MeasureString(const char* text, int32_t byteLength, PFont* font, int32_t* width,
                                int32_t* height) {
    int32_t sum = 0;
    int32_t lineHeight = 0;
    ScopedPLock hold(lock_);
    if (font != nullptr && font->Face() != nullptr) {
        FT_Face face = font->Face();
        SizeFace(face, font->Width(), font->Size());
        lineHeight = static_cast<int32_t>(face->size->metrics.height >> 6);
        if (text != nullptr && byteLength > 0) {
            const auto* p = reinterpret_cast<const uint8_t*>(text);
            const uint8_t* end = p + byteLength;
            while (p < end && *p != 0) {
                const int32_t code = NextDrawnChar(&p, end);
                PGlyphPlacement placement;
                if (glyphCache_ != nullptr &&
                    glyphCache_->FindGlyph(face, font->Width(), font->Size(), code, &placement)) {
                    sum += placement.advanceX;
                    continue;
                }
                int32_t advance = 0;
                if (advances_.Find(face, font->Width(), font->Size(), code, &advance)) {
                    sum += advance;
                    continue;
                }
                const FT_UInt index = OwnGlyphIndex(face, code);
                if (index != 0) {
                    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) == 0) {
                        advance = static_cast<int32_t>(face->glyph->advance.x >> 6);
                        advances_.Add(face, font->Width(), font->Size(), code, advance);
                        sum += advance;
                    }
                    continue;
                }
                uint32_t other = 0;
                FT_Face fallback = FallbackFace(code, &other);
                if (fallback == nullptr) continue;
                SizeFace(fallback, font->Width(), font->Size());
                if (FT_Load_Glyph(fallback, other, FT_LOAD_DEFAULT) == 0) {
                    // Kept under the font's face: it is the font's character that asked.
                    advance = static_cast<int32_t>(fallback->glyph->advance.x >> 6);
                    advances_.Add(face, font->Width(), font->Size(), code, advance);
                    sum += advance;
                }
            }
        }
    }
    if (width != nullptr) *width = sum;
    if (height != nullptr) *height = lineHeight;
}

uint32_t PFontEngine::StringWidth(const char* text, uint32_t* width, int32_t* height, PFont* font) {
    PFont* used = font != nullptr ? font->Retain() : SystemFont();
    int32_t w = 0, h = 0;
    if (used != nullptr) {
        MeasureString(text, text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0, used, &w,
                      &h);
        used->Release();
    }
    if (width != nullptr) *width = static_cast<uint32_t>(w);
    if (height != nullptr) *height = h;
    return static_cast<uint32_t>(w);
}

void PFontEngine::DrawString(const char* text, int32_t byteLength, PFont* font, int32_t width,
                             int32_t height, uint32_t colour, PBufferWindow* target, int32_t x,
                             int32_t y) {
    if (text == nullptr || byteLength <= 0 || font == nullptr || target == nullptr ||
        font->Face() == nullptr || glyphCache_ == nullptr)
        return;
    const PRect clip = target->ClipRect();
    if (x + width < clip.left || x > clip.right || y + height < clip.top || y > clip.bottom) return;
    FT_Face face = font->Face();
    const float fontWidth = font->Width();
    const float fontSize = font->Size();
    bool sized = false;
    int32_t ascender = 0;
    int32_t penX = 0, penY = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    const uint8_t* end = p + byteLength;
    while (p < end && *p != 0) {
        const int32_t code = NextDrawnChar(&p, end);
        PGlyphPlacement placement;
        const PBufferWindow* glyph =
            glyphCache_->FindGlyph(face, fontWidth, fontSize, code, &placement);
        if (glyph == nullptr) {
            if (!sized) {
                SizeFace(face, fontWidth, fontSize);
                ascender = static_cast<int32_t>(face->size->metrics.ascender >> 6);
                sized = true;
            }
            FT_Face from = face;
            FT_UInt index = OwnGlyphIndex(face, code);
            if (index == 0) {
                uint32_t other = 0;
                if (FT_Face fallback = FallbackFace(code, &other); fallback != nullptr) {
                    // The flat sign keeps its natural proportions in narrow fonts.
                    SizeFace(fallback, code == kFlatSign ? 0.0f : fontWidth, fontSize);
                    from = fallback;
                    index = other;
                }
            }
            if (FT_Load_Glyph(from, index, FT_LOAD_DEFAULT) != 0) continue;
            const FT_GlyphSlot slot = from->glyph;
            placement.advanceX = static_cast<int32_t>(slot->advance.x >> 6);
            placement.advanceY = static_cast<int32_t>(slot->advance.y >> 6);
            // A glyph wholly outside the clip is only stepped over: one of the largest
            // sizes takes milliseconds and megabytes to render, and markup may ask for
            // any number of them.
            if (OutsideClip(slot, x + penX, y + penY + ascender, clip)) {
                penX += placement.advanceX;
                penY += placement.advanceY;
                continue;
            }
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) continue;
            ++renders_;
            placement.left = slot->bitmap_left;
            placement.top = ascender - slot->bitmap_top;
            const auto w = static_cast<int32_t>(slot->bitmap.width);
            const auto rows = static_cast<int32_t>(slot->bitmap.rows);
            glyphCache_->AddGlyph(face, fontWidth, fontSize, code, placement, slot->bitmap.buffer,
                                  w, rows, slot->bitmap.pitch);
            glyph = glyphCache_->FindGlyph(face, fontWidth, fontSize, code, &placement);
            if (glyph == nullptr) {
                // Not cached (too large for the cache, or no memory): drawn from the render.
                DrawUncached(slot, placement, x + penX, y + penY, colour, target);
                penX += placement.advanceX;
                penY += placement.advanceY;
                continue;
            }
        }
        if (glyph->width > 0 && glyph->height > 0) {
            const float left = static_cast<float>(x + penX + placement.left);
            const float top = static_cast<float>(y + penY + placement.top);
            target->DrawAlphaMask(glyph,
                                  PRect(left, top, left + static_cast<float>(glyph->width),
                                        top + static_cast<float>(glyph->height)),
                                  colour);
        }
        penX += placement.advanceX;
        penY += placement.advanceY;
    }
}
