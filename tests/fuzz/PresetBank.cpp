// libFuzzer target: arbitrary bytes as a bank file read by the preset store. Every preset
// it lists must write a record that reads back as the same preset.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/chunks/PBuffer.h"
#include "editor/context/presets/PresetDB.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

constexpr const char* kBankPath = "/fuzz/Bank.vorl";

bool SamePreset(const SynthPreset& a, const SynthPreset& b) {
    return a.name == b.name && a.author == b.author && a.note == b.note && a.id == b.id &&
           a.flags == b.flags && a.instrumentType == b.instrumentType && a.tags == b.tags &&
           a.version == b.version && a.soundData.position == b.soundData.position &&
           (a.soundData.position == 0 ||
            std::memcmp(a.soundData.data, b.soundData.data,
                        static_cast<size_t>(a.soundData.position)) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    // No root folder: nothing is scanned and no "User.db" is written.
    PresetDB db("");
    PBuffer in = fuzzchunks::View(data, size);
    db.ParseBank(in, db.RootNode(), kBankPath);
    for (SynthPreset* preset : db.Presets()) {
        PBuffer record;
        db.WriteRecord(preset, record, false);
        PresetDB again("");
        PBuffer view = fuzzchunks::View(record.data, static_cast<size_t>(record.position));
        if (again.ParseBank(view, again.RootNode(), kBankPath) != 0) {
            fuzzchunks::Broken("a written preset record does not read");
        }
        if (again.Presets().CountItems() != 1 || !SamePreset(*preset, *again.Presets().ItemAt(0))) {
            fuzzchunks::Broken("a written preset record reads as another preset");
        }
    }
    return 0;
}
