// libFuzzer target: arbitrary bytes as the state blob a host hands back to the instrument
// unit. After every load, refused or not, each channel has a sound and a block renders.
// The blob's first eight bytes are also a host's tempo (a double, as time:Position may
// send it), applied as the plug-in applies one; then the unit saves, its state reads
// into another unit and saves the same again. Two units serve the whole run, reset before
// each input to the same light state.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "app/OrvexPluginUnit.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "plugin/HostTempo.h"
#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

void ExpectPlayable(OrvexPluginUnit& unit) {
    SoundManager& engine = *unit.Engine();
    {
        std::lock_guard<std::mutex> lock(engine.Mutex());
        if (engine.channels.CountItems() == 0) fuzzchunks::Broken("a loaded unit has no channel");
        for (SoundChannel* channel : engine.channels) {
            if (channel == nullptr || channel->sound == nullptr) {
                fuzzchunks::Broken("a loaded unit has a channel without a sound");
            }
        }
    }
    static std::vector<float> block(2 * 64);
    engine.HandleMIDIMessage(0x90 | 60 << 8 | 100 << 16);
    engine.RenderBlock(0, 64, block.data());
    engine.ReleaseAllNotes(0);
    engine.RenderBlock(64, 64, block.data());
}

// A unit that loaded a state of one channel whose sound has no processors: resetting to
// it costs little, where a new unit's default sound builds its waveform tables each time.
std::unique_ptr<OrvexPluginUnit> NewUnit() {
    fuzzchunks::PrepareEngine();
    auto unit = std::make_unique<OrvexPluginUnit>();
    if (unit->Engine() == nullptr) fuzzchunks::Broken("the unit made no engine");
    unit->SetSampleRate(48000);
    SoundManager light(1);
    light.AddChannel(new SoundChannel(0, new Sound()));
    PBuffer state;
    light.Flatten(state);
    PBuffer in = fuzzchunks::View(state.data, static_cast<size_t>(state.position));
    if (unit->Unflatten(in) != 0) fuzzchunks::Broken("a unit refuses a sound without processors");
    return unit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzzchunks::KeptPair<OrvexPluginUnit> units(NewUnit(), NewUnit());
    if (size > fuzzchunks::kMaxInput) return 0;
    OrvexPluginUnit& first = units.Reset(false);
    PBuffer in = fuzzchunks::View(data, size);
    first.Unflatten(in);
    ExpectPlayable(first);
    double bpm = 0;
    float tempo = 0;
    if (size >= sizeof bpm) std::memcpy(&bpm, data, sizeof bpm);
    if (HostTempo(bpm, tempo)) first.SetTempo(tempo);
    PBuffer once;
    first.Flatten(once);
    OrvexPluginUnit& second = units.Reset(true);
    PBuffer again = fuzzchunks::View(once.data, static_cast<size_t>(once.position));
    if (second.Unflatten(again) != 0) fuzzchunks::Broken("a saved blob does not read");
    ExpectPlayable(second);
    PBuffer twice;
    second.Flatten(twice);
    if (!fuzzchunks::SameBytes(once, twice))
        fuzzchunks::Broken("a saved blob reads back differently");
    return 0;
}
