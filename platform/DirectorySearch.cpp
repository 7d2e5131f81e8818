/*
 * Walks one directory entry by entry and can describe a named entry in a find record. Open must
 * succeed before Next yields anything. FillRecord uses the directory name kept from Open, which
 * stays after the search has closed.
 */
#include "platform/DirectorySearch.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace platform {

DirectorySearch::~DirectorySearch() {
    Close();
}

bool DirectorySearch::Open(const std::string& directory) {
    Close();
    if (directory.empty()) return false;
    DIR* dir = ::opendir(directory.c_str());
    if (!dir) return false;
    handle_ = dir;
    directory_ = directory;
    return true;
}

void DirectorySearch::Close() {
    if (handle_) ::closedir(static_cast<DIR*>(handle_));
    handle_ = nullptr;
}

bool DirectorySearch::Next(DirectoryEntry& out) {
    while (handle_) {
        struct dirent* entry = ::readdir(static_cast<DIR*>(handle_));
        if (!entry) break;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        out.name = name;
        out.hidden = name[0] == '.';
        std::string full = directory_ + "/" + out.name;
        unsigned char type = entry->d_type;
        // Some file systems do not report the type, so it is looked up. lstat is used so that a
        // link shows as a link and not as its target.
        if (type == DT_UNKNOWN) {
            struct stat info;
            if (::lstat(full.c_str(), &info) != 0) continue;  // vanished meanwhile
            type = S_ISLNK(info.st_mode) ? DT_LNK : S_ISDIR(info.st_mode) ? DT_DIR : DT_REG;
        }
        out.isLink = type == DT_LNK;
        // A link to a directory counts as both link and directory; a dangling one is only a link.
        if (out.isLink) {
            struct stat info;
            out.isDirectory = ::stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        } else {
            out.isDirectory = type == DT_DIR;
        }
        return true;
    }
    // The handle is released at the end of the listing, so further calls return false.
    Close();
    return false;
}

bool DirectorySearch::FillRecord(const std::string& name, FileFindRecord& out) const {
    std::string full = directory_ + "/" + name;
    struct stat info;
    if (::lstat(full.c_str(), &info) != 0) return false;
    out = FileFindRecord();
    bool link = S_ISLNK(info.st_mode);
    if (link) {
        struct stat target;
        if (::stat(full.c_str(), &target) == 0 && S_ISDIR(target.st_mode))
            out.attributes |= kFileAttributeDirectory;
        out.attributes |= kFileAttributeLink;
    } else if (S_ISDIR(info.st_mode)) {
        out.attributes |= kFileAttributeDirectory;
    }
    if (!name.empty() && name[0] == '.') out.attributes |= kFileAttributeHidden;
    // Normal is set only when no other attribute applies.
    if (out.attributes == 0) out.attributes = kFileAttributeNormal;
    out.creationTime = info.st_ctim.tv_sec;
    out.accessTime = info.st_atim.tv_sec;
    out.modificationTime = info.st_mtim.tv_sec;
    // For a link this is the size of the link itself, since info comes from lstat.
    out.size = S_ISDIR(info.st_mode) ? 0 : static_cast<uint64_t>(info.st_size);
    std::strncpy(out.name, name.c_str(), sizeof(out.name) - 1);
    return true;
}

}  // namespace platform
