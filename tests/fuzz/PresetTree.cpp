// libFuzzer target: the input as a script that builds a preset folder tree (folders, nested
// chains, bank files, links to folders inside and beside the tree), which a new preset
// store then scans. The scan must end (libFuzzer's timeout), read each real folder through
// one path only, and keep every preset inside the tree it built.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "editor/context/presets/PresetDB.h"
#include "platform/FileSystem.h"
#include "tests/fuzz/FuzzFiles.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

namespace fs = std::filesystem;

// More steps than this make no tree the scan has not seen in a smaller one.
constexpr size_t kMaxSteps = 96;
constexpr int kMaxChain = 15;
const char* const kNames[] = {"a", "b", "Sub", ".hidden", "Local Presets", "x.vorl", "L", "Z"};

// Reads the script's bytes one at a time; 0 past the end.
class Script {
public:
    Script(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool More() const { return at_ < size_; }
    uint8_t Next() { return at_ < size_ ? data_[at_++] : 0; }
    const char* Name() { return kNames[Next() % std::size(kNames)]; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// A bank of one saved preset whose name tells where it was written.
void WriteBank(const std::string& path, int index, uint8_t tail) {
    PresetDB writer("");
    SynthPreset preset;
    preset.name = ("P" + std::to_string(index)).c_str();
    preset.soundData.WriteUInt32(tail);
    PBuffer record;
    writer.WriteRecord(&preset, record, false);
    PBuffer bank;
    record.Compress(bank, PresetDB::kBankContainerTag);
    // A damaged tail now and then: the parse stops there, the scan goes on.
    if ((tail & 3) == 0) bank.WriteUInt32(tail);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bank.data), bank.position);
}

// Builds the tree below base: "Presets" is the store's root, "Outside" lies beside it.
void Build(Script& script, const std::string& root, const std::string& outside) {
    std::vector<std::string> folders = {root, outside};
    std::string current = root;
    int banks = 0;
    std::error_code ignored;
    for (size_t step = 0; step < kMaxSteps && script.More(); ++step) {
        switch (script.Next() % 6) {
            case 0: {  // a folder here, which becomes the current one
                current += std::string("/") + script.Name();
                fs::create_directories(current, ignored);
                folders.push_back(current);
                break;
            }
            case 1:  // up, but not above the root or the outside folder
                if (current != root && current != outside) {
                    current = fs::path(current).parent_path().string();
                }
                break;
            case 2: {  // a bank here
                const std::string path =
                    current + "/" + script.Name() + std::to_string(banks) + ".vorl";
                WriteBank(path, banks++, script.Next());
                break;
            }
            case 3: {  // a link here to a folder made before (itself, a parent, outside)
                const std::string& target = folders[script.Next() % folders.size()];
                fs::create_directory_symlink(target, current + "/" + script.Name(), ignored);
                break;
            }
            case 4:  // carry on in a folder made before
                current = folders[script.Next() % folders.size()];
                break;
            case 5: {  // a chain of nested folders, to reach the depth limit
                const int levels = script.Next() % (kMaxChain + 1);
                for (int level = 0; level < levels; ++level) current += "/L";
                fs::create_directories(current, ignored);
                folders.push_back(current);
                break;
            }
        }
    }
}

bool Within(const PresetNode* node, const PresetNode* root) {
    for (; node != nullptr; node = node->parent) {
        if (node == root) return true;
    }
    return false;
}

// Every node names a folder of its own: two nodes on one folder mean it was read twice.
void CheckNodes(const PresetNode* node,
                std::map<std::pair<uint64_t, uint64_t>, std::string>& seen) {
    platform::PathInfo info;
    if (platform::GetPathInfo(node->path.String(), info)) {
        auto [at, fresh] =
            seen.emplace(std::make_pair(info.device, info.inode), node->path.String());
        if (!fresh && at->second != node->path.String()) {
            fuzzchunks::Broken("one folder was read through two paths");
        }
    }
    for (const PresetNode* child : node->children) CheckNodes(child, seen);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    const std::string base = fuzzaudio::ScratchBase() + "_tree";
    std::error_code ignored;
    // Links are removed, never followed.
    fs::remove_all(base, ignored);
    const std::string root = base + "/Presets";
    const std::string outside = base + "/Outside";
    fs::create_directories(root, ignored);
    fs::create_directories(outside, ignored);
    Script script(data, size);
    Build(script, root, outside);
    {
        PresetDB db(root.c_str());
        std::map<std::pair<uint64_t, uint64_t>, std::string> seen;
        CheckNodes(db.RootNode(), seen);
        for (const SynthPreset* preset : db.Presets()) {
            if (!Within(preset->folder, db.RootNode())) {
                fuzzchunks::Broken("a preset lies outside the store's tree");
            }
        }
        if (db.RefusedCount() < static_cast<int32_t>(db.Refusals().size())) {
            fuzzchunks::Broken("more refusals kept than counted");
        }
        if ((db.RefusedCount() == 0) != db.RefusalMessage().IsEmpty()) {
            fuzzchunks::Broken("the message does not follow the refusals");
        }
    }
    fs::remove_all(base, ignored);
    return 0;
}
