#include "plugin/PluginStateChunk.h"

#include "base/chunks/PBuffer.h"

void WritePluginStateChunk(const PBuffer& state, PBuffer& chunk) {
    chunk.WriteInt32(static_cast<int32_t>(kPluginStateTag));
    chunk.WriteInt32(state.position);
    if (state.position > 0) chunk.WriteBytes(state.data, state.position);
}

bool FindPluginState(const uint8_t* chunk, int64_t size, const uint8_t** state, int32_t* length) {
    if (chunk == nullptr || size < 8) return false;
    // Read as the chunk was written.
    PBuffer header;
    header.Borrow(chunk, 8);
    int32_t tag = 0, n = 0;
    header.ReadInt32(tag).ReadInt32(n);
    if (static_cast<uint32_t>(tag) != kPluginStateTag) return false;
    // A negative length would pass the size test below and read before the chunk.
    if (n < 0 || size - 8 < n) return false;
    *state = chunk + 8;
    *length = n;
    return true;
}
