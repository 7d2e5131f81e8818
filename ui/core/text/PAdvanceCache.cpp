/*
 * Finds and stores measured advances in a hash map keyed by face, width, size and character, and
 * empties the whole map when it is full rather than dropping single entries.
 */
#include "ui/core/text/PAdvanceCache.h"

#include <bit>
#include <functional>

size_t PAdvanceCache::KeyHash::operator()(const Key& key) const {
    size_t h = std::hash<const void*>()(key.face);
    h = h * 31 + std::bit_cast<uint32_t>(key.width);
    h = h * 31 + std::bit_cast<uint32_t>(key.size);
    return h * 31 + static_cast<uint32_t>(key.code);
}

bool PAdvanceCache::Find(const FT_FaceRec_* face, float width, float size, int32_t code,
                         int32_t* advance) const {
    const auto found = advances_.find(Key{face, width, size, code});
    if (found == advances_.end()) return false;
    *advance = found->second;
    return true;
}

void PAdvanceCache::Add(const FT_FaceRec_* face, float width, float size, int32_t code,
                        int32_t advance) {
    // Tested before the key is looked up, so at 65536 entries even a known key empties the map.
    if (advances_.size() >= kMaxEntries) advances_.clear();
    advances_[Key{face, width, size, code}] = advance;
}
