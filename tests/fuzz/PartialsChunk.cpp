// libFuzzer target: arbitrary bytes as a partial set's chunk.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "synth/partials/Partials.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzchunks::ChunkRoundTrip(data, size, [] { return std::make_unique<Partials>(); });
    return 0;
}
