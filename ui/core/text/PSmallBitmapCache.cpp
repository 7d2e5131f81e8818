/*
 * Stores rendered glyph pixels and hands them back as views. AddGlyph finds or creates the
 * SizeEntry for a face, width and size, gets room from Reserve, copies the rows there and files
 * the glyph in the entry's tables; FindGlyph looks it up the same way and points the shared view_
 * at the stored pixels. Packed pixels belong to the entry's chain of blocks. Oversized ones belong
 * to large_ and are only indexed by the entry, so dropping one must clear that index too.
 */
#include "ui/core/text/PSmallBitmapCache.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

struct PSmallBitmapCache::SizeEntry {
    FT_FaceRec_* face = nullptr;
    float width = 0;
    float size = 0;
    Glyph direct[128];            // codes 0..127; code 0 marks an empty slot
    std::vector<Glyph> extended;  // codes above 127, ascending
    uint8_t* firstBlock = nullptr;
    uint8_t* currentBlock = nullptr;
    uint8_t* position = nullptr;
    int32_t bytesLeft = 0;  // to the end of the current block, link area included

    // The link has to be read before its block is freed. Reserve zeroes the link of each new
    // block, and that zero ends this walk and the one in CountBlocks.
    ~SizeEntry() {
        uint8_t* block = firstBlock;
        while (block != nullptr) {
            uint8_t* next;
            std::memcpy(&next, block + kBlockSize - kLinkArea, sizeof next);
            std::free(block);
            block = next;
        }
    }
};

// Defined here, like the destructor, because SizeEntry is complete only in this file and
// unique_ptr needs the full type to delete the entries.
PSmallBitmapCache::PSmallBitmapCache(int64_t largeGlyphBudget) : largeBudget_(largeGlyphBudget) {}
PSmallBitmapCache::~PSmallBitmapCache() = default;

PSmallBitmapCache::SizeEntry* PSmallBitmapCache::FindEntry(FT_FaceRec_* face, float width,
                                                           float size) const {
    for (const auto& entry : sizes_)
        if (entry->face == face && entry->width == width && entry->size == size) return entry.get();
    return nullptr;
}

// A LargeGlyph can keep a plain pointer to its entry because entries stay at a fixed address
// behind unique_ptr while sizes_ grows. The index is cleared before pop_front frees the pixels;
// the other way round it would point at freed memory.
void PSmallBitmapCache::DropOldestLargeGlyph() {
    LargeGlyph& oldest = large_.front();
    // The entry may hold a newer glyph of the same code by now; that one stays.
    SizeEntry& entry = *oldest.entry;
    const uint8_t* pixels = oldest.pixels.get();
    if (oldest.code < 128) {
        if (entry.direct[oldest.code].pixels == pixels) entry.direct[oldest.code] = Glyph{};
    } else {
        auto at = std::lower_bound(entry.extended.begin(), entry.extended.end(), oldest.code,
                                   [](const Glyph& g, int32_t c) { return g.code < c; });
        if (at != entry.extended.end() && at->code == oldest.code && at->pixels == pixels)
            entry.extended.erase(at);
    }
    largeBytes_ -= oldest.bytes;
    large_.pop_front();
}

uint8_t* PSmallBitmapCache::Reserve(SizeEntry& entry, int32_t code, int32_t bytes) {
    // A block has 32,752 usable bytes: 181 x 181 = 32,761 gets its own storage, 180 x 181 = 32,580
    // is packed. The budget is tested before the loop, so a glyph that could never fit does not
    // push out the others first.
    if (bytes > kBlockSize - kLinkArea) {
        // A block could never hold it: copying it into one would run past the block.
        if (bytes > largeBudget_) return nullptr;
        while (!large_.empty() && largeBytes_ + bytes > largeBudget_) DropOldestLargeGlyph();
        auto* own = new (std::nothrow) uint8_t[static_cast<size_t>(bytes)];
        if (own == nullptr) return nullptr;
        large_.push_back(LargeGlyph{&entry, code, std::unique_ptr<uint8_t[]>(own), bytes});
        largeBytes_ += bytes;
        return own;
    }
    // The link area is not counted as room, so bytesLeft never falls below 16. After a glyph of
    // 20,000 bytes 12,752 remain; a second of that size starts a new block and the old rest stays
    // unused. A glyph of 0 bytes still gets a non-null address.
    if (entry.currentBlock == nullptr || entry.bytesLeft - kLinkArea < bytes) {
        auto* block = static_cast<uint8_t*>(std::malloc(kBlockSize));
        if (block == nullptr) return nullptr;
        std::memset(block + kBlockSize - kLinkArea, 0, kLinkArea);
        if (entry.currentBlock == nullptr)
            entry.firstBlock = block;
        else
            std::memcpy(entry.currentBlock + kBlockSize - kLinkArea, &block, sizeof block);
        entry.currentBlock = block;
        entry.position = block;
        entry.bytesLeft = kBlockSize;
    }
    uint8_t* at = entry.position;
    entry.position += bytes;
    entry.bytesLeft -= bytes;
    return at;
}

const uint8_t* PSmallBitmapCache::AddGlyph(FT_FaceRec_* face, float width, float size, int32_t code,
                                           const PGlyphPlacement& placement, const uint8_t* pixels,
                                           int32_t bitmapWidth, int32_t rows, int32_t pitch) {
    if (code < 0 || bitmapWidth < 0 || rows < 0) return nullptr;
    SizeEntry* entry = FindEntry(face, width, size);
    if (entry == nullptr) {
        auto fresh = std::make_unique<SizeEntry>();
        fresh->face = face;
        fresh->width = width;
        fresh->size = size;
        entry = fresh.get();
        sizes_.push_back(std::move(fresh));
    }
    // Multiplied in 64 bits, since a product such as 65,536 x 65,536 does not fit in 32.
    const int64_t n = static_cast<int64_t>(bitmapWidth) * rows;
    if (n > INT32_MAX) return nullptr;
    uint8_t* stored = Reserve(*entry, code, static_cast<int32_t>(n));
    if (stored == nullptr) return nullptr;
    if (n > 0) {
        // Stored rows have no padding. With width 10 and pitch 12 the source advances 12 bytes a
        // row and the copy 10. With a negative pitch, pixels must address the row to be stored
        // first.
        if (pitch == bitmapWidth) {
            std::memcpy(stored, pixels, static_cast<size_t>(n));
        } else {
            // FreeType may store rows bottom-up (negative pitch); pitch steps the source.
            const uint8_t* row = pixels;
            for (int32_t y = 0; y < rows; ++y, row += pitch)
                std::memcpy(stored + static_cast<int64_t>(y) * bitmapWidth, row,
                            static_cast<size_t>(bitmapWidth));
        }
    }
    Glyph glyph{code, placement, stored, bitmapWidth, rows};
    if (code < 128) {
        entry->direct[code] = glyph;
    } else {
        // This search must come after Reserve, which may have erased a large glyph from the same
        // vector. A code already present is replaced; its old packed pixels stay in their block
        // until the entry is destroyed.
        auto at = std::lower_bound(entry->extended.begin(), entry->extended.end(), code,
                                   [](const Glyph& g, int32_t c) { return g.code < c; });
        if (at != entry->extended.end() && at->code == code)
            *at = glyph;
        else
            entry->extended.insert(at, glyph);
    }
    return stored;
}

const PSmallBitmapCache::Glyph* PSmallBitmapCache::FindInEntry(const SizeEntry& entry,
                                                               int32_t code) {
    if (code < 0) return nullptr;
    if (code < 128) return entry.direct[code].code > 0 ? &entry.direct[code] : nullptr;
    auto at = std::lower_bound(entry.extended.begin(), entry.extended.end(), code,
                               [](const Glyph& g, int32_t c) { return g.code < c; });
    return at != entry.extended.end() && at->code == code ? &*at : nullptr;
}

const PBufferWindow* PSmallBitmapCache::FindGlyph(FT_FaceRec_* face, float width, float size,
                                                  int32_t code, PGlyphPlacement* placement) {
    SizeEntry* entry = FindEntry(face, width, size);
    if (entry == nullptr) return nullptr;
    const Glyph* glyph = FindInEntry(*entry, code);
    if (glyph == nullptr) return nullptr;
    const PRect frame(0, 0, static_cast<float>(glyph->width), static_cast<float>(glyph->rows));
    view_.SetTo(frame, frame, 1, const_cast<uint8_t*>(glyph->pixels));
    // Written only on a hit; after a null result the caller's placement is unchanged.
    if (placement != nullptr) *placement = glyph->placement;
    return &view_;
}

int32_t PSmallBitmapCache::CountBlocks() const {
    int32_t count = 0;
    for (const auto& entry : sizes_) {
        uint8_t* block = entry->firstBlock;
        while (block != nullptr) {
            ++count;
            std::memcpy(&block, block + kBlockSize - kLinkArea, sizeof block);
        }
    }
    return count;
}
