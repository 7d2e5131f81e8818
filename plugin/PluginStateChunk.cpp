#include "plugin/PluginStateChunk.h"

#include <cstring>

#include "base/chunks/PBuffer.h"

namespace {

int32_t ReadInt32(const uint8_t* p) {
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                 static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    int32_t result;
    std::memcpy(&result, &v, sizeof result);
    return result;
}

}  // namespace

void WritePluginStateChunk(const PBuffer& state, PBuffer& chunk) {
    chunk.WriteInt32(static_cast<int32_t>(kPluginStateTag));
    chunk.WriteInt32(state.position);
    if (state.position > 0) chunk.WriteBytes(state.data, state.position);
}

bool FindPluginState(const uint8_t* chunk, int64_t size, const uint8_t** state, int32_t* length) {
    if (chunk == nullptr || size < 8) return false;
    if (static_cast<uint32_t>(ReadInt32(chunk)) != kPluginStateTag) return false;
    const int32_t n = ReadInt32(chunk + 4);
    // A negative length would pass the size test below and read before the chunk.
    if (n < 0 || size - 8 < n) return false;
    *state = chunk + 8;
    *length = n;
    return true;
}
