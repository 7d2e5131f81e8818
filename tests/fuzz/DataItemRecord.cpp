// libFuzzer target: arbitrary bytes as a data item record (first byte 0) or an object's
// attribute records (first byte 1).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/attributes/DataItem.h"
#include "base/attributes/Object.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] & 1;
    ++data;
    --size;
    if (kind == 0) {
        fuzzchunks::ChunkRoundTrip(data, size, [] { return std::make_unique<DataItem>(); });
    } else {
        fuzzchunks::ChunkRoundTrip(data, size, [] { return std::make_unique<Object>(); });
    }
    return 0;
}
