// The Partial Editor's complete wavetable import: a wavetable of 256 frames of 2048-sample
// cycles, each frame 300 harmonics, made into keyframes (analysed outside every engine
// lock) and installed into a source of the playing sound in one edit step. Reported: the
// import's time, split into the frames' spectra and the install (the interpolation data
// worked out aside, then the locked step); and the longest render
// block (48 kHz, blocks of 480 frames, the default sound with the source added, 8 held
// notes) while a thread imports the wavetable again and again, against the same
// run without imports and a control that imports into a source of another engine (the
// figure to hold against the control run of RenderUnderLoad). The counters give the
// longest and the mean block in microseconds (a block lasts 10,000).

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "bench/PacedBlocks.h"
#include "bench/RowSliderDrag.h"
#include "bench/SawSourceQueue.h"
#include "editor/context/ModuleHandle.h"
#include "editor/workspace/PartialImports.h"
#include "engine/processors/sources/SourcePartials.h"
#include "engine/sound/Sound.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundManager.h"
#include "synth/analysis/AudioSample.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

namespace {

constexpr int32_t kTableFrames = 256;
constexpr int32_t kCycle = 2048;
constexpr int32_t kHarmonics = 300;

// Frame f: harmonics 1 .. 300 at 1 / h, each harmonic's phase turning with the frame, so
// that no two frames are alike.
std::shared_ptr<AudioSample> WaveTable() {
    static std::shared_ptr<AudioSample> table = [] {
        auto sample = std::make_shared<AudioSample>();
        sample->sampleRate = kCycle;
        sample->channels.SetCount(1);
        TArray<float>& x = sample->channels[0];
        x.SetCount(kTableFrames * kCycle);
        std::vector<double> sines(kCycle);
        for (int32_t f = 0; f < kTableFrames; ++f) {
            for (double& v : sines) v = 0;
            for (int32_t h = 1; h <= kHarmonics; ++h) {
                const double phase = 2 * std::numbers::pi * h * f / kTableFrames;
                for (int32_t i = 0; i < kCycle; ++i)
                    sines[i] += std::sin(2 * std::numbers::pi * h * i / kCycle + phase) / h;
            }
            for (int32_t i = 0; i < kCycle; ++i)
                x[f * kCycle + i] = static_cast<float>(sines[i] * 0.3);
        }
        return sample;
    }();
    return table;
}

// A Partial Editor of 64 harmonics into an envelope, a queue of its own in the engine's
// default sound, so that the held notes play it: the source the import replaces the
// keyframes of.
struct PlayingSource {
    SourcePartials* module = new SourcePartials();
    Sound* sound;

    explicit PlayingSource(Sound* into) : sound(into) { sound->AddQueue(SawSourceQueue(module)); }
    ModuleHandle Handle() const { return ModuleHandle(module, &sound->Mutex()); }
};

// One complete import as the dialog's button runs it; answers the seconds of the analysis
// and of the install.
std::pair<double, double> Import(const ModuleHandle& handle, AudioSample& table) {
    const auto start = std::chrono::steady_clock::now();
    ImportedKeyframes made;
    KeyframesFromWaveTable(table, kCycle, kHarmonics, made);
    const auto analysed = std::chrono::steady_clock::now();
    InstallKeyframes(handle, made, true, true);
    const auto installed = std::chrono::steady_clock::now();
    return {std::chrono::duration<double>(analysed - start).count(),
            std::chrono::duration<double>(installed - analysed).count()};
}

void BM_WavetableImport(benchmark::State& state) {
    RowDragEngines engines(kPanelRate);
    PlayingSource source(engines.playingSound);
    std::shared_ptr<AudioSample> table = WaveTable();
    const ModuleHandle handle = source.Handle();
    double analysis = 0, install = 0, longestInstall = 0;
    int64_t count = 0;
    for (auto _ : state) {
        const auto [a, i] = Import(handle, *table);
        state.SetIterationTime(a + i);
        analysis += a;
        install += i;
        longestInstall = std::max(longestInstall, i);
        ++count;
    }
    state.counters["keyframes"] =
        static_cast<double>(source.module->Timeline().breakpoints.CountItems());
    state.counters["analysis_ms"] = count > 0 ? analysis * 1e3 / static_cast<double>(count) : 0;
    state.counters["install_ms"] = count > 0 ? install * 1e3 / static_cast<double>(count) : 0;
    state.counters["max_install_ms"] = longestInstall * 1e3;
}
BENCHMARK(BM_WavetableImport)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_LongestBlockWhileImporting(benchmark::State& state) {
    const auto mode = static_cast<RowDragMode>(state.range(0));
    RowDragEngines engines(kPanelRate);
    engines.other.SetSampleRate(kPanelRate);
    const bool control = mode == kRowsControl;
    PlayingSource source(control ? engines.otherSound : engines.playingSound);
    std::shared_ptr<AudioSample> table = WaveTable();
    const ModuleHandle handle = source.Handle();
    TimeBlocksBeside(state, engines.playing, kPanelHeldNotes, kPanelBlocks, kPanelFrames,
                     mode != kRowsQuiet, "imports",
                     [&](std::atomic<bool>* stop, std::atomic<int64_t>* steps) {
                         while (!stop->load(std::memory_order_relaxed)) {
                             Import(handle, *table);
                             steps->fetch_add(1, std::memory_order_relaxed);
                         }
                     });
}
BENCHMARK(BM_LongestBlockWhileImporting)->Apply(RowDragModes)->UseManualTime()->Iterations(20);

}  // namespace
