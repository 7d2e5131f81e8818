// The application's standard folders, and moving a folder out of the common documents
// folder into the user's own.

#include <cstring>
#include <string>
#include <vector>

#include "base/messaging/PApplication.h"
#include "platform/DirectorySearch.h"
#include "platform/FileSystem.h"
#include "platform/Folders.h"

namespace {

// A temporary folder path longer than this is not used.
constexpr size_t kMaxTempFolderLength = 260;

std::string Join(const std::string& folder, const std::string& name) {
    return folder + platform::kPathSeparator + name;
}

bool ListEntries(const std::string& folder, std::vector<platform::DirectoryEntry>& out) {
    platform::DirectorySearch search;
    if (!search.Open(folder)) return false;
    platform::DirectoryEntry entry;
    while (search.Next(entry)) out.push_back(entry);
    return true;
}

// Files missing in the destination or older there are copied; links are refused, since
// following them could copy (and the later removal reach) things outside the folder.
bool CopyTree(const std::string& from, const std::string& to) {
    if (!platform::PathExists(to)) {
        if (!platform::MakeDirectory(to)) return false;
    } else if (!platform::IsPlainDirectory(to)) {
        return false;
    }
    std::vector<platform::DirectoryEntry> entries;
    if (!ListEntries(from, entries)) return false;
    for (const platform::DirectoryEntry& entry : entries) {
        std::string source = Join(from, entry.name);
        std::string target = Join(to, entry.name);
        if (entry.isLink) return false;
        if (entry.isDirectory) {
            if (!CopyTree(source, target)) return false;
            continue;
        }
        platform::PathInfo sourceInfo, targetInfo;
        if (!platform::GetPathInfo(source, sourceInfo)) return false;
        if (platform::PathExists(target)) {
            if (!platform::GetPathInfo(target, targetInfo) || targetInfo.isDirectory) {
                return false;
            }
            if (targetInfo.modificationTime >= sourceInfo.modificationTime) continue;
        }
        if (!platform::CopyFile(source, target, false)) return false;
    }
    return true;
}

bool RemoveTree(const std::string& folder) {
    std::vector<platform::DirectoryEntry> entries;
    if (!ListEntries(folder, entries)) return false;
    for (const platform::DirectoryEntry& entry : entries) {
        std::string path = Join(folder, entry.name);
        bool removed =
            entry.isDirectory && !entry.isLink ? RemoveTree(path) : platform::RemoveFile(path);
        if (!removed) return false;
    }
    return platform::RemoveDirectory(folder);
}

bool IsPlainName(const char* name) {
    return name != nullptr && name[0] != 0 && std::strchr(name, '/') == nullptr &&
           std::strchr(name, '\\') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

}  // namespace

void PApplication::ReadFolders() {
    documentsFolder = platform::DocumentsFolder();
    // This platform has no documents folder shared by all users unless one is named.
    std::string common = platform::GetEnvironment("VORL_COMMON_DOCUMENTS_DIR");
    while (common.size() > 1 && common.back() == platform::kPathSeparator) common.pop_back();
    commonDocumentsFolder = common;
    std::string temp = platform::TempFolder();
    if (temp.empty() || temp.size() > kMaxTempFolderLength) {
        tempFolder = documentsFolder;
    } else {
        tempFolder = temp;
    }
}

PString DataFolderPath() {
    PApplication* app = PApplication::Current();
    PString documents =
        app != nullptr ? app->documentsFolder : PString(platform::DocumentsFolder().c_str());
    return documents + "/Vorl";
}

PString PApplication::DefaultSettingsFilePath() const {
    return documentsFolder + "/Vorl/Settings/settings";
}

int32_t PApplication::MoveSharedFolder(const char* folderName) {
    if (!IsPlainName(folderName) || documentsFolder.IsEmpty()) return -1;
    // Without a common documents folder there is nothing to move.
    if (commonDocumentsFolder.IsEmpty()) return 0;
    std::string source = platform::AbsolutePath(Join(commonDocumentsFolder.String(), folderName));
    std::string target = platform::AbsolutePath(Join(documentsFolder.String(), folderName));
    if (source == target) return 0;
    if (!platform::PathExists(source)) return 0;
    // Copying a folder into itself would never end.
    if (target.compare(0, source.size() + 1, source + platform::kPathSeparator) == 0) return -1;

    if (!platform::PathExists(target) && platform::MovePath(source, target)) return 0;
    if (!platform::IsPlainDirectory(source)) return -1;
    if (!CopyTree(source, target)) return -1;
    return RemoveTree(source) ? 0 : -1;
}
