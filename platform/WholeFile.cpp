/*
 * Moves whole files between disk and memory, closing the handle on every path once it is open.
 */
#include "platform/WholeFile.h"

#include "platform/File.h"

namespace platform {

int64_t ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, int64_t limit) {
    FileHandle file = kInvalidFile;
    if (OpenPath(path, FileAccess::kRead, FileCreation::kOpenExisting, file) != OpenResult::kFile)
        return -1;
    int64_t size = FileSize(file);
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (size < 0 || size > limit) {
        CloseFile(file);
        return -1;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // An empty file skips the read and succeeds with 0.
    int64_t got = size > 0 ? ReadFile(file, bytes.data(), size) : 0;
    CloseFile(file);
    if (got != size) return -1;
    out.swap(bytes);
    return size;
}

int64_t WriteWholeFile(const std::string& path, const void* data, int64_t size) {
    FileHandle file = kInvalidFile;
    if (OpenPath(path, FileAccess::kWrite, FileCreation::kCreateAlways, file) != OpenResult::kFile)
        return -1;
    int64_t written = size > 0 ? WriteFile(file, data, size) : 0;
    CloseFile(file);
    // A short write answers -1 but leaves the file in place, its former content already gone.
    return written == size ? written : -1;
}

}  // namespace platform
