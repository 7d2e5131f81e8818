// The folder scan, saving and deleting bank files, and "User.db".

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "base/strings/Utf8Cut.h"
#include "editor/context/presets/PresetDB.h"
#include "editor/context/presets/PresetFiles.h"
#include "platform/FileSystem.h"

namespace {

constexpr int32_t kUserEntrySize = 12;
// Set in the identifiers of downloaded presets.
constexpr uint64_t kOnlineIdBit = 0x80000000ull;

// A name is the user's text, or another user's for a downloaded preset. A long name is cut
// (between characters) so that its file, and the temporary file beside it, can be written.
PString BankFileName(const PString& name) {
    std::string base =
        CutUtf8(PresetFileName(name).String(), static_cast<size_t>(PresetDB::kMaxBankNameBytes));
    if (base.empty()) base = "_";
    return PString((base + PresetDB::kBankExtension).c_str());
}

}  // namespace

void PresetDB::ScanFolder(const PString& path, int32_t depth, FolderSet& read) {
    platform::PathInfo info;
    if (!platform::GetPathInfo(path.String(), info) || !info.isDirectory) return;
    // Links are followed, so a link to the folder itself or to a parent would lead round
    // and round until the depth limit, listing everything again on each round: each
    // folder is read once, whichever path reaches it first.
    if (!read.emplace(info.device, info.inode).second) {
        Refuse(path, Refused::kFolderReadAlready);
        return;
    }
    PresetNode* node = GetOrCreateNode(path);
    if (node == nullptr) return;
    PFile folder(path, PFile::kModeRead);
    if (!folder.IsDirectory()) return;
    // The pattern compares letters without regard to case: ".VORL" banks are read too.
    for (const std::string& file : SortedListing(folder.GetFiles("*.vorl", true))) {
        LoadBankFile(node, PString(file));
    }
    for (const std::string& sub : SortedListing(folder.GetSubdirectories(true))) {
        if (depth >= kMaxFolderDepth) {
            Refuse(PString(sub), Refused::kFolderTooDeep);
        } else {
            ScanFolder(PString(sub), depth + 1, read);
        }
    }
}

int32_t PresetDB::SavePreset(SynthPreset* record, const PString& folderPath, uint64_t* newId) {
    if (record == nullptr) return -1;
    Hold hold(*this);
    PresetNode* node = folderPath.IsEmpty() ? GetLocalPresetsNode() : GetOrCreateNode(folderPath);
    if (node == nullptr) return -1;
    record->fileName = BankFileName(record->name);
    record->folder = node;

    SynthPreset* stored = nullptr;
    for (SynthPreset* preset : presets_) {
        if (preset->folder == node && preset->fileName == record->fileName) {
            stored = preset;
            break;
        }
    }
    uint64_t id = NewPresetId();
    record->id = id;
    if (newId != nullptr) *newId = id;
    // The list shows what the folders hold: a copy whose file cannot be written is not
    // listed, and a preset it would replace keeps what its file still holds.
    auto copy = std::make_unique<SynthPreset>();
    copy->CopyFrom(*record);
    if (CreateDirectoryPath(node->path.String()) != 0 || WriteBankFile(copy.get(), node) != 0) {
        return -1;
    }
    if (stored != nullptr) {
        stored->CopyFrom(*copy);
    } else {
        ListPreset(copy.release());
        SortPresets();
    }
    return 0;
}

int32_t PresetDB::DeletePreset(SynthPreset* preset) {
    if (preset == nullptr || (preset->flags & (kPresetOnline | kPresetFactory)) != 0 ||
        preset->folder == nullptr || preset->fileName.IsEmpty()) {
        return -1;
    }
    Hold hold(*this);
    int32_t index = presets_.IndexOf(preset);
    if (index < 0) return -1;
    std::string path = BankFilePath(preset, preset->folder).String();
    // A file that is gone already counts as deleted; one that stays keeps its preset
    // listed, since it would come back at the next start.
    if (!platform::RemoveFile(path) && !platform::PathIsAbsent(path)) return -1;
    presets_.RemoveItemAt(index);
    if (current_ == preset) current_ = nullptr;
    auto file = bankFiles_.find(path);
    if (file != bankFiles_.end() && --file->second <= 0) bankFiles_.erase(file);
    unlisted_.AddItem(preset);
    return 0;
}

PString PresetDB::BankFileNameOf(const PString& name) {
    return BankFileName(name);
}

SynthPreset* PresetDB::FindPresetByFileName(const PresetNode* folder,
                                            const PString& fileName) const {
    Hold hold(*this);
    for (SynthPreset* preset : presets_) {
        if (preset->folder == folder && preset->fileName == fileName) return preset;
    }
    return nullptr;
}

int32_t PresetDB::RenameBankFile(SynthPreset* preset, const PString& fileName) {
    Hold hold(*this);
    if (preset == nullptr || preset->folder == nullptr || presets_.IndexOf(preset) < 0) return -1;
    if (fileName == preset->fileName) return WriteBankFile(preset, preset->folder);
    const SynthPreset* other = FindPresetByFileName(preset->folder, fileName);
    if (other != nullptr) return -1;
    const std::string oldPath = BankFilePath(preset, preset->folder).String();
    const PString oldName = preset->fileName;
    preset->fileName = fileName;
    if (WriteBankFile(preset, preset->folder) != 0) {
        preset->fileName = oldName;
        return -1;
    }
    // The old file would come back as a second preset at the next start.
    platform::RemoveFile(oldPath);
    auto file = bankFiles_.find(oldPath);
    if (file != bankFiles_.end() && --file->second <= 0) bankFiles_.erase(file);
    ++bankFiles_[BankFilePath(preset, preset->folder).String()];
    return 0;
}

void PresetDB::ReadUserDatabase() {
    ReadUserDatabase(false);
}

void PresetDB::ReadUserDatabase(bool onlineOnly) {
    Hold hold(*this);
    PBuffer bytes;
    if (bytes.LoadFromFile(rootPath_ + "/" + kUserDatabaseName) != 0) return;
    bytes.position = 0;
    if (bytes.size <= 4) return;
    // The first preset of each id, looked up once.
    std::unordered_map<uint64_t, SynthPreset*> byId;
    for (SynthPreset* preset : presets_) {
        if (!onlineOnly || (preset->flags & kPresetOnline) != 0) byId.emplace(preset->id, preset);
    }
    constexpr uint32_t kStoredBits = kPresetFavourite | kPresetShared;
    while (bytes.Remaining() >= kUserEntrySize) {
        uint64_t id = 0;
        uint32_t flags = 0;
        bytes.ReadUInt64(id).ReadUInt32(flags);
        auto found = byId.find(id);
        if (found == byId.end()) continue;
        SynthPreset* preset = found->second;
        preset->flags = (preset->flags & ~kStoredBits) | (flags & kStoredBits);
    }
}

int32_t PresetDB::WriteUserDatabase() const {
    Hold hold(*this);
    PBuffer bytes;
    std::unordered_set<uint64_t> listed;
    for (const SynthPreset* preset : presets_) {
        listed.insert(preset->id);
        bool favourite = (preset->flags & kPresetFavourite) != 0;
        bool sharedUser =
            (preset->flags & (kPresetShared | kPresetUser)) == (kPresetShared | kPresetUser);
        if (favourite || sharedUser) bytes.WriteUInt64(preset->id).WriteUInt32(preset->flags);
    }
    // Without a download that brought them the online presets are not listed, but their
    // marks are still the user's: the entries of downloaded identifiers stay as they were.
    PBuffer old;
    if (!onlineLoaded_ && old.LoadFromFile(rootPath_ + "/" + kUserDatabaseName) == 0) {
        old.position = 0;
        while (old.Remaining() >= kUserEntrySize) {
            uint64_t id = 0;
            uint32_t flags = 0;
            old.ReadUInt64(id).ReadUInt32(flags);
            if ((id & kOnlineIdBit) != 0 && listed.count(id) == 0) {
                bytes.WriteUInt64(id).WriteUInt32(flags);
            }
        }
    }
    return bytes.SaveToFile(rootPath_ + "/" + kUserDatabaseName);
}
