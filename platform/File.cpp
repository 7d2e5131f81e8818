/*
 * Wraps POSIX descriptors so that callers see whole transfers and plain failure values. A
 * descriptor from OpenPath belongs to the caller until CloseFile; reads, writes and seeks in
 * between share its one file position. Opening, reading, writing, resizing and flushing start
 * again when a signal interrupts them, so EINTR does not reach the caller as a failure.
 */
#include "platform/File.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

namespace platform {

namespace {

int OpenFlags(FileAccess access, FileCreation creation) {
    // O_CLOEXEC is set in the open itself, so a fork and exec on another thread cannot inherit the
    // descriptor in between.
    int flags = O_CLOEXEC | O_NONBLOCK;
    switch (access) {
        case FileAccess::kRead:
            flags |= O_RDONLY;
            break;
        case FileAccess::kWrite:
            flags |= O_WRONLY;
            break;
        case FileAccess::kReadWrite:
            flags |= O_RDWR;
            break;
    }
    switch (creation) {
        case FileCreation::kOpenExisting:
            break;
        case FileCreation::kCreateAlways:
            flags |= O_CREAT | O_TRUNC;
            break;
        // Without O_CREAT a missing file makes the open fail; it is not created empty.
        case FileCreation::kTruncateExisting:
            flags |= O_TRUNC;
            break;
    }
    return flags;
}

bool StatIsDirectory(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reads and writes are cut to this size per call; the kernel transfers at most ~2 GiB anyway.
constexpr int64_t kMaxChunk = 1 << 30;

}  // namespace

OpenResult OpenPath(const std::string& path, FileAccess access, FileCreation creation,
                    FileHandle& out) {
    out = kInvalidFile;
    if (path.empty()) return OpenResult::kFailed;
    int fd;
    do {
        fd = ::open(path.c_str(), OpenFlags(access, creation), 0666);
    } while (fd < 0 && errno == EINTR);
    // Opening a directory for writing fails, so the path is looked at again to tell that case from
    // a real failure.
    if (fd < 0) return StatIsDirectory(path) ? OpenResult::kDirectory : OpenResult::kFailed;

    struct stat info;
    if (::fstat(fd, &info) != 0) {
        ::close(fd);
        return OpenResult::kFailed;
    }
    // A read-only open of a directory succeeds, so this case has to be caught on the descriptor.
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        return OpenResult::kDirectory;
    }
    // O_NONBLOCK only kept a FIFO without writer from hanging the open.
    int status = ::fcntl(fd, F_GETFL);
    if (status >= 0) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
    out = fd;
    return OpenResult::kFile;
}

void CloseFile(FileHandle file) {
    if (file != kInvalidFile) ::close(file);
}

int64_t ReadFile(FileHandle file, void* buffer, int64_t count) {
    if (file == kInvalidFile || count < 0 || (count > 0 && !buffer)) return -1;
    auto* bytes = static_cast<char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        // A count of 2.5 GiB is asked for as 1 GiB, 1 GiB and 0.5 GiB, or in more steps when the
        // kernel returns less.
        int64_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
        ssize_t n = ::read(file, bytes + done, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            // Unlike WriteFile, an error midway gives -1 even if earlier rounds have filled part
            // of the buffer.
            return -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t WriteFile(FileHandle file, const void* buffer, int64_t count) {
    if (file == kInvalidFile || count < 0 || (count > 0 && !buffer)) return -1;
    const auto* bytes = static_cast<const char*>(buffer);
    int64_t done = 0;
    while (done < count) {
        int64_t chunk = count - done < kMaxChunk ? count - done : kMaxChunk;
        ssize_t n = ::write(file, bytes + done, static_cast<size_t>(chunk));
        if (n < 0) {
            if (errno == EINTR) continue;
            // After some progress an error shows only as a short count, so callers must compare
            // the result with count, not just test for -1.
            return done > 0 ? done : -1;
        }
        if (n == 0) break;
        done += n;
    }
    return done;
}

int64_t SeekFile(FileHandle file, int64_t offset, SeekFrom from) {
    if (file == kInvalidFile) return -1;
    int whence = from == SeekFrom::kStart     ? SEEK_SET
                 : from == SeekFrom::kCurrent ? SEEK_CUR
                                              : SEEK_END;
    off_t result = ::lseek(file, static_cast<off_t>(offset), whence);
    return result < 0 ? -1 : static_cast<int64_t>(result);
}

int64_t FileSize(FileHandle file) {
    struct stat info;
    if (file == kInvalidFile || ::fstat(file, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool SetFileLength(FileHandle file, int64_t length) {
    if (file == kInvalidFile || length < 0) return false;
    int result;
    do {
        // The file position does not move, and bytes gained by extending read as zeros.
        result = ::ftruncate(file, static_cast<off_t>(length));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

bool FlushFile(FileHandle file) {
    if (file == kInvalidFile) return false;
    int result;
    do {
        result = ::fsync(file);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace platform
