// The largest module preset the program makes: a Partial Editor of 2,048 keyframes (the
// import's limit) of 1,400 partials, saved as a module preset, listed by a new store (the
// next start) and applied to another Partial Editor. Each step's time is a counter of its
// own ("flatten_ms", "save_ms", "list_ms", "apply_ms"), beside the file's size.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/chunks/PBuffer.h"
#include "editor/context/presets/ProcessorPresetDB.h"
#include "editor/workspace/PartialImports.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/processors/sources/SourcePartials.h"
#include "platform/Folders.h"
#include "synth/partials/PartialBreakpointArray.h"
#include "synth/partials/Partials.h"

namespace {

namespace fs = std::filesystem;

// The duration is in floating-point milliseconds, so steps shorter than one still show, and the
// steady clock keeps system clock changes out of the result.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

void BM_LargestModulePreset(benchmark::State& state) {
    const std::string root = platform::TempFolder() + "/vorl-bench-module-presets/Modules";
    SourcePartials source;
    PartialBreakpointArray& timeline = source.Timeline();
    for (int32_t k = 0; k < kMaxImportedKeyframes; ++k) {
        // The timeline's existing first breakpoint serves as keyframe 0; the others are spread
        // evenly up to 1. With 2,048 keyframes, k = 2047 gives 2047 / 2047 = 1.
        Partials* keyframe =
            k == 0 ? timeline.breakpoints.ItemAt(0)
                   : timeline.GetBreakpointAt(k / (kMaxImportedKeyframes - 1.0f), true);
        keyframe->ReserveFor(keyframe->GetCount() + 1400);
        // The factor makes every keyframe's partials differ: the first partial's value is 1 at k =
        // 0 and 1 + 0.2047 = 1.2047 at k = 2047.
        for (int32_t i = 0; i < 1400; ++i)
            keyframe->AddPartial(static_cast<float>(i + 1) * (1.0f + k * 1e-4f), 1.0f / (i + 1),
                                 0.0f);
    }
    const PString type = PartialProcessor::GetTypeName(source.typeId);
    double flatten = 0, save = 0, list = 0, apply = 0, fileMiB = 0;
    int32_t keyframes = 0;
    for (auto _ : state) {
        // Presets left by an earlier run would be listed and applied too, so they go before the
        // clock starts.
        fs::remove_all(root);
        auto start = std::chrono::steady_clock::now();
        PBuffer bytes;
        source.FlattenSpecific(bytes);
        flatten = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        {
            // The block ends this store before the clock is read: save_ms covers its construction
            // and destruction, and the listing below has to start from the folder.
            ProcessorPresetDB store(root.c_str());
            store.SaveProcessorPreset(type, "Largest", "Ann", bytes);
        }
        save = MillisecondsSince(start);
        fileMiB = static_cast<double>(bytes.position) / (1 << 20);
        start = std::chrono::steady_clock::now();
        ProcessorPresetDB store(root.c_str());
        list = MillisecondsSince(start);
        start = std::chrono::steady_clock::now();
        // Stays 0 in the counter if no preset comes back, or if reading or unflattening fails.
        keyframes = 0;
        for (ProcessorPreset* preset : store.GetProcessorPresets(type)) {
            SourcePartials target;
            PBuffer view;
            // Both calls answer 0 on success, and a preset that cannot be read is never
            // unflattened.
            if (preset->ReadState(view) == 0 && target.UnflattenSpecific(view) == 0)
                keyframes = target.Timeline().breakpoints.CountItems();
        }
        apply = MillisecondsSince(start);
    }
    state.counters["flatten_ms"] = flatten;
    state.counters["save_ms"] = save;
    state.counters["list_ms"] = list;
    state.counters["apply_ms"] = apply;
    state.counters["state_MiB"] = fileMiB;
    state.counters["keyframes_applied"] = keyframes;
}
// Each pass overwrites the step times, so the counters hold those of the single iteration.
BENCHMARK(BM_LargestModulePreset)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
