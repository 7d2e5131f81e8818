// libFuzzer target: arbitrary bytes as the tuning's chunk; every note of what reads must
// have a finite frequency.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/tuning/Tuning.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzchunks::ChunkRoundTrip(data, size, [] { return std::make_unique<Tuning>(); });
    if (size > fuzzchunks::kMaxInput) return 0;
    Tuning tuning;
    PBuffer in = fuzzchunks::View(data, size);
    if (tuning.Unflatten(in) != 0) return 0;
    for (int32_t note = 0; note < 128; ++note) {
        if (!std::isfinite(tuning.GetNoteFrequency(note, 1200.0f))) {
            fuzzchunks::Broken("a tuning reads to a note frequency that is not finite");
        }
    }
    return 0;
}
