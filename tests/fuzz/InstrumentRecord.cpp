// libFuzzer target: arbitrary bytes as an instrument's 'Snth' record (first byte even) or
// as a whole ".snth" file, the record in the compressed container (odd). A refused input
// leaves the instrument as it was; a read one is described, saved and read back the same.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "base/chunks/PBuffer.h"
#include "synth/analysis/VorlInstrument.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

PBuffer Written(const VorlInstrument& instrument) {
    PBuffer buffer;
    instrument.Flatten(buffer);
    return buffer;
}

// What an instrument holds before a load: one note of one breakpoint.
void Fill(VorlInstrument& instrument) {
    instrument.name = "before";
    auto* note = new VorlNoteProperties;
    note->midi = 60;
    auto* list = new PeakList;
    list->peaks.AddItem(freq_ampl{1.0f, 0.5f, 0.0f, 0.25f});
    note->breakpoints.AddItem(list);
    instrument.notes.AddItem(note);
}

void Describe(const VorlInstrument& instrument) {
    PString text;
    instrument.Summary(text);
    instrument.Dump(text);
    instrument.DumpTimes(text);
    int32_t breakpoints = 0, peaks = 0;
    instrument.CountBreakpointsAndPeaks(&breakpoints, &peaks);
    for (int32_t midi = -1; midi <= 128; ++midi) {
        instrument.CountNoteBreakpointsAndPeaks(midi, &breakpoints, &peaks);
    }
}

// Reads the input with read(); a refusal must leave the instrument unchanged.
template <typename Read>
bool Load(VorlInstrument& instrument, Read read) {
    Fill(instrument);
    const PBuffer before = Written(instrument);
    if (read(instrument) == 0) return true;
    if (!fuzzchunks::SameBytes(Written(instrument), before)) {
        fuzzchunks::Broken("a refused instrument changed what was loaded");
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > fuzzchunks::kMaxInput) return 0;
    const bool file = (data[0] & 1) != 0;
    ++data;
    --size;
    VorlInstrument instrument;
    bool read = false;
    if (file) {
        const std::string path = fuzzaudio::WriteInput(data, size);
        read = Load(instrument, [&](VorlInstrument& i) { return i.LoadFromFile(PString(path)); });
    } else {
        read = Load(instrument, [&](VorlInstrument& i) {
            PBuffer in = fuzzchunks::View(data, size);
            return i.Unflatten(in);
        });
    }
    if (!read) return 0;
    Describe(instrument);

    const PBuffer once = Written(instrument);
    VorlInstrument again;
    if (file) {
        const PString saved(fuzzaudio::ScratchBase() + ".snth");
        if (instrument.SaveToFile(saved) != 0) return 0;  // the disk may be full
        if (again.LoadFromFile(saved) != 0) fuzzchunks::Broken("a saved instrument does not read");
    } else {
        PBuffer in = fuzzchunks::View(once.data, static_cast<size_t>(once.position));
        if (again.Unflatten(in) != 0) fuzzchunks::Broken("a written record does not read");
    }
    if (!fuzzchunks::SameBytes(Written(again), once)) {
        fuzzchunks::Broken("an instrument reads back differently");
    }
    return 0;
}
