// The preset store with 5,000 banks in 50 folders: reading them all (the start of the
// program), the browser's filter as the search field changes with each key typed, and
// sorting the list by name.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/Folders.h"

namespace {

constexpr int kFolders = 50;
constexpr int kBanksPerFolder = 100;
const char* const kWords[] = {"Warm", "Glass", "Dark", "Bright", "Soft", "Saw", "Bell", "Deep"};
const char* const kKinds[] = {"Pad", "Lead", "Bass", "Keys", "Pluck", "Drone", "Arp"};

// Banks of one record each, as the store saves them, with a sound of 2 KiB; written once.
const std::string& BankFolder() {
    static const std::string root = [] {
        std::string path = platform::TempFolder() + "/vorl-bench-presets/Presets";
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
        PresetDB writer("");
        for (int f = 0; f < kFolders; ++f) {
            std::string folder = path + "/Bank " + std::to_string(f);
            std::filesystem::create_directories(folder);
            PresetNode node(nullptr, folder.c_str());
            for (int b = 0; b < kBanksPerFolder; ++b) {
                const int n = f * kBanksPerFolder + b;
                SynthPreset preset;
                char name[64];
                std::snprintf(name, sizeof name, "%s %s %04d", kWords[n % 8], kKinds[n % 7], n);
                preset.name = name;
                preset.author = n % 3 == 0 ? "Factory Preset" : "Ann";
                preset.id = writer.NewPresetId();
                preset.flags = kPresetUser;
                preset.instrumentType = 1u << (n % 22);
                preset.tags = (1u << (n % 29)) | (1u << ((n * 7) % 29));
                for (int i = 0; i < 512; ++i) preset.soundData.WriteInt32(n * 31 + i);
                preset.fileName = preset.name + ".vorl";
                writer.WriteBankFile(&preset, &node);
            }
        }
        return path;
    }();
    return root;
}

void BM_ScanBanks(benchmark::State& state) {
    const std::string& root = BankFolder();
    for (auto _ : state) {
        PresetDB db(root.c_str());
        benchmark::DoNotOptimize(db.Presets().CountItems());
    }
    state.SetItemsProcessed(state.iterations() * kFolders * kBanksPerFolder);
}
BENCHMARK(BM_ScanBanks)->Unit(benchmark::kMillisecond);

// One filter per key typed into the search field, then the field cleared.
void BM_FilterPerKey(benchmark::State& state) {
    PresetDB db(BankFolder().c_str());
    const char* const typed[] = {"g", "gl", "gla", "glas", "glass", "glass ", "glass p", ""};
    for (auto _ : state) {
        for (const char* text : typed) db.ApplyFilter(0, 0, "", text);
        benchmark::DoNotOptimize(db.RootNode()->visibleCount);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(typed)));
}
BENCHMARK(BM_FilterPerKey)->Unit(benchmark::kMicrosecond);

// Every criterion at once: instrument type, tags, author and text.
void BM_FilterAllCriteria(benchmark::State& state) {
    PresetDB db(BankFolder().c_str());
    for (auto _ : state) {
        db.ApplyFilter(1u << 3, 1u << 3, "Ann", "pad");
        benchmark::DoNotOptimize(db.RootNode()->visibleCount);
    }
}
BENCHMARK(BM_FilterAllCriteria)->Unit(benchmark::kMicrosecond);

void BM_SortPresets(benchmark::State& state) {
    PresetDB db(BankFolder().c_str());
    for (auto _ : state) {
        db.SortPresets();
        benchmark::DoNotOptimize(db.Presets().FirstItem());
    }
}
BENCHMARK(BM_SortPresets)->Unit(benchmark::kMicrosecond);

}  // namespace
