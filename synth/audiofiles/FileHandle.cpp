/*
 * Opens, moves through and closes files by calling the platform layer, and builds whole-file
 * transfers and probes from those calls. Helpers that open a file themselves close it before they
 * return, on failure as well as success, while a handle from OpenHandle is the caller's to close.
 * The integer readers collect bytes from a descriptor or a stdio stream and decode them through
 * one shared routine, so both sources give the same values.
 */
#include "synth/audiofiles/FileHandle.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileSystem.h"

namespace {

// Only the kFile result counts as success. The null test sits here so that the helpers can pass
// their path on unchecked.
bool OpenExisting(const char* path, platform::FileAccess access, platform::FileHandle& handle) {
    if (!path) return false;
    return platform::OpenPath(path, access, platform::FileCreation::kOpenExisting, handle) ==
           platform::OpenResult::kFile;
}

template <typename T>
T LittleEndian(const uint8_t* bytes) {
    uint32_t value = 0;
    // Runs from the last byte down so that the highest byte ends on top: the bytes 34 12 give
    // 0x12, then 0x1234.
    for (size_t i = sizeof(T); i-- > 0;) value = (value << 8) | bytes[i];
    return static_cast<T>(value);
}

template <typename T>
T ReadFromDescriptor(int descriptor) {
    uint8_t bytes[sizeof(T)];
    // A short read answers 0 just as a stored zero does, and the position is not put back, so
    // callers that must tell the two apart need another check.
    if (platform::ReadFile(descriptor, bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes))
        return 0;
    return LittleEndian<T>(bytes);
}

template <typename T>
T ReadFromStream(std::FILE* stream) {
    uint8_t bytes[sizeof(T)];
    if (!stream || std::fread(bytes, 1, sizeof bytes, stream) != sizeof bytes) return 0;
    return LittleEndian<T>(bytes);
}

}  // namespace

platform::FileHandle OpenHandle(const char* path, int32_t flags, int32_t /*permissions*/) {
    if (!path) return platform::kInvalidFile;
    platform::FileHandle handle = platform::kInvalidFile;
    if (flags & kOpenCreate) {
        // The open result is dropped here; callers judge success by the handle, which starts out
        // invalid.
        platform::OpenPath(path, platform::FileAccess::kReadWrite,
                           platform::FileCreation::kCreateAlways, handle);
        return handle;
    }
    auto access =
        (flags & kOpenReadWrite) ? platform::FileAccess::kReadWrite : platform::FileAccess::kRead;
    OpenExisting(path, access, handle);
    return handle;
}

int64_t SeekHandle(platform::FileHandle handle, int64_t offset, int32_t whence) {
    auto from = whence == 0   ? platform::SeekFrom::kStart
                : whence == 1 ? platform::SeekFrom::kCurrent
                              : platform::SeekFrom::kEnd;
    return platform::SeekFile(handle, offset, from);
}

int64_t ReadHandle(platform::FileHandle handle, void* buffer, int64_t count) {
    return platform::ReadFile(handle, buffer, count);
}

int64_t WriteHandle(platform::FileHandle handle, const void* buffer, int64_t count) {
    return platform::WriteFile(handle, buffer, count);
}

int32_t CloseFileHandle(platform::FileHandle handle) {
    // An answer of 0 says that the handle was a valid one, not that the platform confirmed the
    // close.
    if (handle == platform::kInvalidFile) return -1;
    platform::CloseFile(handle);
    return 0;
}

int32_t ReadWholeFile(const char* path, uint8_t** out) {
    if (!out) return -1;
    platform::FileHandle handle;
    if (!OpenExisting(path, platform::FileAccess::kRead, handle)) return -1;
    int64_t size = SeekHandle(handle, 0, 2);
    // The limit also guarantees that the byte count fits the int32_t result.
    if (size < 0 || size > kWholeFileLimit) {
        CloseFileHandle(handle);
        return -1;
    }
    // An empty file still gets one byte, because malloc(0) may answer null and would then look
    // like a failed allocation. The caller receives a block to free and a count of 0.
    auto* block = static_cast<uint8_t*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (!block) {
        CloseFileHandle(handle);
        return -1;
    }
    // Finding the size left the position at the end, so the read depends on the rewind reaching 0.
    // A read shorter than size is accepted, and the returned count tells how much of the block is
    // filled.
    int64_t got = SeekHandle(handle, 0, 0) == 0 ? ReadHandle(handle, block, size) : -1;
    CloseFileHandle(handle);
    if (got < 0) {
        std::free(block);
        *out = nullptr;
        return -1;
    }
    *out = block;
    return static_cast<int32_t>(got);
}

int32_t ReadFileStart(const char* path, void* buffer, int32_t count) {
    if (!buffer || count < 0) return -1;
    platform::FileHandle handle;
    if (!OpenExisting(path, platform::FileAccess::kRead, handle)) return -1;
    int64_t got = ReadHandle(handle, buffer, count);
    CloseFileHandle(handle);
    // The cast loses nothing, since at most count bytes were asked for, and a failed read passes
    // through as -1.
    return static_cast<int32_t>(got);
}

int32_t WriteWholeFile(const char* path, const void* data, int32_t count) {
    // Null data is let through only with a count of 0.
    if (count < 0 || (count > 0 && !data)) return -1;
    platform::FileHandle handle = OpenHandle(path, kOpenCreate | kOpenReadWrite);
    if (handle == platform::kInvalidFile) return -1;
    // The old content is already gone at this point; a short write answers -1 and leaves the
    // partial file in place.
    int64_t written = WriteHandle(handle, data, count);
    CloseFileHandle(handle);
    return written == count ? count : -1;
}

bool FileIsReadable(const char* path) {
    platform::FileHandle handle;
    if (!OpenExisting(path, platform::FileAccess::kRead, handle)) return false;
    CloseFileHandle(handle);
    return true;
}

bool FileIsWritable(const char* path) {
    platform::FileHandle handle;
    // Opening with kOpenExisting makes the probe report on a file that is already there instead of
    // making one.
    if (!OpenExisting(path, platform::FileAccess::kWrite, handle)) return false;
    CloseFileHandle(handle);
    return true;
}

bool PathExists(const char* path) {
    return path && platform::PathExists(path);
}

bool CreateDirectoryUtf8(const char* path) {
    return path && platform::MakeDirectory(path);
}

int32_t SanitizeFileName(char* text) {
    if (!text) return 0;
    // Stopping at the terminator matters, because strchr finds a zero byte in every string.
    // Slashes and colons are kept, so "a/b?.wav" becomes "a/b_.wav".
    for (char* c = text; *c; ++c) {
        if (std::strchr("\"*<>?|", *c)) *c = '_';
    }
    return 0;
}

int32_t FileReadInt32(int descriptor) {
    return ReadFromDescriptor<int32_t>(descriptor);
}
int16_t FileReadInt16(int descriptor) {
    return ReadFromDescriptor<int16_t>(descriptor);
}
uint8_t FileReadUInt8(int descriptor) {
    return ReadFromDescriptor<uint8_t>(descriptor);
}
int32_t FileReadInt32(std::FILE* stream) {
    return ReadFromStream<int32_t>(stream);
}
int16_t FileReadInt16(std::FILE* stream) {
    return ReadFromStream<int16_t>(stream);
}
uint8_t FileReadUInt8(std::FILE* stream) {
    return ReadFromStream<uint8_t>(stream);
}
