#pragma once
// Path-level file-system operations over UTF-8 paths with '/' separators. Nothing here
// changes the process's current directory, so other threads may resolve relative paths
// at any time.

#include <cstdint>
#include <string>

namespace platform {

// The process's current directory, empty when it cannot be found.
std::string CurrentDirectory();

// The path made absolute against the current directory, with "." and ".." steps and
// repeated separators removed. Only '/' separates.
std::string AbsolutePath(const std::string& path);

// Anything at the path, a dangling symbolic link included. False also when the path cannot
// be looked up (a folder on the way that may not be searched, an I/O error).
bool PathExists(const std::string& path);
// Nothing is at the path for certain: it, or a folder on the way, does not exist. A path
// that cannot be looked up is not absent: whatever is there may be the user's.
bool PathIsAbsent(const std::string& path);
// A directory, or a symbolic link to one.
bool IsDirectory(const std::string& path);
// A directory itself: a symbolic link to one answers false.
bool IsPlainDirectory(const std::string& path);

bool MakeDirectory(const std::string& path);
bool RemoveFile(const std::string& path);
// The directory must be empty.
bool RemoveDirectory(const std::string& path);
// Removes a file, or a folder with everything in it (a symbolic link itself, not what it
// points to). True when nothing is left at the path.
bool RemoveTree(const std::string& path);
// Moves an entry; refuses (false) when the destination exists, so nothing is replaced.
bool MovePath(const std::string& from, const std::string& to);
// Renames a file over another in one step (readers see the old or the new file, never a
// half-written one); the two must be on the same file system.
bool ReplacePath(const std::string& from, const std::string& to);
// Returns once the folder's entries (a file just renamed into it) are on the storage
// device. False when the folder cannot be opened or the device reports an error; some
// file systems cannot flush folders at all and answer false too.
bool FlushFolder(const std::string& path);
// Copies a file's bytes and permission bits. With failIfExists an existing target is
// refused; otherwise it is replaced. A failed copy leaves no partial new file.
bool CopyFile(const std::string& from, const std::string& to, bool failIfExists);
// Copies a file, or a directory's files (not its subdirectories), refusing to replace
// anything that exists.
bool CopyEntry(const std::string& from, const std::string& to);

struct PathInfo {
    bool isDirectory = false;
    int64_t size = 0;
    int64_t creationTime = 0;  // seconds since 1970; the change time where no birth time is kept
    int64_t modificationTime = 0;  // seconds since 1970
    // Together they name the file or folder itself, whichever path leads to it.
    uint64_t device = 0;
    uint64_t inode = 0;
};
// Follows symbolic links. False when the path cannot be queried.
bool GetPathInfo(const std::string& path, PathInfo& out);

}  // namespace platform
