/*
 * Answers questions about paths and changes what they name, reporting failure by the return value
 * alone. The tests differ in how they treat a symbolic link at the end of the path: those using
 * lstat see the link itself, those using stat see its target. To replace a file so that it
 * survives a power cut, call FlushFile on the new file, then ReplacePath, then FlushFolder on the
 * containing folder.
 */
#include "platform/FileSystem.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "platform/File.h"

namespace platform {

std::string CurrentDirectory() {
    std::vector<char> buffer(4096);
    // ERANGE means the path did not fit: the buffer doubles from 4096 bytes, and the last attempt
    // is made with 2 MiB.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
        buffer.resize(buffer.size() * 2);
    }
    return std::string(buffer.data());
}

std::string AbsolutePath(const std::string& path) {
    std::string full = path;
    if (full.empty() || full[0] != '/') {
        std::string base = CurrentDirectory();
        full = base + "/" + full;
    }
    // The steps are resolved as text, without asking the file system: "/a//b/../c" leaves the
    // parts a and c and gives "/a/c". If b is a symbolic link, the kernel could take the same path
    // somewhere else.
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos) end = full.size();
        std::string part = full.substr(start, end - start);
        if (part == "..") {
            // At the root ".." has nothing to remove and stays at the root.
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    if (parts.empty()) return "/";
    std::string result;
    for (const std::string& part : parts) result += "/" + part;
    return result;
}

bool PathExists(const std::string& path) {
    struct stat info;
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

// Not the negation of PathExists: when the lookup fails for another reason, such as EACCES, both
// answer false.
bool PathIsAbsent(const std::string& path) {
    struct stat info;
    if (path.empty()) return true;
    if (::lstat(path.c_str(), &info) == 0) return false;
    return errno == ENOENT || errno == ENOTDIR;
}

bool IsDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsPlainDirectory(const std::string& path) {
    struct stat info;
    return !path.empty() && ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path) {
    return !path.empty() && ::mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFile(const std::string& path) {
    return !path.empty() && ::unlink(path.c_str()) == 0;
}

bool RemoveDirectory(const std::string& path) {
    return !path.empty() && ::rmdir(path.c_str()) == 0;
}

bool RemoveTree(const std::string& path) {
    if (path.empty()) return false;
    std::error_code error;
    // A path with nothing at it is no error for remove_all, so the answer is then true.
    std::filesystem::remove_all(std::filesystem::path(path), error);
    return !error;
}

bool MovePath(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // These two errors say that the flag is not supported here. Others, such as EEXIST for a taken
    // destination, are final and must not reach the plain rename, which would replace the target.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without no-replace renames: check first (a small race remains).
    if (PathExists(to)) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool ReplacePath(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty()) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

bool FlushFolder(const std::string& path) {
    if (path.empty()) return false;
    // A read-only descriptor is enough for fsync, and O_DIRECTORY makes the open fail on anything
    // but a folder.
    int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    bool flushed = FlushFile(folder);
    ::close(folder);
    return flushed;
}

bool CopyFile(const std::string& from, const std::string& to, bool failIfExists) {
    FileHandle in;
    if (OpenPath(from, FileAccess::kRead, FileCreation::kOpenExisting, in) != OpenResult::kFile)
        return false;
    struct stat info;
    if (::fstat(in, &info) != 0) {
        CloseFile(in);
        return false;
    }
    // Noted before the open below can create the target, because the cleanup at the end may delete
    // only a file that was not there before.
    bool existed = PathExists(to);
    if (existed && failIfExists) {
        CloseFile(in);
        return false;
    }
    // O_EXCL covers the time since the check above: a target that appears in between makes the
    // open fail and is not emptied.
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (failIfExists ? O_EXCL : 0);
    int out = ::open(to.c_str(), flags, info.st_mode & 0777);
    if (out < 0) {
        CloseFile(in);
        return false;
    }
    std::vector<char> buffer(1 << 16);
    bool ok = true;
    for (;;) {
        int64_t n = ReadFile(in, buffer.data(), static_cast<int64_t>(buffer.size()));
        if (n < 0) ok = false;
        if (n <= 0) break;
        // A short count is a failed write too, since WriteFile reports errors that way after
        // partial progress.
        if (WriteFile(out, buffer.data(), n) != n) {
            ok = false;
            break;
        }
    }
    // The mode given to open is narrowed by the umask and ignored for an existing target, so the
    // exact bits are set here. This comes after the writes, which may clear the set-user-ID and
    // set-group-ID bits.
    if (ok) ::fchmod(out, info.st_mode & 07777);
    // Some file systems report a delayed write error only at close, so its result counts towards
    // success.
    if (::close(out) != 0) ok = false;
    CloseFile(in);
    if (!ok && !existed) ::unlink(to.c_str());
    return ok;
}

bool CopyEntry(const std::string& from, const std::string& to) {
    std::error_code error;
    std::filesystem::copy(std::filesystem::path(from), std::filesystem::path(to), error);
    return !error;
}

bool GetPathInfo(const std::string& path, PathInfo& out) {
    if (path.empty()) return false;
    struct statx info;
    if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    out.isDirectory = S_ISDIR(info.stx_mode);
    out.size = static_cast<int64_t>(info.stx_size);
    out.modificationTime = info.stx_mtime.tv_sec;
    out.creationTime =
        (info.stx_mask & STATX_BTIME) ? info.stx_btime.tv_sec : info.stx_ctime.tv_sec;
    // Major 8 and minor 1 become 0x800000001; the halves cannot overlap, so different devices keep
    // different numbers.
    out.device = (static_cast<uint64_t>(info.stx_dev_major) << 32) | info.stx_dev_minor;
    out.inode = info.stx_ino;
    return true;
}

}  // namespace platform
