/*
 * Formats each message into one shared static buffer under a lock, then hands it to a log file,
 * the debugger output or both. DebugLog lays down the optional stamp, the message and the closing
 * line feed in that order, with length marking the end of what is written so far. The file is
 * opened and closed again for each line, so no handle is held between calls.
 */
#include "base/files/DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "base/files/PFile.h"
#include "base/messaging/PApplication.h"
#include "base/threads/SystemTime.h"
#include "platform/DebugOutput.h"
#include "platform/File.h"
#include "platform/FileSystem.h"

namespace {

constexpr size_t kLineSize = 0x28000;

// One line at a time: the buffer is large, and lines of different threads must not mix.
std::mutex lineLock;
char lineBuffer[kLineSize];
// Set by the first stamped line and never reset, so both stamp modes count from the same moment.
// Access is under lineLock.
bool haveOrigin = false;
int64_t origin = 0;

void AppendToFile(const std::string& path, const char* text, size_t length) {
    platform::FileHandle file = platform::kInvalidFile;
    platform::OpenResult result = platform::OpenPath(path, platform::FileAccess::kReadWrite,
                                                     platform::FileCreation::kOpenExisting, file);
    // An existing file that merely failed to open is not passed to kCreateAlways, which could
    // empty it; the line is then left out of the file.
    if (result == platform::OpenResult::kFailed && !platform::PathExists(path)) {
        result = platform::OpenPath(path, platform::FileAccess::kReadWrite,
                                    platform::FileCreation::kCreateAlways, file);
    }
    if (result != platform::OpenResult::kFile) return;
    if (platform::SeekFile(file, 0, platform::SeekFrom::kEnd) >= 0)
        platform::WriteFile(file, text, static_cast<int64_t>(length));
    platform::CloseFile(file);
}

}  // namespace

PString DebugLogFolder() {
    return DataFolderPath();
}

PString ResolveDebugLogPath(const char* path) {
    PString given(path);
    if (!given.ParentPath().IsEmpty()) return given;
    PString resolved = DebugLogFolder();
    resolved.Append("/");
    resolved.Append(given.String());
    return resolved;
}

void DebugLog(int32_t mode, const char* path, int8_t stampMode, const char* format, ...) {
    if (format == nullptr) format = "";
    std::lock_guard<std::mutex> hold(lineLock);

    size_t length = 0;
    // With room at 163838, a cut-off message ends at length 163837 at most, so the line feed and
    // the terminator still fit in the 163840 bytes.
    lineBuffer[0] = 0;
    // Room is kept for the closing line feed and the terminator.
    const size_t room = kLineSize - 2;
    if (stampMode > 0) {
        int64_t now = SystemTimeMicroseconds();
        if (!haveOrigin) {
            origin = now;
            haveOrigin = true;
        }
        int n;
        if (stampMode == 1) {
            n = std::snprintf(lineBuffer, room, "%.4f ", static_cast<double>(now - origin) * 1e-6);
        } else {
            n = std::snprintf(lineBuffer, room, "%llu ",
                              static_cast<unsigned long long>(now - origin));
        }
        // snprintf returns the length it wanted, not what it stored, so a cut-off result counts as
        // room - 1 characters.
        if (n > 0) length = static_cast<size_t>(n) < room ? static_cast<size_t>(n) : room - 1;
    }

    va_list args;
    va_start(args, format);
    int n = std::vsnprintf(lineBuffer + length, room - length, format, args);
    va_end(args);
    if (n > 0)
        length +=
            static_cast<size_t>(n) < room - length ? static_cast<size_t>(n) : room - length - 1;

    // The format decides, not the finished text: "%s" with an argument ending in a line feed still
    // gets another one.
    size_t formatLength = std::strlen(format);
    char last = formatLength > 0 ? format[formatLength - 1] : 0;
    if (last != '\r' && last != '\n') {
        lineBuffer[length++] = '\n';
        lineBuffer[length] = 0;
    }

    if (mode > 0 && path != nullptr && *path != 0) {
        PString resolved = ResolveDebugLogPath(path);
        if (PString(path).ParentPath().IsEmpty()) CreateDirectoryPath(DebugLogFolder().String());
        AppendToFile(resolved.String(), lineBuffer, length);
    }
    if (mode != 1) platform::OutputDebugText(lineBuffer);
}

void DeleteDebugLog(const char* path) {
    // An empty path has to stop here, because resolving it could yield the log folder instead of a
    // file.
    if (path == nullptr || *path == 0) return;
    PString resolved = ResolveDebugLogPath(path);
    platform::RemoveFile(resolved.String());
}
