// libFuzzer target: arbitrary bytes as a sound's chunk, loaded into a channel's sound.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzchunks::ChunkRoundTrip(data, size,
                               [] { return std::make_unique<fuzzchunks::LoadedSound>(); });
    return 0;
}
