#pragma once
// Listing one directory. Entries come in the order the file system returns them, "." and
// ".." left out. A name starting with '.' counts as hidden.

#include <cstdint>
#include <string>

namespace platform {

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false;  // a directory or a symbolic link to one
    bool isLink = false;       // a symbolic link (of any target)
    bool hidden = false;
};

// A fixed-size record of one entry, for arrays of plain records.
struct FileFindRecord {
    uint32_t attributes = 0;   // kFileAttribute* bits
    int64_t creationTime = 0;  // seconds since 1970
    int64_t accessTime = 0;
    int64_t modificationTime = 0;
    uint64_t size = 0;
    char name[256] = {};  // a Linux name has at most 255 bytes
};

constexpr uint32_t kFileAttributeHidden = 0x02;
constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kFileAttributeNormal = 0x80;
constexpr uint32_t kFileAttributeLink = 0x400;

class DirectorySearch {
public:
    DirectorySearch() = default;
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    // False when the directory cannot be read.
    bool Open(const std::string& directory);
    // False (and the search closed) when no entry remains.
    bool Next(DirectoryEntry& out);
    void Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Fills a record for the entry of this directory named name; false when it is gone.
    bool FillRecord(const std::string& name, FileFindRecord& out) const;

private:
    void* handle_ = nullptr;
    std::string directory_;
};

}  // namespace platform
