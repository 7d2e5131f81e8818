#pragma once
// Block-wise access to the fields of a Partials for the kernels. A kernel walks the blocks
// that hold partials and, in each, the lanes below the count; only blocks the storage
// really holds are visited, whatever the count claims.

#include <algorithm>
#include <cstdint>

#include "synth/partials/Partials.h"

// Blocks holding partials that the block data covers.
inline int32_t StoredBlockCount(const Partials& set) {
    int32_t stored = set.blocks.Count() / Partials::kBlockFloats;
    return std::max(0, std::min(set.BlockCount(), stored));
}

// Partials that lie inside the stored blocks.
inline int32_t StoredPartialCount(const Partials& set) {
    return std::max(0, std::min(set.count, StoredBlockCount(set) * Partials::kLanes));
}

// Lanes of block b that hold partials.
inline int32_t UsedLanes(const Partials& set, int32_t b) {
    return std::min(Partials::kLanes, set.count - b * Partials::kLanes);
}

// The eight lanes of field f in block b.
inline float* LanesOf(Partials& set, int32_t b, int32_t f) {
    return set.blocks.Data() + b * Partials::kBlockFloats + f * Partials::kLanes;
}
inline const float* LanesOf(const Partials& set, int32_t b, int32_t f) {
    return set.blocks.Data() + b * Partials::kBlockFloats + f * Partials::kLanes;
}

// The side record of partial i, the index clamped to the last record; null without records.
inline PartialRecord* RecordOf(Partials& set, int32_t i) {
    int32_t n = set.records.Count();
    if (n == 0) return nullptr;
    return set.records.Data() + std::clamp(i, 0, n - 1);
}

inline bool IsSlotNumber(int32_t slot) {
    return slot >= 0 && slot < kPartialSlotCount;
}
