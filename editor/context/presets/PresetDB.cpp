// The store's life, identifiers, lookups and folder nodes.

#include "editor/context/presets/PresetDB.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/attributes/DataItem.h"
#include "base/chunks/PBuffer.h"
#include "base/strings/FilePathText.h"
#include "editor/context/presets/MachineIdentifier.h"
#include "platform/FileSystem.h"

namespace {

constexpr char kSeparator = '/';

PString WithoutTrailingSeparator(const PString& path) {
    PString result = path;
    while (result.Length() > 1 && result.LastChar() == kSeparator) result -= 1;
    return result;
}

// The folder listing answers absolute paths: a relative root would match none of them.
PString AbsoluteRoot(const PString& path) {
    if (path.IsEmpty()) return path;
    return PString(platform::AbsolutePath(filepath::WithSlashes(path.String())).c_str());
}

}  // namespace

PresetDB::PresetDB(const PString& rootPath) : PresetDB(rootPath, Allowances()) {}

PresetDB::PresetDB(const PString& rootPath, const Allowances& allowances)
    : rootPath_(AbsoluteRoot(rootPath)), allowances_(allowances) {
    root_ = new PresetNode(nullptr, rootPath_);
    if (!rootPath_.IsEmpty()) {
        FolderSet read;
        scanning_ = true;
        ScanFolder(rootPath_, 0, read);
        scanning_ = false;
        IdentifyPresets();
        SortPresets();
        SortNodes(root_);
        ReadUserDatabase();
    }
    sharedChecksum_ = SharedSetChecksum();
    // The last close could not send a changed set: this one tries again, whatever changes.
    if (!rootPath_.IsEmpty() && platform::PathExists(UploadPendingPath().String())) {
        sharedChecksum_ = ~sharedChecksum_;
    }
    // One unit: the download holds it for its whole run, the destructor waits for it.
    downloadSemaphore_.Release(1);
}

PresetDB::~PresetDB() {
    // A download under way stops; what it added stays only until the lists are freed.
    // It ends before "User.db" is written, so that it changes nothing being written.
    closing_.store(true);
    downloadSemaphore_.Acquire();
    if (!rootPath_.IsEmpty()) {
        WriteUserDatabase();
        if (SharedSetChecksum() != sharedChecksum_) {
            // Nothing else remembers that the set changed: a failed upload leaves a mark
            // for the next close.
            std::string pending = UploadPendingPath().String();
            if (UploadSharedPresets() == 0) {
                platform::RemoveFile(pending);
            } else {
                PBuffer mark;
                mark.SaveToFile(pending.c_str());
            }
        }
    }
    onlineLoading_ = 0;
    for (SynthPreset* preset : presets_) delete preset;
    presets_.MakeEmpty();
    delete root_;
}

PString PresetDB::UploadPendingPath() const {
    return rootPath_ + "/" + kUploadPendingName;
}

uint64_t PresetDB::NewPresetId() {
    Hold hold(*this);
    uint64_t id = (static_cast<uint64_t>(GetMachineIdentifier()) << 32) | counter_;
    ++counter_;
    return id;
}

SynthPreset* PresetDB::NewPreset() {
    auto* preset = new SynthPreset;
    preset->id = NewPresetId();
    preset->name = "New Preset";
    preset->flags = kPresetUser;
    preset->version = kPresetNewVersion;
    preset->metadata.SetDataItem(new DataItem(PString::CurrentDateTime()), "datetime", false);
    return preset;
}

SynthPreset* PresetDB::FindPresetById(uint64_t id) const {
    Hold hold(*this);
    for (SynthPreset* preset : presets_) {
        if (preset->id == id) return preset;
    }
    return nullptr;
}

SynthPreset* PresetDB::FindPresetByName(const PresetNode* folder, const PString& name) const {
    Hold hold(*this);
    for (SynthPreset* preset : presets_) {
        if (preset->folder == folder && preset->name == name) return preset;
    }
    return nullptr;
}

SynthPreset* PresetDB::FindPresetInFolder(const char* folderPath, const PString& name) const {
    if (folderPath == nullptr) return nullptr;
    Hold hold(*this);
    for (SynthPreset* preset : presets_) {
        if (preset->folder != nullptr && preset->folder->path == folderPath &&
            preset->name == name) {
            return preset;
        }
    }
    return nullptr;
}

PresetNode* PresetDB::ChildNode(PresetNode* parent, const PString& path) {
    for (PresetNode* child : parent->children) {
        if (child->path == path) return child;
    }
    auto* child = new PresetNode(parent, path);
    parent->children.AddItem(child);
    return child;
}

PresetNode* PresetDB::FindNode(const PString& path) const {
    Hold hold(*this);
    PString wanted = WithoutTrailingSeparator(path);
    if (rootPath_.IsEmpty()) return nullptr;
    if (wanted == rootPath_) return root_;
    if (!wanted.StartsWith(rootPath_ + "/")) return nullptr;
    PresetNode* node = root_;
    while (node != nullptr && node->path != wanted) {
        PresetNode* next = nullptr;
        for (PresetNode* child : node->children) {
            const PString& childPath = child->path;
            if (wanted == childPath ||
                (wanted.StartsWith(childPath) && wanted.String()[childPath.Length()] == '/')) {
                next = child;
                break;
            }
        }
        node = next;
    }
    return node;
}

PresetNode* PresetDB::GetOrCreateNode(const PString& path) {
    // Without a root there is no folder to save into.
    if (rootPath_.IsEmpty()) return nullptr;
    Hold hold(*this);
    PString wanted = WithoutTrailingSeparator(path);
    if (wanted == rootPath_) return root_;
    if (!wanted.StartsWith(rootPath_ + "/")) return nullptr;
    // Each part below the root must be a plain name: "." and ".." would lead outside the
    // folder the path seems to name, and an empty part is no folder.
    std::vector<std::string> parts;
    std::string rest(wanted.String() + rootPath_.Length() + 1);
    for (size_t start = 0;;) {
        size_t cut = rest.find(kSeparator, start);
        parts.push_back(rest.substr(start, cut == std::string::npos ? cut : cut - start));
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    for (const std::string& part : parts) {
        if (part.empty() || part == "." || part == "..") return nullptr;
    }
    PresetNode* node = root_;
    for (const std::string& part : parts) {
        node = ChildNode(node, node->path + "/" + part.c_str());
    }
    return node;
}

PresetNode* PresetDB::GetLocalPresetsNode() {
    if (rootPath_.IsEmpty()) return nullptr;
    return GetOrCreateNode(rootPath_ + "/" + kLocalPresetsFolder);
}

void PresetDB::AddAuthor(const PString& author) {
    if (!authorNames_.insert(author.String()).second) return;
    authors_.AddItem(new PString(author));
}

void PresetDB::CollectAuthors() {
    authors_.MakeEmpty();
    authorNames_.clear();
    for (SynthPreset* preset : presets_) AddAuthor(preset->author);
    SortAuthors();
}

PString PresetDB::BankFilePath(const SynthPreset* preset, const PresetNode* folder) const {
    return folder->path + "/" + preset->fileName;
}

uint64_t PresetDB::SharedSetChecksum() const {
    Hold hold(*this);
    uint64_t sum = 0;
    for (const SynthPreset* preset : presets_) {
        if ((preset->flags & (kPresetShared | kPresetUser | kPresetOnline)) ==
            (kPresetShared | kPresetUser)) {
            sum += preset->id;
        }
    }
    return sum;
}
