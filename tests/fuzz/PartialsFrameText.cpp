// libFuzzer target: arbitrary text as a frame text partial list (".txt", read through the
// import's choice by file ending). A refusal says why; what reads holds finite values.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "synth/analysis/PartialListImport.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    const std::string path = fuzzaudio::WriteInput(data, size, ".txt");
    TArray<time_frame> frames;
    PString error;
    if (ImportPartialList(path.c_str(), frames, error) != 0) {
        if (error.IsEmpty()) fuzzchunks::Broken("a refused frame text gives no message");
        return 0;
    }
    for (const time_frame& frame : frames) {
        if (!std::isfinite(frame.time)) fuzzchunks::Broken("a frame's time is not finite");
        for (const freq_ampl_phase& p : frame.peaks) {
            if (!std::isfinite(p.frequency) || !std::isfinite(p.amplitude) ||
                !std::isfinite(p.phase)) {
                fuzzchunks::Broken("a frame text reads to a value that is not finite");
            }
        }
    }
    return 0;
}
