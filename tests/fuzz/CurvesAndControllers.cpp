// libFuzzer target: arbitrary bytes as a curve, an envelope, an envelope array, a
// parameter with its controllers or the controller roster, chosen by the first byte.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/control/MIDIParameter.h"
#include "engine/control/VirtualControllerRoster.h"
#include "synth/curves/FreqEnvelope.h"
#include "synth/curves/FreqEnvelopeArray.h"
#include "synth/curves/MultiSegmentCurve.h"
#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

// The roster lives in a manager; reads and writes only the roster's chunk.
struct LoadedRoster {
    LoadedRoster() : manager(fuzzchunks::NewManager()) {}
    int32_t Unflatten(PBuffer& buffer) {
        return manager->GetVirtualControllerRoster()->Unflatten(buffer);
    }
    void Flatten(PBuffer& buffer) { manager->GetVirtualControllerRoster()->Flatten(buffer); }
    std::unique_ptr<SoundManager> manager;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t kind = data[0] % 5;
    ++data;
    --size;
    switch (kind) {
        case 0:
            fuzzchunks::ChunkRoundTrip(data, size,
                                       [] { return std::make_unique<MultiSegmentCurve>(); });
            break;
        case 1:
            fuzzchunks::ChunkRoundTrip(data, size, [] { return std::make_unique<FreqEnvelope>(); });
            break;
        case 2:
            fuzzchunks::ChunkRoundTrip(data, size,
                                       [] { return std::make_unique<FreqEnvelopeArray>(); });
            break;
        case 3:
            fuzzchunks::ChunkRoundTrip(data, size, [] {
                return std::make_unique<MIDIParameter>(
                    ParameterDescription{.name = "Level", .max = 100, .step = 1, .coarseStep = 10});
            });
            break;
        default: {
            // Each roster lives in a manager of its own: two serve the whole run.
            static fuzzchunks::KeptPair<LoadedRoster> rosters(std::make_unique<LoadedRoster>(),
                                                              std::make_unique<LoadedRoster>());
            fuzzchunks::KeptChunkRoundTrip(data, size, rosters);
            break;
        }
    }
    return 0;
}
