#pragma once
// Raw file handles over UTF-8 paths. Counts are 64-bit; every call answers -1 (or false)
// on failure and keeps no error state.

#include <cstdint>
#include <string>

namespace platform {

using FileHandle = int;
constexpr FileHandle kInvalidFile = -1;

enum class FileAccess { kRead, kWrite, kReadWrite };
enum class FileCreation {
    kOpenExisting,      // the file must exist
    kCreateAlways,      // a new file, or the existing one emptied
    kTruncateExisting,  // the file must exist; it is emptied
};

enum class OpenResult { kFile, kDirectory, kFailed };

// Opens a file. A path naming a directory answers kDirectory and leaves out invalid; a
// path that cannot be opened with the requested access answers kFailed, whether it is
// missing, locked or unreadable. Never blocks on special files.
OpenResult OpenPath(const std::string& path, FileAccess access, FileCreation creation,
                    FileHandle& out);

void CloseFile(FileHandle file);

// Reads until count bytes arrived or the file ended; the count read, -1 on error.
int64_t ReadFile(FileHandle file, void* buffer, int64_t count);
// Writes all count bytes unless an error stops it; the count written, -1 on error.
int64_t WriteFile(FileHandle file, const void* buffer, int64_t count);

enum class SeekFrom { kStart, kCurrent, kEnd };
// The new position, -1 when the move fails.
int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from);
// The file's size, -1 on error.
int64_t FileSize(FileHandle file);
// Cuts or extends the file to length bytes.
bool SetFileLength(FileHandle file, int64_t length);
// Returns once the file's bytes and size are on the storage device, so that a power cut
// after a later rename cannot leave the renamed file empty. False when the device
// reports an error: what was written may be lost.
bool FlushFile(FileHandle file);

}  // namespace platform
