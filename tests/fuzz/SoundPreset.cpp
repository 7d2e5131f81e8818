// libFuzzer target: arbitrary bytes as a sound's chunk, loaded into a channel's sound.
// Two loaded sounds, each with its manager, serve the whole run.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzchunks::KeptPair<fuzzchunks::LoadedSound> sounds(
        std::make_unique<fuzzchunks::LoadedSound>(), std::make_unique<fuzzchunks::LoadedSound>());
    fuzzchunks::KeptChunkRoundTrip(data, size, sounds);
    return 0;
}
