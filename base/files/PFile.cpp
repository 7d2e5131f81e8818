/*
 * Wraps one file or directory named by a path. SetTo drops the previous state, makes the path
 * absolute and lets OpenOn record the handle, kind and status. A directory opens successfully but
 * has no handle, so the calls that touch bytes ask ByteAccessGuard first and return its code when
 * it is not 0. Delete, Rename and MoveToDirectory release the handle before changing the file
 * system, and the latter two then reopen the object at its new path.
 */
#include "base/files/PFile.h"

#include <cstdlib>
#include <cstring>

#include "base/strings/FilePathText.h"
#include "platform/FileSystem.h"
#include "platform/Utf.h"

PFile::PFile(const PString& path, int mode) {
    SetTo(path.String(), mode);
}

PFile::PFile(const char* path, int mode) {
    SetTo(path, mode);
}

PFile::PFile(const char* folder, const char* name, int mode) {
    SetTo(folder, name, mode);
}

PFile::~PFile() {
    CloseHandle();
    search_.Close();
}

// Resetting the handle lets this run repeatedly without closing the same file twice, which SetTo,
// Unset and the destructor rely on.
void PFile::CloseHandle() {
    if (handle_ != platform::kInvalidFile) platform::CloseFile(handle_);
    handle_ = platform::kInvalidFile;
}

// The old file is let go before the new path is looked at, so a failed call does not leave the
// previous file open. Null gives -1 and an empty path kStatusNotFound; otherwise path_ keeps the
// absolute path even when opening fails.
int32_t PFile::SetTo(const char* path, int mode) {
    CloseHandle();
    search_.Close();
    path_ = nullptr;
    status_ = -1;
    open_ = false;
    exists_ = false;
    kind_ = kKindFile;
    if (!path) return -1;
    if (!*path) {
        // An empty path would otherwise name the current directory.
        status_ = kStatusNotFound;
        return status_;
    }
    std::string full = platform::AbsolutePath(filepath::WithSlashes(path));
    path_ = full.c_str();
    return OpenOn(full, mode);
}

int32_t PFile::SetTo(const char* folder, const char* name, int mode) {
    if (!folder) return SetTo(static_cast<const char*>(nullptr), mode);
    if (!name) return SetTo(folder, mode);
    // The joined copy is made before the other SetTo clears path_, so folder may point into this
    // object's own path, as when CreateFileIn gets its own object as target.
    std::string path = std::string(folder) + "/" + name;
    return SetTo(path.c_str(), mode);
}

// status_ and kind_ stay as they were. After a file was opened successfully, byte calls are now
// refused with kStatusNotFound because open_ is false.
void PFile::Unset() {
    CloseHandle();
    search_.Close();
    open_ = false;
    path_ = nullptr;
}

// Callers must have closed handle_ first, since a successful open overwrites it.
int32_t PFile::OpenOn(const std::string& path, int mode) {
    platform::FileAccess access = platform::FileAccess::kRead;
    // Any of the bits 0x200, 0x100 and 0x002 selects read and write access and takes precedence
    // over kModeWrite; with none of them set the file is opened for reading.
    if (mode & 0x302)
        access = platform::FileAccess::kReadWrite;
    else if (mode & kModeWrite)
        access = platform::FileAccess::kWrite;
    platform::FileCreation creation = platform::FileCreation::kOpenExisting;
    if (mode & kModeCreateAlways)
        creation = platform::FileCreation::kCreateAlways;
    else if (mode & kModeTruncateExisting)
        creation = platform::FileCreation::kTruncateExisting;

    platform::FileHandle handle = platform::kInvalidFile;
    switch (platform::OpenPath(path, access, creation, handle)) {
        case platform::OpenResult::kFile:
            handle_ = handle;
            kind_ = kKindFile;
            break;
        case platform::OpenResult::kDirectory:
            kind_ = kKindDirectory;
            break;
        case platform::OpenResult::kFailed:
            status_ = kStatusNotFound;
            return status_;
    }
    open_ = true;
    exists_ = true;
    status_ = 0;
    return 0;
}

// path_ is not changed, so Leaf, Rename and Delete still refer to the path from the last SetTo
// even if a different file is opened here.
int32_t PFile::ReopenHandle(const char* path, int mode) {
    // A handle still held would leak once replaced.
    CloseHandle();
    open_ = false;
    if (!path || !*path) {
        status_ = kStatusNotFound;
        return status_;
    }
    return OpenOn(filepath::WithSlashes(path), mode);
}

PString PFile::Leaf() const {
    return PString(filepath::LeafOf(path_.String()).c_str());
}

int32_t PFile::ByteAccessGuard() const {
    // Tested first because an open directory has status 0 and no handle, and would otherwise be
    // reported as not found.
    if (kind_ == kKindDirectory) return kStatusIsDirectory;
    if (status_ != 0) return status_;
    if (!open_ || handle_ == platform::kInvalidFile) return kStatusNotFound;
    return 0;
}

int32_t PFile::Read(void* buffer, int32_t count) {
    if (int32_t guard = ByteAccessGuard()) return guard;
    if (count < 0) return -1;
    return static_cast<int32_t>(platform::ReadFile(handle_, buffer, count));
}

int32_t PFile::ReadAt(int64_t position, void* buffer, int32_t count) {
    if (int32_t guard = ByteAccessGuard()) return guard;
    if (count < 0) return -1;
    // The position is put back afterwards, so sequential reads are undisturbed: at position 10,
    // ReadAt(100, buffer, 4) leaves the next Read at 10. The seeks and the read are separate
    // steps, so threads sharing the object need their own lock.
    int64_t saved = platform::SeekFile(handle_, 0, platform::SeekFrom::kCurrent);
    if (saved < 0 || platform::SeekFile(handle_, position, platform::SeekFrom::kStart) < 0)
        return -1;
    int64_t done = platform::ReadFile(handle_, buffer, count);
    platform::SeekFile(handle_, saved, platform::SeekFrom::kStart);
    return static_cast<int32_t>(done);
}

int32_t PFile::Write(const void* buffer, int32_t count) {
    if (int32_t guard = ByteAccessGuard()) return guard;
    if (count < 0) return -1;
    return static_cast<int32_t>(platform::WriteFile(handle_, buffer, count));
}

int32_t PFile::WriteAt(int64_t position, const void* buffer, int32_t count) {
    if (int32_t guard = ByteAccessGuard()) return guard;
    if (count < 0) return -1;
    // As in ReadAt, the sequential position is saved here and restored after the write.
    int64_t saved = platform::SeekFile(handle_, 0, platform::SeekFrom::kCurrent);
    if (saved < 0 || platform::SeekFile(handle_, position, platform::SeekFrom::kStart) < 0)
        return -1;
    int64_t done = platform::WriteFile(handle_, buffer, count);
    platform::SeekFile(handle_, saved, platform::SeekFrom::kStart);
    return static_cast<int32_t>(done);
}

int64_t PFile::Seek(int64_t offset, int whence) {
    if (int32_t guard = ByteAccessGuard()) return guard;
    // A whence other than 0 or 1 counts from the end, so Seek(0, 2) moves to the end of the file.
    platform::SeekFrom from = whence == 0   ? platform::SeekFrom::kStart
                              : whence == 1 ? platform::SeekFrom::kCurrent
                                            : platform::SeekFrom::kEnd;
    return platform::SeekFile(handle_, offset, from);
}

int64_t PFile::Rewind() {
    int64_t result = Seek(0, 0);
    return result > 0 ? 0 : result;
}

int64_t PFile::GetSize() {
    if (int32_t guard = ByteAccessGuard()) return guard;
    return platform::FileSize(handle_);
}

// Cuts at the current position, so seek first: Rewind followed by Truncate empties the file.
void PFile::Truncate() {
    if (ByteAccessGuard() != 0) return;
    int64_t here = platform::SeekFile(handle_, 0, platform::SeekFrom::kCurrent);
    if (here >= 0) platform::SetFileLength(handle_, here);
}

int32_t PFile::Flush() {
    if (int32_t guard = ByteAccessGuard()) return guard;
    return platform::FlushFile(handle_) ? 0 : -1;
}

namespace {

// Reads the whole file into a block with extra zero bytes after the data.
int32_t ReadWhole(PFile& file, void** block, int32_t* count, int32_t extra) {
    if (file.IsDirectory()) return PFile::kStatusIsDirectory;
    if (file.InitCheck() != 0) return file.InitCheck();
    int64_t size = file.GetSize();
    // An empty file counts as a failure here, not as an empty block.
    if (size < 1 || size > PFile::kMaxReadAllSize) return -1;
    // A null block only checks that the file could be read whole; count is left untouched.
    if (!block) return 0;
    auto* bytes = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size + extra)));
    if (!bytes) return -1;
    std::memset(bytes + size, 0, static_cast<size_t>(extra));
    // Reads from the current position, so a file already partly read needs Rewind first to be
    // returned from its start.
    int32_t done = file.Read(bytes, static_cast<int32_t>(size));
    if (count) *count = done;
    if (done < 0) {
        // A failed read hands back no block of garbage.
        std::free(bytes);
        *block = nullptr;
        return -1;
    }
    // After a short read the rest of the block is still uninitialised memory from malloc, so it is
    // zeroed too.
    if (done < size) std::memset(bytes + done, 0, static_cast<size_t>(size - done));
    *block = bytes;
    // The caller now owns the block and releases it with free.
    return 0;
}

}  // namespace

int32_t PFile::ReadAll(uint8_t** block, int32_t* count) {
    return ReadWhole(*this, reinterpret_cast<void**>(block), count, 0);
}

// Two zero bytes follow the data, so the block ends as a C string: 5 bytes of text take 7, and
// count reports 5.
int32_t PFile::ReadAllText(char** block, int32_t* count) {
    return ReadWhole(*this, reinterpret_cast<void**>(block), count, 2);
}

int32_t PFile::Delete() {
    if (status_ != 0) return status_;
    if (path_.IsEmpty()) return -1;
    if (kind_ == kKindFile) {
        // Closed before removal because Windows can refuse to delete a file that is still open. If
        // the removal fails, the object stays closed.
        CloseHandle();
        open_ = false;
        if (!platform::RemoveFile(path_.String())) return -1;
    } else {
        search_.Close();
        if (!platform::RemoveDirectory(path_.String())) return -1;
        open_ = false;
    }
    exists_ = false;
    return 0;
}

int32_t PFile::Rename(const char* newName) {
    if (status_ != 0 || path_.IsEmpty() || !newName || !*newName) return -1;
    // A leaf only: separators would move the entry elsewhere.
    if (std::strpbrk(newName, "/\\") || std::strcmp(newName, ".") == 0 ||
        std::strcmp(newName, "..") == 0)
        return -1;
    CloseHandle();
    search_.Close();
    open_ = false;
    std::string oldPath = path_.String();
    std::string newPath = filepath::FolderPrefixOf(oldPath) + newName;
    // On failure the object stays closed with its old path_, and SetTo is needed before more byte
    // access.
    if (!platform::MovePath(oldPath, newPath)) return -1;
    // Reopens with kModeReadWrite, whatever mode was in use before.
    return SetTo(newPath.c_str(), kModeReadWrite);
}

int32_t PFile::MoveToDirectory(const char* folder) {
    if (status_ != 0 || path_.IsEmpty() || !folder || !*folder) return -1;
    CloseHandle();
    search_.Close();
    open_ = false;
    std::string target = filepath::WithSlashes(folder);
    // Drops one trailing slash, turning "dir/" into "dir", but keeps a lone "/" because that is
    // the root.
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    std::string oldPath = path_.String();
    std::string newPath = filepath::Join(target, filepath::LeafOf(oldPath));
    if (!platform::MovePath(oldPath, newPath)) return -1;
    return SetTo(newPath.c_str(), kModeReadWrite);
}

int32_t PFile::CreateFileIn(const char* name, PFile* target) {
    if (kind_ != kKindDirectory) return kStatusNotDirectory;
    if (status_ != 0) return status_;
    if (!name || !*name) return -1;
    PFile temporary;
    PFile* file = target ? target : &temporary;
    // SetTo also succeeds on an existing directory of that name, hence the IsFile test. Without a
    // target, the temporary closes the new file on return.
    if (file->SetTo(path_.String(), name, kModeCreate) != 0 || !file->IsFile()) return -1;
    return 0;
}

int32_t PFile::CreateSubdirectory(const char* name, PFile* target) {
    if (kind_ != kKindDirectory) return kStatusNotDirectory;
    if (status_ != 0) return status_;
    if (!name || !*name) return -1;
    // A separate copy of the path, so target may be this object even though SetTo clears path_.
    std::string path = filepath::Join(path_.String(), filepath::WithSlashes(name));
    if (!platform::MakeDirectory(path)) return -1;
    PFile temporary;
    PFile* folder = target ? target : &temporary;
    if (folder->SetTo(path.c_str(), kModeReadWrite) != 0 || !folder->IsDirectory()) return -1;
    return 0;
}

// The pointer leads into wideText_ and holds until the next ToWide or the end of this object.
// ToNarrow has its own buffer, so one result of each can be in use together.
const char16_t* PFile::ToWide(const char* text) {
    wideText_ = platform::Utf8ToUtf16(text);
    return wideText_.c_str();
}

const char* PFile::ToNarrow(const char16_t* text) {
    narrowText_ = platform::Utf16ToUtf8(text);
    return narrowText_.c_str();
}
