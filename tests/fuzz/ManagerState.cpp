// libFuzzer target: arbitrary bytes as the sound manager's state (the last state file).

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzchunks::ChunkRoundTrip(data, size, [] { return fuzzchunks::NewManager(); });
    return 0;
}
