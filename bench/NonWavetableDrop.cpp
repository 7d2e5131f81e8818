// A sound file that is no wavetable (a length that is no multiple of 256) dropped on the
// Partial Editor: what the drop does on the window's thread, the file's load and the
// complete import dialog built for it (its picture and the spectrum of the whole file as
// one cycle), for 16-bit mono files of 1,000 samples, one second (48,001), the largest
// cycle the analysis takes (65,535), ten seconds (480,001), a minute and the largest file
// a sound file may be (256 MB). Each must stay below half a second; the counters give the
// load and the dialog apart, in milliseconds.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/strings/PString.h"
#include "editor/workspace/WaveTableImporter.h"
#include "synth/analysis/AudioSample.h"
#include "ui/core/colors/UIColorManager.h"
#include "ui/core/text/PFontEngine.h"

namespace {

constexpr int32_t kRate = 48000;
// The largest sound file read, less the 44 bytes of the header, in 16-bit samples; odd,
// so no wavetable.
constexpr int64_t kLargestFileSamples = (int64_t{256} * 1024 * 1024 - 44) / 2;

void PutLE(std::FILE* f, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

// A 16-bit mono file of one cycle of a sine and its third harmonic.
std::string WriteWav(int64_t samples) {
    static std::string folder = [] {
        char name[] = "/tmp/vorl-bench-drop-XXXXXX";
        const char* made = mkdtemp(name);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    const std::string path = folder + "/" + std::to_string(samples) + ".wav";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return path;
    const auto data = static_cast<uint32_t>(samples * 2);
    std::fwrite("RIFF", 1, 4, f);
    PutLE(f, 36 + data, 4);
    std::fwrite("WAVEfmt ", 1, 8, f);
    PutLE(f, 16, 4);
    PutLE(f, 1, 2);
    PutLE(f, 1, 2);
    PutLE(f, kRate, 4);
    PutLE(f, kRate * 2, 4);
    PutLE(f, 2, 2);
    PutLE(f, 16, 2);
    std::fwrite("data", 1, 4, f);
    PutLE(f, data, 4);
    std::vector<int16_t> block(65536);
    for (int64_t at = 0; at < samples;) {
        const auto n = static_cast<size_t>(std::min<int64_t>(samples - at, 65536));
        for (size_t i = 0; i < n; ++i) {
            const double t = 2 * std::numbers::pi * static_cast<double>(at + int64_t(i)) /
                             static_cast<double>(samples);
            block[i] = static_cast<int16_t>(20000 * (0.75 * std::sin(t) + 0.25 * std::sin(3 * t)));
        }
        std::fwrite(block.data(), 2, n, f);
        at += static_cast<int64_t>(n);
    }
    std::fclose(f);
    return path;
}

struct Toolkit {
    Toolkit() {
        PFontEngine::AcquireInstance();
        PFontEngine::Instance()->LoadBuiltInFaces();
        PFontEngine::Instance()->SetFontForFunction("system", "Roboto");
        UIColorManager::AcquireInstance(nullptr, "Dark");
    }
    ~Toolkit() {
        UIColorManager::ReleaseInstance(nullptr);
        PFontEngine::ReleaseInstance();
    }
    Toolkit(const Toolkit&) = delete;
    Toolkit& operator=(const Toolkit&) = delete;
};

void BM_DroppedNonWavetable(benchmark::State& state) {
    const int64_t samples = state.range(0);
    const std::string path = WriteWav(samples);
    Toolkit toolkit;
    WaveTableImportState importState;
    double load = 0, dialog = 0, longest = 0;
    int64_t count = 0;
    bool single = false;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto sample = std::make_shared<AudioSample>();
        if (sample->LoadFile(PString(path.c_str())) != 0) {
            state.SkipWithError("the file did not load");
            break;
        }
        const auto loaded = std::chrono::steady_clock::now();
        auto* importer =
            new WaveTableImporter(WaveTableImporter::kComplete, importState, sample, 500,
                                  [](AudioSample&, const WaveTableImportState&) {});
        const auto built = std::chrono::steady_clock::now();
        single = importer->SingleCycle();
        delete importer;
        const double a = std::chrono::duration<double>(loaded - start).count();
        const double b = std::chrono::duration<double>(built - loaded).count();
        state.SetIterationTime(a + b);
        load += a;
        dialog += b;
        longest = std::max(longest, a + b);
        ++count;
    }
    std::remove(path.c_str());
    const double n = count > 0 ? static_cast<double>(count) : 1.0;
    state.counters["load_ms"] = load * 1e3 / n;
    state.counters["dialog_ms"] = dialog * 1e3 / n;
    state.counters["longest_ms"] = longest * 1e3;
    state.counters["single_cycle"] = single ? 1 : 0;
}
BENCHMARK(BM_DroppedNonWavetable)
    ->Arg(1000)
    ->Arg(48001)
    ->Arg(65535)
    ->Arg(480001)
    ->Arg(int64_t{60} * kRate + 1)
    ->Arg(kLargestFileSamples)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
