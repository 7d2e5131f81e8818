#pragma once
// PSmallBitmapCache: rendered glyphs as 8-bit coverage bitmaps, keyed by face, glyph
// width, size and character code, so each glyph is rendered once per size and afterwards
// only blended. Pixels are packed into 32,768-byte blocks per size (the last 16 bytes of
// a block link to the next); a glyph too big for a block's usable bytes gets storage of
// its own. Packed glyphs stay as long as the font engine; the large ones together keep
// within a budget of bytes, the oldest leaving first, since markup may ask for any number
// of glyphs of the largest sizes (megabytes each). Not thread-safe: the font engine's
// lock guards it, and the view FindGlyph returns, like the address AddGlyph returns, is
// valid only until the next FindGlyph or AddGlyph under the same hold of that lock.

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "base/chunks/PBufferWindow.h"

struct FT_FaceRec_;

struct PGlyphPlacement {
    int32_t left = 0;  // pen to the bitmap's left column
    int32_t top = 0;   // ascent line down to the bitmap's top row
    int32_t advanceX = 0;
    int32_t advanceY = 0;
};

class PSmallBitmapCache {
public:
    static constexpr int32_t kBlockSize = 32768;
    static constexpr int32_t kLinkArea = 16;
    // Bytes the glyphs stored on their own may take together: some four times what the
    // glyphs one 4K screen shows can cover.
    static constexpr int64_t kLargeGlyphBudget = int64_t{32} << 20;

    explicit PSmallBitmapCache(int64_t largeGlyphBudget = kLargeGlyphBudget);
    ~PSmallBitmapCache();
    PSmallBitmapCache(const PSmallBitmapCache&) = delete;
    PSmallBitmapCache& operator=(const PSmallBitmapCache&) = delete;

    // Stores a copy of the coverage rows (pitch bytes apart in the source) and returns its
    // address; null when memory ran out or the glyph alone exceeds the large-glyph budget
    // (the glyph is then simply not cached). A large glyph makes room by dropping the
    // oldest large ones.
    const uint8_t* AddGlyph(FT_FaceRec_* face, float width, float size, int32_t code,
                            const PGlyphPlacement& placement, const uint8_t* pixels,
                            int32_t bitmapWidth, int32_t rows, int32_t pitch);
    // The glyph's coverage as a 1-byte-per-pixel view, or null when not cached.
    const PBufferWindow* FindGlyph(FT_FaceRec_* face, float width, float size, int32_t code,
                                   PGlyphPlacement* placement);

    // For tests: the number of packed blocks and of glyphs stored on their own, and the
    // bytes of the latter.
    int32_t CountBlocks() const;
    int32_t CountOwnStorageGlyphs() const { return static_cast<int32_t>(large_.size()); }
    int64_t OwnStorageBytes() const { return largeBytes_; }
    int32_t CountSizes() const { return static_cast<int32_t>(sizes_.size()); }

private:
    struct Glyph {
        int32_t code = 0;
        PGlyphPlacement placement;
        const uint8_t* pixels = nullptr;
        int32_t width = 0;
        int32_t rows = 0;
    };
    struct SizeEntry;
    // A glyph stored on its own, oldest first in large_.
    struct LargeGlyph {
        SizeEntry* entry;
        int32_t code;
        std::unique_ptr<uint8_t[]> pixels;
        int64_t bytes;
    };

    SizeEntry* FindEntry(FT_FaceRec_* face, float width, float size) const;
    static const Glyph* FindInEntry(const SizeEntry& entry, int32_t code);
    uint8_t* Reserve(SizeEntry& entry, int32_t code, int32_t bytes);
    void DropOldestLargeGlyph();

    std::vector<std::unique_ptr<SizeEntry>> sizes_;
    std::deque<LargeGlyph> large_;
    int64_t largeBytes_ = 0;
    int64_t largeBudget_;
    PBufferWindow view_;
};
