#pragma once
// The tag and version words that open a flattened record.

#include <cstdint>

#include "base/chunks/PBuffer.h"

// Reads the tag and, when it is the expected one, the version; true when the tag matches.
// Readers that accept several versions check the version themselves.
inline bool FetchChunkTag(PBuffer& buffer, uint32_t tag, int32_t& version) {
    int32_t storedTag = 0;
    buffer.FetchInt32(storedTag);
    if (static_cast<uint32_t>(storedTag) != tag) return false;
    buffer.FetchInt32(version);
    return true;
}

// Reads the tag and, when it is the expected one, the version; true when both match.
inline bool FetchChunkHeader(PBuffer& buffer, uint32_t tag, int32_t version) {
    int32_t storedVersion = 0;
    return FetchChunkTag(buffer, tag, storedVersion) && storedVersion == version;
}
