// libFuzzer target: arbitrary bytes as the sound manager's state (the last state file).
// Two managers serve the whole run: making one per input costs most of the run's time.

#include <cstddef>
#include <cstdint>

#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzchunks::KeptPair<SoundManager> managers(fuzzchunks::NewManager(),
                                                       fuzzchunks::NewManager());
    fuzzchunks::KeptChunkRoundTrip(data, size, managers);
    return 0;
}
