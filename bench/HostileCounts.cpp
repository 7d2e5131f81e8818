// Small files that ask for memory by count, not by bytes: a compressed "TuningPresets.txt"
// of 1.49 million presets (some 220 KB), a bank of 190,000 records of a few bytes each in
// one container, and a frame text of 1 MB whose frames of one partial would each become a
// keyframe (and, for scale, one of as many frames as an import takes). Each reports its time and
// its peak memory ("peak_MiB", in a child process), and what it listed or imported.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "base/attributes/Object.h"
#include "base/chunks/PBuffer.h"
#include "base/chunks/PropertyList.h"
#include "editor/context/ModuleHandle.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/main/TuningPresets.h"
#include "editor/workspace/PartialImports.h"
#include "engine/processors/sources/SourcePartials.h"
#include "platform/Folders.h"
#include "synth/analysis/PartialListImport.h"
#include "tests/support/PeakMemory.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of that name under the temporary folder.
std::string BenchFolder(const char* name) {
    const std::string folder = platform::TempFolder() + "/vorl-bench-counts/" + name;
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void WriteBytes(const std::string& path, const void* bytes, int64_t count) {
    std::ofstream(path, std::ios::binary)
        .write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

const std::string& TuningBomb() {
    static const std::string path = [] {
        const std::string line = "name=\"T\"; count=12; notes=0,1,0,0,0,0,0,0,0,0,0,0;\n";
        PBuffer text;
        for (int32_t i = 0; i < 1490000; ++i)
            text.WriteBytes(line.data(), static_cast<int32_t>(line.size()));
        PBuffer packed;
        text.Compress(packed, kPropertyListCompressedTag);
        const std::string file = BenchFolder("tunings") + "/" + kTuningPresetsFileName;
        WriteBytes(file, packed.data, packed.position);
        return file;
    }();
    return path;
}

// Runs the work, which answers what it listed or imported, once per iteration; reports
// that count under the name, the file's size and the work's peak memory.
void Measure(benchmark::State& state, const std::string& file, const char* counted,
             const std::function<int32_t()>& work) {
    int32_t count = 0;
    for (auto _ : state) count = work();
    state.counters["file_KB"] = static_cast<double>(fs::file_size(file)) / 1000.0;
    state.counters[counted] = count;
    state.counters["peak_MiB"] = ChildPeakMiB([&work] { work(); });
}

int32_t ReadTunings(const std::string& path) {
    TObjectList<TuningDef*> presets;
    ReadTuningPresets(path.c_str(), presets);
    return presets.CountItems();
}

void BM_ReadTuningPresetsBomb(benchmark::State& state) {
    const std::string& path = TuningBomb();
    Measure(state, path, "presets", [&path] { return ReadTunings(path); });
}
BENCHMARK(BM_ReadTuningPresetsBomb)->Unit(benchmark::kMillisecond)->Iterations(1);

// Records with empty metadata and no sound, 190,000 of them in one container.
const std::string& SmallRecordBank() {
    static const std::string root = [] {
        const std::string folder = BenchFolder("bank") + "/Presets";
        fs::create_directories(folder);
        PBuffer metadata;
        Object().Flatten(metadata);
        PBuffer records;
        for (int32_t i = 0; i < 190000; ++i) {
            records.WriteUInt32(PresetDB::kRecordMagic);
            records.WriteInt32(metadata.position).WriteInt32(0);
            records.WriteBytes(metadata.data, metadata.position);
        }
        PBuffer bank;
        records.Compress(bank, PresetDB::kBankContainerTag);
        WriteBytes(folder + "/Tiny.vorl", bank.data, bank.position);
        return folder;
    }();
    return root;
}

void BM_ScanSmallRecordBank(benchmark::State& state) {
    const std::string& root = SmallRecordBank();
    Measure(state, root + "/Tiny.vorl", "presets",
            [&root] { return PresetDB(root.c_str()).Presets().CountItems(); });
}
BENCHMARK(BM_ScanSmallRecordBank)->Unit(benchmark::kMillisecond)->Iterations(1);

// One partial per frame, times one apart: 1 MB of text (frames 0), or that many frames.
std::string FrameText(int32_t frames) {
    std::string text =
        "par-text-frame-format\npoint-type index frequency amplitude\n"
        "partials-count 1\nframe-count 1\nframe-data\n";
    for (int32_t i = 0; frames > 0 ? i < frames : text.size() < 1000000; ++i)
        text += std::to_string(i) + " 1 0 277.18 1\n";
    const std::string file = BenchFolder("frames") + "/frames.txt";
    WriteBytes(file, text.data(), static_cast<int64_t>(text.size()));
    return file;
}

// The Partial Editor's import of a frame file into a new source, as its panel does it.
int32_t ImportFrameText(const std::string& path) {
    TArray<time_frame> frames;
    PString error;
    ImportedKeyframes made;
    if (ImportPartialList(path.c_str(), frames, error) != 0 ||
        !KeyframesFromFrames(frames, made, error))
        return 0;
    SourcePartials module;
    InstallKeyframes(ModuleHandle(&module, nullptr), made, true);
    return module.Timeline().breakpoints.CountItems();
}

// 1 MB of text (range 0), and a file at the keyframe limit (range 1).
void BM_ImportFrameText(benchmark::State& state) {
    const std::string path = FrameText(state.range(0) != 0 ? kMaxImportedKeyframes : 0);
    Measure(state, path, "keyframes", [&path] { return ImportFrameText(path); });
}
BENCHMARK(BM_ImportFrameText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
