// The folder scan, saving and deleting bank files, and "User.db".

#include <cstring>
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

// A name is the user's text, or another user's for a downloaded preset. A long name is cut
// (between characters) so that its file, and the temporary file beside it, can be written.
PString BankFileName(const PString& name) {
    std::string base =
        CutUtf8(PresetFileName(name).String(), static_cast<size_t>(PresetDB::kMaxBankNameBytes));
    if (base.empty()) base = "_";
    return PString((base + PresetDB::kBankExtension).c_str());
}

// A file's bytes are written beside it under this suffix and renamed over it; a program
// stopped between the two leaves this file behind.
constexpr const char* kSavingSuffix = ".saving";

// What a stopped save left: the file it was for is whole (the old one, since the rename
// never came), so the leftover goes; where there is none (its first save), the leftover is
// all there is of it and takes its place. A leftover cut short reads as a damaged bank,
// whose records before the cut are listed and whose rest is kept.
void MendStoppedSave(const std::string& leftover) {
    const std::string target = leftover.substr(0, leftover.size() - std::strlen(kSavingSuffix));
    platform::PathInfo info;
    if (platform::GetPathInfo(target, info)) {
        if (!info.isDirectory) platform::RemoveFile(leftover);
        return;
    }
    platform::ReplacePath(leftover, target);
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
    for (const std::string& file : SortedListing(
             folder.GetFiles((std::string("*") + kBankExtension + kSavingSuffix).c_str(), true))) {
        MendStoppedSave(file);
    }
    if (depth == 0) {
        const std::string database = std::string(path.String()) + "/" + kUserDatabaseName;
        if (platform::PathExists(database + kSavingSuffix))
            MendStoppedSave(database + kSavingSuffix);
    }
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
    saveError_ = PString();
    PresetNode* node = folderPath.IsEmpty() ? GetLocalPresetsNode() : GetOrCreateNode(folderPath);
    if (node == nullptr) {
        saveError_ = PString("No folder of the presets: ") + folderPath;
        return -1;
    }
    record->fileName = BankFileName(record->name);
    record->folder = node;

    // The preset it replaces: one of that name in the bank of that file, or the bank's only
    // listed preset. A bank of several presets none of which has the name takes the new
    // one beside them.
    SynthPreset* stored = nullptr;
    int32_t inFile = 0;
    for (SynthPreset* preset : presets_) {
        if (preset->folder != node || preset->fileName != record->fileName) continue;
        ++inFile;
        if (stored == nullptr || (stored->name != record->name && preset->name == record->name))
            stored = preset;
    }
    if (stored != nullptr && inFile > 1 && stored->name != record->name) stored = nullptr;
    uint64_t id = NewPresetId();
    record->id = id;
    if (newId != nullptr) *newId = id;
    // The list shows what the folders hold: a copy whose file cannot be written is not
    // listed, and a preset it would replace keeps what its file still holds.
    auto copy = std::make_unique<SynthPreset>();
    copy->CopyFrom(*record);
    if (CreateDirectoryPath(node->path.String()) != 0) {
        saveError_ = PString("The folder could not be made: ") + node->path;
        return -1;
    }
    const std::string path = BankFilePath(copy.get(), node).String();
    const int32_t at = PutIntoBank(copy.get(), path, stored != nullptr ? RecordOf(stored) : -1);
    if (at < 0) return -1;
    if (stored != nullptr) {
        forgottenIds_.insert(stored->id);
        stored->CopyFrom(*copy);
        records_[stored] = at;
    } else {
        SynthPreset* listed = copy.release();
        ListPreset(listed);
        records_[listed] = at;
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
    saveError_ = PString();
    int32_t index = presets_.IndexOf(preset);
    if (index < 0) return -1;
    std::string path = BankFilePath(preset, preset->folder).String();
    // Only its own record goes: the bank's other presets stay in it. A bank that is gone
    // already counts as changed; one that cannot be changed keeps the preset listed, since
    // it would come back at the next start.
    const int32_t record = RecordOf(preset);
    if (record >= 0) {
        if (TakeOutOfBank(path, record) != 0) return -1;
    } else if (!platform::RemoveFile(path) && !platform::PathIsAbsent(path)) {
        saveError_ = PString("The bank could not be deleted: ") + path.c_str();
        return -1;
    }
    presets_.RemoveItemAt(index);
    records_.erase(preset);
    if (record >= 0) RecordTakenOut(path, record);
    forgottenIds_.insert(preset->id);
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
    saveError_ = PString();
    if (preset == nullptr || preset->folder == nullptr || presets_.IndexOf(preset) < 0) return -1;
    if (fileName == preset->fileName) return WriteBankFile(preset, preset->folder);
    const SynthPreset* other = FindPresetByFileName(preset->folder, fileName);
    if (other != nullptr) {
        saveError_ = PString("Another preset of the folder is kept in ") + fileName;
        return -1;
    }
    const std::string oldPath = BankFilePath(preset, preset->folder).String();
    const PString oldName = preset->fileName;
    const int32_t oldRecord = RecordOf(preset);
    preset->fileName = fileName;
    const std::string newPath = BankFilePath(preset, preset->folder).String();
    // Written after what a file of that name holds already (one no listed preset came
    // from): nothing in it is lost.
    const int32_t at = PutIntoBank(preset, newPath, -1);
    if (at < 0) {
        preset->fileName = oldName;
        return -1;
    }
    // The old record would come back as a second preset at the next start; the other
    // presets of its bank stay there.
    int32_t out = 0;
    if (oldRecord >= 0) {
        out = TakeOutOfBank(oldPath, oldRecord);
    } else {
        platform::RemoveFile(oldPath);
    }
    if (out != 0) {
        const PString why = saveError_;
        TakeOutOfBank(newPath, at);
        preset->fileName = oldName;
        saveError_ = why;
        return -1;
    }
    records_[preset] = at;
    if (oldRecord >= 0) RecordTakenOut(oldPath, oldRecord);
    auto file = bankFiles_.find(oldPath);
    if (file != bankFiles_.end() && --file->second <= 0) bankFiles_.erase(file);
    ++bankFiles_[newPath];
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
    // The marks of presets this store never listed are still the user's: those of banks
    // it left out or could not read, and those of the online presets while no download
    // brought them. Their entries stay as they were. Those of presets it let go (deleted,
    // saved over) and, after a download, of online presets no longer offered, go.
    PBuffer old;
    if (old.LoadFromFile(rootPath_ + "/" + kUserDatabaseName) == 0) {
        old.position = 0;
        while (old.Remaining() >= kUserEntrySize) {
            uint64_t id = 0;
            uint32_t flags = 0;
            old.ReadUInt64(id).ReadUInt32(flags);
            if (listed.count(id) != 0 || forgottenIds_.count(id) != 0) continue;
            if (onlineLoaded_ && (id & PresetDB::kOnlineIdBit) != 0) continue;
            bytes.WriteUInt64(id).WriteUInt32(flags);
        }
    }
    return bytes.SaveToFile(rootPath_ + "/" + kUserDatabaseName);
}
