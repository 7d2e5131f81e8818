// Reading the store's folders and ".pprst" files, saving and deleting presets.

#include "editor/context/presets/ProcessorPresetDB.h"

#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "editor/context/presets/PresetFiles.h"
#include "editor/context/presets/ProcessorPresetFile.h"
#include "platform/FileSystem.h"

namespace {

constexpr const char* kPresetNameKey = "preset_name";
constexpr const char* kProcessorNameKey = "processor_name";

// The record as read from bytes, keeping its state, or null when they are not a preset.
ProcessorPreset* ParsePreset(PBuffer& content) {
    auto* preset = new ProcessorPreset;
    const int64_t offset = presetfile::ParseHeader(content, *preset);
    if (offset < 0) {
        delete preset;
        return nullptr;
    }
    const int32_t rest = content.size - static_cast<int32_t>(offset);
    if (rest > 0) preset->state.WriteBytes(content.data + offset, rest);
    content.position = content.size;
    return preset;
}

}  // namespace

ProcessorPresetDB::ProcessorPresetDB(const PString& rootPath) : rootPath_(rootPath) {
    if (rootPath_.IsEmpty()) return;
    PFile root(rootPath_, PFile::kModeRead);
    if (!root.IsDirectory()) return;
    for (const std::string& folder : SortedListing(root.GetSubdirectories(true))) {
        LoadFolder(PString(folder));
    }
}

ProcessorPresetDB::~ProcessorPresetDB() {
    for (ProcessorPreset* preset : presets_) delete preset;
}

void ProcessorPresetDB::LoadFolder(const PString& path) {
    PFile folder(path, PFile::kModeRead);
    if (!folder.IsDirectory()) return;
    const PString folderName = path.Leaf();
    auto skip = [this, &folderName](const std::string& file, const PString& why) {
        skipped_.push_back({folderName, {PString(file), why}});
    };
    // The pattern compares letters without regard to case: ".PPRST" files are read too.
    for (const std::string& file : SortedListing(folder.GetFiles("*.pprst", true))) {
        // Weighed before it is read: a file of hundreds of megabytes would be read whole
        // only to be refused.
        platform::PathInfo info;
        if (!platform::GetPathInfo(file, info)) continue;
        if (info.size > kMaxFileBytes) {
            skip(file, PString::Format("over %lld MiB, not read",
                                       static_cast<long long>(kMaxFileBytes >> 20)));
            continue;
        }
        if (info.size == 0) {
            skip(file, "empty");
            continue;
        }
        // Only the metadata is read now: the state, up to the limit, is read when the preset
        // is applied, so that large presets cost nothing at start.
        auto* preset = new ProcessorPreset;
        if (presetfile::ReadHeader(file, info.size, *preset) != 0) {
            delete preset;
            skip(file, "not a module preset");
            continue;
        }
        preset->filePath = PString(file);
        presets_.AddItem(preset);
    }
}

std::vector<ProcessorPresetDB::Skipped> ProcessorPresetDB::SkippedFiles(
    const PString& processorName) const {
    const PString folder = PresetFileName(processorName);
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<Skipped> found;
    for (const SkippedFile& file : skipped_) {
        if (file.folder == folder) found.push_back(file.skipped);
    }
    return found;
}

int32_t ProcessorPresetDB::ReadProcessorPreset(PBuffer& content) {
    ProcessorPreset* preset = ParsePreset(content);
    if (preset == nullptr) return -1;
    std::lock_guard<std::mutex> hold(lock_);
    presets_.AddItem(preset);
    return 0;
}

int32_t ProcessorPresetDB::CountProcessorPresets(const PString& processorName) const {
    std::lock_guard<std::mutex> hold(lock_);
    int32_t count = 0;
    for (const ProcessorPreset* preset : presets_) {
        if (preset->processorName == processorName) ++count;
    }
    return count;
}

TList<ProcessorPreset*> ProcessorPresetDB::GetProcessorPresets(const PString& processorName) const {
    TList<ProcessorPreset*> found;
    GetProcessorPresets(processorName, found);
    return found;
}

void ProcessorPresetDB::GetProcessorPresets(const PString& processorName,
                                            TList<ProcessorPreset*>& out) const {
    std::lock_guard<std::mutex> hold(lock_);
    for (ProcessorPreset* preset : presets_) {
        if (preset->processorName == processorName) out.AddItem(preset);
    }
}

PString ProcessorPresetDB::PresetFilePath(const PString& processorName,
                                          const PString& presetName) const {
    // Without a root the store keeps its presets in memory only.
    if (rootPath_.IsEmpty()) return PString();
    return rootPath_ + "/" + PresetFileName(processorName) + "/" + PresetFileName(presetName) +
           kExtension;
}

int32_t ProcessorPresetDB::SaveProcessorPreset(const PString& processorName,
                                               const PString& presetName, const PString& user,
                                               const PBuffer& state, PString* why) {
    // What the next start would not read is not saved: the metadata takes a few hundred
    // bytes beside the state.
    constexpr int64_t kMetadataRoom = 64 << 10;
    const int64_t stateBytes = state.data != nullptr ? state.position : 0;
    if (stateBytes + kMetadataRoom > kMaxFileBytes) {
        if (why != nullptr) {
            // The figure compared, rounded up: a state one byte over shows over.
            const int64_t kib = (stateBytes + kMetadataRoom + 1023) >> 10;
            *why = PString::Format(
                "With the %lld KiB kept for its metadata it would take %lld KiB,\n"
                "more than the %lld KiB (%lld MiB) a module preset may take.",
                static_cast<long long>(kMetadataRoom >> 10), static_cast<long long>(kib),
                static_cast<long long>(kMaxFileBytes >> 10),
                static_cast<long long>(kMaxFileBytes >> 20));
        }
        return -1;
    }
    auto* preset = new ProcessorPreset;
    preset->processorName = processorName;
    preset->presetName = presetName;
    if (state.data != nullptr && state.position > 0) {
        preset->state.WriteBytes(state.data, state.position);
    }
    preset->filePath = PresetFilePath(processorName, presetName);

    std::lock_guard<std::mutex> hold(lock_);
    // The presets this one replaces: those of the same names, wherever they were read
    // from, and any whose file this save overwrites.
    std::vector<ProcessorPreset*> replaced;
    int32_t at = -1;
    for (int32_t i = 0; i < presets_.CountItems(); ++i) {
        ProcessorPreset* listed = presets_.ItemAt(i);
        bool sameNames = listed->processorName == processorName && listed->presetName == presetName;
        const bool sameFile =
            !preset->filePath.IsEmpty() &&
            PresetFilePath(listed->processorName, listed->presetName) == preset->filePath;
        if (!sameNames && !sameFile) continue;
        if (at < 0) {
            at = i;
            presetfile::CopyDataItems(listed->metadata, preset->metadata);
        }
        replaced.push_back(listed);
    }
    Object& metadata = preset->metadata;
    metadata.SetDataItem(new DataItem(presetName), kPresetNameKey, false);
    metadata.SetDataItem(new DataItem(processorName), kProcessorNameKey, false);
    metadata.SetDataItem(new DataItem(PString::CurrentDateTime()), "date_time", false);
    metadata.SetDataItem(new DataItem(user), "user", false);
    metadata.SetDataItem(new DataItem(GetMachineIdentifier()), "ID", false);

    for (ProcessorPreset* old : replaced) {
        presets_.RemoveItem(old);
        unlisted_.AddItem(old);
    }
    if (at >= 0) {
        presets_.AddItemAt(preset, at);
    } else {
        presets_.AddItem(preset);
    }

    PBuffer file;
    file.WriteUInt32(kMagic);
    metadata.Flatten(file);
    if (preset->state.position > 0) file.WriteBytes(preset->state.data, preset->state.position);
    if (preset->filePath.IsEmpty()) {
        if (why != nullptr) *why = "The module presets have no folder.";
        return -1;
    }
    const PString folder = preset->filePath.ParentPath();
    if (CreateDirectoryPath(folder.String()) != 0 || file.SaveToFile(preset->filePath) != 0) {
        if (why != nullptr) *why = PString("The file could not be written: ") + preset->filePath;
        return -1;
    }
    // A copy read from another folder would bring the old state back at the next start.
    for (const ProcessorPreset* old : replaced) {
        if (!old->filePath.IsEmpty() && old->filePath != preset->filePath) {
            platform::RemoveFile(old->filePath.String());
        }
    }
    return 0;
}

void ProcessorPresetDB::DeleteProcessorPreset(const PString& processorName,
                                              const PString& presetName) {
    std::vector<std::string> files;
    const PString path = PresetFilePath(processorName, presetName);
    if (!path.IsEmpty()) files.emplace_back(path.String());
    std::lock_guard<std::mutex> hold(lock_);
    for (int32_t i = presets_.CountItems() - 1; i >= 0; --i) {
        ProcessorPreset* listed = presets_.ItemAt(i);
        if (listed->processorName != processorName || listed->presetName != presetName) continue;
        presets_.RemoveItemAt(i);
        unlisted_.AddItem(listed);
        // Left in another folder, the file would list the preset again at the next start.
        if (!listed->filePath.IsEmpty()) files.emplace_back(listed->filePath.String());
    }
    for (const std::string& file : files) platform::RemoveFile(file);
}
