// libFuzzer target: a file through the Partial Editor's imports. The first byte chooses
// what the rest is (its value modulo 3): a WAV file imported as a wavetable (cycles of
// 2048 samples, halved until one fits, or one single cycle when its length is no multiple
// of 256), a CSV partial list, or a frame text. Every set made holds finite values, a list
// gives at most kMaxImportedKeyframes sets, and each set, written and read again, writes
// the same bytes: what the import made is what a reload gives.

#include "editor/workspace/PartialImports.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/chunks/PBuffer.h"
#include "synth/analysis/AudioSample.h"
#include "synth/analysis/PartialListImport.h"
#include "synth/partials/Partials.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

constexpr int32_t kGrain = 256;
constexpr int32_t kCycle = 2048;
constexpr int32_t kHarmonics = 80;

void ImportWaveTable(const std::string& path, ImportedKeyframes& made) {
    AudioSample sample;
    if (sample.LoadFile(PString(path.c_str())) != 0 || sample.FrameCount() == 0) return;
    const int32_t length = sample.FrameCount();
    int32_t cycle = kCycle;
    if (length % kGrain != 0) {
        cycle = length;
    } else {
        while (length / cycle == 0 && cycle > kGrain) cycle /= 2;
    }
    if (cycle > MaxAnalysedCycle()) return;
    KeyframesFromWaveTable(sample, cycle, kHarmonics, made);
}

void ImportList(const std::string& path, ImportedKeyframes& made) {
    TArray<time_frame> frames;
    PString error;
    if (ImportPartialList(path.c_str(), frames, error) != 0) return;
    if (!KeyframesFromFrames(frames, made, error)) {
        if (error.IsEmpty()) fuzzchunks::Broken("a refused import gives no message");
        return;
    }
    if (made.sets.size() > static_cast<size_t>(kMaxImportedKeyframes))
        fuzzchunks::Broken("a list gives more keyframes than the limit");
}

void ExpectFinite(const Partials& set) {
    for (int32_t i = 0; i < set.GetCount(); ++i) {
        for (int32_t f : {Partials::kFrequency, Partials::kAmplitude, Partials::kPhase}) {
            if (!std::isfinite(set.FieldOf(i, f)))
                fuzzchunks::Broken("an imported partial is not a number");
        }
    }
}

void ExpectReloadedTheSame(const Partials& set) {
    PBuffer once;
    set.Flatten(once);
    Partials reloaded;
    PBuffer in = fuzzchunks::View(once.data, static_cast<size_t>(once.position));
    if (reloaded.Unflatten(in) != 0) fuzzchunks::Broken("an imported set does not read back");
    PBuffer twice;
    reloaded.Flatten(twice);
    if (!fuzzchunks::SameBytes(once, twice))
        fuzzchunks::Broken("an imported set changes when it is read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > fuzzchunks::kMaxInput) return 0;
    const char* const endings[] = {".wav", ".csv", ".txt"};
    const int kind = data[0] % 3;
    const std::string path = fuzzaudio::WriteInput(data + 1, size - 1, endings[kind]);
    ImportedKeyframes made;
    if (kind == 0)
        ImportWaveTable(path, made);
    else
        ImportList(path, made);
    for (const std::unique_ptr<Partials>& set : made.sets) {
        ExpectFinite(*set);
        ExpectReloadedTheSame(*set);
    }
    return 0;
}
