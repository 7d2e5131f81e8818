// libFuzzer target: arbitrary text as a CSV partial list (read through the import's
// choice by file ending). A refusal says why; what reads holds finite values and, written
// as the spectrum export writes it and read again, gives the same peaks (to the six
// decimals written, the amplitudes made relative to the loudest as levels in dB are).

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "synth/analysis/AudioSpectrum.h"
#include "synth/analysis/PartialListImport.h"
#include "synth/dsp/SynthMath.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

constexpr float kTwoPi = 6.2831853f;

bool Near(double a, double b, double relative, double absolute) {
    return std::fabs(a - b) <= absolute + relative * std::fabs(a);
}

// The peaks written by the spectrum's export (frequency, level in dB, phase in radians).
void WriteAndReadBack(const TArray<freq_ampl_phase>& peaks, TArray<time_frame>& back) {
    AudioSpectrum spectrum;
    for (const freq_ampl_phase& p : peaks) {
        const float level = AmplitudeToDB(p.amplitude, -300.0f);
        spectrum.bins.AddItem(freq_ampl{p.frequency, p.amplitude, level, p.phase * kTwoPi});
    }
    const std::string path = fuzzaudio::ScratchBase() + ".back.csv";
    if (spectrum.ExportCSV(PString(path), true) != 0) return;  // the disk may be full
    PString error;
    if (ImportPartialList(path.c_str(), back, error) != 0) {
        fuzzchunks::Broken("an exported spectrum does not read as a partial list");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    const std::string path = fuzzaudio::WriteInput(data, size, ".csv");
    TArray<time_frame> frames;
    PString error;
    if (ImportPartialList(path.c_str(), frames, error) != 0) {
        if (error.IsEmpty()) fuzzchunks::Broken("a refused CSV file gives no message");
        return 0;
    }
    if (frames.Count() != 1) fuzzchunks::Broken("a CSV file reads to other than one frame");
    const TArray<freq_ampl_phase>& peaks = frames[0].peaks;
    float loudest = 0.0f;
    for (const freq_ampl_phase& p : peaks) {
        if (!std::isfinite(p.frequency) || !std::isfinite(p.amplitude) || !std::isfinite(p.phase)) {
            fuzzchunks::Broken("a CSV file reads to a value that is not finite");
        }
        loudest = std::max(loudest, p.amplitude);
    }

    TArray<time_frame> back;
    WriteAndReadBack(peaks, back);
    if (back.Count() == 0) return 0;
    const TArray<freq_ampl_phase>& again = back[0].peaks;
    if (again.Count() != peaks.Count()) fuzzchunks::Broken("an exported list reads other rows");
    for (int32_t i = 0; i < peaks.Count(); ++i) {
        const freq_ampl_phase& p = peaks[i];
        const freq_ampl_phase& q = again[i];
        if (!Near(p.frequency, q.frequency, 1e-6, 1e-6)) {
            fuzzchunks::Broken("an exported list reads another frequency");
        }
        // Radians as large as these no longer hold a phase in six decimals' reach.
        if (std::fabs(p.phase) < 1e6f && !Near(p.phase, q.phase, 1e-5, 1e-6)) {
            fuzzchunks::Broken("an exported list reads another phase");
        }
        const double relative = loudest > 0.0f ? double(p.amplitude) / loudest : 0.0;
        if (relative >= 1e-4 && !Near(relative, q.amplitude, 1e-4, 1e-6)) {
            fuzzchunks::Broken("an exported list reads another amplitude");
        }
    }
    return 0;
}
