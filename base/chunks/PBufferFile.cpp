#include <cstdio>
#include <string>

#include "base/chunks/PBuffer.h"
#include "base/files/PFile.h"
#include "platform/DebugOutput.h"
#include "platform/FileSystem.h"

int32_t PBuffer::LoadFromFile(const char* path, bool terminator) {
    if (!path) return -1;
    PFile file(path, PFile::kModeRead);
    if (file.InitCheck() != 0 || !file.IsFile()) return -1;
    int64_t length = file.GetSize();
    int64_t total = length + (terminator ? 1 : 0);
    // The same bound as every whole-file read: a stray huge file is refused, not read
    // into gigabytes of memory.
    if (length < 0 || length > PFile::kMaxReadAllSize) return -1;

    // Read into a new block so that a failed read leaves this buffer as it was.
    PBuffer loaded;
    if (!loaded.Reserve(static_cast<int32_t>(total), 0)) return -1;
    if (length > 0 && file.Read(loaded.data, static_cast<int32_t>(length)) != length) return -1;
    if (terminator) loaded.data[length] = 0;
    MoveAssign(loaded);
    position = 0;
    return 0;
}

int32_t PBuffer::LoadFromFile(const PString& path, bool terminator) {
    return LoadFromFile(path.String(), terminator);
}

// Writes beside the target and renames over it, so a failed write (a full disk) leaves
// the previous file intact instead of a truncated one. The new bytes are flushed to the
// device before the rename, and the folder after it: otherwise a power cut may find the
// rename done but the data not written, an empty file where the old one was.
int32_t PBuffer::SaveToFile(const char* path) const {
    if (!path || !*path) return -1;
    if (platform::IsDirectory(path)) return -1;
    std::string temporary = std::string(path) + ".saving";
    int32_t count = 0;
    if (data && size > 0 && position > 0) count = position < size ? position : size;
    {
        PFile file(temporary.c_str(), PFile::kModeCreate);
        if (file.InitCheck() != 0 || !file.IsFile()) return -1;
        if ((count > 0 && file.Write(data, count) != count) || file.Flush() != 0) {
            file.Unset();
            platform::RemoveFile(temporary);
            return -1;
        }
    }
    if (!platform::ReplacePath(temporary, path)) {
        platform::RemoveFile(temporary);
        return -1;
    }
    // The new file is in place; a folder that cannot be flushed changes nothing here.
    const std::string target(path);
    const size_t slash = target.rfind('/');
    platform::FlushFolder(slash == std::string::npos ? std::string(".")
                          : slash == 0               ? std::string("/")
                                                     : target.substr(0, slash));
    return 0;
}

int32_t PBuffer::SaveToFile(const PString& path) const {
    return SaveToFile(path.String());
}

void PBuffer::DumpAsArrayText(const char* name, int32_t perLine) const {
    if (perLine < 1) perLine = 1;
    int32_t count = 0;
    if (data && size > 0 && position > 0) count = position < size ? position : size;
    char piece[64];
    std::string header =
        std::string("uint8 ") + (name ? name : "") + "[" + std::to_string(count) + "]={\n";
    platform::OutputDebugText(header.c_str());
    int32_t i = 0;
    while (i < count) {
        platform::OutputDebugText("\t");
        std::string line;
        for (int32_t k = 0; k < perLine && i < count; ++k, ++i) {
            std::snprintf(piece, sizeof(piece), "0x%02X", data[i]);
            line += piece;
            if (i != count - 1) line += ",";
        }
        line += "\n";
        platform::OutputDebugText(line.c_str());
    }
    platform::OutputDebugText("};\n");
}
