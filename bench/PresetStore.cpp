// The preset store with 5,000 banks in 50 folders: reading them all (the start of the
// program), the browser's filter as the search field changes with each key typed, and
// sorting the list by name. Then hostile folders, each scanned by a new store: links back
// into the tree, a sparse bank of 2^31-1 bytes, banks of containers that unpack to 100 MiB
// of zeros, and 20,000 presets each with an author of its own against one author for all;
// and one preset of a bank of 12,000 saved again.
// Each scan reports its peak memory ("peak_MiB", what it adds to a process's resident
// high-water mark, measured in a child process) beside its time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "bench/BestOfRepetitions.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/Folders.h"
#include "tests/support/PeakMemory.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 50;
constexpr int kBanksPerFolder = 100;
const char* const kWords[] = {"Warm", "Glass", "Dark", "Bright", "Soft", "Saw", "Bell", "Deep"};
const char* const kKinds[] = {"Pad", "Lead", "Bass", "Keys", "Pluck", "Drone", "Arp"};

// Banks of one record each, as the store saves them, with a sound of 2 KiB; written once.
const std::string& BankFolder() {
    static const std::string root = [] {
        std::string path = platform::TempFolder() + "/vorl-bench-presets/Presets";
        fs::remove_all(path);
        fs::create_directories(path);
        PresetDB writer("");
        for (int f = 0; f < kFolders; ++f) {
            std::string folder = path + "/Bank " + std::to_string(f);
            fs::create_directories(folder);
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

// Scans the root with a new store per iteration; counts what it listed and refused.
void Scan(benchmark::State& state, const std::string& root) {
    int32_t listed = 0;
    int32_t refused = 0;
    for (auto _ : state) {
        PresetDB db(root.c_str());
        listed = db.Presets().CountItems();
        refused = db.RefusedCount();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["presets"] = listed;
    state.counters["refused"] = refused;
    state.counters["peak_MiB"] = ChildPeakMiB([&root] { PresetDB db(root.c_str()); });
}

void BM_ScanBanks(benchmark::State& state) {
    Scan(state, BankFolder());
    state.SetItemsProcessed(state.iterations() * kFolders * kBanksPerFolder);
}
BENCHMARK(BM_ScanBanks)->Unit(benchmark::kMillisecond);

// -- hostile folders --

// A fresh "Presets" folder of that name under the temporary folder.
std::string HostileRoot(const char* name) {
    const std::string root = platform::TempFolder() + "/vorl-bench-hostile/" + name + "/Presets";
    fs::remove_all(fs::path(root).parent_path());
    fs::create_directories(root);
    return root;
}

// A bank of the records around the payload, written without waiting for the disk.
void PutBank(const std::string& path, const PBuffer& payload) {
    PBuffer bank;
    payload.Compress(bank, PresetDB::kBankContainerTag);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bank.data), bank.position);
}

PBuffer Record(PresetDB& writer, const std::string& name, const std::string& author,
               int32_t soundBytes) {
    SynthPreset preset;
    preset.name = name.c_str();
    preset.author = author.c_str();
    preset.id = writer.NewPresetId();
    preset.soundData.WriteBytes(nullptr, soundBytes);
    PBuffer record;
    writer.WriteRecord(&preset, record, false);
    return record;
}

// 100 presets in 10 folders, and three links from one of them back to the root: without a
// check of the folders read, the scan goes round 3^12 times.
void BM_ScanLinkLoops(benchmark::State& state) {
    static const std::string root = [] {
        const std::string path = HostileRoot("loops");
        PresetDB writer("");
        for (int f = 0; f < 10; ++f) {
            const std::string folder = path + "/Bank " + std::to_string(f);
            fs::create_directories(folder);
            for (int b = 0; b < 10; ++b) {
                const std::string name = "P" + std::to_string(f * 10 + b);
                PutBank(folder + "/" + name + ".vorl", Record(writer, name, "Ann", 2048));
            }
        }
        for (const char* link : {"/Bank 0/Back", "/Bank 0/Round", "/Bank 0/Up"}) {
            fs::create_directory_symlink(path, path + link);
        }
        return path;
    }();
    Scan(state, root);
}
BENCHMARK(BM_ScanLinkLoops)->Unit(benchmark::kMillisecond);

// A sparse bank of 2^31-1 bytes beside one ordinary bank.
void BM_ScanHugeSparseBank(benchmark::State& state) {
    static const std::string root = [] {
        const std::string path = HostileRoot("sparse");
        PresetDB writer("");
        PutBank(path + "/Huge.vorl", Record(writer, "Huge", "Ann", 2048));
        fs::resize_file(path + "/Huge.vorl", 0x7FFFFFFF);
        PutBank(path + "/Small.vorl", Record(writer, "Small", "Ann", 2048));
        return path;
    }();
    Scan(state, root);
}
BENCHMARK(BM_ScanHugeSparseBank)->Unit(benchmark::kMillisecond);

// Banks of containers that each unpack to a record of 100 MiB of zeros (102 KB each on
// disk): a bank of one, a bank of two and a bank of twenty.
void BM_ScanContainerBombs(benchmark::State& state) {
    static const std::string root = [] {
        const std::string path = HostileRoot("bombs");
        PresetDB writer("");
        PBuffer bomb;
        Record(writer, "Bomb", "Ann", 100 * 1024 * 1024 - 4096)
            .Compress(bomb, PresetDB::kBankContainerTag);
        for (int count : {1, 2, 20}) {
            std::ofstream out(path + "/Bombs" + std::to_string(count) + ".vorl", std::ios::binary);
            for (int i = 0; i < count; ++i) {
                out.write(reinterpret_cast<const char*>(bomb.data), bomb.position);
            }
        }
        PutBank(path + "/Small.vorl", Record(writer, "Small", "Ann", 2048));
        return path;
    }();
    Scan(state, root);
}
BENCHMARK(BM_ScanContainerBombs)->Unit(benchmark::kMillisecond);

// 20,000 banks of one small preset each: every author a new name (range 1) or one author
// for all (range 0).
void BM_ScanAuthors(benchmark::State& state) {
    const bool distinct = state.range(0) != 0;
    static std::string roots[2];
    std::string& root = roots[distinct ? 1 : 0];
    if (root.empty()) {
        root = HostileRoot(distinct ? "authors-distinct" : "authors-one");
        PresetDB writer("");
        for (int n = 0; n < 20000; ++n) {
            const std::string name = "P" + std::to_string(n);
            const std::string author = distinct ? "Author " + std::to_string(n) : "Author";
            PutBank(root + "/" + name + ".vorl", Record(writer, name, author, 64));
        }
    }
    Scan(state, root);
}
BENCHMARK(BM_ScanAuthors)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Apply(BestOfRepetitions);

// One preset of a bank of 12,000 (each with every key and a sound of 1.1 KB, 14 MiB in all)
// saved again: the bank is read, its one record replaced and the bank written whole.
void BM_SaveOneOfALargeBank(benchmark::State& state) {
    static const std::string root = [] {
        const std::string path = HostileRoot("large-bank");
        PresetDB writer("");
        PBuffer records;
        for (int n = 0; n < 12000; ++n) {
            records.Append(Record(writer, "P" + std::to_string(n), "Ann", 1100));
        }
        PutBank(path + "/Large.vorl", records);
        return path;
    }();
    PresetDB db(root.c_str());
    SynthPreset* preset = db.Presets().ItemAt(db.Presets().CountItems() / 2);
    int32_t result = 0;
    for (auto _ : state) {
        result = db.WriteBankFile(preset, preset->folder);
        benchmark::DoNotOptimize(result);
    }
    state.counters["presets"] = db.Presets().CountItems();
    state.counters["failed"] = result != 0 ? 1 : 0;
}
BENCHMARK(BM_SaveOneOfALargeBank)->Unit(benchmark::kMillisecond);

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
